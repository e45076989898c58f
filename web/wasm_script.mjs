// node wasm_script.mjs WASM OUT
//
// The program's WebAssembly as a script of its own (misadose-wasm.js),
// its bytes in base64: the page hands them to the module, which then
// fetches nothing, so that the page runs from file:// and under a policy
// that allows scripts of the page's own origin only.
import fs from 'node:fs';

const [wasm, out] = process.argv.slice(2);
fs.writeFileSync(out + '.new', '// The program, built to WebAssembly.\nself.misadoseWasm = "' +
                 fs.readFileSync(wasm).toString('base64') + '";\n');
fs.renameSync(out + '.new', out);

// node data_slot.mjs OUT NAME FILE...
//
// Writes the page's data slot: the data set the page holds, as a script of
// its own (misadose-data.js), its files in base64 under their names, with
// the set's name and date (the newest of its files' days, UTC). The data
// tool's `page` command writes the same slot for a set of its own.
import fs from 'node:fs';
import path from 'node:path';

const [out, name, ...files] = process.argv.slice(2);
let newest = 0;
const entries = files.map((file) => {
  newest = Math.max(newest, fs.statSync(file).mtimeMs);
  return [path.basename(file), fs.readFileSync(file).toString('base64')];
});
const slot = {name, date: new Date(newest).toISOString().slice(0, 10), files: entries};
fs.writeFileSync(out + '.new', '// The data set this page holds.\nself.misadoseData = ' + JSON.stringify(slot) + ';\n');
fs.renameSync(out + '.new', out);

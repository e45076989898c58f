// What the page's tests and its benchmark share: the command line, Debian's
// chromium started headless through puppeteer-core (no browser of its
// own), the key scripts (key_scripts.txt) and the headless platform's
// cells for them, playing a script on the page, and reading the page's
// cells back from its DOM.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {createRequire} from 'node:module';
import {pathToFileURL} from 'node:url';

// The npm packages (package-lock.json) are installed in the build folder
// and found through NODE_PATH, which only require() reads.
export const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

export const ROWS = 25;
export const COLS = 80;

export function parseArgs(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error('usage: --name value ...');
    args[argv[i].slice(2).replace(/-([a-z])/g, (_, c) => c.toUpperCase())] = argv[i + 1];
  }
  for (const need of ['page', 'chromium', 'headlessCells', 'data', 'scripts', 'out']) {
    if (!args[need]) throw new Error('missing --' + need.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase()));
  }
  fs.mkdirSync(args.out, {recursive: true});
  return args;
}

export async function launch(args, extra = []) {
  return puppeteer.launch({
    executablePath: args.chromium,
    headless: true,
    // Root in a container has no sandbox to give.
    args: ['--no-sandbox', '--disable-gpu', '--enable-precise-memory-info', '--js-flags=--expose-gc', ...extra],
  });
}

export function pageUrl(args, query = '') {
  return pathToFileURL(path.resolve(args.page)).href + query;
}

// The scripts: NAME: TOKEN... (quoted text is one token).
export function readScripts(file) {
  const scripts = new Map();
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const colon = line.indexOf(':');
    const tokens = line.slice(colon + 1).match(/"[^"]*"|\S+/g) || [];
    scripts.set(line.slice(0, colon), tokens);
  }
  return scripts;
}

// The headless platform's cells for every script: name -> rows of
// {text, attrs}.
export function headlessCells(args) {
  const out = execFileSync(args.headlessCells, [args.scripts, args.data], {encoding: 'utf8', maxBuffer: 64 << 20});
  const lines = out.split('\n');
  const cells = new Map();
  for (let i = 0; i < lines.length; ++i) {
    if (!lines[i].startsWith('== ')) continue;
    const rows = [];
    for (let r = 0; r < ROWS; ++r) {
      const hex = lines[i + 1 + ROWS + r];
      const attrs = [];
      for (let c = 0; c < COLS; ++c) attrs.push(parseInt(hex.slice(2 * c, 2 * c + 2), 16));
      rows.push({text: lines[i + 1 + r], attrs});
    }
    cells.set(lines[i].slice(3), rows);
  }
  return cells;
}

// The page's cells as its DOM shows them: each span's characters, in the
// attribute its classes name.
export async function pageCells(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#screen > div'), (row) => {
    let text = '';
    const attrs = [];
    for (const span of row.children) {
      const fg = Number(/\bf(\d+)\b/.exec(span.className)[1]);
      const bg = Number(/\bg(\d+)\b/.exec(span.className)[1]);
      const attr = fg | (bg << 4) | (/\bk\b/.test(span.className) ? 0x80 : 0);
      for (const ch of span.textContent) {
        text += ch;
        attrs.push(attr);
      }
    }
    return {text, attrs};
  }));
}

// The differences between two pictures, row by row, for a failure to show.
export function differences(want, got) {
  const out = [];
  for (let r = 0; r < ROWS; ++r) {
    if (want[r].text !== got[r].text) out.push(`row ${r} text\n  want ${want[r].text}\n  got  ${got[r].text}`);
    const w = want[r].attrs.map((a) => a.toString(16).padStart(2, '0')).join('');
    const g = got[r].attrs.map((a) => a.toString(16).padStart(2, '0')).join('');
    if (w !== g) out.push(`row ${r} attributes\n  want ${w}\n  got  ${g}`);
  }
  return out;
}

const KEY_NAMES = {
  Enter: 'Enter', Esc: 'Escape', Up: 'ArrowUp', Down: 'ArrowDown', Left: 'ArrowLeft', Right: 'ArrowRight',
  PgUp: 'PageUp', PgDn: 'PageDown', Home: 'Home', End: 'End', Backspace: 'Backspace',
};
const TOUCH_NAMES = {Enter: 'enter', Esc: 'esc', Up: 'up', Down: 'down', PgUp: 'pgup', PgDn: 'pgdn',
                     F1: 'f1', F3: 'find'};

// The centre of a cell of the screen, in the page's coordinates.
export async function cellCentre(page, row, col) {
  const box = await page.$eval('#screen', (e) => {
    const r = e.getBoundingClientRect();
    return {x: r.left, y: r.top, w: r.width, h: r.height};
  });
  return {x: box.x + (col + 0.5) * box.w / COLS, y: box.y + (row + 0.5) * box.h / ROWS};
}

// Plays the tokens as a user would: keys on the keyboard (or, with
// `touch`, on the page's on-screen keys), clicks and the wheel on cells.
export async function play(page, tokens, {touch = false} = {}) {
  for (const token of tokens) {
    if (touch && token.startsWith('"')) {
      // Typed on the touch screen's keyboard, into the field Find brought up.
      await page.keyboard.type(token.slice(1, -1));
      continue;
    }
    if (touch) {
      if (!TOUCH_NAMES[token]) throw new Error('no on-screen key for ' + token);
      await page.click(`#touch-keys button[data-key="${TOUCH_NAMES[token]}"]`);
      continue;
    }
    if (KEY_NAMES[token]) {
      await page.keyboard.press(KEY_NAMES[token]);
    } else if (/^F\d+$/.test(token)) {
      await page.keyboard.press(token);
    } else if (token.startsWith('"')) {
      await page.keyboard.type(token.slice(1, -1));
    } else {
      const m = /^(click|wheelup|wheeldown):(\d+),(\d+)$/.exec(token);
      if (!m) throw new Error('unknown token ' + token);
      const {x, y} = await cellCentre(page, Number(m[2]), Number(m[3]));
      if (m[1] === 'click') {
        await page.mouse.click(x, y);
      } else {
        await page.mouse.move(x, y);
        await page.mouse.wheel({deltaY: m[1] === 'wheelup' ? -100 : 100});
        // Each notch apart, as a hand turns a wheel.
        await new Promise((resolve) => setTimeout(resolve, 250));
      }
    }
  }
}

// Opens the page under the test clock with the program held, plays the
// script into its queue, starts the program and waits until it has taken
// everything and waits for more (or has ended).
export async function runScript(page, args, tokens, options = {}) {
  await page.goto(pageUrl(args, '?test'));
  await page.waitForFunction(() => window.misadose && window.misadose.run);
  await play(page, tokens, options);
  await page.evaluate(() => window.misadose.start());
  await page.waitForFunction(() => window.misadose.idle(), {timeout: 20000});
}

// A small runner: each test in turn, its failure named, the exit status
// the count of failures.
export async function runTests(tests) {
  let failed = 0;
  for (const [name, test] of tests) {
    const started = Date.now();
    try {
      await test();
      console.log(`ok   ${name} (${Date.now() - started} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${name}\n${e.stack || e}`);
    }
  }
  console.log(`${tests.length - failed} of ${tests.length} passed`);
  return failed;
}

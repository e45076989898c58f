// The page on a phone, in headless Chromium with touch: the font size of
// the text shown, the height of the smallest target a finger taps (a menu
// line) and the taps from the start to intravenous... to the intrathecal
// vinca alkaloid incident's suggested management, upright (390x844) and
// sideways (844x390); with --before PAGE, the same for an earlier page in
// the same run. Prints a table for docs/performance.md.
import fs from 'node:fs';
import path from 'node:path';
import {launch, pageUrl, parseArgs, readScripts, runScript} from './harness.mjs';

const args = parseArgs(process.argv.slice(2));
const scripts = readScripts(args.scripts);
const browser = await launch(args);
const PHONES = [{width: 390, height: 844}, {width: 844, height: 390}];

// The text shown and its targets: the reading view's where it shows, else
// the 80x25 screen's (a menu line is a row of it).
async function shown(page) {
  return page.evaluate(() => {
    const reading = document.body.classList.contains('reading');
    if (reading) {
      const lines = Array.from(document.querySelectorAll('#reading-lines > *'));
      const buttons = lines.filter((e) => e.tagName === 'BUTTON');
      return {reading, font: Math.min(...lines.map((e) => parseFloat(getComputedStyle(e).fontSize))),
              target: Math.min(...buttons.map((e) => e.getBoundingClientRect().height))};
    }
    const screen = document.getElementById('screen');
    return {reading, font: parseFloat(getComputedStyle(screen).fontSize),
            target: screen.getBoundingClientRect().height / 25};
  });
}

// Taps the first line holding `text` (or, with no text, the first line
// there is), in the reading view or on the screen's row.
async function tap(page, text) {
  const at = await (await page.waitForFunction((t) => {
    if (document.body.classList.contains('reading')) {
      const e = Array.from(document.querySelectorAll('#reading-lines > *')).find((x) => x.textContent.includes(t));
      if (!e) return null;
      e.scrollIntoView({block: 'center'});
      const r = e.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    }
    const screen = document.getElementById('screen');
    const box = screen.getBoundingClientRect();
    const rows = Array.from(screen.children, (row) => row.textContent);
    const row = t ? rows.findIndex((r, i) => i > 0 && r.includes(t)) : 12;
    if (row < 0) return null;
    const col = t ? rows[row].indexOf(t) + 1 : 40;
    return {x: box.left + (col + 0.5) * box.width / 80, y: box.top + (row + 0.5) * box.height / 25};
  }, {timeout: 10000}, text)).jsonValue();
  await page.touchscreen.tap(at.x, at.y);
}

async function taps(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.misadose && window.misadose.run);
  await page.evaluate(() => window.misadose.start());
  let n = 0;
  const text = () => page.evaluate(() => document.body.innerText);
  while (!/Main Menu/.test(await text()) && n < 10) {
    const before = await text();
    await tap(page, '');
    ++n;
    await page.waitForFunction((b) => document.body.innerText !== b, {timeout: 10000}, before);
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  for (const step of ['vinca alkaloids', 'intrathecal', 'Suggested management']) {
    await tap(page, step);
    ++n;
    await new Promise((resolve) => setTimeout(resolve, 300));
  }
  await page.waitForFunction(() => /Suggested Management/.test(document.body.innerText), {timeout: 10000});
  return n;
}

const lines = ['| Page | Phone | Shown as | Text | Smallest target | Taps to a management text |', '|---|---|---|---|---|---|'];
const pages = [];
if (args.before) pages.push(['before', args.before]);
pages.push(['now', args.page]);
for (const [label, file] of pages) {
  const page = await browser.newPage();
  for (const phone of PHONES) {
    await page.emulate({viewport: {...phone, hasTouch: true, isMobile: true, deviceScaleFactor: 3},
                        userAgent: await browser.userAgent()});
    await runScript(page, {...args, page: file}, scripts.get('main-menu'));
    const s = await shown(page);
    const n = await taps(page, pageUrl({...args, page: file}, '?test'));
    lines.push(`| ${label} | ${phone.width}×${phone.height} | ${s.reading ? 'reading view' : '80×25 screen'} | ` +
               `${s.font.toFixed(2)} CSS px | ${s.target.toFixed(1)} px | ${n} |`);
  }
  await page.close();
}
const size = (f) => fs.statSync(f).size;
const site = path.join(path.dirname(args.page), 'site');
const folder = fs.existsSync(site) ? fs.readdirSync(site).reduce((sum, f) => sum + size(path.join(site, f)), 0) : 0;
console.log(lines.join('\n'));
console.log(`\nmisadose.html ${size(args.page)} bytes` + (args.before ? ` (before ${size(args.before)})` : '') +
            (folder ? `; site/ ${folder} bytes in ${fs.readdirSync(site).length} files` : ''));
await browser.close();

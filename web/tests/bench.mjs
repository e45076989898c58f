// The browser edition's figures, in headless Chromium: the page's size,
// its first frame, key to painted frame, what it does while idle, its
// memory after every topic, and beside them, in the same run, the terminal
// program's own output for the same keys fed to xterm.js (what a web
// terminal in front of the program would show): key to painted frame and
// bytes per key. Prints a table for docs/performance.md.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {launch, pageUrl, parseArgs, readScripts, require, runScript} from './harness.mjs';

const args = parseArgs(process.argv.slice(2));
const scripts = readScripts(args.scripts);
// Frames as soon as there is something to paint, not on a 60 Hz clock: the
// key-to-frame figures are then the page's own work up to the painted frame
// (a screen's refresh adds its wait for the next refresh, 0 to 16.7 ms, to
// the page and to xterm.js alike).
const browser = await launch(args, ['--disable-frame-rate-limit', '--disable-gpu-vsync']);

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
function summary(times) {
  const s = [...times].sort((a, b) => a - b);
  return {median: quantile(s, 0.5), p99: quantile(s, 0.99), max: s[s.length - 1], n: s.length};
}
const ms = (x) => x.toFixed(2) + ' ms';
const MiB = (x) => (x / 1048576).toFixed(2) + ' MiB';

// The keys of the key-to-frame runs: the main menu's highlight down to the
// last line and back, five times.
const menuKeys = [];
for (let round = 0; round < 5; ++round) {
  for (let i = 0; i < 10; ++i) menuKeys.push('Down');
  for (let i = 0; i < 10; ++i) menuKeys.push('Up');
}
const DOM_KEYS = {Down: 'ArrowDown', Up: 'ArrowUp', PgDn: 'PageDown', PgUp: 'PageUp'};

const figures = {};

// --- Size ---
figures.size = fs.statSync(args.page).size;

// --- First frame: from the start of the load to the first picture painted ---
{
  const times = [];
  for (let i = 0; i < 7; ++i) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 800});
    await page.goto(pageUrl(args));
    await page.waitForFunction(() => window.misadose.firstFrame);
    times.push(await page.evaluate(() => window.misadose.firstFrame.painted));
    await page.close();
  }
  figures.firstFrame = summary(times.slice(1));  // the first load warms the browser's caches
}

// --- Key to painted frame: a key event dispatched to the frame after the DOM change ---
async function pageKeyTimes(page, keys) {
  return page.evaluate(async (list) => {
    const r = window.misadose.run;
    const times = [];
    const drawn = [];
    for (const key of list) {
      const t0 = performance.now();
      await new Promise((resolve) => {
        r.onPresent = () => {
          r.onPresent = null;
          drawn.push(performance.now() - t0);
          requestAnimationFrame(() => resolve());
        };
        document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown', {key, bubbles: true,
                                                                                      cancelable: true}));
      });
      times.push(performance.now() - t0);
    }
    return {times, drawn};
  }, keys.map((k) => DOM_KEYS[k]));
}
{
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await runScript(page, args, scripts.get('main-menu'));
  await pageKeyTimes(page, menuKeys.slice(0, 20));  // warm up
  const menu = await pageKeyTimes(page, menuKeys);
  figures.pageMenuKeys = summary(menu.times);
  figures.pageMenuDrawn = summary(menu.drawn);
  // Scrolling a list: the case references, a line and then a page at a time.
  await runScript(page, args, scripts.get('topic-5'));
  const scroll = [];
  for (let i = 0; i < 40; ++i) scroll.push('Down');
  for (let i = 0; i < 5; ++i) scroll.push('PgDn', 'PgUp');
  for (let i = 0; i < 40; ++i) scroll.push('Up');
  const scrolled = await pageKeyTimes(page, scroll);
  figures.pageScrollKeys = summary(scrolled.times);
  figures.pageScrollDrawn = summary(scrolled.drawn);
  await page.close();
}

// --- Idle: what the page does at the main menu with nothing to do ---
{
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.evaluateOnNewDocument(() => {
    window.benchCounts = {timeouts: 0, frames: 0, intervals: 0};
    const setTimeoutOriginal = window.setTimeout;
    window.setTimeout = function (...a) { ++window.benchCounts.timeouts; return setTimeoutOriginal.apply(this, a); };
    const rafOriginal = window.requestAnimationFrame;
    window.requestAnimationFrame = function (...a) { ++window.benchCounts.frames; return rafOriginal.apply(this, a); };
    const setIntervalOriginal = window.setInterval;
    window.setInterval = function (...a) { ++window.benchCounts.intervals; return setIntervalOriginal.apply(this, a); };
  });
  await page.goto(pageUrl(args));
  await page.waitForFunction(() => /Press any key/.test(document.getElementById('screen').innerText),
                             {timeout: 10000});
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /Main Menu/.test(document.getElementById('screen').innerText));
  await new Promise((resolve) => setTimeout(resolve, 1500));  // the announcement's timer and the first frames pass
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const metric = async () => Object.fromEntries((await client.send('Performance.getMetrics')).metrics
                                                .map((m) => [m.name, m.value]));
  const before = await page.evaluate(() => ({...window.benchCounts, presents: window.misadose.run.presents}));
  const m0 = await metric();
  const seconds = 10;
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await page.evaluate(() => ({...window.benchCounts, presents: window.misadose.run.presents}));
  const m1 = await metric();
  figures.idle = {
    seconds,
    timersPerSecond: (after.timeouts - before.timeouts) / seconds,
    framesRequested: after.frames - before.frames,
    intervals: after.intervals - before.intervals,
    presentsPerSecond: (after.presents - before.presents) / seconds,
    cpuMsPerSecond: ((m1.TaskDuration - m0.TaskDuration) * 1000) / seconds,
  };
  await page.close();
}

// --- Memory: JS heap plus wasm memory after every topic ---
{
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  const client = await page.createCDPSession();
  await client.send('Performance.enable');
  const rows = [];
  for (const name of ['main-menu', 'topic-1', 'topic-2', 'topic-3', 'topic-4', 'topic-5', 'topic-6',
                      'every-topic-and-back', 'find-line']) {
    await runScript(page, args, scripts.get(name));
    await client.send('HeapProfiler.collectGarbage');
    const metrics = Object.fromEntries((await client.send('Performance.getMetrics')).metrics
                                       .map((m) => [m.name, m.value]));
    const wasm = await page.evaluate(() => window.misadose.run.module.HEAPU8.length);
    rows.push({name, js: metrics.JSHeapUsedSize, wasm, total: metrics.JSHeapUsedSize + wasm});
  }
  figures.memory = rows;
  await page.close();
}

// --- Side by side: the terminal program's output for the same keys, in xterm.js ---
if (args.terminalProgram && fs.existsSync(args.terminalProgram)) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'misadose-bench-')), 'bytes.json');
  execFileSync('python3', [args.terminalBytes, args.terminalProgram, args.data, out, ...menuKeys]);
  const recorded = JSON.parse(fs.readFileSync(out, 'utf8'));
  const page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  await page.setContent('<!DOCTYPE html><html><body style="margin:0;background:#000"><div id="t"></div></body></html>');
  await page.addStyleTag({content: fs.readFileSync(require.resolve('@xterm/xterm/css/xterm.css'), 'utf8')});
  await page.addScriptTag({content: fs.readFileSync(require.resolve('@xterm/xterm/lib/xterm.js'), 'utf8')});
  const result = await page.evaluate(async (data) => {
    const bytes = (b64) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const term = new window.Terminal({cols: 80, rows: 25, fontSize: 20});
    term.open(document.getElementById('t'));
    await new Promise((resolve) => term.write(bytes(data.start), resolve));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    const times = [];
    const sizes = [];
    for (const step of data.steps) {
      const chunk = bytes(step.bytes);
      sizes.push(chunk.length);
      const t0 = performance.now();
      // Written, parsed, then the renderer's next frame.
      await new Promise((resolve) => term.write(chunk, () => requestAnimationFrame(() => resolve())));
      times.push(performance.now() - t0);
    }
    return {times, sizes};
  }, recorded);
  figures.xterm = summary(result.times.slice(20));
  figures.xtermBytesPerKey = result.sizes.reduce((a, b) => a + b, 0) / result.sizes.length;
  await page.close();
}

await browser.close();

const lines = [];
lines.push('| Figure | Browser edition | Goal |');
lines.push('|---|---|---|');
lines.push(`| Size of misadose.html | ${(figures.size / 1048576).toFixed(2)} MB (${figures.size} bytes) | at most 2.5 MB |`);
lines.push(`| First frame from load (median of 6 loads) | ${ms(figures.firstFrame.median)} (max ${ms(figures.firstFrame.max)}) | at most 500 ms |`);
lines.push(`| Key to painted frame, main menu (${figures.pageMenuKeys.n} keys) | median ${ms(figures.pageMenuKeys.median)}, p99 ${ms(figures.pageMenuKeys.p99)} | median < 4 ms, p99 ≤ 16.7 ms |`);
lines.push(`| Key to the DOM changed (main menu; scrolling) | median ${ms(figures.pageMenuDrawn.median)}, p99 ${ms(figures.pageMenuDrawn.p99)}; median ${ms(figures.pageScrollDrawn.median)}, p99 ${ms(figures.pageScrollDrawn.p99)} | — |`);
lines.push(`| Key to painted frame, scrolling the references (${figures.pageScrollKeys.n} keys) | median ${ms(figures.pageScrollKeys.median)}, p99 ${ms(figures.pageScrollKeys.p99)} | median < 4 ms, p99 ≤ 16.7 ms |`);
lines.push(`| Idle at the main menu (${figures.idle.seconds} s) | ${figures.idle.timersPerSecond.toFixed(2)} timers/s, ${figures.idle.framesRequested} animation frames, ${figures.idle.intervals} intervals, ${figures.idle.presentsPerSecond.toFixed(2)} pictures/s (the clock), ${figures.idle.cpuMsPerSecond.toFixed(2)} ms CPU/s | one timer a second at most, no frames |`);
const peak = figures.memory.reduce((a, r) => (r.total > a.total ? r : a));
lines.push(`| JS heap + wasm memory, highest after a topic (${peak.name}) | ${MiB(peak.total)} (${MiB(peak.js)} + ${MiB(peak.wasm)}) | under 32 MiB |`);
if (figures.xterm) {
  lines.push(`| Same keys, the terminal program's output in xterm.js | median ${ms(figures.xterm.median)}, p99 ${ms(figures.xterm.p99)}, ${figures.xtermBytesPerKey.toFixed(1)} bytes/key | — |`);
  lines.push(`| Key to frame, xterm.js / browser edition (medians) | ${(figures.xterm.median / figures.pageMenuKeys.median).toFixed(1)}× | — |`);
}
console.log(lines.join('\n'));
console.log('\nmemory after each: ' + figures.memory.map((r) => `${r.name} ${MiB(r.total)}`).join(', '));
fs.writeFileSync(path.join(args.out, 'bench.json'), JSON.stringify(figures, null, 2));

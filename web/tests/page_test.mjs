// The browser edition in headless Chromium: the page's cells against the
// headless platform's for every key script, and what the page adds around
// the screen (the touch keys, a data folder of the user's, the print
// button, the end and restart, resizing, the screen reader's line, the
// browser's own keys) with an accessibility scan and screenshots kept in
// the artefacts folder.
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import zlib from 'node:zlib';
import path from 'node:path';
import {
  cellCentre, differences, require, headlessCells, launch, pageCells, pageUrl, parseArgs, play, readScripts, runScript,
  runTests, ROWS, COLS,
} from './harness.mjs';

const args = parseArgs(process.argv.slice(2));
const scripts = readScripts(args.scripts);
const headless = headlessCells(args);
const browser = await launch(args);

async function newPage(viewport = {width: 1024, height: 720}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  return page;
}

// Retries `check` until it passes or `ms` have gone by.
async function eventually(check, ms = 3000) {
  const deadline = Date.now() + ms;
  for (;;) {
    try {
      return await check();
    } catch (e) {
      if (Date.now() > deadline) throw e;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }
}

// Watches every picture the running program shows for one that matches
// `pattern` (a notice that stands only while the clock runs, which under
// the test clock is no time at all); seen() waits for it.
async function watchScreen(page, pattern) {
  await page.evaluate((source) => {
    const re = new RegExp(source);
    window.screenSeen = false;
    window.misadose.run.onPresent = () => {
      if (re.test(document.getElementById('screen').innerText)) window.screenSeen = true;
    };
  }, pattern.source);
  return {seen: () => page.waitForFunction(() => window.screenSeen, {timeout: 10000})};
}

function rowsText(cells) {
  return cells.map((r) => r.text).join('\n');
}

const tests = [];

// The test that matters most: for each script, the cells of the page (read
// from its DOM) are the cells the headless platform has for the same keys
// and clock.
tests.push(['every key script gives the headless platform\'s cells', async () => {
  const page = await newPage();
  const failures = [];
  for (const [name, tokens] of scripts) {
    const touch = name.startsWith('touch');
    if (touch) await page.emulate({viewport: {width: 800, height: 900, hasTouch: true, isMobile: true},
                                   userAgent: await browser.userAgent()});
    try {
      await runScript(page, args, tokens, {touch});
    } catch (e) {
      failures.push(`${name}: ${e.message}`);
      continue;
    }
    const diff = differences(headless.get(name), await pageCells(page));
    if (diff.length) failures.push(`${name}:\n${diff.join('\n')}`);
    if (touch) await page.setViewport({width: 1024, height: 720});
  }
  assert.deepEqual(page.errors, []);
  assert.equal(headless.size, scripts.size);
  assert.ok(scripts.size >= 30, 'the table walks every screen');
  assert.deepEqual(failures, []);
  await page.close();
}]);

tests.push(['the touch keys show on a touch screen only, as real buttons', async () => {
  const page = await newPage();
  await page.goto(pageUrl(args));
  assert.equal(await page.$eval('#touch-keys', (e) => getComputedStyle(e).display), 'none');
  await page.emulate({viewport: {width: 800, height: 900, hasTouch: true, isMobile: true},
                      userAgent: await browser.userAgent()});
  await page.goto(pageUrl(args));
  assert.equal(await page.$eval('#touch-keys', (e) => getComputedStyle(e).display), 'flex');
  const labels = await page.$$eval('#touch-keys button', (bs) => bs.map((b) => b.textContent));
  assert.deepEqual(labels, ['↑', '↓', 'PgUp', 'PgDn', 'Enter', 'ESC', 'Find', 'F1']);
  // The screen still fits under the keys.
  const screen = await page.$eval('#screen', (e) => e.getBoundingClientRect().bottom);
  const keys = await page.$eval('#touch-keys', (e) => e.getBoundingClientRect().top);
  assert.ok(screen <= keys + 1, `screen bottom ${screen} above the keys at ${keys}`);
  // Find brings up the touch screen's keyboard (a field takes the focus);
  // what its keyboard gives as input goes to the program.
  await page.goto(pageUrl(args, '?test'));
  await page.waitForFunction(() => window.misadose && window.misadose.run);
  await play(page, ['Enter', 'Enter', 'F3'], {touch: true});
  await page.evaluate(() => window.misadose.start());
  assert.equal(await page.evaluate(() => document.activeElement.id), 'type-in');
  await page.waitForFunction(() => window.misadose.idle());
  await page.evaluate(() => {
    const field = document.getElementById('type-in');
    for (const [data, inputType] of [['mus', 'insertText'], ['x', 'insertText'], [null, 'deleteContentBackward'],
                                     ['tard', 'insertText']]) {
      if (data) field.value += data;
      field.dispatchEvent(new InputEvent('input', {data, inputType, bubbles: true}));
    }
  });
  await eventually(async () => assert.match((await pageCells(page))[5].text, /^║ Find: mustard_ +║$/));
  assert.equal(await page.$eval('#type-in', (e) => e.value), '');
  await page.close();
}]);

// What the reading view shows: its title, lines (text, tag, font size,
// height, screen row) and hint.
async function readingView(page) {
  return page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect();
    return {
      on: document.body.classList.contains('reading'),
      screenShown: getComputedStyle(document.getElementById('screen')).display !== 'none',
      title: document.getElementById('reading-title').textContent,
      lines: Array.from(document.querySelectorAll('#reading-lines > *'), (e) => ({
        text: e.textContent, tag: e.tagName, row: Number(e.dataset.row), on: e.classList.contains('on'),
        size: parseFloat(getComputedStyle(e).fontSize), height: box(e).height, width: box(e).width,
      })),
      rows: Array.from(document.querySelectorAll('#screen > div'), (r) => r.textContent),
    };
  });
}

// A phone held upright and held sideways.
const PHONES = [{width: 390, height: 844}, {width: 844, height: 390}];

tests.push(['on a phone the reading view shows the top window\'s text, large, with menu lines as targets',
            async () => {
  const page = await newPage();
  const failures = [];
  for (const phone of PHONES) {
    await page.emulate({viewport: {...phone, hasTouch: true, isMobile: true, deviceScaleFactor: 3},
                        userAgent: await browser.userAgent()});
    for (const [name, tokens] of scripts) {
      // The scripts that end the program leave nothing to read.
      if (name.startsWith('touch') || /^(click|wheel)/.test(name) ||
          headless.get(name).every((r) => !r.text.trim())) continue;
      await runScript(page, args, tokens);
      const view = await readingView(page);
      const where = `${name} at ${phone.width}x${phone.height}`;
      if (!view.on || view.screenShown) {
        failures.push(`${where}: no reading view`);
        continue;
      }
      if (view.lines.length === 0) failures.push(`${where}: no lines`);
      for (const line of view.lines) {
        if (line.size < 16) failures.push(`${where}: "${line.text}" at ${line.size}px`);
        if (line.tag === 'BUTTON' && line.height < 44) failures.push(`${where}: "${line.text}" ${line.height}px tall`);
        // Each line is the text of its row of the screen, but for a
        // timeline, which is read as its times after the row's label.
        const row = view.rows[line.row] || '';
        const timed = /: onset \d/.exec(line.text);
        const own = timed ? line.text.slice(0, timed.index) : line.text;
        if (!row.includes(own)) failures.push(`${where}: "${line.text}" is not on row ${line.row}: "${row}"`);
      }
      // The highlighted line of a menu (two rows, for a match of Find) is
      // the screen's, as a target.
      const lit = view.lines.filter((l) => l.on);
      if (lit.some((l, i) => l.tag !== 'BUTTON' || (i > 0 && l.row !== lit[i - 1].row + 1)) || lit.length > 2) {
        failures.push(`${where}: highlight ${JSON.stringify(lit)}`);
      }
    }
  }
  assert.deepEqual(failures, []);
  // The screens whose top window is known: its title and a line of it.
  const want = {
    'main-menu': ['Main Menu', 'vinca alkaloids'], 'incident-menu': ['Incident', 'oral poisoning'],
    'topic-menu': ['ESC returns', 'Suggested management'], 'topic-2': ['Reported toxicities · ESC returns', null],
    'find': ['Find', 'Find: mustard_'],
  };
  for (const [name, [title, line]] of Object.entries(want)) {
    await runScript(page, args, scripts.get(name));
    const view = await readingView(page);
    assert.equal(view.title, title, name);
    if (line) assert.ok(view.lines.some((l) => l.text === line), `${name}: ${line}`);
  }
  // A timeline reads as its times.
  await runScript(page, args, scripts.get('topic-2'));
  assert.ok((await readingView(page)).lines.some((l) => /Placeholder effect B: onset 2h, stop 30h$/.test(l.text)));
  await page.close();
}]);

tests.push(['taps in the reading view reach a management text in six or fewer; the button switches views',
            async () => {
  const page = await newPage();
  for (const phone of PHONES) {
    await page.emulate({viewport: {...phone, hasTouch: true, isMobile: true, deviceScaleFactor: 2},
                        userAgent: await browser.userAgent()});
    await page.goto(pageUrl(args, '?test'));
    await page.waitForFunction(() => window.misadose && window.misadose.run);
    await page.evaluate(() => window.misadose.start());
    let taps = 0;
    // A tap on the centre of the first element that holds the text, once
    // it shows.
    const tap = async (selector, text) => {
      const at = await (await page.waitForFunction((s, t) => {
        const e = Array.from(document.querySelectorAll(s)).find((x) => x.textContent.includes(t));
        if (!e) return null;
        e.scrollIntoView({block: 'center'});
        const r = e.getBoundingClientRect();
        return {x: r.left + r.width / 2, y: r.top + r.height / 2};
      }, {timeout: 10000}, selector, text)).jsonValue();
      await page.touchscreen.tap(at.x, at.y);
      ++taps;
    };
    // The title and the disclaimer's pages go on at a tap on any of their
    // lines.
    const menuShows = () => page.evaluate(() => document.getElementById('reading-title').textContent === 'Main Menu');
    while (!(await menuShows()) && taps < 6) {
      const before = await page.evaluate(() => document.getElementById('reading').innerText);
      await tap('#reading-lines > *', '');
      await page.waitForFunction((b) => document.getElementById('reading').innerText !== b, {timeout: 10000}, before);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    await tap('#reading-lines button', 'vinca alkaloids');
    await tap('#reading-lines button', 'intrathecal');
    await tap('#reading-lines button', 'Suggested management');
    await page.waitForFunction(() => /vinca alkaloid intrathecal injection/.test(
      document.getElementById('reading-incident').textContent) &&
      /^Suggested Management/.test(document.getElementById('reading-title').textContent), {timeout: 10000});
    assert.ok(taps <= 6, `${taps} taps`);
    const view = await readingView(page);
    assert.ok(view.lines.some((l) => /^Placeholder measure 1 +Placeholder condition 1$/.test(l.text)),
              JSON.stringify(view.lines));
    // The button shows the 80x25 screen, and back; the choice is kept.
    assert.equal(await page.$eval('#view', (b) => b.textContent), '80×25 screen');
    await page.click('#view');
    assert.equal((await readingView(page)).screenShown, true);
    assert.equal(await page.$eval('#view', (b) => [b.textContent, b.getAttribute('aria-pressed')].join()),
                 'Reading view,false');
    await page.reload();
    await page.waitForFunction(() => window.misadose && window.misadose.run);
    assert.equal((await readingView(page)).on, false, 'the 80x25 screen chosen is kept');
    await page.click('#view');
    assert.equal((await readingView(page)).on, true);
    await page.evaluate(() => localStorage.removeItem('misadose-view'));
  }
  // Where 80 columns fit at 14 px or more, the 80x25 screen is the default.
  await page.emulate({viewport: {width: 1280, height: 800}, userAgent: await browser.userAgent()});
  await runScript(page, args, scripts.get('main-menu'));
  assert.equal((await readingView(page)).on, false);
  assert.equal(await page.$eval('#view', (b) => b.textContent), 'Reading view');
  await page.close();
}]);

tests.push(['a swipe scrolls the list under it', async () => {
  const page = await newPage();
  await page.emulate({viewport: {width: 1024, height: 720, hasTouch: true, isMobile: false},
                      userAgent: await browser.userAgent()});
  // The toxicities of the first incident, then a swipe up of two rows.
  await runScript(page, args, scripts.get('topic-2'));
  const before = rowsText(await pageCells(page));
  const from = await cellCentre(page, 12, 20);
  const to = await cellCentre(page, 10, 20);  // two rows up (and a little more at the end)
  const client = await page.createCDPSession();
  const touch = (type, p) => client.send('Input.dispatchTouchEvent',
                                         {type, touchPoints: p ? [{x: p.x, y: p.y}] : []});
  await touch('touchStart', from);
  for (let step = 1; step <= 6; ++step) {
    await touch('touchMove', {x: from.x, y: from.y + (to.y - from.y) * step / 5});
  }
  await touch('touchEnd');
  // As two turns of the wheel down over the list would.
  const want = headless.get('wheel-topic');
  assert.notEqual(rowsText(want), before);
  await eventually(async () => assert.deepEqual(differences(want, await pageCells(page)), []));
  await page.close();
}]);

tests.push(['a data folder of the user\'s is read in the page; a missing file shows the not-found notice', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'misadose-web-'));
  const folder = path.join(dir, 'my-data');
  fs.mkdirSync(folder);
  for (const name of fs.readdirSync(args.data)) {
    if (name !== 'tox.cdf') fs.copyFileSync(path.join(args.data, name), path.join(folder, name));
  }
  const page = await newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(pageUrl(args, '?test'));
  await page.waitForFunction(() => window.misadose && window.misadose.run);
  // The folder as the folder picker gives it (each file with its path
  // under the folder).
  const client = await page.createCDPSession();
  const choose = async (chosen) => {
    const {root} = await client.send('DOM.getDocument');
    const {nodeId} = await client.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#folder-input'});
    await client.send('DOM.setFileInputFiles', {nodeId, files: [chosen]});
  };
  await choose(folder);
  await page.waitForFunction(() => /^Data: my-data, \d{4}-\d\d-\d\d, checksum [0-9a-f]{8} \(missing: tox\.cdf\)$/
    .test(document.getElementById('data-name').textContent));
  // The program started afresh on the files; the toxicities need tox.cdf.
  const notice = await watchScreen(page, /File not found: +"tox\.cdf"/);
  await play(page, ['Enter', 'Enter', 'Enter', 'Enter', 'Down', 'Enter']);
  await notice.seen();
  // Nothing was sent anywhere: the page asked for no URL but its own.
  assert.deepEqual(requests.filter((u) => !u.startsWith('file:') && !u.startsWith('blob:') &&
                                          !u.startsWith('data:')), []);
  // A folder with none of the files leaves the data set in use.
  const other = path.join(dir, 'notes');
  fs.mkdirSync(other);
  fs.writeFileSync(path.join(other, 'notes.txt'), 'nothing of the program');
  const running = await page.evaluateHandle(() => window.misadose.run);
  await choose(other);
  await page.waitForFunction(() => /^No data files .* in notes; the data set in use stays/.test(
      document.getElementById('data-name').textContent));
  assert.equal(await page.evaluate((r) => r === window.misadose.run && !r.closed, running), true);
  // The set opened is kept: a reload starts on it, and so does a start
  // under the test clock. One button goes back to the bundled set, which a
  // reload then keeps.
  for (const query of ['', '?test']) {
    await page.goto(pageUrl(args, query));
    await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
    await page.evaluate(() => window.misadose.ready);
    assert.match(await page.$eval('#data-name', (e) => e.textContent), /^Data: my-data, .*\(missing: tox\.cdf\)$/);
    assert.equal(await page.$eval('#bundled', (b) => b.hidden), false);
  }
  const kept = await watchScreen(page, /File not found: +"tox\.cdf"/);
  await play(page, ['Enter', 'Enter', 'Enter', 'Enter', 'Down', 'Enter']);
  await page.evaluate(() => window.misadose.start());
  await kept.seen();
  await page.click('#bundled');
  await page.waitForFunction(() => /^Data \(bundled\): sample \(synthetic\), \d{4}-\d\d-\d\d, checksum [0-9a-f]{8}$/
    .test(document.getElementById('data-name').textContent));
  assert.equal(await page.$eval('#bundled', (b) => b.hidden), true);
  await page.reload();
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await page.evaluate(() => window.misadose.ready);
  assert.match(await page.$eval('#data-name', (e) => e.textContent), /^Data \(bundled\): /);
  fs.rmSync(dir, {recursive: true});
  await page.close();
}]);

tests.push(['files dropped on the page are a data set too', async () => {
  const page = await newPage();
  await runScript(page, args, scripts.get('main-menu'));
  const files = fs.readdirSync(args.data).filter((n) => n !== 'sortref.cdf')
    .map((name) => ({name, bytes: Array.from(fs.readFileSync(path.join(args.data, name)))}));
  const before = await page.evaluateHandle(() => window.misadose.run);
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const f of list) transfer.items.add(new File([new Uint8Array(f.bytes)], f.name));
    document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
  }, files);
  await page.waitForFunction(() => /^Data: the dropped files, .*checksum [0-9a-f]{8} \(missing: sortref\.cdf\)$/
    .test(document.getElementById('data-name').textContent));
  assert.equal(await page.evaluate((r) => r !== window.misadose.run && r.closed, before), true,
               'the program started afresh on them');
  // The case references need sortref.cdf.
  const notice = await watchScreen(page, /File not found: +"sortref\.cdf"/);
  await play(page, ['Enter', 'Enter', 'Enter', 'Enter', 'Down', 'Down', 'Down', 'Down', 'Enter']);
  await notice.seen();
  // Back to the bundled set, for the tests after this one.
  await page.click('#bundled');
  await page.waitForFunction(() => /^Data \(bundled\): /.test(document.getElementById('data-name').textContent));
  await page.close();
}]);

tests.push(['Print this incident opens the program\'s report of the incident on screen', async () => {
  const page = await newPage();
  await page.goto(pageUrl(args, '?test'));
  assert.equal(await page.$eval('#print', (b) => b.disabled), true, 'no incident on the title screen');
  await runScript(page, args, scripts.get('topic-3'));
  const title = (await pageCells(page))[2].text.slice(37).replace(/[║▒]/g, '').trim();
  assert.equal(title, 'methotrexate intrathecal overdose');
  await page.waitForFunction(() => !document.getElementById('print').disabled);
  const opened = new Promise((resolve) => browser.once('targetcreated', resolve));
  await page.click('#print');
  const report = await (await opened).page();
  await report.waitForFunction(() => document.readyState === 'complete');
  const heading = await report.$eval('h1', (h) => h.textContent);
  assert.match(heading, /methotrexate intrathecal overdose/i);
  assert.match(await report.evaluate(() => document.body.innerText), /Case characteristics/);
  await report.close();
  // Back in the main menu no incident is on screen.
  await play(page, ['Esc', 'Esc', 'Esc']);
  await page.waitForFunction(() => document.getElementById('print').disabled);
  await page.close();
}]);

tests.push(['ESC in the main menu ends the program; the button and Enter start it again', async () => {
  const page = await newPage();
  await runScript(page, args, scripts.get('end'));
  assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
  assert.equal(await page.$eval('#ended-text', (e) => e.textContent), 'MISADOSE has ended');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
  for (const how of ['Enter', 'button']) {
    if (how === 'Enter') await page.keyboard.press('Enter');
    else await page.click('#restart');
    assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
    // From the title again: the disclaimer, the main menu, and ESC ends it.
    await page.waitForFunction(() => /Press any key/.test(document.getElementById('screen').innerText),
                               {timeout: 10000});
    await play(page, ['Enter', 'Enter']);
    await page.waitForFunction(() => /Main Menu/.test(document.getElementById('screen').innerText));
    await play(page, ['Esc']);
    await page.waitForFunction(() => !document.getElementById('ended').hidden);
  }
  assert.deepEqual(page.errors, []);
  await page.close();
}]);

tests.push(['a browser without WebAssembly is told so on the end screen', async () => {
  const page = await newPage();
  await page.evaluateOnNewDocument(() => { delete window.WebAssembly; });
  await page.goto(pageUrl(args));
  await page.waitForFunction(() => !document.getElementById('ended').hidden, {timeout: 10000});
  assert.match(await page.$eval('#ended-text', (e) => e.textContent), /^MISADOSE stopped: .*wasm/i);
  assert.equal(await page.$eval('#restart', (b) => b.textContent), 'Start again');
  await page.close();
}]);

tests.push(['the screen keeps 80x25 and fits the window as it is resized', async () => {
  const page = await newPage();
  await page.goto(pageUrl(args));
  // The 80x25 screen chosen, at every size (where it would be small the
  // reading view is the default).
  await page.click('#view');
  await page.click('#view');
  assert.equal(await page.$eval('#view', (b) => b.textContent), 'Reading view');
  const sizes = [];
  for (const viewport of [{width: 1280, height: 800}, {width: 640, height: 900}, {width: 1600, height: 400},
                          {width: 360, height: 640}]) {
    await page.setViewport(viewport);
    await page.waitForFunction((w) => window.innerWidth === w, {}, viewport.width);
    await new Promise((resolve) => setTimeout(resolve, 100));
    const box = await page.$eval('#screen', (e) => {
      const r = e.getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height,
              rows: Array.from(e.children, (row) => row.getBoundingClientRect().width)};
    });
    assert.ok(box.left >= 0 && box.right <= viewport.width + 0.5, `fits across at ${viewport.width}`);
    assert.ok(box.top >= 0 && box.bottom <= viewport.height + 0.5, `fits down at ${viewport.height}`);
    // Width and height grow together: the aspect of 80 cells by 25 rows.
    sizes.push(box.width / box.height);
    assert.ok(box.width >= viewport.width * 0.9 || box.height >= (viewport.height - 120) * 0.85,
              `fills the window one way at ${JSON.stringify(viewport)}: ${box.width}x${box.height}`);
  }
  for (const ratio of sizes) assert.ok(Math.abs(ratio - sizes[0]) < 0.03 * sizes[0], `aspect ${sizes}`);
  await page.evaluate(() => localStorage.removeItem('misadose-view'));
  await page.close();
}]);

tests.push(['the screen reader hears the window and the highlighted line', async () => {
  const page = await newPage();
  await runScript(page, args, scripts.get('main-menu'));
  await page.waitForFunction(() => /Main Menu/.test(document.getElementById('said').textContent));
  await play(page, ['Down']);
  await page.waitForFunction(() => document.getElementById('said').textContent === 'dactinomycin');
  assert.equal(await page.$eval('#said', (e) => e.getAttribute('aria-live')), 'polite');
  // The screen's text is there as text.
  assert.match(await page.$eval('#screen', (e) => e.innerText), /methotrexate\s+║/);
  await page.close();
}]);

tests.push(['the screen reader hears a page whole, a scroll\'s new lines, the case window\'s values and Find\'s result',
            async () => {
  const page = await newPage();
  const said = () => page.$eval('#said', (e) => e.textContent);
  // Waits for the line said to change from `before` and match `pattern`.
  const hear = async (pattern, before) => {
    try {
      await page.waitForFunction((source, b) => {
        const text = document.getElementById('said').textContent;
        return text !== b && new RegExp(source).test(text);
      }, {timeout: 10000}, pattern.source, before);
    } catch (e) {
      throw new Error(`heard "${await said()}", not ${pattern}`);
    }
    return said();
  };
  const heard = [];
  await page.goto(pageUrl(args, '?test'));
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await page.evaluate(() => window.misadose.start());
  // The disclaimer's two pages, each whole, the words broken at the lines'
  // ends whole again.
  heard.push(await hear(/^\(c\) 2026 MISADOSE developers\. The information in this program is based on the published case literature\. .* experiences with similar incidents\. Press any key to continue$/, ''));
  await page.keyboard.press('Enter');
  heard.push(await hear(/organized by drug class\. For example, incidents involving chlorambucil may be found by selecting "nitrogen mustards"/, heard.at(-1)));
  await page.keyboard.press('Enter');
  heard.push(await hear(/^Main Menu: methotrexate$/, heard.at(-1)));
  // The key help, whole.
  await page.keyboard.press('F1');
  heard.push(await hear(/^Keys\. Up, Down move the highlight .*Any key closes this window\.$/, heard.at(-1)));
  // The case window: its labels with their values.
  await runScript(page, args, scripts.get('topic-1'));
  heard.push(await hear(/Case characteristics.*Number of cases: 10 Age \(mean\/yr\): 5\.1 \(demo\)/, ''));
  // The toxicities scrolled: the lines that came into view, and no others.
  await runScript(page, args, scripts.get('topic-2'));
  const first = await hear(/Reported toxicities/, '');
  await page.keyboard.press('PageDown');
  const scrolled = await hear(/\S/, first);
  heard.push(first, scrolled);
  const rows = (await pageCells(page)).map((r) => r.text);
  const onScreen = rows.map((r) => r.replace(/\s+/g, ' ')).join('\n');
  for (const part of scrolled.split(/(?<=demonstration text only\.) /)) {
    assert.ok(onScreen.includes(part.slice(0, 20)), `"${part}" is on the screen`);
  }
  assert.ok(!first.includes(scrolled.slice(0, 30)), 'a scroll says what came, not what was there');
  // Find: its result line.
  await runScript(page, args, scripts.get('find'));
  const found = await hear(/^(Find: )?3 matches\. nitrogen mustards nitrogen mustard oral poisoning$/, '');
  await page.keyboard.type('q');
  const missed = await hear(/\S/, found);
  const resultRow = (await pageCells(page))[6].text.replace(/[║]/g, '').trim();
  assert.ok(missed.startsWith(resultRow), `"${missed}" says "${resultRow}"`);
  heard.push(found, missed);
  // Never a frame line, shading, arrow or triangle.
  for (const text of heard) assert.doesNotMatch(text, /[\u2500-\u259F\u2190-\u21FF\u25A0-\u25FF]/, text);
  await page.close();
}]);

tests.push(['keys the program does not use are left to the browser, before and after the end', async () => {
  const page = await newPage();
  // On the end screen the page takes the keys it took while the program
  // ran (F1 does not open the browser's help); the focus is on the
  // screen, as after a click on it.
  for (const script of ['main-menu', 'end']) {
    await runScript(page, args, scripts.get(script));
    const prevented = await page.evaluate(() => {
      const out = {};
      document.getElementById('screen').focus();
      for (const [name, init] of [['Ctrl-C', {key: 'c', ctrlKey: true}], ['F5', {key: 'F5'}],
                                  ['Tab', {key: 'Tab'}], ['Alt-Left', {key: 'ArrowLeft', altKey: true}],
                                  ['Down', {key: 'ArrowDown'}], ['F1', {key: 'F1'}], ['slash', {key: '/'}],
                                  ['PageDown', {key: 'PageDown'}]]) {
        const e = new KeyboardEvent('keydown', {...init, bubbles: true, cancelable: true});
        document.getElementById('screen').dispatchEvent(e);
        out[name] = e.defaultPrevented;
      }
      return out;
    });
    assert.deepEqual(prevented, {'Ctrl-C': false, 'F5': false, 'Tab': false, 'Alt-Left': false, 'Down': true,
                                 'F1': true, 'slash': true, 'PageDown': true}, script);
    assert.equal(await page.$eval('#ended', (e) => e.hidden), script !== 'end', 'the keys did not restart it');
  }
  await page.close();
}]);

tests.push(['Alt and Meta chords do nothing on any screen; AltGr types its character', async () => {
  const page = await newPage();
  // Each chord, through Chromium's own keyboard: the screen stays as it
  // was and the program runs on.
  const chords = [['Alt', 'x'], ['Alt', '3'], ['Alt', 'Escape'], ['Alt', 'Enter'], ['Meta', 'x'], ['Meta', '2'],
                  ['Alt', 'Slash'], ['Meta', 'F3']];
  for (const script of ['main-menu', 'incident-menu', 'topic-menu', 'topic-2', 'topic-5', 'find']) {
    await runScript(page, args, scripts.get(script));
    const want = headless.get(script);
    for (const [modifier, key] of chords) {
      await page.keyboard.down(modifier);
      await page.keyboard.press(key);
      await page.keyboard.up(modifier);
    }
    // A plain key after them is taken as ever: the chords left nothing
    // queued, and the screen they left is the script's.
    await page.waitForFunction(() => window.misadose.idle());
    assert.deepEqual(differences(want, await pageCells(page)), [], script);
    assert.equal(await page.$eval('#ended', (e) => e.hidden), true, script);
  }
  // AltGr (Ctrl and Alt together, or its own modifier) types in Find.
  await runScript(page, args, scripts.get('find'));
  await page.evaluate(() => {
    for (const init of [{key: '@', ctrlKey: true, altKey: true, modifierAltGraph: true},
                        {key: '{', modifierAltGraph: true}]) {
      document.getElementById('screen').dispatchEvent(new KeyboardEvent('keydown',
        {...init, bubbles: true, cancelable: true}));
    }
  });
  await eventually(async () => assert.match((await pageCells(page))[5].text, /^║ Find: mustard@\{_ +║$/));
  await page.close();
}]);

tests.push(['a composing keyboard types the word it commits; the field lets the focus go when Find closes',
            async () => {
  const page = await newPage();
  await page.emulate({viewport: {width: 800, height: 900, hasTouch: true, isMobile: true},
                      userAgent: await browser.userAgent()});
  const client = await page.createCDPSession();
  for (const closeWith of ['Enter', 'Esc']) {
    await runScript(page, args, scripts.get('main-menu'));
    await play(page, ['F3'], {touch: true});
    assert.equal(await page.evaluate(() => document.activeElement.id), 'type-in');
    await page.waitForFunction(() => /Find: _/.test(document.getElementById('screen').innerText));
    // As a composing keyboard sends a word: the growing word, then its commit.
    for (const text of ['v', 'vi', 'vin', 'vinc']) {
      await client.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
    }
    await client.send('Input.insertText', {text: 'vinc'});
    await eventually(async () => assert.match((await pageCells(page))[5].text, /^║ Find: vinc_ +║$/));
    // A word composed after a space.
    await client.send('Input.insertText', {text: ' '});
    for (const text of ['i', 'it']) {
      await client.send('Input.imeSetComposition', {text, selectionStart: text.length, selectionEnd: text.length});
    }
    await client.send('Input.insertText', {text: 'it'});
    await eventually(async () => assert.match((await pageCells(page))[5].text, /^║ Find: vinc it_ +║$/));
    assert.equal(await page.evaluate(() => document.activeElement.id), 'type-in');
    await play(page, [closeWith], {touch: true});
    await page.waitForFunction(() => !/Find: /.test(document.getElementById('screen').innerText));
    await eventually(async () => assert.equal(await page.evaluate(() => document.activeElement.id), 'screen'),
                     closeWith);
  }
  await page.close();
}]);

tests.push(['the clock of an ordinary load is the local time', async () => {
  const page = await newPage();
  await page.goto(pageUrl(args));
  await page.waitForFunction(() => /Press any key/.test(document.getElementById('screen').innerText),
                             {timeout: 10000});
  await play(page, ['Enter', 'Enter']);
  await page.waitForFunction(() => /Main Menu/.test(document.getElementById('screen').innerText));
  const row0 = (await pageCells(page))[0].text;
  const year = String(new Date().getFullYear());
  assert.ok(row0.includes(year), `row 0 "${row0}" holds this year`);
  // The seconds run: the next second shows another time.
  await page.waitForFunction((r) => document.querySelector('#screen > div').textContent !== r, {timeout: 3000}, row0);
  await page.close();
}]);

tests.push(['the page works from a static web server as from a file', async () => {
  const server = http.createServer((request, response) => {
    if (request.url.split('?')[0] !== '/misadose.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': 'text/html; charset=utf-8'});
    response.end(fs.readFileSync(args.page));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const page = await newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url()));
  await page.goto(`http://127.0.0.1:${server.address().port}/misadose.html?test`);
  await page.waitForFunction(() => window.misadose && window.misadose.run);
  await play(page, scripts.get('main-menu'));
  await page.evaluate(() => window.misadose.start());
  await page.waitForFunction(() => window.misadose.idle());
  assert.deepEqual(differences(headless.get('main-menu'), await pageCells(page)), []);
  // One request, for the page itself: everything else is inside it.
  assert.deepEqual(asked.filter((u) => !u.startsWith('data:')), [page.url()]);
  assert.deepEqual(page.errors, []);
  await page.close();
  server.close();
}]);

// The folder the build makes for a web server, served as a static server
// would, every answer under the strict policy the README gives.
const SITE = path.join(path.dirname(args.page), 'site');
const STRICT = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";
const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
               '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm'};
async function serveFolder(dir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(request.url.split('?')[0]).replace(/^\/+/, '');
    const file = path.join(dir, name);
    if (!name || name.includes('..') || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                             'Content-Security-Policy': STRICT, 'Cache-Control': 'no-cache'});
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  server.url = `http://127.0.0.1:${server.address().port}/misadose.html`;
  return server;
}

tests.push(['the folder installs, runs under a strict policy and opens again offline', async () => {
  const server = await serveFolder(SITE);
  // A browser of its own: nothing kept from the other tests.
  const own = await launch(args);
  const page = await own.newPage();
  await page.setViewport({width: 1024, height: 720});
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') errors.push(m.text()); });
  await page.goto(server.url + '?test');
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await play(page, scripts.get('main-menu'));
  await page.evaluate(() => window.misadose.start());
  await page.waitForFunction(() => window.misadose.idle(), {timeout: 20000});
  assert.deepEqual(differences(headless.get('main-menu'), await pageCells(page)), []);
  // Kept by its service worker, and installable.
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, {timeout: 10000});
  const client = await page.createCDPSession();
  const {installabilityErrors} = await client.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const manifest = await client.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.display, 'standalone');
  assert.deepEqual(parsed.icons.map((i) => i.sizes), ['192x192', '512x512']);
  // A data folder opened here (the bundled set's files, under a name of
  // their own) is kept too.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'misadose-kept-'));
  const folder = path.join(dir, 'ward-set');
  fs.cpSync(args.data, folder, {recursive: true});
  const {root} = await client.send('DOM.getDocument');
  const {nodeId} = await client.send('DOM.querySelector', {nodeId: root.nodeId, selector: '#folder-input'});
  await client.send('DOM.setFileInputFiles', {nodeId, files: [folder]});
  await page.waitForFunction(() => /^Data: ward-set, /.test(document.getElementById('data-name').textContent));
  // The network gone (and the server too): a revisit still opens and runs,
  // on the folder kept.
  await page.setOfflineMode(true);
  await new Promise((resolve) => server.close(resolve));
  await page.reload();
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await play(page, scripts.get('topic-2'));
  await page.evaluate(() => window.misadose.start());
  await page.waitForFunction(() => window.misadose.idle(), {timeout: 20000});
  assert.deepEqual(differences(headless.get('topic-2'), await pageCells(page)), []);
  assert.match(await page.$eval('#data-name', (e) => e.textContent), /^Data: ward-set, \d{4}-\d\d-\d\d, checksum /);
  // Back to the bundled set, offline too.
  await page.click('#bundled');
  await page.waitForFunction(() => /^Data \(bundled\): sample \(synthetic\), /.test(
    document.getElementById('data-name').textContent));
  fs.rmSync(dir, {recursive: true});
  // No policy violation, no script or style inline.
  assert.deepEqual(errors.filter((e) => !/net::ERR_INTERNET_DISCONNECTED/.test(e)), []);
  const markup = fs.readFileSync(path.join(SITE, 'misadose.html'), 'utf8');
  assert.doesNotMatch(markup, /<style|<script>|<script(?![^>]*\bsrc=)[^>]*>| style=/);
  // The same folder opened from file:// runs too, with no worker.
  await page.setOfflineMode(false);
  await runScript(page, {...args, page: path.join(SITE, 'misadose.html')}, scripts.get('main-menu'));
  assert.deepEqual(differences(headless.get('main-menu'), await pageCells(page)), []);
  await own.close();
}]);

tests.push(['an update of the folder is said at the next start and loaded once', async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'misadose-site-'));
  fs.cpSync(SITE, dir, {recursive: true});
  const server = await serveFolder(dir);
  const own = await launch(args);
  const page = await own.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, {timeout: 10000});
  // A new data set put in the folder, as publishing one does: its slot and
  // the worker's version change.
  const slot = fs.readFileSync(path.join(dir, 'misadose-data.js'), 'utf8');
  fs.writeFileSync(path.join(dir, 'misadose-data.js'), slot.replace('"name":"sample (synthetic)"', '"name":"ward set"'));
  const worker = fs.readFileSync(path.join(dir, 'misadose-sw.js'), 'utf8');
  fs.writeFileSync(path.join(dir, 'misadose-sw.js'), worker.replace(/^const VERSION = '([^']*)';/, "const VERSION = '$1-new';"));
  // The next start shows the kept page, finds the update, says so and
  // loads it once.
  await page.reload();
  await page.waitForFunction(() => /This page was updated: data set ward set, /.test(
    document.getElementById('notice').textContent), {timeout: 15000});
  assert.match(await page.$eval('#data-name', (e) => e.textContent), /^Data \(bundled\): ward set, /);
  const loads = await page.evaluate(() => performance.getEntriesByType('navigation')[0].type);
  assert.equal(loads, 'reload');
  // And the start after that says nothing more.
  await page.reload();
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await page.evaluate(() => window.misadose.ready);
  assert.equal(await page.$eval('#notice', (e) => e.textContent), '');
  await own.close();
  server.close();
  fs.rmSync(dir, {recursive: true});
}]);

tests.push(['misadose-data page publishes a set in the folder, which names it; a set that fails its check is refused',
            async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'misadose-publish-'));
  const out = path.join(dir, 'ward');
  const made = spawnSync(args.dataTool, ['page', args.data, '-o', out, '--name', 'Ward 7', '--page-from', SITE],
                         {encoding: 'utf8'});
  assert.equal(made.status, 0, made.stderr);
  const said = /^misadose-data: wrote .*: the page with data set Ward 7, (\d{4}-\d\d-\d\d), checksum ([0-9a-f]{8})\n$/
    .exec(made.stdout);
  assert.ok(said, made.stdout);
  const server = await serveFolder(out);
  const own = await launch(args);
  const page = await own.newPage();
  await page.setViewport({width: 1024, height: 720});
  await page.goto(server.url + '?test');
  // Once the worker is in charge, as at every visit after the first.
  await page.waitForFunction(() => !!navigator.serviceWorker.controller, {timeout: 10000});
  await page.goto(server.url + '?test');
  await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
  await play(page, scripts.get('topic-3'));
  await page.evaluate(() => window.misadose.start());
  await page.waitForFunction(() => window.misadose.idle(), {timeout: 20000});
  assert.deepEqual(differences(headless.get('topic-3'), await pageCells(page)), []);
  // The page says which set it holds, with the checksum the tool gave.
  assert.equal(await page.$eval('#data-name', (e) => e.textContent),
               `Data (bundled): Ward 7, ${said[1]}, checksum ${said[2]}`);
  // And so does the incident printed.
  await page.waitForFunction(() => !document.getElementById('print').disabled);
  const opened = new Promise((resolve) => own.once('targetcreated', resolve));
  await page.click('#print');
  const report = await (await opened).page();
  await report.waitForFunction(() => document.readyState === 'complete');
  assert.match(await report.evaluate(() => document.body.innerText),
               new RegExp(`Data set: Ward 7, ${said[1]}, checksum ${said[2]}`));
  // In its own style, though the folder's policy allows no inline style.
  assert.equal(await report.evaluate(() => getComputedStyle(document.body).maxWidth), '960px');
  await own.close();
  server.close();
  // A set with a file cut short fails its check: refused, nothing written.
  const bad = path.join(dir, 'bad');
  fs.cpSync(args.data, bad, {recursive: true});
  const tox = fs.readFileSync(path.join(bad, 'tox.cdx'));
  fs.writeFileSync(path.join(bad, 'tox.cdx'), tox.subarray(0, Math.floor(tox.length / 2)));
  const refused = spawnSync(args.dataTool, ['page', bad, '-o', path.join(dir, 'never'), '--page-from', SITE],
                            {encoding: 'utf8'});
  assert.equal(refused.status, 1);
  assert.match(refused.stderr, /tox\.cdx: .*\n(.*\n)*misadose-data: .*bad fails its check: no page written\n$/);
  assert.equal(fs.existsSync(path.join(dir, 'never')), false);
  fs.rmSync(dir, {recursive: true});
}]);

tests.push(['an accessibility scan finds nothing serious or critical on any screen of the key scripts', async () => {
  const page = await newPage();
  const axe = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  const bad = [];
  // Every screen the scripts reach, as the 80x25 screen and as the reading
  // view on a phone.
  for (const phone of [false, true]) {
    if (phone) {
      await page.emulate({viewport: {width: 390, height: 844, hasTouch: true, isMobile: true},
                          userAgent: await browser.userAgent()});
    }
    for (const [name, tokens] of scripts) {
      // The on-screen keys show on the phone only; the mouse on cells needs
      // the 80x25 screen.
      const touch = name.startsWith('touch');
      if (touch !== phone && (touch || /^(click|wheel)/.test(name))) continue;
      await runScript(page, args, tokens, {touch});
      await page.addScriptTag({content: axe});
      const result = JSON.parse(await page.evaluate(async () => JSON.stringify(await window.axe.run(document))));
      for (const v of result.violations.filter((x) => x.impact === 'serious' || x.impact === 'critical')) {
        bad.push(`${name}${phone ? ' (phone)' : ''}: ${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(', ')})`);
      }
    }
  }
  assert.deepEqual(bad, []);
  await page.setViewport({width: 1024, height: 720});
  await runScript(page, args, scripts.get('topic-1'));
  await page.addScriptTag({content: axe});
  for (const state of ['topic', 'ended']) {
    if (state === 'ended') {
      await play(page, ['Esc', 'Esc', 'Esc']);
      await page.waitForFunction(() => !document.getElementById('ended').hidden);
    }
    const result = await page.evaluate(async () => JSON.stringify(await window.axe.run(document)));
    const bad = JSON.parse(result).violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(bad.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target).join(', ')})`), [],
                     state);
  }
  await page.close();
}]);

// A PNG (8-bit RGB or RGBA, as Chromium writes its screenshots) as
// {width, height, at(x, y) -> [r, g, b]}.
function decodePng(buffer) {
  let offset = 8;
  let width = 0, height = 0, channels = 0;
  const data = [];
  while (offset < buffer.length) {
    const length = buffer.readUInt32BE(offset);
    const type = buffer.toString('latin1', offset + 4, offset + 8);
    const body = buffer.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, '8 bits a sample');
      channels = {2: 3, 6: 4}[body[9]];
    } else if (type === 'IDAT') {
      data.push(body);
    }
    offset += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      pixels[y * stride + i] = (x + [0, a, b, (a + b) >> 1, paeth][filter]) & 255;
    }
  }
  return {width, height, at: (px, py) => Array.from(pixels.subarray(py * stride + px * channels, py * stride + px * channels + 3))};
}

tests.push(['the frame lines join across rows at 1, 1.5, 2 and 3 device pixels a CSS pixel', async () => {
  const page = await newPage();
  const failures = [];
  for (const scale of [1, 1.5, 2, 3]) {
    for (const viewport of [{width: 1024, height: 720}, {width: 1111, height: 777}]) {
      await page.setViewport({...viewport, deviceScaleFactor: scale});
      await runScript(page, args, scripts.get('main-menu'));
      // The main menu's left side (║ at column 0, rows 7 to 17): in every
      // device pixel row from the top of row 7 to the bottom of row 17,
      // some pixel of the column's cell is lit.
      const box = await page.$eval('#screen', (e) => {
        const r = e.getBoundingClientRect();
        return {x: r.left, y: r.top, w: r.width, rows: Array.from(e.children, (row) => row.getBoundingClientRect().top)};
      });
      const cell = box.w / COLS;
      const shot = decodePng(await page.screenshot({type: 'png'}));
      const x0 = Math.ceil(box.x * scale), x1 = Math.floor((box.x + cell) * scale);
      const top = Math.ceil(box.rows[7] * scale), bottom = Math.floor(box.rows[18] * scale);
      for (let y = top; y < bottom; ++y) {
        let lit = false;
        for (let x = x0; x < x1 && !lit; ++x) lit = shot.at(x, y).some((v) => v > 60);
        if (!lit) {
          failures.push(`seam at ${scale}x ${JSON.stringify(viewport)}, device row ${y}`);
          break;
        }
      }
      // Every row's top on a device pixel (to the 1/64 CSS px that layout
      // counts in).
      for (const t of box.rows) {
        if (Math.abs(t * scale - Math.round(t * scale)) > scale / 64 + 1e-6) {
          failures.push(`row at ${t} CSS px off the device pixels at ${scale}x`);
          break;
        }
      }
    }
  }
  assert.deepEqual(failures, []);
  await page.close();
}]);

// The contrast ratio of two CSS colours "rgb(r, g, b)".
function contrast(a, b) {
  const lum = (css) => {
    const [r, g, bl] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [hi, lo] = [lum(a), lum(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

tests.push(['the hint and the focus ring stand out; high contrast shows the highlight in the system colours',
            async () => {
  const page = await newPage();
  await runScript(page, args, scripts.get('main-menu'));
  // Row 24's hint is in the dim grey.
  const hint = await page.evaluate(() => {
    const span = Array.from(document.querySelectorAll('#screen > div:last-child span'))
      .find((s) => /F1 keys/.test(s.textContent));
    return {cls: span.className, color: getComputedStyle(span).color, back: getComputedStyle(span).backgroundColor};
  });
  assert.match(hint.cls, /\bf8\b/);
  assert.ok(contrast(hint.color, 'rgb(0, 0, 0)') >= 4.5, `hint ${hint.color}: ${contrast(hint.color, 'rgb(0, 0, 0)')}`);
  await page.keyboard.press('Tab');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  const ring = await page.evaluate(() => {
    const e = document.activeElement;
    const style = getComputedStyle(e);
    return {id: e.id, color: style.outlineColor, width: parseFloat(style.outlineWidth), styleName: style.outlineStyle};
  });
  assert.equal(ring.id, 'screen');
  assert.equal(ring.styleName, 'solid');
  assert.ok(ring.width >= 2, JSON.stringify(ring));
  assert.ok(contrast(ring.color, 'rgb(0, 0, 0)') >= 3, JSON.stringify(ring));
  // Forced colours: the highlighted line takes the system's highlight,
  // which the other lines do not have.
  const client = await page.createCDPSession();
  const forced = (value) => client.send('Emulation.setEmulatedMedia', {features: [{name: 'forced-colors', value}]});
  await forced('active');
  const colours = await page.evaluate(() => {
    const probe = document.createElement('span');
    probe.style.backgroundColor = 'Highlight';
    probe.style.color = 'HighlightText';
    document.body.appendChild(probe);
    const system = [getComputedStyle(probe).backgroundColor, getComputedStyle(probe).color];
    probe.remove();
    const spans = Array.from(document.querySelectorAll('#screen span'));
    const lit = spans.find((s) => s.textContent.includes('methotrexate') && /\bg7\b/.test(s.className));
    const plain = spans.find((s) => s.textContent.includes('dactinomycin'));
    return {system, lit: [getComputedStyle(lit).backgroundColor, getComputedStyle(lit).color],
            plain: getComputedStyle(plain).backgroundColor};
  });
  assert.deepEqual(colours.lit, colours.system);
  assert.notEqual(colours.plain, colours.system[0]);
  // In the reading view, the highlighted line has the system's outline.
  await page.emulate({viewport: {width: 390, height: 844, hasTouch: true, isMobile: true},
                      userAgent: await browser.userAgent()});
  await forced('active');
  await runScript(page, args, scripts.get('main-menu'));
  const outline = await page.$eval('#reading-lines button.on', (b) => getComputedStyle(b).outlineStyle);
  assert.equal(outline, 'solid');
  await forced('none');
  await page.close();
}]);

tests.push(['with less motion asked for, the title shows whole, without its wipe', async () => {
  const page = await newPage();
  const pictures = async () => {
    await page.goto(pageUrl(args, '?test'));
    await page.waitForFunction(() => !!(window.misadose && window.misadose.ready));
    await page.evaluate(() => {
      window.pictures = [];
      const screen = document.getElementById('screen');
      new MutationObserver(() => window.pictures.push(screen.innerText))
        .observe(screen, {subtree: true, childList: true, characterData: true});
      window.misadose.start();
    });
    await page.waitForFunction(() => window.misadose.idle());
    return page.evaluate(() => window.pictures.filter((p) => p.trim()));
  };
  const wiped = await pictures();
  assert.ok(wiped.slice(0, wiped.findIndex((p) => /Press any key/.test(p))).some((p) => !/MISADOSE Ver/.test(p)),
            'the wipe shows its steps');
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
  // Up to the disclaimer that follows it, every picture is the title whole.
  const all = await pictures();
  const still = all.slice(0, all.findIndex((p) => /Press any key/.test(p)));
  assert.ok(still.length > 0, JSON.stringify(all.slice(0, 2)));
  assert.deepEqual(still.filter((p) => !/MISADOSE Ver\. 2\.0/.test(p)), []);
  assert.match(still[0], /Antineoplastic medication errors/);
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'no-preference'}]);
  await page.close();
}]);

tests.push(['screenshots of the main menu and a topic', async () => {
  const page = await newPage({width: 1280, height: 800});
  for (const [name, script] of [['main-menu', 'main-menu'], ['topic', 'topic-2']]) {
    await runScript(page, args, scripts.get(script));
    const file = path.join(args.out, `page-${name}.png`);
    await page.screenshot({path: file});
    assert.ok(fs.statSync(file).size > 10000, `${file} holds a picture`);
  }
  await page.close();
}]);

const failed = await runTests(tests);
await browser.close();
process.exit(failed ? 1 : 0);

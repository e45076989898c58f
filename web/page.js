// The page of the browser edition: shows the program's cells as rows of
// spans, takes keys, clicks, taps and the wheel into the program's input
// queue, runs the clock the program reads, and holds the controls beside
// the screen (the data folder, the print button, the end and restart).
//
// Each run of the program is a fresh instance of the module (a new start
// after the end, or with another data set), over a run object that holds
// its input queue and timers; a run that is replaced is closed and hears
// nothing more.
//
// With ?test in the address the clock stands at 1995-03-07 09:05:07 and
// moves only when the program sleeps, as on the headless platform, and the
// program starts when window.misadose.start() is called, so that a test
// can queue its keys first.
'use strict';

(() => {
  const ROWS = 25;
  const COLS = 80;
  const DATA_FILE_NAMES = ['cases.cdf', 'tox.cdx', 'tox.cdf', 'therapy.cdx', 'therapy.cdf', 'manage.cdx',
                           'manage.cdf', 'sortref.cdf', 'nonrefs.cdf'];
  const params = new URLSearchParams(location.search);
  const testClock = params.has('test');

  const screenEl = document.getElementById('screen');
  const endedEl = document.getElementById('ended');
  const endedText = document.getElementById('ended-text');
  const restartEl = document.getElementById('restart');
  const printEl = document.getElementById('print');
  const openEl = document.getElementById('open-data');
  const folderInput = document.getElementById('folder-input');
  const dataNameEl = document.getElementById('data-name');
  const saidEl = document.getElementById('said');
  const touchKeysEl = document.getElementById('touch-keys');
  const typeInEl = document.getElementById('type-in');

  // --- The screen: 25 rows, each of spans of one attribute ---

  const rowEls = [];
  for (let r = 0; r < ROWS; ++r) {
    const row = document.createElement('div');
    row.textContent = ' '.repeat(COLS);
    screenEl.appendChild(row);
    rowEls.push(row);
  }
  screenEl.tabIndex = 0;
  let glyphs = null;  // 256 strings, from the program's code page table
  const shown = new Uint8Array(ROWS * COLS * 2);

  function attrClass(attr) {
    return 'f' + (attr & 15) + ' g' + ((attr >> 4) & 7) + (attr & 0x80 ? ' k' : '');
  }

  // Draws row r as runs of one attribute; where the row keeps its runs
  // (a list scrolled, a clock tick) only the texts of the spans change.
  const rowRuns = [];
  function drawRow(r, cells) {
    const runs = [];
    let c = 0;
    while (c < COLS) {
      const attr = cells[(r * COLS + c) * 2 + 1];
      let text = '';
      while (c < COLS && cells[(r * COLS + c) * 2 + 1] === attr) {
        text += glyphs[cells[(r * COLS + c) * 2]];
        ++c;
      }
      runs.push({attr, text});
    }
    const row = rowEls[r];
    const before = rowRuns[r];
    if (before && before.length === runs.length && runs.every((run, i) => run.attr === before[i].attr &&
                                                                        run.text.length === before[i].text.length)) {
      runs.forEach((run, i) => {
        if (run.text !== before[i].text) row.children[i].firstChild.data = run.text;
      });
    } else {
      const fragment = document.createDocumentFragment();
      for (const run of runs) {
        const span = document.createElement('span');
        span.className = attrClass(run.attr);
        span.textContent = run.text;
        fragment.appendChild(span);
      }
      row.replaceChildren(fragment);
    }
    rowRuns[r] = runs;
  }

  // --- Fitting the screen to the window, 80x25 kept ---

  let cellWidthEm = 0.6;
  function measure() {
    const probe = document.createElement('span');
    probe.style.cssText = 'position:absolute;visibility:hidden;white-space:pre;font-size:100px';
    probe.style.fontFamily = getComputedStyle(screenEl).fontFamily;
    probe.textContent = '\u2550'.repeat(COLS);
    document.body.appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    if (width > 0) cellWidthEm = width / COLS / 100;
  }
  let fittedSize = 16;  // the font size the 80x25 screen fits the window at
  function fit() {
    const stage = document.getElementById('stage');
    const box = stage.getBoundingClientRect();
    const lineEm = 1.05;  // as #screen's line-height
    const size = Math.max(4, Math.min(box.width / (COLS * cellWidthEm), box.height / (ROWS * lineEm)));
    fittedSize = size;
    // In quarters of a device pixel, so that every zoom draws the same
    // cell widths across a row.
    const ratio = window.devicePixelRatio || 1;
    // Each row a whole number of device pixels tall, the font sized to it,
    // and the screen's top on a device pixel: rows meet with no seam. Rows
    // under 20 device pixels keep the font's own height: a pixel there
    // would change the screen's shape by more than 5%.
    const rowPixels = size * lineEm * ratio;
    if (rowPixels >= 20) {
      const row = Math.floor(rowPixels) / ratio;
      screenEl.style.fontSize = Math.floor(row / lineEm * ratio * 4) / (ratio * 4) + 'px';
      screenEl.style.setProperty('--row', row + 'px');
    } else {
      screenEl.style.fontSize = Math.floor(size * ratio * 4) / (ratio * 4) + 'px';
      screenEl.style.removeProperty('--row');
    }
    screenEl.style.top = '0px';
    const top = screenEl.getBoundingClientRect().top * ratio;
    screenEl.style.top = -(top - Math.floor(top)) / ratio + 'px';
    applyView();
  }

  // --- The reading view: the top window as text at the reader's size ---

  // Where 80 columns would be under 14 CSS px (or under 14/16 of a larger
  // font the reader has chosen), the page shows the reading view, unless
  // the reader chose the 80x25 screen with the button; the choice is kept.
  const readingEl = document.getElementById('reading');
  const readingTitleEl = document.getElementById('reading-title');
  const readingIncidentEl = document.getElementById('reading-incident');
  const readingLinesEl = document.getElementById('reading-lines');
  const readingHintEl = document.getElementById('reading-hint');
  const viewEl = document.getElementById('view');
  let viewChosen = null;
  try { viewChosen = localStorage.getItem('misadose-view'); } catch (e) { /* storage refused */ }
  let readingText = '';
  let readingDrawn = null;
  function readingShown() {
    if (viewChosen === 'reading' || viewChosen === 'screen') return viewChosen === 'reading';
    const rootSize = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
    return fittedSize < 14 * Math.max(1, rootSize / 16);
  }
  function applyView() {
    const on = readingShown();
    const was = document.body.classList.contains('reading');
    document.body.classList.toggle('reading', on);
    viewEl.textContent = on ? '80\u00d725 screen' : 'Reading view';
    viewEl.setAttribute('aria-pressed', String(on));
    if (on) drawReading();
    if (on !== was && (document.activeElement === screenEl || readingEl.contains(document.activeElement))) {
      focusProgram();
    }
  }
  // The element that takes the program's keys in the view shown.
  function focusProgram() {
    if (!document.body.classList.contains('reading')) {
      screenEl.focus({preventScroll: true});
      return;
    }
    const on = readingLinesEl.querySelector('button.on');
    (on || readingEl).focus({preventScroll: true});
  }
  viewEl.addEventListener('click', () => {
    viewChosen = readingShown() ? 'screen' : 'reading';
    try { localStorage.setItem('misadose-view', viewChosen); } catch (e) { /* storage refused */ }
    applyView();
  });
  function drawReading() {
    if (readingDrawn === readingText || !document.body.classList.contains('reading')) return;
    readingDrawn = readingText;
    const [head, ...lines] = readingText.split('\x1e');
    const [title, incident, menu, hint] = (head || '').split('\x1f');
    readingTitleEl.textContent = title || '';
    readingIncidentEl.textContent = incident || '';
    readingHintEl.textContent = hint || '';
    const hadFocus = readingEl.contains(document.activeElement);
    const fragment = document.createDocumentFragment();
    for (const line of lines) {
      const [row, col, on, ...rest] = line.split('\x1f');
      const text = rest.join('\x1f');
      let el;
      if (menu === '1' && text) {
        el = document.createElement('button');
        el.type = 'button';
        if (on === '1') {
          el.className = 'on';
          el.setAttribute('aria-current', 'true');
        }
      } else {
        el = document.createElement('p');
        if (!text) el.className = 'gap';
      }
      el.textContent = text;
      el.dataset.row = row;
      el.dataset.col = col;
      fragment.appendChild(el);
    }
    readingLinesEl.replaceChildren(fragment);
    const on = readingLinesEl.querySelector('button.on');
    if (on) on.scrollIntoView({block: 'nearest'});
    if (hadFocus) focusProgram();
  }
  // A tap on a line is a click on that line of the screen: on a menu line
  // it chooses, as Enter on that line does.
  readingEl.addEventListener('click', (event) => {
    const line = event.target.closest('[data-row]');
    if (line) queue({kind: 2, a: 0, b: Number(line.dataset.row), c: Number(line.dataset.col)});
    if (!line || line.tagName !== 'BUTTON') readingEl.focus({preventScroll: true});
  });

  // --- Input ---

  // Keystrokes as the PC keyboard gives them: [character, scan code].
  const KEYS = {
    ArrowUp: [0, 0x48], ArrowDown: [0, 0x50], ArrowLeft: [0, 0x4B], ArrowRight: [0, 0x4D],
    PageUp: [0, 0x49], PageDown: [0, 0x51], Home: [0, 0x47], End: [0, 0x4F],
    Insert: [0, 0x52], Delete: [0, 0x53], Enter: [13, 0x1C], Escape: [27, 0x01], Backspace: [8, 0x0E],
  };
  // Of the function keys the program uses F1 (the keys of the screen) and
  // F3 (Find); the others stay the browser's (F5 reloads, F11, F12).
  KEYS.F1 = [0, 0x3B];
  KEYS.F3 = [0, 0x3D];
  const TOUCH_KEYS = {
    up: KEYS.ArrowUp, down: KEYS.ArrowDown, pgup: KEYS.PageUp, pgdn: KEYS.PageDown,
    enter: KEYS.Enter, esc: KEYS.Escape, find: KEYS.F3, f1: KEYS.F1,
  };
  let byteOf = null;  // a character typed -> its code page byte
  // Find's query line, while its window shows.
  const FIND_ROW = /^║ Find: /;

  let run = null;  // the program now running (or ended)

  function queue(input) {
    if (run && !run.finished) run.push(input);
  }

  function keyOf(event) {
    // Shortcuts with Ctrl, Alt or the command key are the browser's; AltGr
    // (Ctrl and Alt together on some systems) types characters.
    const altGr = event.getModifierState && event.getModifierState('AltGraph');
    if (event.metaKey || ((event.ctrlKey || event.altKey) && !altGr)) return null;
    const named = KEYS[event.key];
    if (named) return named;
    // A character: its code page byte is looked up when the program takes
    // it (the table comes with the program); one the code page lacks is
    // dropped there, as the terminal side drops it.
    if ([...event.key].length === 1) return [event.key, 0];
    return null;
  }

  document.addEventListener('keydown', (event) => {
    const target = event.target;
    // A control keeps the keys it acts on itself.
    if (target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (target instanceof HTMLInputElement && target !== typeInEl) return;
    // A composing keyboard's keys make text that is not yet typed: what it
    // commits comes as input (below).
    if (event.isComposing || event.keyCode === 229) return;
    const key = keyOf(event);
    if (!key) return;  // the browser's own (Ctrl-C copies, Tab moves on, F5 reloads)
    // Once the program has ended the page still takes the keys it took
    // (F1 does not open the browser's help); Enter starts it again.
    event.preventDefault();
    if (run && run.finished) {
      if (event.key === 'Enter') restart();
      return;
    }
    queue({kind: 1, a: key[0], b: key[1], c: 0});
  });

  function cellAt(clientX, clientY) {
    const box = screenEl.getBoundingClientRect();
    const col = Math.floor((clientX - box.left) / (box.width / COLS));
    const row = Math.floor((clientY - box.top) / (box.height / ROWS));
    if (row < 0 || row >= ROWS || col < 0 || col >= COLS) return null;
    return {row, col};
  }

  screenEl.addEventListener('click', (event) => {
    // A click that ends a selection of text leaves the selection alone.
    const selection = window.getSelection();
    if (selection && !selection.isCollapsed && screenEl.contains(selection.anchorNode)) return;
    const cell = cellAt(event.clientX, event.clientY);
    if (cell) queue({kind: 2, a: 0, b: cell.row, c: cell.col});
    screenEl.focus({preventScroll: true});
  });

  // One notch of the wheel is one turn for the program; a touchpad's many
  // small steps add up to notches.
  const NOTCH = 100;
  let wheelRest = 0;
  let lastNotch = 0;
  screenEl.addEventListener('wheel', (event) => {
    const cell = cellAt(event.clientX, event.clientY);
    if (!cell) return;
    event.preventDefault();
    const step = event.deltaMode === 1 ? 33.4 : event.deltaMode === 2 ? NOTCH : 1;
    wheelRest += event.deltaY * step;
    let notches = Math.trunc(wheelRest / NOTCH);
    const now = performance.now();
    if (notches === 0 && wheelRest !== 0 && now - lastNotch > 200) notches = Math.sign(wheelRest);
    if (notches === 0) return;
    wheelRest -= notches * NOTCH;
    if (Math.sign(wheelRest) === Math.sign(notches)) wheelRest = 0;
    lastNotch = now;
    for (let i = 0; i < Math.abs(notches); ++i) queue({kind: 2, a: notches < 0 ? 1 : 2, b: cell.row, c: cell.col});
  }, {passive: false});

  // A swipe scrolls: a cell's height of travel is a notch of the wheel
  // (a swipe up brings later lines, as the wheel turned down does).
  // The moves of a touch go to the element it began on, even once a new
  // picture has taken that span out of the screen: they are heard there.
  let swipe = null;
  function onSwipeMove(event) {
    if (!swipe || !swipe.cell || event.touches.length !== 1) return;
    const t = event.touches[0];
    const rowHeight = screenEl.getBoundingClientRect().height / ROWS;
    const moved = Math.trunc((swipe.y - t.clientY) / rowHeight + 1e-6);
    if (event.cancelable) event.preventDefault();
    if (moved === 0) return;
    swipe.y -= moved * rowHeight;
    swipe.moved = true;
    for (let i = 0; i < Math.abs(moved); ++i) {
      queue({kind: 2, a: moved > 0 ? 2 : 1, b: swipe.cell.row, c: swipe.cell.col});
    }
  }
  function onSwipeEnd(event) {
    // A swipe is not a tap: no click after it.
    if (swipe && swipe.moved && event.cancelable) event.preventDefault();
    if (swipe) {
      swipe.target.removeEventListener('touchmove', onSwipeMove);
      swipe.target.removeEventListener('touchend', onSwipeEnd);
      swipe.target.removeEventListener('touchcancel', onSwipeEnd);
    }
    swipe = null;
  }
  screenEl.addEventListener('touchstart', (event) => {
    if (swipe || event.touches.length !== 1) return;
    const t = event.touches[0];
    swipe = {y: t.clientY, cell: cellAt(t.clientX, t.clientY), target: event.target};
    event.target.addEventListener('touchmove', onSwipeMove, {passive: false});
    event.target.addEventListener('touchend', onSwipeEnd);
    event.target.addEventListener('touchcancel', onSwipeEnd);
  }, {passive: true});

  touchKeysEl.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    const key = TOUCH_KEYS[button.dataset.key];
    queue({kind: 1, a: key[0], b: key[1], c: 0});
    // Find wants words typed: the field under the keys brings up the
    // touch screen's own keyboard, and what is typed there goes to the
    // program as keys.
    if (button.dataset.key === 'find') typeInEl.focus({preventScroll: true});
  });
  // Soft keyboards give their characters as input, not as keys. A
  // composing keyboard shows a word while it grows ("v", "vi", "vin") and
  // then commits it: only what the field holds once nothing is being
  // composed is typed, each character once, and the field is emptied.
  let composing = false;
  function typeCommitted() {
    for (const ch of typeInEl.value) queue({kind: 1, a: ch, b: 0, c: 0});
    typeInEl.value = '';
  }
  typeInEl.addEventListener('compositionstart', () => { composing = true; });
  typeInEl.addEventListener('compositionend', () => {
    composing = false;
    typeCommitted();
  });
  typeInEl.addEventListener('input', (event) => {
    if (composing || event.isComposing) return;
    // The field is empty between inputs: a deletion there is Backspace.
    if (event.inputType === 'deleteContentBackward' && typeInEl.value === '') {
      queue({kind: 1, a: KEYS.Backspace[0], b: KEYS.Backspace[1], c: 0});
      return;
    }
    typeCommitted();
  });
  // Touch keys keep the focus on the screen, so that the on-screen keyboard
  // does not open and the keys go on reaching the program.
  touchKeysEl.addEventListener('pointerdown', (event) => event.preventDefault());

  function noteTouch() {
    const touch = window.matchMedia('(hover: none) and (pointer: coarse)').matches ||
                  (navigator.maxTouchPoints > 0 && window.matchMedia('(pointer: coarse)').matches);
    document.body.classList.toggle('touch', touch);
    fit();
  }

  // --- The screen reader's line ---

  let sayTimer = 0;
  let toSay = '';
  function say(text) {
    // While a screen changes in several steps (a window opened, then its
    // lines), only the last picture is said.
    toSay = text;
    clearTimeout(sayTimer);
    sayTimer = setTimeout(() => { saidEl.textContent = toSay; }, 120);
  }

  // --- The clock ---

  const TEST_START = Date.UTC(1995, 2, 7, 9, 5, 7);  // as the headless platform's
  const lessMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

  function clockOf(ms) {
    const d = new Date(ms);
    return [d.getUTCFullYear(), d.getUTCMonth() + 1, d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(),
            d.getUTCSeconds(), Math.floor(d.getUTCMilliseconds() / 10)];
  }
  function localNow() {
    const d = new Date();
    return [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds(),
            Math.floor(d.getMilliseconds() / 10)];
  }

  // --- One run of the program ---

  class Run {
    constructor(files) {
      this.files = files;  // null: the page's own data set
      this.inputs = [];
      this.wake = null;
      this.timer = 0;
      this.closed = false;
      this.finished = false;
      this.waiting = false;  // the program waits for input and has none
      this.clockMs = TEST_START;
      this.presents = 0;
      this.incidentShown = 0;
      this.motionHeld = lessMotion.matches;
      this.heldCells = null;
      this.heldRows = 0;
      this.heldReading = null;
    }

    push(input) {
      if (byteOf && typeof input.a === 'string' && !byteOf.has(input.a)) return;
      this.inputs.push(input);
      if (this.wake) this.wake();
    }

    // What the program's platform calls (web/web_platform.cpp).
    glyphs(table) {
      glyphs = Array.from(table, (u) => String.fromCodePoint(u));
      byteOf = new Map();
      for (let b = 255; b >= 1; --b) byteOf.set(glyphs[b], b);
      for (let b = 0x20; b < 0x7F; ++b) byteOf.set(String.fromCharCode(b), b);
    }
    present(cells, rows) {
      if (this.closed) return;
      // With less motion asked for, the title's pictures are kept back
      // until the program first pauses for the reader: the title shows
      // whole, without its wipe.
      if (this.motionHeld) {
        this.heldCells = new Uint8Array(cells);
        this.heldRows |= rows;
        return;
      }
      for (let r = 0; r < ROWS; ++r) {
        if (rows & (1 << r)) drawRow(r, cells);
      }
      shown.set(cells);
      // Once Find has closed, the field that brought up the touch screen's
      // keyboard lets the focus go, and the keyboard goes down.
      const findShows = FIND_ROW.test(rowEls[5].textContent);
      if (this.findShowed && !findShows && document.activeElement === typeInEl) {
        focusProgram();
      }
      this.findShowed = findShows;
      if (++this.presents === 1) {
        const drawn = performance.now();
        requestAnimationFrame(() => { firstFrame = {drawn, painted: performance.now()}; });
      }
      if (this.onPresent) this.onPresent();
    }
    say(text) { if (!this.closed) say(text); }
    reading(text) {
      if (this.closed) return;
      if (this.motionHeld) {
        this.heldReading = text;
        return;
      }
      readingText = text;
      drawReading();
    }
    incident(n) {
      if (this.closed) return;
      this.incidentShown = n;
      printEl.disabled = n === 0;
    }
    bell() {
      if (this.closed) return;
      screenEl.classList.add('bell');
      setTimeout(() => screenEl.classList.remove('bell'), 100);
    }
    ended(code) {
      if (this.closed) return;
      this.releaseMotion();
      this.finished = true;
      this.incident(0);
      endedText.textContent = 'MISADOSE has ended';
      endedEl.hidden = false;
      restartEl.focus();
    }
    // The program could not go on (the browser has no WebAssembly, or ran
    // out of memory): said on the end screen, which can start it again.
    failed(why) {
      if (this.closed || this.finished) return;
      console.error('MISADOSE stopped: ' + why);
      this.ended(1);
      endedText.textContent = 'MISADOSE stopped: ' + why;
    }
    inputWaiting() { return this.inputs.length; }
    takeInput() {
      const input = this.inputs.shift();
      if (input && typeof input.a === 'string') {
        const b = byteOf.get(input.a);
        return b === undefined ? {kind: 0} : {kind: 1, a: b, b: 0, c: 0};
      }
      return input;
    }
    // The pictures kept back, shown at once.
    releaseMotion() {
      if (!this.motionHeld) return;
      this.motionHeld = false;
      if (this.heldCells) this.present(this.heldCells, this.heldRows);
      if (this.heldReading !== null) this.reading(this.heldReading);
    }
    wait(ms) {
      this.releaseMotion();
      if (this.inputs.length) return Promise.resolve();
      this.waiting = true;
      return new Promise((resolve) => {
        const done = () => {
          clearTimeout(this.timer);
          this.wake = null;
          this.waiting = false;
          if (!this.closed) resolve();
        };
        this.wake = done;
        // Under the test clock nothing changes while no input comes: the
        // program waits for it, where the headless platform's script ends.
        if (!testClock) this.timer = setTimeout(done, Math.max(0, ms));
      });
    }
    sleep(ms) {
      // A pause long enough to read in (the title's seconds, not the steps
      // of its wipe) shows what was kept back.
      if (ms >= 100) this.releaseMotion();
      if (testClock) {
        this.clockMs += ms;
        // The test clock runs ahead; the page still yields, so that it
        // paints and takes events.
        return new Promise((resolve) => { this.timer = setTimeout(() => { if (!this.closed) resolve(); }, 0); });
      }
      return new Promise((resolve) => { this.timer = setTimeout(() => { if (!this.closed) resolve(); }, ms); });
    }
    now() { return testClock ? clockOf(this.clockMs) : localNow(); }

    close() {
      this.closed = true;
      clearTimeout(this.timer);
      this.wake = null;
    }
  }

  // --- The data sets: the page's own (its data slot) and one opened ---

  // A short checksum of a set: CRC-32 over each file's name, a 0 byte and
  // its bytes, in the order of DATA_FILE_NAMES, as 8 hex digits (the data
  // tool's `page` command prints the same).
  const CRC_TABLE = new Uint32Array(256);
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    CRC_TABLE[n] = c >>> 0;
  }
  function checksumOf(files) {
    let crc = 0xFFFFFFFF;
    const add = (bytes) => {
      for (let i = 0; i < bytes.length; ++i) crc = CRC_TABLE[(crc ^ bytes[i]) & 0xFF] ^ (crc >>> 8);
    };
    for (const name of DATA_FILE_NAMES) {
      const file = files.find((f) => f.name === name);
      if (!file) continue;
      add(new TextEncoder().encode(name));
      add([0]);
      add(file.bytes);
    }
    return ((crc ^ 0xFFFFFFFF) >>> 0).toString(16).padStart(8, '0');
  }
  function bundledSet() {
    const slot = self.misadoseData;
    if (!slot) return {label: 'none', name: 'none', date: '', files: []};
    const files = slot.files.map(([name, base64]) => {
      const text = atob(base64);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
      return {name, bytes};
    });
    return {name: slot.name, date: slot.date, files, bundled: true};
  }
  // "NAME, DATE, checksum XXXXXXXX", what the page says of a set.
  function describe(set) {
    return [set.name, set.date, 'checksum ' + checksumOf(set.files)].filter(Boolean).join(', ');
  }
  const bundled = bundledSet();
  let dataSet = bundled;  // the set the program runs on
  let firstFrame = null;  // when the first picture was put in and painted
  let pageFiles = bundled.files;  // the files of the set in use
  let held = true;  // the first run starts once its data set is known (below)

  function start() {
    if (run) run.close();
    endedEl.hidden = true;
    printEl.disabled = true;
    saidEl.textContent = '';
    const r = new Run(pageFiles);
    run = r;
    if (held) return r;
    launch(r);
    return r;
  }

  // The program's wasm, from its script (decoded once).
  let wasm = null;
  function wasmBytes() {
    if (!wasm && self.misadoseWasm) {
      const text = atob(self.misadoseWasm);
      wasm = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) wasm[i] = text.charCodeAt(i);
    }
    return wasm;
  }

  function launch(r) {
    const stopped = (why) => r.failed(String(why));
    try {
      createMisadose({page: r, wasmBinary: wasmBytes(), print: () => {}, printErr: (text) => console.warn(text),
                      onAbort: stopped})
        .then((module) => { r.module = module; }, stopped);
    } catch (e) {
      stopped(e);  // no WebAssembly in this browser
    }
  }

  function restart() {
    start();
    focusProgram();
  }
  restartEl.addEventListener('click', restart);

  // --- Print this incident: the program's own report of it ---

  printEl.addEventListener('click', () => {
    if (!run || !run.module || run.incidentShown === 0) return;
    const report = run.module.UTF8ToString(run.module._misadose_report(run.incidentShown));
    // Which data set the report was made from, at its end.
    const line = '<p class="data-set">Data set: ' + describe(dataSet).replace(/[&<>"]/g, (c) => '&#' +
                 c.charCodeAt(0) + ';') + '</p>';
    const at = report.lastIndexOf('</body>');
    const html = at < 0 ? report + line : report.slice(0, at) + line + report.slice(at);
    // Served with the page's service worker in charge: the report is kept
    // for the worker to serve at an address of the folder, as a page of its
    // own (its style inline, which the page's own policy would refuse a
    // window it opened with the report's text).
    if (served && navigator.serviceWorker && navigator.serviceWorker.controller && window.caches) {
      const opened = window.open('', '_blank');
      const address = 'misadose-report.html?incident=' + run.incidentShown;
      caches.open('misadose-report').then((cache) => cache.put(address, new Response(html,
        {headers: {'Content-Type': 'text/html; charset=utf-8'}}))).then(() => {
        if (opened) opened.location.href = address;
      });
      focusProgram();
      return;
    }
    const url = URL.createObjectURL(new Blob([html], {type: 'text/html'}));
    const opened = window.open(url, '_blank');
    if (!opened) {
      // A blocked window: the report as a download instead.
      const a = document.createElement('a');
      a.href = url;
      a.download = 'misadose-incident-' + run.incidentShown + '.html';
      a.click();
    }
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    focusProgram();
  });

  // --- Your own data: a folder of the nine files, read here, never sent ---

  async function useFiles(fileList, label) {
    const chosen = new Map();
    for (const file of fileList) {
      const name = file.name.toLowerCase();
      if (DATA_FILE_NAMES.includes(name) && !chosen.has(name)) chosen.set(name, file);
    }
    if (chosen.size === 0) {
      dataNameEl.textContent = 'No data files (' + DATA_FILE_NAMES.join(', ') + ') in ' + label +
                               '; the data set in use stays.';
      return;
    }
    const files = [];
    let newest = 0;
    for (const [name, file] of chosen) {
      files.push({name, bytes: new Uint8Array(await file.arrayBuffer())});
      newest = Math.max(newest, file.lastModified || 0);
    }
    const set = {name: label, date: newest ? new Date(newest).toISOString().slice(0, 10) : '', files};
    await keep(set);
    useSet(set);
    held = false;
    restart();
  }

  function useSet(set) {
    dataSet = set;
    pageFiles = set.files;
    const missing = DATA_FILE_NAMES.filter((n) => !set.files.some((f) => f.name === n));
    dataNameEl.textContent = (set.bundled ? 'Data (bundled): ' : 'Data: ') + describe(set) +
                             (missing.length ? ' (missing: ' + missing.join(', ') + ')' : '');
    bundledEl.hidden = !!set.bundled;
  }

  // A set opened in the page is kept in the browser (IndexedDB), so that it
  // is the set in use after a reload and offline, until the reader goes
  // back to the bundled set.
  const KEEP_DB = 'misadose';
  function keepStore(mode, work) {
    return new Promise((resolve) => {
      let open;
      try {
        open = indexedDB.open(KEEP_DB, 1);
      } catch (e) {
        resolve(null);  // no storage here (a file:// page in some browsers)
        return;
      }
      open.onupgradeneeded = () => open.result.createObjectStore('sets');
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const db = open.result;
        const tx = db.transaction('sets', mode);
        const request = work(tx.objectStore('sets'));
        tx.oncomplete = () => { db.close(); resolve(request ? request.result : null); };
        tx.onerror = tx.onabort = () => { db.close(); resolve(null); };
      };
    });
  }
  function keep(set) { return keepStore('readwrite', (store) => store.put(set, 'opened')); }
  function forget() { return keepStore('readwrite', (store) => store.delete('opened')); }
  function kept() { return keepStore('readonly', (store) => store.get('opened')); }

  const bundledEl = document.getElementById('bundled');
  bundledEl.addEventListener('click', async () => {
    await forget();
    useSet(bundled);
    held = false;
    restart();
  });

  openEl.addEventListener('click', () => folderInput.click());
  folderInput.addEventListener('change', () => {
    const files = Array.from(folderInput.files);
    const first = files[0] && files[0].webkitRelativePath;
    const label = first && first.includes('/') ? first.slice(0, first.indexOf('/')) : 'the chosen files';
    useFiles(files, label);
    folderInput.value = '';
  });

  // Drag and drop: the nine files, or the folder that holds them.
  function readEntries(reader) {
    return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
  }
  async function filesOfEntry(entry) {
    if (entry.isFile) return [await new Promise((resolve, reject) => entry.file(resolve, reject))];
    const out = [];
    const reader = entry.createReader();
    for (let batch = await readEntries(reader); batch.length; batch = await readEntries(reader)) {
      for (const e of batch) if (e.isFile) out.push(await new Promise((res, rej) => e.file(res, rej)));
    }
    return out;
  }
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const items = Array.from(event.dataTransfer.items || []);
    const entries = items.map((i) => i.webkitGetAsEntry && i.webkitGetAsEntry()).filter(Boolean);
    let files = [];
    let label = 'the dropped files';
    if (entries.length === 1 && entries[0].isDirectory) label = entries[0].name;
    if (entries.length) {
      for (const e of entries) files = files.concat(await filesOfEntry(e));
    } else {
      files = Array.from(event.dataTransfer.files);
    }
    useFiles(files, label);
  });

  // --- Start ---

  window.addEventListener('resize', fit);
  window.matchMedia('(pointer: coarse)').addEventListener('change', noteTouch);
  measure();
  noteTouch();
  useSet(bundled);

  // What the tests and the benchmark look at.
  window.misadose = {
    get run() { return run; },
    // Starts the program held under the test clock (set below).
    start: null,
    get firstFrame() { return firstFrame; },
    idle() { return !!run && (run.finished || (run.waiting && run.inputs.length === 0)); },
    useFiles,
  };

  // --- Installed and offline: the folder on a web server ---

  const noticeEl = document.getElementById('notice');
  // The folder's page (its style a file of its own) served over http(s)
  // is an app: its manifest is named and its service worker keeps it. The
  // single file and file:// pages fetch nothing.
  const served = (location.protocol === 'http:' || location.protocol === 'https:') &&
                 !!document.querySelector('link[href="misadose.css"]');
  if (served) {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'misadose.webmanifest';
    document.head.appendChild(manifest);
  }
  try {
    if (sessionStorage.getItem('misadose-updated')) {
      sessionStorage.removeItem('misadose-updated');
      noticeEl.textContent = 'This page was updated: data set ' + describe(bundled) + '.';
    }
  } catch (e) { /* storage refused */ }
  if (served && 'serviceWorker' in navigator) {
    const hadController = !!navigator.serviceWorker.controller;
    let reloading = false;
    // An update of the folder, found at this start: said, then loaded once.
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (!hadController || reloading) return;
      reloading = true;
      try { sessionStorage.setItem('misadose-updated', '1'); } catch (e) { /* storage refused */ }
      location.reload();
    });
    navigator.serviceWorker.register('misadose-sw.js').then((registration) => {
      const takeOver = (worker) => {
        if (!hadController || !worker) return;
        noticeEl.textContent = 'An update of this page is here: loading it.';
        worker.postMessage('take-over');
      };
      if (registration.waiting) takeOver(registration.waiting);
      registration.addEventListener('updatefound', () => {
        const worker = registration.installing;
        worker.addEventListener('statechange', () => { if (worker.state === 'installed') takeOver(worker); });
      });
    }, (e) => console.warn('MISADOSE: the page is not kept offline: ' + e));
  }

  // The program starts on the set opened last time, if one is kept (else
  // on the bundled set), once the browser has said which; under the test
  // clock, when the test says so too.
  start();
  focusProgram();
  let startAsked = !testClock;
  let setKnown = false;
  const launchHeld = () => {
    if (!setKnown || !startAsked) return;
    held = false;
    if (run && !run.module && !run.launched) {
      run.launched = true;
      launch(run);
    }
  };
  const noKeeping = new Promise((resolve) => setTimeout(() => resolve(null), 2000));
  window.misadose.ready = Promise.race([kept(), noKeeping]).then((set) => {
    if (set && set.files && set.files.length) useSet(set);
    if (run && !run.launched) run.files = pageFiles;
    setKnown = true;
    launchHeld();
  });
  window.misadose.start = () => {
    startAsked = true;
    launchHeld();
  };
})();

// The web build as a phone player meets it, in Debian's chromium (headless, touch, device
// pixel ratio 3), at a portrait and a landscape phone shape: the lobby comes up, a tap gets
// through consent, a held touch swings the character, the bot passes a level, and the saved
// progress (read back from the page's IndexedDB with the sqlite3 shell) survives reloads,
// including reloads at random moments of play. No console error is allowed.
//
//   node tests/web/browser-test.mjs [WEB_DIR] [--shots DIR]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const here = path.dirname(new URL(import.meta.url).pathname);
const args = process.argv.slice(2);
const shotsAt = args.indexOf('--shots');
const shots = shotsAt >= 0 ? args.splice(shotsAt, 2)[1] : null;
const webDir = path.resolve(args[0] || path.join(here, '..', '..', 'build-web', 'web'));
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const seed = Number(process.env.TW_WEB_TEST_SEED || 7);

let failures = 0;
function check(ok, what) {
  console.log((ok ? 'ok     ' : 'FAILED ') + what);
  if (!ok) failures++;
}

// A small random source of our own, so a failing run can be repeated with its seed.
let state = seed >>> 0 || 1;
function random() {
  state ^= state << 13; state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5; state >>>= 0;
  return state / 4294967296;
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name === '/' ? 'index.html' : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The page's saved store, as the sqlite3 shell reads it from what IndexedDB holds (the
// database and its write-ahead log): key -> value.
async function savedPrefs(page) {
  const files = await page.evaluate(() => new Promise(resolve => {
    const open = indexedDB.open('/data');
    open.onerror = () => resolve({});
    open.onupgradeneeded = () => { open.transaction.abort(); resolve({}); };
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve({}); return; }
      const found = {};
      const cursor = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) { db.close(); resolve(found); return; }
        const name = String(c.key);
        if (name.startsWith('/data/prefs.db') && c.value && c.value.contents)
          found[name.slice('/data/'.length)] = Array.from(new Uint8Array(c.value.contents));
        c.continue();
      };
      cursor.onerror = () => { db.close(); resolve({}); };
    };
  }));
  if (!files['prefs.db']) return {};
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tw-web-prefs-'));
  for (const [name, bytes] of Object.entries(files))
    if (name === 'prefs.db' || name === 'prefs.db-wal')
      fs.writeFileSync(path.join(dir, name), Buffer.from(bytes));
  const out = execFileSync('sqlite3', [path.join(dir, 'prefs.db'), 'SELECT key, value FROM prefs'],
                           { encoding: 'utf8' });
  fs.rmSync(dir, { recursive: true });
  const prefs = {};
  for (const line of out.split('\n')) {
    const bar = line.indexOf('|');
    if (bar > 0) prefs[line.slice(0, bar)] = line.slice(bar + 1);
  }
  return prefs;
}

function watch(page, log) {
  page.on('console', m => log.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', e => log.push({ type: 'error', text: 'page error: ' + e.message }));
}
const errors = log => log.filter(m => m.type === 'error');
async function waitFor(log, pattern, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (log.some(m => pattern.test(m.text))) return true;
    await new Promise(r => setTimeout(r, 100));
  }
  return false;
}

// The canvas as PNG, and whether it holds a picture rather than one colour.
async function canvasShot(page, file) {
  const png = await page.screenshot({ type: 'png', ...(file ? { path: file } : {}) });
  return png;
}
async function canvasFilled(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => {
    const c = document.getElementById('canvas');
    const copy = document.createElement('canvas');
    copy.width = 64; copy.height = 64;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0, 64, 64);
    const d = g.getImageData(0, 0, 64, 64).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 4) << 8 | (d[i + 1] >> 4) << 4 | d[i + 2] >> 4);
    resolve({ width: c.width, height: c.height, colours: seen.size });
  })));
}
// The centre of the biggest patch of the buttons' yellow: where a player taps "Accept".
async function yellowButton(page) {
  return page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => {
    const c = document.getElementById('canvas');
    const w = 120, h = Math.round(120 * c.height / c.width);
    const copy = document.createElement('canvas');
    copy.width = w; copy.height = h;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0, w, h);
    const d = g.getImageData(0, 0, w, h).data;
    let n = 0, sx = 0, sy = 0;
    for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      if (d[i] > 200 && d[i + 1] > 150 && d[i + 1] < 215 && d[i + 2] < 110) { n++; sx += x; sy += y; }
    }
    const rect = c.getBoundingClientRect();
    resolve(n < 4 ? null : { x: rect.left + (sx / n + 0.5) * rect.width / w,
                             y: rect.top + (sy / n + 0.5) * rect.height / h });
  })));
}

async function phone(browser, url, shape, width, height) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const log = [];
  watch(page, log);
  const started = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  check(await waitFor(log, /Loading scene GDPR|Loading scene Main/, 20000),
        `${shape}: the game starts (${Date.now() - started} ms to its first scene)`);
  await new Promise(r => setTimeout(r, 1500));
  const first = await canvasFilled(page);
  check(first.width === width * 3 && first.height === height * 3,
        `${shape}: the canvas draws at the device's pixels (${first.width}x${first.height})`);
  check(first.colours > 8, `${shape}: the canvas holds a picture (${first.colours} colours)`);
  if (shots) await canvasShot(page, path.join(shots, `consent-${shape}.png`));

  // Browsers start sound suspended; the first tap is what lets it play.
  const soundBefore = await page.evaluate(() => audioContexts.map(c => c.state).join(','));
  // Consent: tap its yellow button, as a player would.
  const accept = await yellowButton(page);
  check(accept !== null, `${shape}: the consent screen shows its button`);
  if (accept) {
    await page.touchscreen.tap(accept.x, accept.y);
    check(await waitFor(log, /Loading scene Main/, 10000), `${shape}: a tap gets through consent`);
  }
  await new Promise(r => setTimeout(r, 2500));
  const soundAfter = await page.evaluate(() => audioContexts.map(c => c.state).join(','));
  check(soundBefore.includes('suspended') && soundAfter.split(',').includes('running'),
        `${shape}: sound starts with the first tap (${soundBefore} -> ${soundAfter})`);
  if (shots) await canvasShot(page, path.join(shots, `lobby-${shape}.png`));
  const lobby = await canvasShot(page);

  // A held touch shoots the rope; the picture moves while it is held.
  await page.touchscreen.touchStart(width / 2, height / 2);
  await new Promise(r => setTimeout(r, 1200));
  const held = await canvasShot(page);
  if (shots) await canvasShot(page, path.join(shots, `swing-${shape}.png`));
  await page.touchscreen.touchEnd();
  check(Buffer.compare(lobby, held) !== 0, `${shape}: a held touch moves the rope and the character`);
  // Turned the other way, the canvas follows at the device's pixels.
  await page.setViewport({ width: height, height: width, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  // On a slow machine the first frames at the new size take a while: wait for the picture.
  let turned = { width: 0, height: 0, colours: 0 };
  for (const end = Date.now() + 10000; Date.now() < end;) {
    await new Promise(r => setTimeout(r, 250));
    turned = await canvasFilled(page);
    if (turned.width === height * 3 && turned.height === width * 3 && turned.colours > 8) break;
  }
  check(turned.width === height * 3 && turned.height === width * 3 && turned.colours > 8,
        `${shape}: turned, the canvas follows (${turned.width}x${turned.height})`);
  await new Promise(r => setTimeout(r, 500));
  check(errors(log).length === 0,
        `${shape}: no console error` + errors(log).map(m => '\n        ' + m.text).join(''));
  await context.close();
}

async function progress(browser, base) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const log = [];
  watch(page, log);
  await page.goto(base + '?autoplay=1&levels=2&seed=' + seed, { waitUntil: 'load' });
  const passed = await waitFor(log, /summary: passed/, 180000);
  const summary = log.find(m => /summary: passed/.test(m.text));
  check(passed && /passed [1-9]/.test(summary.text),
        'the bot passes levels in the page' + (summary ? ` (${summary.text})` : ''));
  await waitFor(log, /Tumblewick stopped/, 10000);
  // The last save reaches IndexedDB a moment after the game stops.
  let after = {};
  for (let tries = 0; tries < 30; tries++) {
    after = await savedPrefs(page);
    if (Number(after.LevelsPassedCount || 0) >= 2) break;
    await new Promise(r => setTimeout(r, 200));
  }
  const levels = Number(after.LevelsPassedCount || 0), coins = Number(after.Coins || 0);
  check(levels >= 2, `the store holds the levels the bot passed (LevelsPassedCount ${levels}, Coins ${coins})`);

  // A reload finds them, and so does every reload at a random moment of play.
  let last = levels, backwards = 0;
  for (let i = 0; i < 4; i++) {
    log.length = 0;
    await page.goto(base + '?autoplay=1&levels=50&seed=' + (seed + i + 1), { waitUntil: 'load' });
    await waitFor(log, /Loading scene Main/, 20000);
    await new Promise(r => setTimeout(r, 2000 + random() * 8000));
    const now = Number((await savedPrefs(page)).LevelsPassedCount || 0);
    if (now < last) backwards++;
    last = Math.max(last, now);
    check(errors(log).length === 0,
          `reload ${i + 1}: no console error` + errors(log).map(m => '\n        ' + m.text).join(''));
  }
  check(backwards === 0 && last >= levels,
        `reloads during play never take progress back (${levels} -> ${last} levels passed)`);
  await context.close();
}

// The same seed and clock give the page's headless bot the state the native build ends in.
async function sameAsNative(browser, base) {
  const native = process.env.TW_NATIVE || path.join(here, '..', '..', 'build', 'tumblewick');
  if (!fs.existsSync(native)) { check(false, `the native build to compare with (${native})`); return; }
  const clock = '12/23/2026 10:00:00';
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const log = [];
  watch(page, log);
  await page.goto(base + '?headless=1&autoplay=1&levels=3&seed=1&clock=' + encodeURIComponent(clock) +
                  '&dump-state=' + encodeURIComponent('/data/state.json'), { waitUntil: 'load' });
  await waitFor(log, /Tumblewick ended/, 120000);
  let web = null;
  for (let tries = 0; tries < 30 && !web; tries++) {
    web = await page.evaluate(() => new Promise(resolve => {
      const open = indexedDB.open('/data');
      open.onerror = () => resolve(null);
      open.onsuccess = () => {
        const get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/state.json');
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => resolve(null);
      };
    }));
    if (!web) await new Promise(r => setTimeout(r, 200));
  }
  await context.close();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tw-web-native-'));
  execFileSync(native, ['--headless', '--autoplay', '--levels', '3', '--seed', '1', '--clock', clock,
                        '--dump-state', path.join(dir, 'state.json'), '--data-dir', path.join(dir, 'data')],
               { stdio: 'ignore' });
  const desktop = fs.readFileSync(path.join(dir, 'state.json'), 'utf8');
  fs.rmSync(dir, { recursive: true });
  check(web !== null && web === desktop,
        `the page's bot ends in the native build's state, byte for byte (${web ? web.length : 0} bytes)`);
}

const server = await serve(webDir);
const base = `http://127.0.0.1:${server.address().port}/`;
if (shots) fs.mkdirSync(shots, { recursive: true });
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
         '--autoplay-policy=document-user-activation-required'],
});
try {
  await phone(browser, base, 'portrait', 390, 844);
  await phone(browser, base, 'landscape', 844, 390);
  await progress(browser, base);
  await sameAsNative(browser, base);
} finally {
  await browser.close();
  server.close();
}
console.log(failures ? `${failures} checks failed` : 'web: all checks passed');
process.exit(failures ? 1 : 0);

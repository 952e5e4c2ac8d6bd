// The web build's figures, in headless chromium at 390x844, device pixel ratio 3: the
// download (gzipped), the time to the first frame from a local server, the frame time p99 in
// the lobby and while the bot plays (the window's --benchmark-frames, measured in the page),
// and the bot's simulated seconds per wall second headless in the page against the native
// build's, in the same run.
//
//   node tests/web/bench.mjs [WEB_DIR] [NATIVE_BINARY]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build-web', 'web'));
const native = path.resolve(process.argv[3] || path.join(here, '..', '..', 'build', 'tumblewick'));
const attempts = Number(process.env.TW_BENCH_ATTEMPTS || 20);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  const file = path.join(webDir, name === '/' ? 'index.html' : name);
  if (!file.startsWith(webDir) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const base = `http://127.0.0.1:${server.address().port}/`;

let download = 0;
for (const f of ['index.html', 'tumblewick.js', 'tumblewick.wasm', 'tumblewick.data'])
  download += zlib.gzipSync(fs.readFileSync(path.join(webDir, f)), { level: 9 }).length;
console.log(`download: ${(download / 1e6).toFixed(2)} MB gzipped (page, script, wasm, data)`);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
});
async function run(query, until, ms) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  const log = [];
  const t0 = Date.now();
  page.on('console', m => log.push({ at: Date.now() - t0, text: m.text() }));
  await page.goto(base + query, { waitUntil: 'load' });
  const end = Date.now() + ms;
  while (Date.now() < end && !log.some(m => until.test(m.text))) await new Promise(r => setTimeout(r, 100));
  await page.close();
  return log;
}
const line = (log, re) => (log.find(m => re.test(m.text)) || { text: '(none)' }).text;

// The bot accepts consent and plays a level, so the lobby run below opens on the lobby.
const first = await run('?autoplay=1&levels=1&seed=3', /Tumblewick ended/, 120000);
const window = first.find(m => /Loading scene (GDPR|Main)/.test(m.text));
console.log(`first frame: ${window ? window.at : 'none'} ms from the page's request to its first scene`);
const lobby = await run('?benchmark-frames=600', /frame time over/, 60000);
console.log('lobby, WebGL ' + line(lobby, /frame time over/));
const soft = await run('?software-renderer=1&benchmark-frames=600', /frame time over/, 60000);
console.log('lobby, SDL software renderer ' + line(soft, /frame time over/));
const bot = await run('?autoplay=1&seed=4&benchmark-frames=600', /frame time over/, 60000);
console.log('bot playing ' + line(bot, /frame time over/));
const page = await run(`?headless=1&autoplay=1&attempts=${attempts}&seed=5`, /summary: passed/, 300000);
const pageSummary = line(page, /summary: passed/);
await browser.close();
server.close();

const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tw-bench-'));
const nativeOut = execFileSync(native, ['--headless', '--autoplay', '--jobs', '1', '--attempts',
                                        String(attempts), '--seed', '5', '--data-dir', data],
                               { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
fs.rmSync(data, { recursive: true });
const nativeSummary = nativeOut.split('\n').find(l => /summary: passed/.test(l)) || '(none)';
const speed = s => Number((/([0-9.]+) simulated s per wall s/.exec(s) || [0, 0])[1]);
console.log('bot in the page: ' + pageSummary);
console.log('bot natively:    ' + nativeSummary);
console.log(`the page's bot runs at ${(speed(pageSummary) / speed(nativeSummary)).toFixed(2)} of the native speed`);

// Drives the browser build (build-web/site) in Debian's headless Chromium at a phone's size, for
// the browser tests (run.js). The site is served from 127.0.0.1 on a free port; each test gets a
// fresh browser profile in a temporary folder, so IndexedDB starts empty.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
  '.mp3': 'audio/mpeg',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// A static server of `root` on 127.0.0.1:0, sending a file's precompressed .br or .gz twin where
// the browser accepts it, as scripts/serve-web does (so timings see the real transfer); extra
// routes answer fixed bodies (a test's remote configuration, for instance), or are functions that
// answer themselves (request, response).
function serve(root, routes = {}) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    if (typeof routes[url] === 'function') {
      routes[url](request, response);
      return;
    }
    if (routes[url] !== undefined) {
      response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
      response.end(routes[url]);
      return;
    }
    let file = path.join(root, path.normalize(url));
    if (url.endsWith('/')) {
      file = path.join(file, 'index.html');
    }
    if (!file.startsWith(root)) {
      response.writeHead(403);
      response.end();
      return;
    }
    const accepts = String(request.headers['accept-encoding'] || '');
    const headers = { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream' };
    let sent = file;
    for (const [coding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
      if (fs.existsSync(file + suffix)) {
        headers.Vary = 'Accept-Encoding';
        if (sent === file && accepts.split(',').some((part) => part.trim().split(';')[0] === coding)) {
          sent = file + suffix;
          headers['Content-Encoding'] = coding;
        }
      }
    }
    fs.readFile(sent, (error, body) => {
      if (error) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, headers);
      response.end(body);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function findChromium() {
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const folder of (process.env.PATH || '').split(':')) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch (e) {
        // not here
      }
    }
  }
  throw new Error('no Chromium on PATH (scripts/install-deps installs it)');
}

// WebGL comes from the software rasteriser; { webgl: false } turns it off, so the page has none.
async function launch({ webgl = true } = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'zimble-browser-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  args.push(webgl ? '--enable-unsafe-swiftshader' : '--disable-webgl');
  // Chromium refuses its sandbox to root.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({ executablePath: findChromium(), userDataDir: profile, args: args,
                                           headless: true, pipe: true });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page at phone size that records console errors and uncaught exceptions.
async function phonePage(browser) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    const text = message.text();
    // Chromium's own note that headless WebGL runs in software.
    if (message.type() === 'error' || (message.type() === 'warning' && !/GL Driver Message|swiftshader/i.test(text) &&
                                       /error/i.test(text))) {
      problems.push(message.type() + ': ' + text);
    }
  });
  page.on('pageerror', (error) => problems.push('uncaught: ' + error.message));
  page.on('requestfailed', (request) => problems.push('request failed: ' + request.url()));
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  return { page, problems };
}

async function open(page, url) {
  const started = Date.now();
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.zimblePage && Module.zimblePage.frames > 0,
                             { timeout: 90000, polling: 50 });
  return Date.now() - started;
}

// Waits until the game has run `count` more frames (the page's frame loop reports them). No frame
// rate is assumed: on a loaded machine a few frames may take long.
async function frames(page, count) {
  const target = (await page.evaluate(() => Module.zimblePage.frames)) + count;
  await page.waitForFunction((n) => Module.zimblePage.frames >= n, { timeout: 120000, polling: 20 }, target);
}

// A line of the game's log (player.log) that contains `text`, waited for.
async function logLine(page, text, seconds) {
  return until(async () => ((await readData(page, 'player.log')) || '').split('\n').find((line) => line.includes(text)),
               seconds, 'the log line "' + text + '"');
}

// Where the named object is drawn, in CSS pixels: { x, y, width, height } of its centre and size.
async function locate(page, name) {
  const found = await page.evaluate((n) => (Module.ccall('zimble_locate', 'number', ['string'], [n]) ? Module.zimblePage.found : null), name);
  if (!found) {
    throw new Error('nothing named ' + name + ' is on screen');
  }
  return found;
}

async function readData(page, file) {
  return page.evaluate((f) => {
    try {
      return FS.readFile(Module.zimblePage.dataDir + '/' + f, { encoding: 'utf8' });
    } catch (e) {
      return null;
    }
  }, file);
}

async function jsonLines(page, file) {
  const text = (await readData(page, file)) || '';
  return text.split('\n').filter((line) => line.trim() !== '').map((line) => JSON.parse(line));
}

// Polls `check` (async, answering a truthy value when done) every 100 ms for up to `seconds`.
async function until(check, seconds, what) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await check();
    if (value) {
      return value;
    }
    if (Date.now() > end) {
      throw new Error('gave up waiting for ' + what);
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

module.exports = { serve, launch, phonePage, open, frames, locate, readData, jsonLines, until, logLine };

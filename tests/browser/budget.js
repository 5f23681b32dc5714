// The browser tests of what the page costs a phone: drawing only when something changed, sound
// shipped compressed but played as the desktop's clips, files sent precompressed. run.js runs
// them like its own.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');
const h = require('./harness');

const root = path.join(__dirname, '../..');

async function waitForScreen(page, screen, seconds) {
  await h.until(async () => (await h.jsonLines(page, 'analytics/product.jsonl'))
    .filter((e) => e.event === 'current_screen').map((e) => e.properties.screen).pop() === screen, seconds,
  'the screen ' + screen);
}

// The samples of a 16-bit PCM WAV file, with its format.
function readWav(bytes) {
  assert.strictEqual(bytes.toString('ascii', 0, 4), 'RIFF');
  let channels = 0;
  let rate = 0;
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.toString('ascii', at, at + 4);
    const size = bytes.readUInt32LE(at + 4);
    if (id === 'fmt ') {
      assert.strictEqual(bytes.readUInt16LE(at + 22), 16, '16-bit');
      channels = bytes.readUInt16LE(at + 10);
      rate = bytes.readUInt32LE(at + 12);
    } else if (id === 'data') {
      const samples = new Int16Array(size / 2);
      for (let i = 0; i < samples.length; ++i) {
        samples[i] = bytes.readInt16LE(at + 8 + i * 2);
      }
      return { channels, rate, samples };
    }
    at += 8 + size + (size % 2);
  }
  throw new Error('no data chunk');
}

// Signal to difference, in dB, of `got` shifted by `lag` frames against `want` sample for sample.
function snr(want, got, lag = 0) {
  let signal = 0;
  let noise = 0;
  for (let i = 0; i < want.length; ++i) {
    const other = i + lag >= 0 && i + lag < got.length ? got[i + lag] : 0;
    signal += want[i] * want[i];
    noise += (want[i] - other) * (want[i] - other);
  }
  return 10 * Math.log10(signal / Math.max(noise, 1));
}

function get(port, file, encoding) {
  return new Promise((resolve, reject) => {
    const headers = encoding === undefined ? {} : { 'Accept-Encoding': encoding };
    http.get({ host: '127.0.0.1', port, path: file, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
}

module.exports = {
  // Once the start menu and its banner are up nothing moves: over two seconds of frames the page
  // issues no WebGL drawing call; a tap that changes the screen draws again.
  async TheIdlePageDrawsNothing({ page, url }) {
    await page.evaluateOnNewDocument(() => {
      window.zimbleGlCalls = 0;
      for (const name of ['drawElements', 'drawArrays', 'clear']) {
        const original = WebGLRenderingContext.prototype[name];
        WebGLRenderingContext.prototype[name] = function (...args) {
          window.zimbleGlCalls += 1;
          return original.apply(this, args);
        };
      }
    });
    await h.open(page, url);
    await waitForScreen(page, 'Base_MenuStart', 20);
    await h.until(async () => (await h.jsonLines(page, 'analytics/product.jsonl'))
      .some((e) => e.event === 'mon_banner_loaded'), 20, 'the banner to load');
    await h.frames(page, 30);
    const idle = await page.evaluate(async () => {
      const calls = window.zimbleGlCalls;
      const frames = Module.zimblePage.frames;
      await new Promise((resolve) => setTimeout(resolve, 2000));
      return { calls: window.zimbleGlCalls - calls, frames: Module.zimblePage.frames - frames };
    });
    assert.ok(idle.frames >= 5, 'the game ran frames meanwhile (' + idle.frames + ')');
    assert.strictEqual(idle.calls, 0, 'no WebGL drawing in ' + idle.frames + ' idle frames');

    const before = await page.evaluate(() => window.zimbleGlCalls);
    const play = await h.locate(page, 'StartButton');
    await page.touchscreen.tap(play.x, play.y);
    await waitForScreen(page, 'Base_Game', 5);
    await h.frames(page, 2);
    assert.ok((await page.evaluate(() => window.zimbleGlCalls)) > before, 'the game screen is drawn');
  },

  // Every clip reaches the engine as the desktop's WAV: the same format and frame count, and the
  // same sound sample for sample within what the compression changes (a shift by the codec's
  // delay, which would put a gap into every loop, leaves nothing alike). A browser that keeps the
  // codec's delay and padding in its decoding gets the same clip too.
  async TheSoundDecodesToTheDesktopsClips({ page, url }) {
    await h.open(page, url);
    const clips = await page.evaluate(() => Module.zimbleSounds);
    const names = fs.readdirSync(path.join(root, 'assets/audio')).filter((f) => f.endsWith('.wav'))
      .map((f) => f.slice(0, -4)).sort();
    assert.deepStrictEqual(clips.map((c) => c.name).sort(), names, 'every clip of the game');
    for (const clip of clips) {
      const desktop = readWav(fs.readFileSync(path.join(root, 'assets/audio', clip.name + '.wav')));
      const bytes = await page.evaluate((name) => Array.from(FS.readFile('/assets/audio/' + name + '.wav')), clip.name);
      const decoded = readWav(Buffer.from(bytes));
      assert.deepStrictEqual([decoded.channels, decoded.rate, decoded.samples.length],
                             [desktop.channels, desktop.rate, desktop.samples.length], clip.name);
      // Noise-like clips (the clap) keep less of their waveform than tones: alike is a few dB, and
      // clearly more alike than with the sound shifted by the codec's delays.
      const quality = snr(desktop.samples, decoded.samples);
      assert.ok(quality > 6, clip.name + ': ' + quality.toFixed(1) + ' dB');
      for (const lag of [-1105, -576, -529, 529, 576, 1105]) {
        const shifted = snr(desktop.samples, decoded.samples, lag);
        assert.ok(quality > shifted + 3, clip.name + ': ' + quality.toFixed(1) + ' dB, shifted by ' + lag + ': ' +
                  shifted.toFixed(1) + ' dB');
      }
    }
    // A decoding with the codec's 1105 frames of delay in front and padding behind.
    const clip = clips.find((c) => c.name === 'hum_loop');
    const original = readWav(fs.readFileSync(path.join(root, 'assets/audio/hum_loop.wav'))).samples;
    const padded = await page.evaluate((c, samples) => {
      const data = new Float32Array(1105 + samples.length + 700);
      samples.forEach((value, i) => { data[1105 + i] = value / 32768; });
      const decoding = { length: data.length, numberOfChannels: 1, getChannelData: () => data };
      return Array.from(new Int16Array(Module.zimbleSoundFiles.toWav(decoding, c).buffer, 44));
    }, clip, Array.from(original));
    assert.deepStrictEqual(padded, Array.from(original), 'the delay and the padding are cut off');
  },

  // scripts/serve-web sends a file's .br or .gz twin to a browser that accepts it, marked so, and
  // the file itself to one that does not; every file of the site that compresses has both twins.
  async TheServerSendsPrecompressedFiles({ site }) {
    const compressible = fs.readdirSync(site, { recursive: true })
      .filter((f) => /\.(html|js|wasm|data|json|webmanifest|css|svg)$/.test(f));
    for (const file of compressible) {
      for (const twin of ['.gz', '.br']) {
        assert.ok(fs.existsSync(path.join(site, file + twin)), file + twin);
      }
    }
    const server = childProcess.spawn(path.join(root, 'scripts/serve-web'), ['0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const port = await new Promise((resolve, reject) => {
        let out = '';
        server.stdout.on('data', (part) => {
          out += part;
          const found = /127\.0\.0\.1:(\d+)\//.exec(out);
          if (found) {
            resolve(Number(found[1]));
          }
        });
        server.on('exit', () => reject(new Error('serve-web ended: ' + out)));
      });
      for (const file of ['/', '/zimble.js', '/zimble.wasm', '/zimble.data']) {
        const raw = fs.readFileSync(path.join(site, file === '/' ? 'index.html' : file));
        const cases = [['br, gzip', 'br', zlib.brotliDecompressSync], ['gzip;q=1, br;q=0', 'gzip', zlib.gunzipSync],
                       [undefined, undefined, (b) => b]];
        for (const [accepts, coding, decode] of cases) {
          const answer = await get(port, file, accepts);
          assert.strictEqual(answer.status, 200, file);
          assert.strictEqual(answer.headers['content-encoding'], coding, file + ' for ' + accepts);
          assert.strictEqual(answer.headers.vary, 'Accept-Encoding', file);
          assert.ok(decode(answer.body).equals(raw), file + ' as ' + coding);
          if (coding) {
            assert.ok(answer.body.length < raw.length, file + ' smaller as ' + coding);
          }
        }
        assert.match((await get(port, file, 'br')).headers['content-type'], file === '/' ? /^text\/html/ :
                     file.endsWith('.js') ? /^text\/javascript/ : file.endsWith('.wasm') ? /^application\/wasm/ : /octet-stream/);
      }
      assert.strictEqual((await get(port, '/../../../etc/passwd', 'br')).status, 404, 'nothing outside the site');
    } finally {
      server.kill();
    }
  },
};

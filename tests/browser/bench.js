// Figures of the browser build in headless Chromium at phone size (not asserted anywhere): time to
// the first drawn frame, on the local server and on a slow phone network (400 kbit/s, 400 ms round
// trip, through the DevTools protocol); the idle start menu's frames and what they draw; one game
// frame (engine step, drawing, WebGL draw calls) while a game plays with both long sounds held and
// music on, first as it is, then with the CPU slowed four times (frame times from
// requestAnimationFrame: p95 and vsyncs missed); and the engine step alone.
// `node bench.js` prints one line per figure; scripts/bench-web adds the transfer size.
'use strict';
const path = require('path');
const h = require('./harness');

const Vsync = 1000 / 60;

// Counts WebGL draw calls (page.evaluateOnNewDocument, before the page loads).
function countDrawCalls() {
  window.zimbleDrawCalls = 0;
  for (const name of ['drawElements', 'drawArrays']) {
    const original = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function (...args) {
      window.zimbleDrawCalls += 1;
      return original.apply(this, args);
    };
  }
}

// The page's own figures over `ms` milliseconds, with the intervals between animation frames.
async function measure(page, ms) {
  return page.evaluate(async (duration) => {
    const t = Module.zimblePage.timing;
    // A build whose page draws every frame does not count the drawn ones.
    if (window.zimbleCountsDrawn === undefined) {
      window.zimbleCountsDrawn = 'drawn' in t;
    }
    const counted = window.zimbleCountsDrawn;
    t.frames = t.step = t.draw = t.drawn = 0;
    const calls = window.zimbleDrawCalls;
    const intervals = [];
    let last = -1;
    let running = true;
    const tick = (now) => {
      if (last >= 0) {
        intervals.push(now - last);
      }
      last = now;
      if (running) {
        requestAnimationFrame(tick);
      }
    };
    requestAnimationFrame(tick);
    await new Promise((resolve) => setTimeout(resolve, duration));
    running = false;
    const drawn = counted ? t.drawn : t.frames;
    return { frames: t.frames, drawn, step: t.step / t.frames, draw: t.draw / t.frames,
             calls: (window.zimbleDrawCalls - calls) / Math.max(drawn, 1), intervals };
  }, ms);
}

function frameFigures(figures) {
  const sorted = figures.intervals.slice().sort((a, b) => a - b);
  const p95 = sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))] : 0;
  const missed = figures.intervals.reduce((sum, ms) => sum + Math.max(0, Math.round(ms / Vsync) - 1), 0);
  return 'step ' + figures.step.toFixed(3) + ' ms, drawing ' + figures.draw.toFixed(3) + ' ms, ' +
         figures.calls.toFixed(0) + ' draw calls a drawn frame; frame p95 ' + p95.toFixed(1) + ' ms, ' + missed +
         ' vsyncs missed (' + figures.frames + ' frames, ' + figures.drawn + ' drawn)';
}

// Chromium's sampling profiler over the DevTools protocol for `ms` of play: the functions with the
// most self time (wasm functions by index unless the build kept their names: --profiling-funcs).
async function profile(cdp, ms) {
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
  await cdp.send('Profiler.start');
  await new Promise((resolve) => setTimeout(resolve, ms));
  const { profile: result } = await cdp.send('Profiler.stop');
  const self = new Map();
  const byId = new Map(result.nodes.map((node) => [node.id, node]));
  const deltas = result.timeDeltas || [];
  result.samples.forEach((id, i) => {
    const frame = byId.get(id).callFrame;
    const name = (frame.functionName || '(anonymous)') + (frame.url ? ' ' + path.basename(frame.url) : '');
    self.set(name, (self.get(name) || 0) + (deltas[i] || 0) / 1000);
  });
  const total = Array.from(self.values()).reduce((a, b) => a + b, 0);
  return Array.from(self.entries()).filter(([name]) => !/^\((idle|program|garbage collector)\)/.test(name))
    .sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([name, ms]) => name + ' ' + ((100 * ms) / total).toFixed(1) + '%').join(', ');
}

async function slowNetworkFirstFrame(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.setCacheEnabled(false);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 400,
                                                        downloadThroughput: 400000 / 8, uploadThroughput: 400000 / 8 });
    const started = Date.now();
    await page.goto(url, { timeout: 300000 });
    await page.waitForFunction(() => window.Module && Module.zimblePage && Module.zimblePage.frames > 0,
                               { timeout: 300000, polling: 100 });
    return Date.now() - started;
  } finally {
    await context.close();
  }
}

async function main() {
  const site = path.resolve(process.env.ZIMBLE_SITE || path.join(__dirname, '../../build-web/site'));
  const server = await h.serve(site, { '/config/long.json': '{"config_gameplay_seconds": 600}' });
  const { browser, close } = await h.launch();
  try {
    const url = 'http://127.0.0.1:' + server.address().port + '/';
    const slow = await slowNetworkFirstFrame(browser, url);

    const { page } = await h.phonePage(browser);
    await page.evaluateOnNewDocument(countDrawCalls);
    const firstFrame = await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/long.json'));
    const started = Date.now() - firstFrame;
    await h.until(async () => {
      const lines = await h.jsonLines(page, 'analytics/product.jsonl');
      return lines.some((e) => e.event === 'current_screen' && e.properties.screen === 'Base_MenuStart');
    }, 30, 'the start menu');
    const menu = Date.now() - started;
    await h.frames(page, 60);
    const idle = await measure(page, 2000);
    const play = await h.locate(page, 'StartButton');
    await page.touchscreen.tap(play.x, play.y);
    await h.frames(page, 30);
    const held = [];
    for (const name of ['Long_hum', 'Long_siren']) {
      const at = await h.locate(page, name);
      held.push(await page.touchscreen.touchStart(at.x, at.y));
    }
    const groove = await h.locate(page, 'Music_groove');
    await page.mouse.click(groove.x, groove.y);
    await h.frames(page, 30);
    const game = await measure(page, 3000);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const throttled = await measure(page, 10000);
    const hot = await profile(cdp, 3000);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const steps = 3000;
    const stepsMs = await page.evaluate((n) => Module.ccall('zimble_time_steps', 'number', ['number'], [n]), steps);
    for (const finger of held) {
      await finger.end();
    }
    console.log('navigation to the first drawn frame: ' + firstFrame + ' ms');
    console.log('navigation to the first drawn frame at 400 kbit/s, 400 ms round trip: ' + slow + ' ms');
    console.log('navigation to the drawn start menu: ' + menu + ' ms');
    console.log('idle start menu, 2 s: ' + idle.frames + ' frames, ' + idle.drawn + ' drawn, ' +
                idle.calls.toFixed(0) + ' draw calls a drawn frame; step ' + idle.step.toFixed(3) + ' ms, drawing ' +
                idle.draw.toFixed(3) + ' ms a frame');
    console.log('game frame in wasm: ' + frameFigures(game));
    console.log('game frame in wasm at CPU throttle x4, 10 s: ' + frameFigures(throttled));
    console.log('profile of the game at x4, self time of all samples: ' + hot);
    console.log('game step in wasm, ' + steps + ' in a row: ' + ((stepsMs / steps) * 1e6).toFixed(0) + ' ns each');
  } finally {
    await close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

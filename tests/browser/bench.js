// Figures of the browser build in headless Chromium at phone size (not asserted anywhere):
// time to the first drawn frame and to the drawn start menu, and the milliseconds of one game
// frame (engine step, drawing) while a game plays with both long sounds held and music on.
// `node bench.js` prints one line per figure; scripts/bench-web adds the transfer size.
'use strict';
const path = require('path');
const h = require('./harness');

async function main() {
  const site = path.resolve(process.env.ZIMBLE_SITE || path.join(__dirname, '../../build-web/site'));
  const server = await h.serve(site, { '/config/long.json': '{"config_gameplay_seconds": 600}' });
  const { browser, close } = await h.launch();
  try {
    const { page } = await h.phonePage(browser);
    const url = 'http://127.0.0.1:' + server.address().port + '/';
    const firstFrame = await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/long.json'));
    const started = Date.now() - firstFrame;
    await h.until(async () => {
      const lines = await h.jsonLines(page, 'analytics/product.jsonl');
      return lines.some((e) => e.event === 'current_screen' && e.properties.screen === 'Base_MenuStart');
    }, 30, 'the start menu');
    const menu = Date.now() - started;
    await h.frames(page, 60);
    const idle = await page.evaluate(async () => {
      const t = Module.zimblePage.timing;
      t.frames = t.step = t.draw = 0;
      await new Promise((resolve) => setTimeout(resolve, 2000));
      return { frames: t.frames, step: t.step / t.frames, draw: t.draw / t.frames };
    });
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
    const game = await page.evaluate(async () => {
      const t = Module.zimblePage.timing;
      t.frames = t.step = t.draw = 0;
      await new Promise((resolve) => setTimeout(resolve, 3000));
      return { frames: t.frames, step: t.step / t.frames, draw: t.draw / t.frames };
    });
    const steps = 3000;
    const stepsMs = await page.evaluate((n) => Module.ccall('zimble_time_steps', 'number', ['number'], [n]), steps);
    for (const finger of held) {
      await finger.end();
    }
    console.log('navigation to the first drawn frame: ' + firstFrame + ' ms');
    console.log('navigation to the drawn start menu: ' + menu + ' ms');
    console.log('idle start menu, per frame: step ' + idle.step.toFixed(3) + ' ms, drawing ' + idle.draw.toFixed(3) +
                ' ms (' + idle.frames + ' frames in 2 s, every one drawn)');
    console.log('game frame in wasm: step ' + game.step.toFixed(3) + ' ms, drawing ' + game.draw.toFixed(3) + ' ms (' +
                game.frames + ' frames in 3 s)');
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

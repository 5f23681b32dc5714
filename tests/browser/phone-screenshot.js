// Pictures the browser build in headless Chromium at a phone's size (390x844 CSS pixels, twice as
// many device pixels), in a game: `node phone-screenshot.js OUT.png` (the README's picture).
'use strict';
const path = require('path');
const h = require('./harness');

async function main() {
  const out = path.resolve(process.argv[2] || 'browser-phone.png');
  const server = await h.serve(path.resolve(process.env.ZIMBLE_SITE || path.join(__dirname, '../../build-web/site')));
  const { browser, close } = await h.launch();
  try {
    const { page } = await h.phonePage(browser);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await h.open(page, 'http://127.0.0.1:' + server.address().port + '/');
    await h.frames(page, 120);
    const play = await h.locate(page, 'StartButton');
    await page.touchscreen.tap(play.x, play.y);
    await h.frames(page, 30);
    const bell = await h.locate(page, 'Sound_bell');
    const held = await page.touchscreen.touchStart(bell.x, bell.y);
    await h.frames(page, 3);
    await page.screenshot({ path: out });
    await held.end();
    console.log('wrote ' + out);
  } finally {
    await close();
    server.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

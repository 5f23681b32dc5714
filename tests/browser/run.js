// The browser tests: `node run.js <test>` plays the browser build in headless Chromium at a phone's
// size and checks one behaviour; CTest runs each test on its own (label browser).
// Environment: ZIMBLE_SITE (the built site, default build-web/site), ZIMBLE_PLAYER (the desktop
// player, for the screenshot comparison).
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');

const site = path.resolve(process.env.ZIMBLE_SITE || path.join(__dirname, '../../build-web/site'));

// Touch input through the DevTools protocol: real touch events at CSS pixel positions.
async function tap(page, name) {
  const at = await h.locate(page, name);
  await page.touchscreen.tap(at.x, at.y);
  return at;
}

async function screenName(page) {
  const lines = await h.jsonLines(page, 'analytics/product.jsonl');
  const screens = lines.filter((e) => e.event === 'current_screen');
  return screens.length ? screens[screens.length - 1].properties.screen : null;
}

async function waitForScreen(page, screen, seconds) {
  await h.until(async () => (await screenName(page)) === screen, seconds, 'the screen ' + screen);
}

async function bannerLoaded(page) {
  await h.until(async () => (await h.jsonLines(page, 'analytics/product.jsonl'))
    .some((e) => e.event === 'mon_banner_loaded'), 120, 'the banner to load');
}

// Waits until the canvas shows the same picture over several frames (what moved has settled).
async function stillPicture(page) {
  const picture = () => page.evaluate(() => {
    const c = document.createElement('canvas');
    c.width = 54;
    c.height = 96;
    Module.ccall('zimble_redraw', null, [], []); // read in the task that drew it
    c.getContext('2d').drawImage(Module.canvas, 0, 0, c.width, c.height);
    return c.toDataURL();
  });
  let last = await picture();
  let same = 0;
  await h.until(async () => {
    await h.frames(page, 3);
    const now = await picture();
    same = now === last ? same + 1 : 0;
    last = now;
    return same >= 3;
  }, 180, 'a still picture');
}

// The reported visibility of the page, as a phone's browser changes it.
function setVisibility(page, hidden) {
  return page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', { value: value, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: value ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function sessionCount(page) {
  const text = await h.readData(page, 'prefs.json');
  return text ? JSON.parse(text).sc : undefined;
}

const tests = {
  // The page loads, draws the start menu, and that drawing matches the desktop player's picture of
  // the same frame.
  async StartMenuMatchesTheDesktopScreenshot({ page, url }) {
    await h.open(page, url);
    await waitForScreen(page, 'Base_MenuStart', 60);
    // The desktop's frame 240: the banner is in and nothing moves any more. The page is waited on
    // for that picture, not for a frame count, which a loaded machine reaches late.
    const frame = 240;
    await bannerLoaded(page);
    await stillPicture(page);

    const player = process.env.ZIMBLE_PLAYER;
    assert.ok(player && fs.existsSync(player), 'ZIMBLE_PLAYER must name the desktop player');
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zimble-shot-'));
    try {
      const picture = path.join(scratch, 'menu.png');
      childProcess.execFileSync(player, ['-data', path.join(scratch, 'data'), '-screenshot', picture,
                                         '-frames', String(frame)], { stdio: 'ignore' });
      const png = fs.readFileSync(picture).toString('base64');
      // Both pictures at the desktop's 540x960: the canvas area of the page (it letterboxes the
      // 9:16 canvas into the phone's screen), scaled down.
      const difference = await page.evaluate(async (pngBase64) => {
        const native = new Image();
        native.src = 'data:image/png;base64,' + pngBase64;
        await native.decode();
        const w = native.width;
        const h = native.height;
        const pixels = (draw) => {
          const c = document.createElement('canvas');
          c.width = w;
          c.height = h;
          const g = c.getContext('2d');
          g.imageSmoothingEnabled = true;
          g.imageSmoothingQuality = 'high';
          draw(g);
          return g.getImageData(0, 0, w, h).data;
        };
        // The drawing buffer is kept only until the browser shows it: drawn again to be read.
        Module.ccall('zimble_redraw', null, [], []);
        const source = Module.canvas;
        const scale = Math.min(source.width / 1080, source.height / 1920);
        const cw = 1080 * scale;
        const ch = 1920 * scale;
        const page = pixels((g) => g.drawImage(source, (source.width - cw) / 2, (source.height - ch) / 2, cw, ch, 0, 0, w, h));
        const desktop = pixels((g) => g.drawImage(native, 0, 0));
        let sum = 0;
        for (let i = 0; i < page.length; i += 4) {
          sum += Math.abs(page[i] - desktop[i]) + Math.abs(page[i + 1] - desktop[i + 1]) +
                 Math.abs(page[i + 2] - desktop[i + 2]);
        }
        return sum / (w * h * 3);
      }, png);
      console.log('mean difference per channel: ' + difference.toFixed(2) + ' of 255');
      assert.ok(difference < 5, 'the page draws the start menu like the desktop (difference ' + difference + ')');
    } finally {
      fs.rmSync(scratch, { recursive: true, force: true });
    }
  },

  // The ad network answers the page's banner request a game second later, and the strip is drawn
  // along the bottom of the canvas in the banner's green.
  async TheBannerLoadsAndIsDrawn({ page, url }) {
    await h.open(page, url);
    await h.until(async () => (await h.jsonLines(page, 'analytics/product.jsonl'))
      .some((e) => e.event === 'mon_banner_loaded'), 20, 'the banner to load');
    await h.frames(page, 2);
    const [r, g, b] = await page.evaluate(() => {
      Module.ccall('zimble_redraw', null, [], []); // read in the task that drew it
      const source = Module.canvas;
      const scale = Math.min(source.width / 1080, source.height / 1920);
      const left = (source.width - 1080 * scale) / 2;
      const top = (source.height - 1920 * scale) / 2;
      const c = document.createElement('canvas');
      c.width = 1;
      c.height = 1;
      const g = c.getContext('2d');
      // Right of the "Ad" chip, below the text, in the middle of the strip's height.
      g.drawImage(source, left + 240 * scale, top + (1920 - 30) * scale, 1, 1, 0, 0, 1, 1);
      return Array.from(g.getImageData(0, 0, 1, 1).data);
    });
    assert.ok(g > 120 && g > r + 40 && g > b, 'the banner strip is drawn (pixel ' + [r, g, b] + ')');
  },

  // Without WebGL the page says it cannot draw the game instead of loading forever.
  async APageWithoutWebGlSaysWhy({ page, url, problems }) {
    await page.goto(url);
    assert.ok(await page.evaluate(() => !document.createElement('canvas').getContext('webgl')), 'no WebGL here');
    const message = 'This browser cannot draw the game (WebGL is off)';
    await h.until(() => page.evaluate((text) => document.getElementById('loading').textContent === text, message),
                  20, 'the message on the page');
    assert.ok(await page.evaluate(() => getComputedStyle(document.getElementById('loading')).display !== 'none'), 'shown');
    assert.deepStrictEqual(problems.splice(0), ['error: ' + message], 'and in the console');
  },

  // A whole game by touch: Play, a slider drag, two sound buttons, a long sound held with one finger
  // while another taps; after the time is up the summary in the analytics file counts exactly
  // those plays. The audio graph is silent before the first tap and sounds after it.
  async AGameByTouchIsSummarisedInTheAnalyticsFile({ page, url }) {
    await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/game.json'));
    await waitForScreen(page, 'Base_MenuStart', 20);
    await h.frames(page, 10);
    assert.strictEqual(await page.evaluate(() => Module.zimbleAudio.level()), 0, 'silence before the first tap');

    await tap(page, 'StartButton');
    await waitForScreen(page, 'Base_Game', 5);
    await h.frames(page, 3);
    // (Waits count frames, few of them: on a loaded machine a frame can be long in game time.)
    // Drag the sound pitch knob past the right end of its track: every sound after plays at 1.5.
    const knob = await h.locate(page, 'SoundPitchSlider');
    const finger = await page.touchscreen.touchStart(knob.x, knob.y);
    for (let step = 1; step <= 5; ++step) {
      await finger.move(knob.x + knob.width * 0.6 * (step / 5), knob.y);
      await h.frames(page, 2);
    }
    await finger.end();
    await h.frames(page, 2);

    await tap(page, 'Sound_bell');
    await h.until(() => page.evaluate(() => Module.zimbleAudio.level() > 0.001), 3, 'the bell to be heard');
    await h.frames(page, 2);
    await tap(page, 'Sound_drum');
    await h.frames(page, 2);

    // One finger holds the hum and slides off the button; a second finger taps the clap meanwhile;
    // the hum ends where the first finger lifts.
    const hum = await h.locate(page, 'Long_hum');
    const held = await page.touchscreen.touchStart(hum.x, hum.y);
    await h.frames(page, 6);
    await held.move(hum.x, hum.y - hum.height * 2);
    await tap(page, 'Sound_clap');
    await h.frames(page, 6);
    await held.end();
    await h.frames(page, 2);

    await waitForScreen(page, 'Base_MenuTimeUp', 90);
    const ends = (await h.jsonLines(page, 'analytics/product.jsonl')).filter((e) => e.event === 'Soundboard_EndOfGame');
    assert.strictEqual(ends.length, 1, 'one summary');
    const summary = ends[0].properties;
    const counts = {};
    for (const key of Object.keys(summary)) {
      if (key.endsWith('_count')) {
        counts[key] = summary[key];
      }
    }
    assert.deepStrictEqual(counts, { sound_bell_count: 1, sound_drum_count: 1, sound_clap_count: 1,
                                     sound_hum_loop_count: 1 });
    assert.strictEqual(Object.keys(summary).length, 12, 'count, volume and pitch of each clip, nothing else');
    for (const clip of ['bell', 'drum', 'clap', 'hum_loop']) {
      assert.strictEqual(summary['sound_' + clip + '_avg_volume'], 1, clip);
      assert.strictEqual(summary['sound_' + clip + '_avg_pitch'], 1.5, clip);
    }
  },

  // A page in the background is a phone app in the background: the game clock stops until the
  // page is shown again (a two-second game outlasts four seconds hidden).
  async AHiddenPagePausesTheGame({ page, url }) {
    await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/short.json'));
    await waitForScreen(page, 'Base_MenuStart', 20);
    await h.frames(page, 10);
    await tap(page, 'StartButton');
    await waitForScreen(page, 'Base_Game', 5);
    await setVisibility(page, true);
    await new Promise((resolve) => setTimeout(resolve, 4000));
    assert.strictEqual(await screenName(page), 'Base_Game', 'no time passed in the background');
    await setVisibility(page, false);
    await waitForScreen(page, 'Base_MenuTimeUp', 20);
  },

  // A phone player closes the page right after a game: reloaded 100 ms after each times-up, five
  // sessions in a row keep their session count and every analytics line.
  async AReloadRightAfterTimesUpLosesNothing({ page, url }) {
    url += '?remote-config=' + encodeURIComponent(url + 'config/short.json');
    let kept = [];
    for (let session = 1; session <= 5; ++session) {
      await h.open(page, url);
      await waitForScreen(page, 'Base_MenuStart', 60);
      const lines = (await h.readData(page, 'analytics/product.jsonl')).split('\n').filter((line) => line !== '');
      assert.deepStrictEqual(lines.slice(0, kept.length), kept, 'every line of the sessions before ' + session);
      await h.frames(page, 10);
      await tap(page, 'StartButton');
      await waitForScreen(page, 'Base_MenuTimeUp', 60);
      // Counted at the end of the game, onto what the sessions before left.
      await h.until(async () => (await sessionCount(page)) === session, 20, 'the session count ' + session);
      kept = (await h.readData(page, 'analytics/product.jsonl')).split('\n').filter((line) => line !== '');
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  },

  // Prefs and analytics live in IndexedDB: a reload is the next session of the same player. The
  // games are two seconds long, from a remote configuration fetched over http.
  async AReloadIsANewSessionOfTheSamePlayer({ page, url }) {
    url += '?remote-config=' + encodeURIComponent(url + 'config/short.json');
    const game = async () => {
      await h.open(page, url);
      await waitForScreen(page, 'Base_MenuStart', 20);
      await h.frames(page, 10);
      await tap(page, 'StartButton');
      await waitForScreen(page, 'Base_MenuTimeUp', 20);
    };
    await game();
    const sessions = () => sessionCount(page);
    const before = await h.until(sessions, 10, 'the session count in prefs.json');
    const player = (await h.jsonLines(page, 'analytics/product.jsonl'))[0].user;
    const lines = (await h.jsonLines(page, 'analytics/product.jsonl')).length;
    await page.evaluate(() => Module.zimblePage.save());

    await game();
    await h.until(async () => (await sessions()) === before + 1, 10, 'the session count to reach ' + (before + 1));
    const again = await h.jsonLines(page, 'analytics/product.jsonl');
    assert.ok(again.length > lines, 'the analytics file goes on where it was');
    assert.strictEqual(again[again.length - 1].user, player, 'the same player');
  },

  // A page in the background goes silent from the page's own event, not in a later frame (a
  // hidden page runs none), and sounds again when shown; a context the browser suspends by itself
  // (a phone call) is resumed.
  async AHiddenPageIsSilentAtOnce({ page, url }) {
    await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/game.json'));
    await waitForScreen(page, 'Base_MenuStart', 60);
    await h.frames(page, 10);
    await tap(page, 'StartButton');
    await waitForScreen(page, 'Base_Game', 20);
    await tap(page, 'Long_hum');
    const running = () => page.evaluate(() => Module.zimbleAudio.state() === 'running');
    await h.until(running, 20, 'the audio to run');
    const frames = await page.evaluate(() => {
      const context = Module.zimbleAudio.context();
      const suspend = context.suspend.bind(context);
      context.suspend = () => {
        window.suspendedInFrame = Module.zimblePage.frames;
        return suspend();
      };
      const before = Module.zimblePage.frames;
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      return { before: before, suspended: window.suspendedInFrame };
    });
    assert.strictEqual(frames.suspended, frames.before, 'suspended by the event itself');
    await h.until(() => page.evaluate(() => Module.zimbleAudio.state() === 'suspended'), 20, 'silence');
    await setVisibility(page, false);
    await h.until(running, 20, 'the audio to run again');
    await page.evaluate(() => Module.zimbleAudio.context().suspend());
    await h.until(running, 20, 'the suspended context to be resumed');
  },

  // Each browser is its own player: two fresh profiles report different user ids, each a random
  // 32-digit id kept with the browser's data.
  async TwoBrowsersAreTwoPlayers({ page, url }) {
    const player = async (p) => {
      await h.open(p, url);
      await waitForScreen(p, 'Base_MenuStart', 60);
      const users = new Set((await h.jsonLines(p, 'analytics/product.jsonl')).map((e) => e.user));
      assert.strictEqual(users.size, 1, 'one user in one browser');
      const user = [...users][0];
      assert.match(user, /^[0-9a-f]{32}$/);
      assert.strictEqual((await h.readData(p, 'device-id')).trim(), user, 'kept with the data');
      return user;
    };
    const first = await player(page);
    const other = await h.launch();
    try {
      const { page: second } = await h.phonePage(other.browser);
      assert.notStrictEqual(await player(second), first, 'another browser, another player');
    } finally {
      await other.close();
    }
  },

  // A file that fails to download says so with a Retry button, and Retry loads the game; the
  // progress is shown in bytes.
  async AFailedDownloadOffersRetry({ page, url, problems }) {
    await page.evaluateOnNewDocument(() => {
      window.statusTexts = [];
      new MutationObserver(() => {
        const status = document.getElementById('status');
        if (status) {
          window.statusTexts.push(status.textContent);
        }
      }).observe(document, { subtree: true, childList: true, characterData: true });
    });
    await page.setRequestInterception(true);
    let cut = false;
    page.on('request', (request) => {
      if (!cut && request.url().endsWith('/zimble.data')) {
        cut = true;
        request.abort('connectionreset');
      } else {
        request.continue();
      }
    });
    await page.goto(url);
    await page.waitForSelector('#retry:not([hidden])', { timeout: 60000 });
    const message = await page.evaluate(() => document.getElementById('status').textContent);
    assert.match(message, /^Cannot load the game: zimble\.data did not arrive/);
    // What the browser says of the cut connection.
    problems.splice(0, problems.length, ...problems.filter((p) => !/zimble\.data|ERR_CONNECTION_RESET/.test(p)));
    await page.tap('#retry');
    await page.waitForFunction(() => window.Module && Module.zimblePage && Module.zimblePage.frames > 0,
                               { timeout: 90000, polling: 50 });
    const texts = await page.evaluate(() => window.statusTexts);
    assert.ok(texts.some((t) => /^Loading… [\d,]+ KB of [\d,]+ KB$/.test(t)), 'progress in bytes: ' + texts.join(' | '));
  },

  // The site is an installable web app (manifest, icons, service worker), and after one visit it
  // plays with the network off.
  async TheSiteInstallsAndPlaysOffline({ page, url }) {
    await h.open(page, url);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 60000 });
    const client = await page.target().createCDPSession();
    const manifest = await client.send('Page.getAppManifest');
    assert.deepStrictEqual(manifest.errors, [], 'the manifest parses');
    const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
    assert.deepStrictEqual(installabilityErrors, [], 'installable');

    await page.setOfflineMode(true);
    await h.open(page, url);
    await waitForScreen(page, 'Base_MenuStart', 60);
    await h.frames(page, 10);
    await tap(page, 'StartButton');
    await waitForScreen(page, 'Base_Game', 20);
  },

  // The browser's Back is the game's back button: it closes the open rate-us dialog and the page
  // stays.
  async BackClosesAnOpenDialog({ page, url }) {
    url += '?remote-config=' + encodeURIComponent(url + 'config/short.json');
    await h.open(page, url);
    await waitForScreen(page, 'Base_MenuStart', 60);
    // A player of many sessions is offered the rate-us dialog when a game ends.
    await page.evaluate(() => {
      FS.writeFile(Module.zimblePage.dataDir + '/prefs.json', JSON.stringify({ sc: 5 }));
      return Module.zimblePage.save();
    });
    await h.open(page, url);
    await waitForScreen(page, 'Base_MenuStart', 60);
    await h.frames(page, 10);
    await tap(page, 'StartButton');
    await waitForScreen(page, 'Base_MenuTimeUp', 60);
    await h.logLine(page, 'Trying to show rate, should?: True', 20);
    await h.frames(page, 5);
    const address = page.url();
    await page.evaluate(() => history.back());
    await h.logLine(page, 'Back: the dialog', 20);
    await h.frames(page, 5);
    assert.strictEqual(page.url(), address, 'the page stays');
    assert.strictEqual(await page.evaluate(() => history.state && history.state.zimble), 'game',
                       'and Back is the game\'s again');
  },

  // The game is drawn for a phone held upright: turned sideways, the page asks to be turned back,
  // and upright again it plays.
  async ATurnedPhoneIsAskedToTurnUpright({ page, url }) {
    await h.open(page, url);
    const shown = () => page.evaluate(() => {
      const turn = document.getElementById('turn');
      return getComputedStyle(turn).display !== 'none' ? turn.textContent : '';
    });
    assert.strictEqual(await shown(), '', 'nothing to say upright');
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
                             isLandscape: true });
    await h.until(async () => (await shown()) === 'Turn your phone upright to play', 10, 'the message');
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await h.until(async () => (await shown()) === '', 10, 'the message to go');
    await h.frames(page, 2);
  },

  // The page's transport ends a body at the download limit instead of loading it all, and says a
  // timeout is one (the remote configuration's request, 16 MB and 10 s).
  async TheFetchTransportStopsAtTheLimitAndTimesOut({ page, url, problems }) {
    await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/endless.json'));
    const large = await h.logLine(page, 'RemoteConfig: fetch from', 60);
    assert.match(large, /network error: Response body larger than 16777216 bytes/);
    await h.open(page, url + '?remote-config=' + encodeURIComponent(url + 'config/silent.json'));
    const late = await h.logLine(page, 'config/silent.json failed', 60);
    assert.match(late, /network error: Operation timed out after \d+ milliseconds with 0 bytes received/);
    // Both transfers were ended by the page, which the browser reports.
    assert.deepStrictEqual(problems.splice(0).map((p) => p.replace(/^.*\//, '')), ['endless.json', 'silent.json']);
  },
};

Object.assign(tests, require('./budget'));

async function main() {
  const name = process.argv[2];
  if (!tests[name]) {
    console.error('usage: node run.js <' + Object.keys(tests).join('|') + '>');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    // Skipped, not failed: ./test builds the site first, a plain ctest in a fresh tree may not.
    console.error('no browser build in ' + site + ': run scripts/build-web first (skipped)');
    process.exit(77);
  }
  const hanging = [];
  const server = await h.serve(site, {
    '/config/short.json': '{"config_gameplay_seconds": 2}',
    '/config/game.json': '{"config_gameplay_seconds": 45}',
    // A body that never ends, and an answer that never comes.
    '/config/endless.json': (request, response) => {
      response.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
      const chunk = Buffer.alloc(1 << 16, 32);
      const more = () => {
        while (!response.destroyed && response.write(chunk)) {
          // until the socket is full
        }
        if (!response.destroyed) {
          response.once('drain', more);
        }
      };
      response.on('close', () => response.removeAllListeners('drain'));
      more();
    },
    '/config/silent.json': (request, response) => hanging.push(response),
  });
  const { browser, close } = await h.launch({ webgl: name !== 'APageWithoutWebGlSaysWhy' });
  try {
    const { page, problems } = await h.phonePage(browser);
    await tests[name]({ page, url: 'http://127.0.0.1:' + server.address().port + '/', problems, site });
    assert.deepStrictEqual(problems, [], 'no console errors');
    console.log(name + ': passed');
  } finally {
    await close();
    hanging.forEach((response) => response.destroy());
    server.close();
  }
}

main().catch((error) => {
  console.error(error && error.stack ? error.stack : error);
  process.exit(1);
});

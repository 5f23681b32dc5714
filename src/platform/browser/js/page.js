// The page around the game: the canvas, the fonts, the data folder kept in IndexedDB, start-up.
// Runs before the program (--pre-js); index.html only holds the canvas and loads zimble.js.
Module.canvas = document.getElementById('canvas');
Module.print = function (text) {
  console.log(text);
};
Module.printErr = function (text) {
  // The game's log goes to stderr, each line led by its level.
  if (/^(Error|Fatal)\b/.test(text)) {
    console.error(text);
  } else {
    console.log(text);
  }
};

// A few player options from the page's address (?remote-config=URL&ad-fill=0.5...), as the
// desktop player takes them on its command line. Only these: the rest of its options name files.
Module.arguments = (function () {
  const allowed = ['remote-config', 'ad-fill', 'ad-latency', 'cloud-status', 'seed'];
  const options = [];
  new URLSearchParams(window.location.search).forEach(function (value, name) {
    if (allowed.indexOf(name) >= 0) {
      options.push('-' + name, value);
    }
  });
  return options;
})();

Module.zimblePage = (function () {
  const dataDir = '/data';
  let syncing = null;
  let again = false;
  let onStarted = [];
  let isStarted = false;

  // Writes the data folder to IndexedDB; resolves once it is there. Overlapping calls are folded.
  function save() {
    if (syncing) {
      again = true;
      return syncing;
    }
    syncing = new Promise(function (resolve) {
      FS.syncfs(false, function (error) {
        if (error) {
          console.warn('Cannot save the game data: ' + error);
        }
        resolve();
      });
    }).then(function () {
      syncing = null;
      if (again) {
        again = false;
        return save();
      }
    });
    return syncing;
  }

  function started() {
    isStarted = true;
    const waiting = onStarted;
    onStarted = [];
    waiting.forEach(function (resolve) {
      resolve();
    });
    document.body.classList.add('playing');
  }

  return {
    dataDir: dataDir,
    save: save,
    // The game cannot start: says why in place of "Loading…", and in the console.
    fail: function (message) {
      console.error(message);
      const loading = document.getElementById('loading');
      if (loading) {
        loading.textContent = message;
      }
    },
    // Resolves after the first frame is drawn.
    whenStarted: function () {
      return isStarted ? Promise.resolve() : new Promise(function (resolve) {
        onStarted.push(resolve);
      });
    },
    // Frames run so far (the frame loop reports each one).
    frames: 0,
    // Milliseconds spent in the engine's steps and in drawing, and the frames that drew anything
    // (the others were like the one on screen), summed since the last reset.
    timing: { frames: 0, step: 0, draw: 0, drawn: 0 },
    frame: function (number, stepMs, drawMs, drawn) {
      Module.zimblePage.frames = number;
      const timing = Module.zimblePage.timing;
      timing.frames += 1;
      timing.step += stepMs;
      timing.draw += drawMs;
      timing.drawn += drawn ? 1 : 0;
      if (!isStarted) {
        started();
      }
    },
    found: null,
    toClient: function (x, y, width, height) {
      const canvas = Module.canvas;
      const box = canvas.getBoundingClientRect();
      const sx = box.width / Math.max(canvas.width, 1);
      const sy = box.height / Math.max(canvas.height, 1);
      return { x: box.left + x * sx, y: box.top + y * sy, width: width * sx, height: height * sy };
    },
    fit: function () {
      const canvas = Module.canvas;
      // Device pixels up to the game's own 1080x1920 in the letterboxed 9:16 area: past that a
      // finer buffer only costs filling it.
      const fitted = Math.min(canvas.clientWidth, canvas.clientHeight * 9 / 16);
      const ratio = Math.min(window.devicePixelRatio || 1, Math.max(1, 1080 / Math.max(fitted, 1)));
      const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
      const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
      if (canvas.width === width && canvas.height === height) {
        return false;
      }
      canvas.width = width;
      canvas.height = height;
      return true;
    },
    toCanvas: function (clientX, clientY) {
      const canvas = Module.canvas;
      const box = canvas.getBoundingClientRect();
      return [(clientX - box.left) * (canvas.width / Math.max(box.width, 1)),
              (clientY - box.top) * (canvas.height / Math.max(box.height, 1))];
    },
  };
})();

Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  // The data folder comes back from IndexedDB, and the faces are loaded, before main() runs.
  FS.mkdir(Module.zimblePage.dataDir);
  FS.mount(IDBFS, {}, Module.zimblePage.dataDir);
  addRunDependency('zimble-data');
  FS.syncfs(true, function (error) {
    if (error) {
      console.warn('Cannot read the saved game data: ' + error);
    }
    removeRunDependency('zimble-data');
  });
  addRunDependency('zimble-fonts');
  // Cut down to the glyphs the game draws (see cmake/BrowserSite.cmake).
  const faces = [new FontFace('DejaVu Sans', 'url(fonts/DejaVuSans.woff2) format("woff2")'),
                 new FontFace('DejaVu Sans', 'url(fonts/DejaVuSans-Bold.woff2) format("woff2")', { weight: 'bold' })];
  Promise.all(faces.map(function (face) {
    return face.load().then(function (loaded) {
      document.fonts.add(loaded);
    });
  })).catch(function (error) {
    console.warn('Cannot load the fonts: ' + error);
  }).then(function () {
    removeRunDependency('zimble-fonts');
  });
  // Saved every few seconds and whenever the page goes to the background or away.
  setInterval(Module.zimblePage.save, 2000);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module.zimblePage.save();
    }
  });
  window.addEventListener('pagehide', Module.zimblePage.save);
});

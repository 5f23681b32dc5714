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
  const deviceIdFile = dataDir + '/device-id';
  let requested = false;
  let onStarted = [];
  let isStarted = false;
  let deviceId = '';

  // What IndexedDB holds of the data folder (its database and the times of its files), known
  // since the load: a save writes only what changed since, with no walk over the database first.
  let kept = null;

  function mount() {
    return FS.lookupPath(dataDir).node.mount;
  }

  // After the load, IndexedDB holds what the folder holds.
  function rememberKept(done) {
    IDBFS.getDB(mount().mountpoint, function (error, db) {
      if (error) {
        return done(error);
      }
      IDBFS.getLocalSet(mount(), function (failed, local) {
        kept = failed ? null : { db: db, entries: local.entries };
        done(failed);
      });
    });
  }

  // Writes the changed files of the data folder to IndexedDB; resolves once they are there. The
  // whole change goes out now, in one transaction committed at once, so a page closed right
  // after keeps it; transactions run in the order they are made.
  function save() {
    return new Promise(function (resolve) {
      const warn = function (error) {
        console.warn('Cannot save the game data: ' + error);
        kept = kept && { db: kept.db, entries: {} }; // everything again next time
        resolve();
      };
      if (!kept) {
        FS.syncfs(false, function (error) {
          if (error) {
            warn(error);
          } else {
            resolve();
          }
        });
        return;
      }
      IDBFS.getLocalSet(mount(), function (error, local) {
        if (error) {
          return warn(error);
        }
        const changed = Object.keys(local.entries).filter(function (path) {
          const was = kept.entries[path];
          return !was || was.timestamp.getTime() !== local.entries[path].timestamp.getTime();
        });
        const gone = Object.keys(kept.entries).filter(function (path) {
          return !local.entries[path];
        });
        if (!changed.length && !gone.length) {
          return resolve();
        }
        let transaction;
        try {
          transaction = kept.db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
          const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
          // Folders before their files; files before their folders go.
          changed.sort().forEach(function (path) {
            IDBFS.loadLocalEntry(path, function (failed, entry) {
              if (failed) {
                throw failed;
              }
              store.put(entry, path);
            });
          });
          gone.sort().reverse().forEach(function (path) {
            store.delete(path);
          });
        } catch (failed) {
          if (transaction) {
            transaction.abort();
          }
          return warn(failed);
        }
        transaction.oncomplete = function () {
          resolve();
        };
        transaction.onabort = function () {
          warn(transaction.error || 'the transaction was aborted');
        };
        if (transaction.commit) {
          transaction.commit();
        }
        kept.entries = local.entries;
      });
    });
  }

  // This browser's player id: 32 random hex digits made on the first visit and kept in the data
  // folder (a bad or missing file gets a new one).
  function loadDeviceId() {
    try {
      const kept = FS.readFile(deviceIdFile, { encoding: 'utf8' }).trim();
      if (/^[0-9a-f]{32}$/.test(kept)) {
        deviceId = kept;
        return;
      }
    } catch (e) {
      // first visit
    }
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    deviceId = Array.from(bytes, function (b) {
      return (b < 16 ? '0' : '') + b.toString(16);
    }).join('');
    try {
      FS.writeFile(deviceIdFile, deviceId + '\n');
      requestSave();
    } catch (e) {
      console.warn('Cannot keep the player id: ' + e);
    }
  }

  // A file changed: saved once the current task is over, so the writes of one frame go in one
  // transaction.
  function requestSave() {
    if (requested) {
      return;
    }
    requested = true;
    queueMicrotask(function () {
      requested = false;
      save();
    });
  }

  // The browser's Back is the game's back button: one extra history entry stays on top, and going
  // back from it asks the game; the game closes what is open and the entry comes back, or, on a
  // menu, the page is left.
  function keepBackInGame() {
    history.replaceState({ zimble: 'below' }, '');
    history.pushState({ zimble: 'game' }, '');
    window.addEventListener('popstate', function (event) {
      if (event.state && event.state.zimble === 'game') {
        return; // forward again
      }
      if (Module.ccall('zimble_back', 'number', [], [])) {
        history.pushState({ zimble: 'game' }, '');
      } else {
        history.back();
      }
    });
  }

  function started() {
    isStarted = true;
    keepBackInGame();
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
    requestSave: requestSave,
    loadDeviceId: loadDeviceId,
    rememberKept: rememberKept,
    deviceId: function () {
      return deviceId;
    },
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
    Module.zimblePage.rememberKept(function (failed) {
      if (failed) {
        console.warn('Saving the game data the slow way: ' + failed);
      }
      Module.zimblePage.loadDeviceId();
      removeRunDependency('zimble-data');
    });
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
  // The game asks for a save after each write (requestSave); the page saves again when it goes to
  // the background or away, for what else changed (the log).
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') {
      Module.zimblePage.save();
    }
  });
  window.addEventListener('pagehide', Module.zimblePage.save);
});

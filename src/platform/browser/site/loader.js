// Fetches the game's two big files (zimble.wasm, zimble.data) with their progress in bytes, says
// clearly which one failed and offers Retry (a retry fetches only what is missing), then starts
// zimble.js with both in memory. Also registers the service worker that keeps the site offline.
var Module = {};
(function () {
  'use strict';
  const files = [{ name: 'zimble.wasm', loaded: 0, total: 0, body: null },
                 { name: 'zimble.data', loaded: 0, total: 0, body: null }];
  const status = document.getElementById('status');
  const retry = document.getElementById('retry');
  let failed = false;
  let started = false;

  function kilobytes(bytes) {
    return Math.round(bytes / 1024).toLocaleString('en') + ' KB';
  }

  function showProgress() {
    if (failed) {
      return;
    }
    let loaded = 0;
    let total = 0;
    let known = true;
    files.forEach(function (file) {
      loaded += file.loaded;
      total += file.total;
      known = known && file.total > 0 && file.loaded <= file.total;
    });
    status.textContent = known ? 'Loading… ' + kilobytes(loaded) + ' of ' + kilobytes(total)
                               : 'Loading… ' + kilobytes(loaded);
  }

  function showError(file, why) {
    failed = true;
    status.textContent = 'Cannot load the game: ' + file + ' did not arrive (' + why + '). ' +
                         'Check the connection and try again.';
    retry.hidden = false;
    console.warn('Cannot load ' + file + ': ' + why);
  }

  // The body of one file, counting its bytes as they come.
  function download(file) {
    file.loaded = 0;
    return fetch(file.name).then(function (response) {
      if (!response.ok) {
        throw new Error('the server answered ' + response.status);
      }
      // A compressed answer declares the compressed length: no total then.
      const length = Number(response.headers.get('Content-Length'));
      file.total = response.headers.get('Content-Encoding') ? 0 : length || 0;
      if (!response.body || !response.body.getReader) {
        return response.arrayBuffer();
      }
      const reader = response.body.getReader();
      const chunks = [];
      function next() {
        return reader.read().then(function (part) {
          if (part.done) {
            const body = new Uint8Array(file.loaded);
            let at = 0;
            chunks.forEach(function (chunk) {
              body.set(chunk, at);
              at += chunk.length;
            });
            return body.buffer;
          }
          chunks.push(part.value);
          file.loaded += part.value.length;
          showProgress();
          return next();
        });
      }
      return next();
    }).then(function (body) {
      file.body = body;
      file.loaded = file.total = body.byteLength;
      if (file.name.endsWith('.wasm')) {
        file.compiled = WebAssembly.compile(body);
        // Said when the game starts, not as an unhandled rejection now.
        file.compiled.catch(function () {});
      }
      showProgress();
    }, function (error) {
      throw { file: file.name, why: error && error.message ? error.message : String(error) };
    });
  }

  function start() {
    started = true;
    // Compiled while the assets still came in; the game instantiates it with its own imports.
    const compiled = files[0].compiled;
    Module.instantiateWasm = function (imports, receive) {
      compiled.then(function (module) {
        return WebAssembly.instantiate(module, imports).then(function (instance) {
          receive(instance, module);
        });
      }).catch(function (error) {
        showError('zimble.wasm', 'it cannot run here: ' + error);
      });
      return {};
    };
    const data = files[1].body;
    Module.getPreloadedPackage = function () {
      return data;
    };
    const script = document.createElement('script');
    script.src = 'zimble.js';
    script.onerror = function () {
      script.remove();
      showError('zimble.js', 'the connection failed');
    };
    // Registered once the game is here, so its copy does not compete with the first load.
    script.onload = registerWorker;
    document.body.appendChild(script);
  }

  function registerWorker() {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').catch(function (error) {
        console.warn('No offline play: ' + error);
      });
    }
  }

  function load() {
    failed = false;
    retry.hidden = true;
    showProgress();
    Promise.all(files.map(function (file) {
      return file.body ? null : download(file);
    })).then(start, function (problem) {
      showError(problem.file, problem.why === 'Failed to fetch' ? 'the connection failed' : problem.why);
    });
  }

  // Once the game's script ran, only a fresh page can start it again.
  retry.addEventListener('click', function () {
    if (started) {
      location.reload();
    } else {
      load();
    }
  });
  load();
})();

// The service worker: keeps this build of the site in one cache named after its content, so the
// game plays offline after one visit; a new build is a new cache, and the old one goes once the new
// worker takes over. scripts/build-web fills in the version and the file list.
'use strict';
const version = '@ZIMBLE_SITE_VERSION@';
const files = @ZIMBLE_SITE_FILES@;
const cacheName = 'zimble-' + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    return cache.addAll(files);
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('zimble-') && name !== cacheName;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The site's own files from the cache (the page's address may carry options: ?remote-config=...),
// anything else from the network.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(request, { ignoreSearch: request.mode === 'navigate' }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});

// The page's service worker: keeps the page's files so that it starts again without a network. The files
// of one build are cached under its version (written in by scripts/web-build); a new build's worker fetches
// its own set and drops the older ones. Fetches of other files (a script or a replay named by the URL) go
// to the network first and fall back to the cache.
const VERSION = '@BUILD_VERSION@';
const CACHE = 'juggle-' + VERSION;
const FILES = ['./', 'index.html', 'juggle.js', 'juggle.wasm', 'juggle.data', 'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('juggle-') && k !== CACHE)
                                                      .map((k) => caches.delete(k))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  const url = new URL(request.url);
  const own = FILES.some((f) => url.pathname.endsWith('/' + f.replace('./', '')));
  if (own) {
    // The page's own files: the cached copy of this build, ignoring the query (index.html?args=...).
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, {ignoreSearch: true}).then(
        (hit) => hit || fetch(request).then((response) => {
          if (response.ok) cache.put(request, response.clone());
          return response;
        }))));
    return;
  }
  event.respondWith(fetch(request)
                        .then((response) => {
                          if (response.ok) {
                            const copy = response.clone();
                            caches.open(CACHE).then((cache) => cache.put(request, copy));
                          }
                          return response;
                        })
                        .catch(() => caches.match(request)));
});

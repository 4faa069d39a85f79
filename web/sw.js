// The service worker of the browser build: every file of the build is cached at install, so the
// game starts with no network after the first visit. The build's version (a hash of its files,
// written in by web/make-sw.js) names the cache, so a new build replaces the old one whole.
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'morsela-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('morsela-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// Cache first: the files of one build never change under their names. The page's query string
// (?seed=7) is the game's command line, not another page.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(event.request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(event.request)));
});

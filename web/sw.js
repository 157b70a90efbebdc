// The game's service worker: every file of one build in one cache named after that build, so a
// second visit plays with no network and a page is only ever given one build's files. A new
// build installs beside the old one and takes over once no page of the old one is open (no
// skipWaiting: a running game keeps the files it started with). tools/web/site.py fills in BUILD.
'use strict';
const BUILD = /*BUILD*/null;
const CACHE = 'littlehouse-' + BUILD.version;

self.addEventListener('install', (event) => {
  // The page has put what it downloaded into this cache already; only the rest is fetched.
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(BUILD.files.map((file) =>
    cache.match(file).then((hit) => hit || cache.add(new Request(file, { cache: 'reload' })))))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys
      .filter((k) => k.startsWith('littlehouse-') && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) =>
    // Any address of the page (?kiosk, index.html) is the one page.
    (request.mode === 'navigate' ? cache.match('./') : cache.match(request, { ignoreSearch: true }))
      .then((hit) => hit || fetch(request))));
});

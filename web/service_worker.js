const VERSION = 'misadose-@VERSION@';
// The page's service worker: keeps the page's files, so that the page
// opens with the network off, and serves them from its keeping. A new
// version of the folder (another page or data set) comes with a new
// VERSION above: it is kept whole while the old one still serves, and
// takes over when the page asks it to (the page then loads it once).
const FILES = ['misadose.html', 'misadose.css', 'misadose.js', 'misadose-module.js', 'misadose-wasm.js',
               'misadose-data.js', 'misadose.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: 'reload'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('misadose-') && k !== VERSION).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The page's own files from the keeping (whatever the query), anything
// else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(VERSION)
    .then((cache) => cache.match(event.request, {ignoreSearch: true}))
    .then((kept) => kept || fetch(event.request)));
});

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
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('misadose-') && k !== VERSION && k !== 'misadose-report')
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The page's own files from the keeping (whatever the query), and the
// incident the page last printed, as a page of its own (the page keeps it
// in the cache "misadose-report"); anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const report = new URL(event.request.url).pathname.endsWith('/misadose-report.html');
  event.respondWith(caches.open(report ? 'misadose-report' : VERSION)
    .then((cache) => cache.match(event.request, {ignoreSearch: !report}))
    .then((kept) => kept || fetch(event.request)));
});

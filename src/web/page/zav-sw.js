// The served page's files kept for opening it again without a network. The worker caches
// them all when it is installed, under a name that changes with their contents (the build
// writes in the version), and answers every request for one of them from that cache; anything
// else goes to the network. A new version takes over at once: a running page has loaded all its
// files already, so no page ever mixes two versions.
'use strict';

const version = '@VERSION@';
const files = ['./'].concat(@FILES@);
const cacheName = 'zav-' + version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('zav-') &&
                                                        name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's URL parameters are the run's, not another file: every query finds the page.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(event.request)));
});

// Offline play: every file of the page is cached on install; requests are answered from the cache,
// falling back to the network. A new build has a new cache name, and activation drops the old one.
const CACHE = "bounce-brawl-@BB_CACHE_VERSION@";
const FILES = [
  "./", "index.html", "bounce-brawl.js", "bounce-brawl.wasm", "manifest.webmanifest",
  "bounce-brawl-256.png", "bounce-brawl-512.png", "bounce-brawl.svg",
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("bounce-brawl-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  // The query string picks options, not files: one cached page serves them all.
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request)));
});

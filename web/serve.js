// node web/serve.js SITE [PORT]: serves the browser build on http://127.0.0.1:PORT (8080), on
// the loopback only. With PORT 0 the system picks one; the first line printed names it:
//   serving SITE on http://127.0.0.1:PORT/
// Files are sent gzip-compressed when the browser accepts it, as a real host would, so the
// transfer the page makes here is the one players make.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.webmanifest': 'application/manifest+json',
  '.json': 'application/json', '.script': 'text/plain; charset=utf-8', '.txt': 'text/plain; charset=utf-8',
};

// mounts: {'/prefix/': folder} served beside the site (a test's own files).
function serve(site, port, onReady, mounts = {}) {
  const siteRoot = path.resolve(site);
  const compressed = new Map();  // path -> {mtime, body}
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    let root = siteRoot;
    for (const [prefix, folder] of Object.entries(mounts))
      if (name.startsWith(prefix)) {
        root = path.resolve(folder);
        name = '/' + name.substring(prefix.length);
      }
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
      }
      const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache' };
      let body = fs.readFileSync(file);
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        const cached = compressed.get(file);
        if (cached && cached.mtime === stat.mtimeMs) body = cached.body;
        else {
          body = zlib.gzipSync(body, { level: 9 });
          compressed.set(file, { mtime: stat.mtimeMs, body });
        }
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  server.listen(port, '127.0.0.1', () => onReady(server, server.address().port));
  return server;
}

module.exports = { serve };

if (require.main === module) {
  const site = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  serve(site, port, (server, actual) => console.log(`serving ${site} on http://127.0.0.1:${actual}/`));
}

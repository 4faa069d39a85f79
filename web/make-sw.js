// node web/make-sw.js SITE: writes SITE/sw.js from web/sw.js with the list of the build's files
// and a version hashed from their contents.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const site = process.argv[2];
if (!site) {
  console.error('usage: node web/make-sw.js SITE');
  process.exit(2);
}
const files = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data', 'manifest.webmanifest',
               'icons/icon-192.png', 'icons/icon-512.png'];
const hash = crypto.createHash('sha256');
for (const file of files.slice(1)) {
  const full = path.join(site, file);
  if (!fs.existsSync(full)) {
    console.error(`make-sw: ${full} is missing from the build`);
    process.exit(1);
  }
  hash.update(file).update(fs.readFileSync(full));
}
const template = fs.readFileSync(path.join(__dirname, 'sw.js'), 'utf8');
const out = template.replace('@VERSION@', hash.digest('hex').slice(0, 16)).replace('@FILES@', JSON.stringify(files));
fs.writeFileSync(path.join(site, 'sw.js'), out);

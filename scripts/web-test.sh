#!/usr/bin/env bash
# The browser build's end-to-end test: builds build/web (scripts/web.sh build), installs the
# DevTools client pinned in tests/web/package-lock.json, and plays the page in Debian's headless
# Chromium (tests/web/play.test.js). Needs the desktop build too (build/release), whose program
# the scripted run is compared with; scripts/test.sh makes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh build
# puppeteer-core drives the Chromium that is installed; nothing is downloaded besides the package.
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node --test tests/web/play.test.js

// The page's speed in headless Chromium: how long it takes to its first frame and where that
// time goes, and the frame's work in every level. Not a test (a figure on a loaded machine says
// little on its own) but a measurement; scripts/bench.sh runs it when there is a browser build.
//
//   node tests/web/page-bench.js [RUNS]      (after bash scripts/web.sh build; default 7 runs)
//   MORSELA_BENCH_SLOWDOWN=4 MORSELA_BENCH_LEVELS= node tests/web/page-bench.js   (a phone's CPU)
//
// Each run is a first visit: a fresh browser profile, so nothing comes from the HTTP cache or
// the service worker. Then the same page is reloaded once in that profile (a second visit).
// Printed per run: when the script, the wasm and the data file had arrived, when the runtime
// was up (wasm compiled, data unpacked), the GL context made, the presenter's shaders and
// textures ready, the game started, and the first frame drawn, all in ms from navigation; then
// the presenter's own time (the atlases read back or baked are most of it).
// Then each level is started (?level=N) and played by its autoplay script for a few game
// seconds, reading the page's frame cost (Module.frameStats: the work of one animation-frame
// callback, averaged over 60) as it goes. The last lines are the heaviest level's frame and the
// median first visit against the 2 s goal, with the load average, since every figure here
// depends on how busy the machine is.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { serve } = require('../../web/serve');
const b = require('./browser');

const repo = path.resolve(__dirname, '../..');
const site = process.env.MORSELA_WEB_SITE || path.join(repo, 'build/web');
const runs = Number(process.argv[2] || 7);
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const goalMs = 2000;
// MORSELA_BENCH_LEVELS: the levels whose frame work is measured ("1 10"; empty: none, the visits only).
const levels = (process.env.MORSELA_BENCH_LEVELS ?? Array.from({ length: 15 }, (_, i) => i + 1).join(' ')).split(' ').filter(Boolean).map(Number);
const playSeconds = 8;
// MORSELA_BENCH_SLOWDOWN=4: the page's CPU slowed that many times for the visits (the DevTools
// throttle), the usual stand-in for a mid-range phone.
const slowdown = Number(process.env.MORSELA_BENCH_SLOWDOWN || 1);

function median(values) {
  const sorted = values.slice().sort((x, y) => x - y);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

// The page's timeline of one visit, ms from navigation.
async function timeline(page) {
  await page.waitForFunction(() => window.morselaFirstFrameMs !== undefined, { timeout: 120000, polling: 20 });
  return page.evaluate(() => {
    const at = {};
    for (const r of performance.getEntriesByType('resource')) {
      const name = r.name.replace(/[?#].*$/, '').split('/').pop();
      if (/^index\.(js|wasm|data)$/.test(name)) at[name.slice(6)] = r.responseEnd;
    }
    for (const m of performance.getEntriesByType('mark'))
      if (m.name.startsWith('morsela-')) at[m.name.slice(8)] = m.startTime;
    // The presenter's own time (its shaders, and the atlases read or baked), not from navigation.
    if (at.presenter !== undefined && at.context !== undefined) at['presenter-own'] = at.presenter - at.context;
    return at;
  });
}

const columns = ['js', 'wasm', 'data', 'runtime', 'context', 'presenter', 'started', 'first-frame', 'presenter-own'];
const row = (label, at) => label.padEnd(8) + columns.map((c) => String(at[c] === undefined ? '-' : Math.round(at[c])).padStart(12)).join('');

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) throw new Error(`no browser build in ${site}: run bash scripts/web.sh build`);
  const server = await new Promise((resolve) => {
    const s = serve(site, 0, (srv, port) => resolve({ srv, origin: `http://127.0.0.1:${port}` }));
  });
  console.log(`load before: ${os.loadavg().map((l) => l.toFixed(2)).join(' ')} (${os.cpus().length} cores)` +
              (slowdown > 1 ? `, visits with the CPU slowed ${slowdown} times` : ''));
  console.log(''.padEnd(8) + columns.map((c) => c.padStart(12)).join(''));
  const first = [], second = [], firstOwn = [], secondOwn = [];
  try {
    for (let i = 0; i < runs; i++) {
      const { browser, close } = await b.launch();
      try {
        const page = await b.openPage(browser, phone);
        if (slowdown > 1) await (await page.target().createCDPSession()).send('Emulation.setCPUThrottlingRate', { rate: slowdown });
        await page.goto(`${server.origin}/?seed=1&ads=watch`);
        const cold = await timeline(page);
        first.push(cold['first-frame']);
        firstOwn.push(cold['presenter-own']);
        console.log(row(`first ${i + 1}`, cold));
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        // The atlases the first visit baked are in the browser's storage before the reload.
        await page.waitForFunction(() => !window.morselaCache || morselaCache.stored === morselaCache.written.length,
                                   { timeout: 60000, polling: 20 });
        await page.reload();
        const warm = await timeline(page);
        second.push(warm['first-frame']);
        secondOwn.push(warm['presenter-own']);
        console.log(row(`again ${i + 1}`, warm));
      } finally {
        await close();
      }
    }
    console.log(`frame work per level (ms per callback; ${playSeconds} game seconds of autoplay each):`);
    let heaviest = null;
    for (const level of levels) {
      // A browser each, so one level's page leaves nothing behind for the next.
      const { browser, close } = await b.launch();
      let page = null;
      try {
        page = await b.openPage(browser, phone);
        await page.goto(`${server.origin}/?seed=1&ads=watch&autoplay&level=${level}`);
        // Polled from here: the page is busy, and a figure is all this wants.
        const deadline = Date.now() + 180000;
        while (!(await page.evaluate(() => (window.Module && Module.gameTime ? Module.gameTime() : 0)) >= 0.5)) {
          if (Date.now() > deadline) throw new Error('the level never started (3 minutes)');
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
        let worst = { averageMs: 0, longestMs: 0 };
        const until = (await b.gameTime(page)) + playSeconds;
        while ((await b.gameTime(page)) < until) {
          const stats = await page.evaluate(() => Module.frameStats || null);
          if (stats && stats.averageMs > worst.averageMs) worst = { ...worst, averageMs: stats.averageMs };
          if (stats && stats.longestMs > worst.longestMs) worst = { ...worst, longestMs: stats.longestMs };
          await new Promise((resolve) => setTimeout(resolve, 250));
        }
        console.log(`  level ${String(level).padStart(2)}: ${worst.averageMs.toFixed(2)} average over 60 at worst, ${worst.longestMs.toFixed(2)} longest`);
        if (!heaviest || worst.averageMs > heaviest.averageMs) heaviest = { level, ...worst };
      } catch (error) {
        const at = page ? await page.evaluate(() => [window.Module && Module.gameTime ? Module.gameTime() : null,
                                                     (window.morselaTrace || []).slice(-3)]).catch(() => null) : null;
        console.log(`  level ${String(level).padStart(2)}: not measured: ${error.message.split('\n')[0]}` +
                    (at ? ` (game time ${at[0]}, last trace lines ${at[1].join(' ')})` : ''));
      } finally {
        await close();
      }
    }
    if (heaviest) console.log(`heaviest level ${heaviest.level}: ${heaviest.averageMs.toFixed(2)} ms average frame work, ${heaviest.longestMs.toFixed(2)} ms longest`);
  } finally {
    server.srv.close();
  }
  const load = os.loadavg().map((l) => l.toFixed(2)).join(' ');
  console.log(`load after: ${load}`);
  console.log(`median first visit ${Math.round(median(first))} ms (presenter ${Math.round(median(firstOwn))} ms), ` +
              `second visit ${Math.round(median(second))} ms (presenter ${Math.round(median(secondOwn))} ms)`);
  const ours = median(first);
  console.log(`GOAL web_first_frame ours=${Math.round(ours)}ms goal=<=${goalMs}ms runs=${runs} load=${load} ${ours <= goalMs ? 'ok' : 'short'}`);
}

main().catch((error) => {
  console.error(`page-bench: ${error.message}`);
  process.exit(1);
});

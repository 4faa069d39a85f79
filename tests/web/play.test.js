// The browser build end to end: build/web served on the loopback, played in headless Chromium
// through real touch and mouse events, the page's trace read for what happened.
//
//   node --test tests/web/play.test.js      (after bash scripts/web.sh build and the desktop build)
//
// A phone plays the first visit by touch (the loading screen, scene 1's answer and the held
// cut, the verdict, the hand-off); the page is reloaded at a desktop size and played by mouse,
// and the hand-off then counts on from the saved level; the next reload is offline and still
// starts. A profile that refuses site storage gets the one-line notice and plays on. A scripted
// run gives the same scenes and settings writes as the desktop program with the same seed and
// script. The page speaks the browser's language, and ?lang= overrides it. Screenshots go to build/web-shots/ (MORSELA_SHOTS); each must show a drawn view. A failed
// test leaves a screenshot and the console of each page it had open there (failed-*).
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, before, after } = require('node:test');
const { serve } = require('../../web/serve');
const b = require('./browser');

const repo = path.resolve(__dirname, '../..');
const site = process.env.MORSELA_WEB_SITE || path.join(repo, 'build/web');
const native = process.env.MORSELA_NATIVE || path.join(repo, 'build/release/app/morsela');
const shots = process.env.MORSELA_SHOTS || path.join(repo, 'build/web-shots');
const phone = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const tallPhone = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const desktop = { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
const frame = 1 / 60;

let server, origin;

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'index.html')), `no browser build in ${site}: run bash scripts/web.sh build`);
  await new Promise((resolve) => {
    server = serve(site, 0, (s, port) => {
      origin = `http://127.0.0.1:${port}`;
      resolve();
    }, { '/test/': path.join(__dirname, 'fixtures') });
  });
});

after(() => server && server.close());

// ---- Input as a player gives it: a press lasts a few game frames, a hold its game seconds.

async function touchTap(page, target) {
  const [x, y] = await b.locate(page, target);
  await page.touchscreen.touchStart(x, y);
  await b.waitForGameTime(page, (await b.gameTime(page)) + 4 * frame);
  await page.touchscreen.touchEnd();
}

async function touchHold(page, target, seconds) {
  const [x, y] = await b.locate(page, target);
  await page.touchscreen.touchStart(x, y);
  await b.waitForGameTime(page, (await b.gameTime(page)) + seconds);
  await page.touchscreen.touchEnd();
}

async function mouseTap(page, target) {
  const [x, y] = await b.locate(page, target);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await b.waitForGameTime(page, (await b.gameTime(page)) + 4 * frame);
  await page.mouse.up();
}

async function mouseHold(page, target, seconds) {
  const [x, y] = await b.locate(page, target);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await b.waitForGameTime(page, (await b.gameTime(page)) + seconds);
  await page.mouse.up();
}

// Scene 1 as content/autoplay/1.script plays it: look, answer, hold the cut button until open.
// Returns the verdict's and the hand-off's trace events.
async function playScene1(page, tap, hold, from, shotName) {
  const scene = await b.waitForEvent(page, { ev: 'scene', name: '1' }, { after: from });
  await b.waitForGameTime(page, scene.event.t + 1.2);
  await tap(page, 'CakeButton');
  await b.waitForGameTime(page, (await b.gameTime(page)) + 0.8);
  await hold(page, 'CutButton', 3.2);
  const verdict = await b.waitForEvent(page, [{ ev: 'set', key: 'Win' }, { ev: 'set', key: 'Lose' }], { after: scene.index });
  await b.checkedScreenshot(page, shots, shotName);  // the tick or cross of the verdict
  const handOff = await b.waitForEvent(page, { ev: 'set', key: 'MorselaLevel' }, { after: verdict.index });
  return { scene, verdict, handOff };
}

test('a phone plays the first visit by touch; a reload keeps the progress; offline it still starts', async (t) => {
  const { browser, close } = await b.launch();
  try {
    const page = await b.openPage(browser, phone);
    await page.goto(`${origin}/?seed=11&ads=watch`);
    await b.waitForEvent(page, { ev: 'scene', name: '0' });
    await b.waitForCanvasShown(page);
    t.diagnostic(`first frame ${Math.round(await page.evaluate(() => window.morselaFirstFrameMs))} ms after navigation`);
    await b.checkedScreenshot(page, shots, 'phone-loading');

    const first = await playScene1(page, touchTap, touchHold, 0, 'phone-verdict');
    await b.checkedScreenshot(page, shots, 'phone-next-visit');
    assert.strictEqual(first.handOff.event.value, 1, 'the first hand-off of a fresh install counts level 1');
    const firstRun = await b.trace(page);
    assert.ok(firstRun.some((e) => e.ev === 'set' && e.key === 'val'), 'a fresh install plays its first loading sequence');
    // The service worker has the build before the page goes offline below.
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));

    await page.setViewport(desktop);
    await page.reload();
    const second = await playScene1(page, mouseTap, mouseHold, 0, 'desktop-verdict');
    assert.strictEqual(second.handOff.event.value, 2, 'after a reload the level count goes on from the saved one');
    const secondRun = await b.trace(page);
    assert.ok(!secondRun.some((e) => e.ev === 'set' && e.key === 'val'), 'a reload is no fresh install');
    const wins = (run) => run.filter((e) => e.ev === 'set' && (e.key === 'Win' || e.key === 'Lose'));
    const [a, c] = [wins(firstRun)[0], wins(secondRun)[0]];
    if (a.key === c.key) assert.strictEqual(c.value, a.value + 1, `the ${a.key} count goes on after the reload`);

    await page.setOfflineMode(true);
    await page.reload();
    await b.waitForEvent(page, { ev: 'scene', name: '0' });
    await b.waitForCanvasShown(page);
    await b.checkedScreenshot(page, shots, 'desktop-offline');
    const stats = await page.evaluate(() => Module.frameStats || null);
    if (stats) t.diagnostic(`frame work ${stats.averageMs.toFixed(2)} ms average, ${stats.longestMs.toFixed(2)} ms longest (scene ${stats.scene})`);
  } catch (error) {
    await b.keepFailureShots(browser, shots, 'first-visit');
    throw error;
  } finally {
    await close();
  }
});

test('the baked atlases are kept in the browser: a reload bakes nothing, a damaged one is baked again', async (t) => {
  // Each visit reloads the page in one profile; `writes` are the files the game wrote (baked) on it.
  const visits = [
    { query: '', writes: ['sprites', 'dejavu glyphs'], why: 'a first visit bakes the sprites and the glyphs' },
    { query: '', writes: [], why: 'a reload reads every atlas back' },
    { query: '&lang=ja', writes: ['japanese glyphs'], why: 'Japanese bakes its own font\'s glyphs, once' },
    { query: '&lang=ja', writes: [], why: 'a reload in Japanese reads both fonts\' glyphs back' },
    { query: '&lang=ru', writes: ['dejavu glyphs'], why: 'Russian adds its letters to the DejaVu glyphs, once' },
    { query: '&lang=ru', writes: [], why: 'a reload in Russian reads them back' },
    { query: '', writes: [], why: 'English draws with the glyphs that hold the Russian letters too' },
    { query: '', damage: ['sprites', 'a byte flipped'], writes: ['sprites'], why: 'a damaged sprite atlas is baked again' },
    { query: '', damage: ['dejavu glyphs', 'cut short'], writes: ['dejavu glyphs'], why: 'a cut glyph atlas is baked again' },
    { query: '', writes: [], why: 'and then kept' },
  ];
  const { browser, close } = await b.launch();
  try {
    const page = await b.openPage(browser, phone);
    const files = {};  // what each kind of atlas is called, learnt from the visit that first writes it
    for (const [i, v] of visits.entries()) {
      if (v.damage) {
        const [kind, how] = v.damage;
        const stored = await page.evaluate((file, how) => {
          const bytes = FS.readFile('/cache/' + file);
          if (how === 'a byte flipped') bytes[bytes.length >> 1] ^= 0x5a;
          FS.writeFile('/cache/' + file, how === 'cut short' ? bytes.subarray(0, bytes.length >> 1) : bytes);
          return new Promise((resolve) => FS.syncfs(false, (error) => resolve(error ? String(error) : 'stored')));
        }, files[kind], how);
        assert.strictEqual(stored, 'stored', `${how} ${files[kind]}`);
      }
      await page.goto(`${origin}/?seed=4&ads=watch${v.query}`);
      await b.waitForEvent(page, { ev: 'scene', name: '0' });
      await b.waitForCanvasShown(page);
      // Every written file stored before the next visit, as a player's would be long before.
      await page.waitForFunction(() => morselaCache.stored === morselaCache.written.length, { timeout: 60000, polling: 50 });
      const written = await page.evaluate(() => morselaCache.written.slice());
      const presenterMs = await page.evaluate(() => {
        const at = (name) => performance.getEntriesByName(name)[0].startTime;
        return at('morsela-presenter') - at('morsela-context');
      });
      t.diagnostic(`visit ${i + 1}${v.query}: wrote ${JSON.stringify(written)}; presenter ${Math.round(presenterMs)} ms`);
      const kinds = written.map((file) => {
        const known = Object.keys(files).find((kind) => files[kind] === file);
        if (known) return known;
        const fresh = v.writes.find((kind) => !files[kind] && (kind === 'sprites') === (file === 'sprites.atlas'));
        if (fresh) files[fresh] = file;
        return fresh || file;
      });
      assert.deepStrictEqual(kinds.sort(), v.writes.slice().sort(), `visit ${i + 1}: ${v.why}${b.lastLog(page)}`);
      if (v.damage) await b.checkedScreenshot(page, shots, `cache-rebaked-${i + 1}`);
    }
  } catch (error) {
    await b.keepFailureShots(browser, shots, 'atlas-cache');
    throw error;
  } finally {
    await close();
  }
});

test('a browser that refuses site storage shows the one-line notice and the game plays on', async () => {
  // The profile blocks every site's cookies and storage, as a private mode or a strict setting does.
  const { browser, close } = await b.launch({ profile: { default_content_setting_values: { cookies: 2 } } });
  try {
    const page = await b.openPage(browser, phone);
    await page.goto(`${origin}/?seed=3&ads=watch`);
    await page.waitForFunction(() => document.getElementById('notice').classList.contains('shown'), { timeout: 90000 });
    const notice = await page.evaluate(() => document.getElementById('notice').textContent);
    assert.match(notice, /^Settings: cannot use the browser's storage \(.+\); settings will not be kept after this run$/);
    await b.waitForEvent(page, { ev: 'scene', name: '1' });
    // The atlases are baked as on a first visit, said once on the console, and never stored.
    const cacheLines = page.log.filter((line) => line.includes('atlas cache:'));
    assert.strictEqual(cacheLines.length, 1, cacheLines.join('\n'));
    assert.match(cacheLines[0], /the atlases are baked on every visit$/);
    assert.strictEqual(await page.evaluate(() => morselaCache.stored), 0);
    // Nothing is committed, so nothing is traced as written, as with an unusable data folder.
    assert.deepStrictEqual((await b.trace(page)).filter((e) => e.ev === 'set'), []);
  } catch (error) {
    await b.keepFailureShots(browser, shots, 'no-storage');
    throw error;
  } finally {
    await close();
  }
});

test('with the same seed and script the page and the desktop program give the same scenes and writes', async (t) => {
  const options = { seed: '5', ads: 'watch', 'quit-after': '13' };
  const { browser, close } = await b.launch();
  let web;
  try {
    const page = await b.openPage(browser, phone);
    const query = new URLSearchParams({ ...options, script: '/test/scene1.script' });
    await page.goto(`${origin}/?${query}`);
    await b.waitForEvent(page, { ev: 'quit' }, { timeout: 300000 });
    web = await b.trace(page);
  } catch (error) {
    await b.keepFailureShots(browser, shots, 'same-story');
    throw error;
  } finally {
    await close();
  }

  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'morsela-native-'));
  const args = ['--headless', '--data-dir', data, '--script', path.join(__dirname, 'fixtures/scene1.script'), '--trace', '-'];
  for (const [key, value] of Object.entries(options)) args.push(`--${key}`, value);
  const run = spawnSync(native, args, { encoding: 'utf8', timeout: 120000 });
  fs.rmSync(data, { recursive: true, force: true });
  assert.strictEqual(run.status, 0, `${native} failed: ${run.stderr}`);
  const desktopTrace = run.stdout.split('\n').filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));

  const story = (events) => events.filter((e) => e.ev === 'scene' || e.ev === 'set')
    .map((e) => (e.ev === 'scene' ? `scene ${e.name}` : `set ${e.key}=${JSON.stringify(e.value)}`));
  assert.ok(story(web).includes('scene 1'), 'the scripted page reached scene 1');
  assert.deepStrictEqual(story(web), story(desktopTrace));
  const same = JSON.stringify(web) === JSON.stringify(desktopTrace);
  t.diagnostic(`the whole trace, times and frames included, is ${same ? '' : 'not '}the same`);
});

test('the page speaks the browser\'s language, English when it has none of them, and ?lang= wins', async () => {
  const cases = [
    { languages: 'ja-JP,ja', query: '', expect: 'ja', shot: 'phone-ja' },
    { languages: 'nl-NL,de', query: '', expect: 'de' },   // the first the game has, not the first
    { languages: 'pt-PT', query: '', expect: 'pt-BR' },   // another region of a language we have
    { languages: 'nl,sv', query: '', expect: 'en' },
    { languages: 'ja-JP,ja', query: '&lang=fr', expect: 'fr' },
  ];
  const { browser, close } = await b.launch();
  try {
    for (const c of cases) {
      const page = await b.openPage(browser, tallPhone);
      // What the browser's language settings give a page: navigator.languages and Accept-Language.
      const session = await page.target().createCDPSession();
      await session.send('Network.setUserAgentOverride', { userAgent: await browser.userAgent(), acceptLanguage: c.languages });
      await page.goto(`${origin}/?seed=2&ads=watch${c.query}`);
      const scene = await b.waitForEvent(page, { ev: 'scene', name: '0' });
      await b.waitForCanvasShown(page);
      const lang = await page.evaluate(() => document.documentElement.lang);
      assert.strictEqual(lang, c.expect, `browser languages ${c.languages}${c.query ? ` with ${c.query}` : ''}${b.lastLog(page)}`);
      // A face that is not in the page's data draws nothing and says so.
      const fontFaults = page.log.filter((line) => line.includes('ui draw: font'));
      assert.deepStrictEqual(fontFaults, [], `fonts missing for ${c.expect}`);
      if (c.shot) {
        await b.checkedScreenshot(page, shots, `${c.shot}-loading`);
        const question = await b.waitForEvent(page, { ev: 'scene', name: '1' }, { after: scene.index });
        await b.waitForGameTime(page, question.event.t + 1.2);
        await b.checkedScreenshot(page, shots, `${c.shot}-scene1`);
      }
      await page.close();
    }
  } catch (error) {
    await b.keepFailureShots(browser, shots, 'languages');
    throw error;
  } finally {
    await close();
  }
});

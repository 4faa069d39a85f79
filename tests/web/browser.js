// The browser side of the end-to-end test: Debian's Chromium, headless, in a fresh profile,
// driven over the DevTools protocol (puppeteer-core, which never fetches a browser of its own),
// and the helpers that wait on the page's trace rather than on the wall clock.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { decodePng } = require('./png');

const chromium = process.env.MORSELA_CHROMIUM || '/usr/bin/chromium';

// prefs: written as the fresh profile's preferences before the browser starts (a site setting).
async function launch(prefs) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'morsela-chromium-'));
  if (prefs) {
    fs.mkdirSync(path.join(profile, 'Default'));
    fs.writeFileSync(path.join(profile, 'Default', 'Preferences'), JSON.stringify(prefs));
  }
  const args = ['--enable-unsafe-swiftshader', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--mute-audio',
                // A page in a background tab of a headless browser must still get its frames.
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  // A loaded machine now and then misses Chromium's start-up deadline: one more try, then fail
  // with both reasons.
  let browser = null;
  const failures = [];
  for (let attempt = 1; !browser && attempt <= 2; attempt++) {
    try {
      browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args,
                                         protocolTimeout: 600000, timeout: 120000 });
    } catch (error) {
      failures.push(`attempt ${attempt}: ${error.message.split('\n')[0]}`);
    }
  }
  if (!browser) throw new Error(`${chromium} did not start headless: ${failures.join('; ')}`);
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page whose console and errors are kept, for the message of a failing check.
async function openPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.log = [];
  page.on('console', (m) => page.log.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => page.log.push(`pageerror: ${e.message}`));
  return page;
}

// After a failed check: a screenshot and the console of every page still open, kept in
// `folder` as failed-NAME-N.png and .log, for the one who reads the failure.
async function keepFailureShots(browser, folder, name) {
  fs.mkdirSync(folder, { recursive: true });
  const pages = await browser.pages().catch(() => []);
  for (let i = 0; i < pages.length; i++) {
    const base = path.join(folder, `failed-${name}-${i}`);
    if (pages[i].url() === 'about:blank') continue;  // the browser's first tab, never ours
    // A tab in the background may never give a frame: to the front, and no endless wait.
    const shot = pages[i].bringToFront().then(() => pages[i].screenshot({ path: `${base}.png` }));
    await Promise.race([shot, new Promise((resolve) => setTimeout(resolve, 30000))]).catch(() => {});
    if (pages[i].log) fs.writeFileSync(`${base}.log`, pages[i].log.join('\n') + '\n');
  }
}

function lastLog(page) {
  return '\npage console (last lines):\n  ' + page.log.slice(-25).join('\n  ');
}

// The first trace event from index `after` on that has every field of one of `matches`.
async function waitForEvent(page, matches, { after = 0, timeout = 90000 } = {}) {
  const list = Array.isArray(matches) ? matches : [matches];
  try {
    const handle = await page.waitForFunction((list, after) => {
      const lines = window.morselaTrace || [];
      for (let i = after; i < lines.length; i++) {
        const e = JSON.parse(lines[i]);
        if (list.some((m) => Object.keys(m).every((k) => e[k] === m[k]))) return { index: i, event: e };
      }
      return null;
    }, { timeout, polling: 50 }, list, after);
    return await handle.jsonValue();
  } catch (error) {
    throw new Error(`no trace event like ${JSON.stringify(list)} after line ${after}: ${error.message}${lastLog(page)}`);
  }
}

async function trace(page) {
  return (await page.evaluate(() => window.morselaTrace.slice())).map((line) => JSON.parse(line));
}

// Until the game clock reaches `seconds` (it runs only while the page gets frames).
async function waitForGameTime(page, seconds, timeout = 60000) {
  await page.waitForFunction((s) => window.Module && Module.gameTime && Module.gameTime() >= s, { timeout, polling: 20 }, seconds);
}

async function gameTime(page) {
  return page.evaluate(() => Module.gameTime());
}

// Where a script TARGET is on the page, in CSS pixels, once it is on screen.
async function locate(page, target, timeout = 30000) {
  try {
    const handle = await page.waitForFunction((t) => {
      const at = window.Module && Module.locate ? Module.locate(t) : null;
      if (!at) return null;
      const box = document.getElementById('canvas').getBoundingClientRect();
      return [box.left + at[0], box.top + at[1]];
    }, { timeout, polling: 50 }, target);
    return await handle.jsonValue();
  } catch (error) {
    throw new Error(`${target} never came on screen: ${error.message}${lastLog(page)}`);
  }
}

// Once the page's own loading overlay has faded, so a screenshot shows the canvas alone.
async function waitForCanvasShown(page) {
  await page.waitForFunction(() => {
    const loading = document.getElementById('loading');
    return window.morselaFirstFrameMs !== undefined && getComputedStyle(loading).opacity === '0';
  }, { timeout: 90000, polling: 50 });
}

// Saves a screenshot and fails when the 9:16 view in it is blank or only the letterbox: the
// view must hold many colours and not be mostly the colour of the page's corner (the bars).
async function checkedScreenshot(page, folder, name) {
  const png = await page.screenshot({ type: 'png' });
  fs.mkdirSync(folder, { recursive: true });
  fs.writeFileSync(path.join(folder, `${name}.png`), png);
  const { width, height, pixels } = decodePng(png);
  const aspect = 1080 / 1920;
  const viewW = width / height > aspect ? Math.round(height * aspect) : width;
  const viewH = width / height > aspect ? height : Math.round(width / aspect);
  const x0 = Math.floor((width - viewW) / 2), y0 = Math.floor((height - viewH) / 2);
  const corner = pixels.readUInt32BE(0);
  const colours = new Set();
  let cornerLike = 0, total = 0;
  for (let y = y0; y < y0 + viewH; y += 2)
    for (let x = x0; x < x0 + viewW; x += 2) {
      const o = (y * width + x) * 4;
      if (pixels.readUInt32BE(o) === corner) cornerLike++;
      colours.add(((pixels[o] >> 3) << 10) | ((pixels[o + 1] >> 3) << 5) | (pixels[o + 2] >> 3));
      total++;
    }
  const problem = colours.size < 40 ? `only ${colours.size} colours in the view`
                : cornerLike / total > 0.5 ? `${Math.round(100 * cornerLike / total)}% of the view is the letterbox colour` : '';
  if (problem) throw new Error(`screenshot ${name} (${width}x${height}) looks blank: ${problem}${lastLog(page)}`);
  return { width, height, colours: colours.size };
}

module.exports = { launch, openPage, waitForEvent, trace, waitForGameTime, gameTime, locate, waitForCanvasShown,
                   checkedScreenshot, lastLog, keepFailureShots };

// The web build's figures beside the smallest SDL2 program that draws one PNG (same libraries,
// same flags), in headless Debian Chromium, both served with their .br copies:
//   total transfer (brotli), what arrives before the hub, to the hub on DevTools' "Fast 3G"
//   profile (cold) and its first frame there, the first frame and the hub locally (cold) and
//   when the hub's frame is on screen, and the longest main-thread task,
//   frame gap and audio gap while a room opens (the audio gap also with SDL's own mixing, the
//   fallback, in the minimal program's column).
//   node tools/web/measure.js SITE_DIR MINIMAL_DIR      (tools/web/measure.sh builds both)
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve, tapObject, LAUNCH } = require('../../web/test/harness');

const [SITE, MINIMAL] = process.argv.slice(2).map((d) => path.resolve(d));
const VIEWPORT = { width: 1280, height: 800 };
// Chromium DevTools' "Fast 3G": 1.6 Mbit/s down, 750 kbit/s up, each at 90%, 562.5 ms latency.
const FAST_3G = {
  offline: false, latency: 562.5, downloadThroughput: 1.6e6 / 8 * 0.9, uploadThroughput: 750e3 / 8 * 0.9,
};
const HUB = 'House Scene2';

// What a full visit downloads: each file's .br copy where there is one.
function brotliTotal(dir) {
  let total = 0;
  for (const f of fs.readdirSync(dir)) {
    if (/\.(br|gz)$/.test(f)) continue;
    const br = path.join(dir, f + '.br');
    total += fs.statSync(fs.existsSync(br) ? br : path.join(dir, f)).size;
  }
  return total;
}

// Loads url in a fresh context and waits until ready(page) holds; the bytes that arrived by then
// (as sent, compressed) and the milliseconds since navigation.
async function load(browser, url, ready, network) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  // The first animation frame to begin after the hub's first frame was drawn (the minimal
  // program's one frame): the browser's commit of that frame, which can wait long for the GPU
  // process, is over by then, so the frame is on screen.
  await context.addInitScript((hub) => {
    requestAnimationFrame(function look() {
      const drawn = window.littleHouse ? littleHouse.drawn && littleHouse.drawn[hub] : window.firstFrame;
      if (drawn) window.onScreen = performance.now();
      else requestAnimationFrame(look);
    });
  }, HUB);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (network) await cdp.send('Network.emulateNetworkConditions', network);
  const urls = new Map(), sizes = new Map();
  cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => sizes.set(urls.get(e.requestId), e.encodedDataLength));
  const start = Date.now();
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(ready, null, { timeout: 120000, polling: 10 });
  const ms = Date.now() - start;
  // What the page needs before it can start: itself and, for the game, its first files (the
  // rooms' files download meanwhile, in the background).
  const first = await page.evaluate(() => window.littleHouse ? littleHouse.files.first.map((f) => f.name) : null);
  let bytes = 0;
  for (const [u, n] of sizes) {
    const name = new URL(u).pathname.slice(1);
    if (!first || name === '' || first.includes(name)) bytes += n;
  }
  return { context, page, ms, bytes };
}

const gameAt = (scene) => new Function(`return window.Module && Module.calledRun &&
  JSON.parse(Module.ccall('lh_scene', 'string', [], [])).scene === ${JSON.stringify(scene)}`);
const minimalDrawn = () => !!window.firstFrame;


// The longest main-thread task (over 50 ms: the browser's long-task report) and the longest gap
// between animation frames from tapping the kitchen's window until the kitchen has settled.
async function roomChange(page) {
  // Taps go to what is on screen: the hub's first frame can come well after its scene opened
  // (until then the page's loading screen takes them).
  await page.waitForFunction((hub) => littleHouse.drawn[hub], HUB, { timeout: 20000 });
  await tapObject(page, 'Hub/MainMenu/Panel/FirstButton');
  // The hub's music plays (it comes with the later files) before the kitchen's takes over.
  await page.waitForFunction(() => littleHouse.laterLoaded, null, { timeout: 60000 });
  await page.waitForTimeout(1000);
  await page.evaluate(() => {
    window.measured = { longest: 0, gap: 0, frames: 0, toDrawn: null };
    // How long the speakers went without sound the game had mixed: the browser's own count of
    // rendering underruns, and with SDL's script-processor mixing, how far its callbacks fell
    // behind their one buffer of slack (their audio is silence the browser does not count).
    const ctx = littleHouse.audioContext(), stats = ctx.playbackStats;
    const audio = measured.audio = {
      mixing: Module.lhAudio ? 'browser' : 'SDL', state: ctx.state, late: 0,
      underrunAt: stats ? stats.underrunDuration : null, underrun: null,
    };
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    if (node) {
      const inner = node.onaudioprocess, buffer = node.bufferSize / ctx.sampleRate * 1000;
      let last = null;
      node.onaudioprocess = function (e) {
        const now = performance.now();
        if (last !== null) audio.late = Math.max(audio.late, now - last - 2 * buffer);
        last = now;
        return inner.call(this, e);
      };
    }
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) measured.longest = Math.max(measured.longest, e.duration);
    }).observe({ entryTypes: ['longtask'] });
    let last = performance.now();
    addEventListener('touchend', () => { if (measured.toDrawn === null) measured.frames = 0; },
      { capture: true, passive: true });
    // The animation frames from the tap until the room's first frame is on screen (whole: a new
    // scene's first frame waits for its pictures).
    (function frame(now) {
      measured.gap = Math.max(measured.gap, now - last);
      last = now;
      measured.frames++;
      if (measured.toDrawn === null && 'Kitchen Scene' in littleHouse.drawn) measured.toDrawn = measured.frames;
      requestAnimationFrame(frame);
    })(last);
  });
  await tapObject(page, 'Hub/KitchenButton');
  await page.waitForFunction(gameAt('Kitchen Scene'), null, { timeout: 20000 });
  await page.waitForTimeout(2000);
  return page.evaluate(() => {
    const stats = littleHouse.audioContext().playbackStats;
    if (stats) measured.audio.underrun = (stats.underrunDuration - measured.audio.underrunAt) * 1000;
    return measured;
  });
}

async function main() {
  const site = await serve(SITE), minimal = await serve(MINIMAL);
  const siteUrl = `http://127.0.0.1:${site.address().port}/`;
  const minimalUrl = `http://127.0.0.1:${minimal.address().port}/`;
  const browser = await chromium.launch(LAUNCH);
  const rows = [];
  const row = (what, game, yardstick, goal) => rows.push({ what, game, yardstick, goal });
  const kb = (n) => `${Math.round(n / 1024)} KB`;
  try {
    row('total transfer, brotli (every file)', kb(brotliTotal(SITE)), kb(brotliTotal(MINIMAL)), '<= 1536 KB');

    const small = await load(browser, minimalUrl, minimalDrawn);
    const smallFrame = await small.page.evaluate(() => window.firstFrame);
    const onScreen = (page) => page.waitForFunction(() => window.onScreen, null, { timeout: 20000, polling: 10 })
      .then((h) => h.jsonValue());
    const smallOnScreen = await onScreen(small.page);
    await small.context.close();
    const local = await load(browser, siteUrl, gameAt(HUB));
    // The hub's first frame on screen (its pictures decoded), which comes a frame or more after
    // its scene opened; a site built before the page told it has no figure.
    const hubDrawn = await local.page.waitForFunction((hub) => !littleHouse.drawn || littleHouse.drawn[hub],
      HUB, { timeout: 20000, polling: 10 }).then(() => local.page.evaluate((hub) =>
      littleHouse.drawn ? littleHouse.drawn[hub] : null, HUB));
    // (the hub's own when the game draws it first)
    const firstFrame = await local.page.evaluate(() => littleHouse.firstFrame);
    const hubOnScreen = await onScreen(local.page);
    row('first payload: the page and what the hub needs (brotli)', kb(local.bytes), kb(small.bytes), '<= 800 KB');
    const change = await roomChange(local.page);
    await local.context.close();
    row('first frame, local, cold (ms after navigation)', Math.round(firstFrame), Math.round(smallFrame), '');
    row('hub shown, local, cold (ms)', local.ms, small.ms, '<= 300 ms');
    row('hub drawn, local, cold (ms after navigation)', hubDrawn ? Math.round(hubDrawn) : '-',
      Math.round(smallFrame), '');
    row('hub on screen (next animation frame, ms after navigation)', Math.round(hubOnScreen),
      Math.round(smallOnScreen), '');

    // The same room change with SDL's own mixing on the main thread, the page's fallback.
    const sdl = await load(browser, siteUrl + '?sdlaudio', gameAt(HUB));
    const sdlChange = await roomChange(sdl.page);
    await sdl.context.close();

    const slow = await load(browser, siteUrl, gameAt(HUB), FAST_3G);
    // Its first frame too: "shown" is seen by polling, which waits for the page's thread, and the
    // tasks right after the hub's first frame (its commit, the audio context) can hold that.
    const slowDrawn = await slow.page.waitForFunction((hub) => !littleHouse.drawn || littleHouse.drawn[hub],
      HUB, { timeout: 20000, polling: 10 }).then(() => slow.page.evaluate((hub) =>
      littleHouse.drawn ? littleHouse.drawn[hub] : null, HUB));
    await slow.context.close();
    const slowSmall = await load(browser, minimalUrl, minimalDrawn, FAST_3G);
    const slowSmallFrame = await slowSmall.page.evaluate(() => window.firstFrame);
    await slowSmall.context.close();
    row('hub shown on Fast 3G, cold (s)', (slow.ms / 1000).toFixed(1), (slowSmall.ms / 1000).toFixed(1), '<= 8 s');
    row('hub drawn on Fast 3G, cold (s after navigation)', slowDrawn ? (slowDrawn / 1000).toFixed(2) : '-',
      (slowSmallFrame / 1000).toFixed(2), '');
    row('room change: longest task over 50 ms (ms)', Math.round(change.longest) || 'none', '', 'none');
    row('room change: longest frame gap (ms)', Math.round(change.gap), '', '<= 50 ms');
    row('room change: animation frames from the tap to the room drawn', change.toDrawn, '', '');
    const audio = (c) => `${Math.round(Math.max(c.audio.late, c.audio.underrun || 0))} (${c.audio.mixing})`;
    row('room change: audio gap (ms, who mixes)', audio(change), audio(sdlChange), '0');
  } finally {
    await browser.close();
    site.close();
    minimal.close();
  }
  const w = [58, 10, 10, 10];
  const line = (c) => c.map((v, i) => String(v).padEnd(w[i])).join(' ');
  console.log(line(['', 'game', 'minimal', 'goal']));
  for (const r of rows) console.log(line([r.what, r.game, r.yardstick, r.goal]));
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});

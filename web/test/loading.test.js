// Browser test of how the web build arrives: the loading bar moves with the bytes on a slow
// network and stays until the game's first frame, the hub; a missing file, a dropped connection and a wasm that does not compile each end on the
// error screen with its retry button (and the retry plays); the page is installable (Chromium's
// own check); the second visit plays with the server gone.
//   node web/test/loading.test.js [SITE_DIR]     (tools/web/test.sh runs it)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve, check, summary, LAUNCH } = require('./harness');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = path.resolve(process.argv[2] || path.join(ROOT, 'build-web', 'site'));
const VIEWPORT = { width: 1280, height: 800 };
const HUB = 'House Scene2';

const sceneName = (page) => page.evaluate(() => window.Module && Module.calledRun &&
  JSON.parse(Module.ccall('lh_scene', 'string', [], [])).scene || null);
const reachesHub = (page, ms = 30000) =>
  page.waitForFunction((hub) => window.Module && Module.calledRun &&
    JSON.parse(Module.ccall('lh_scene', 'string', [], [])).scene === hub, HUB, { timeout: ms })
    .then(() => true, () => false);

async function throttled(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 100, downloadThroughput: 512 * 1024, uploadThroughput: 256 * 1024,
  });
  // What each animation frame shows until the game's first frame.
  await context.addInitScript(() => {
    window.framesSeen = [];
    requestAnimationFrame(function look() {
      if (!window.littleHouse) return requestAnimationFrame(look);  // the page's script to come
      const seen = {
        loading: !document.getElementById('loading').hidden,
        canvas: getComputedStyle(document.getElementById('canvas')).visibility,
        started: !!(window.Module && Module.calledRun), drawn: !!littleHouse.firstFrame,
      };
      const last = framesSeen[framesSeen.length - 1];
      if (!last || JSON.stringify(last) !== JSON.stringify(seen)) framesSeen.push(seen);
      if (!seen.drawn) requestAnimationFrame(look);
    });
  });
  await page.goto(url, { waitUntil: 'commit' });
  // Samples of what a parent sees while the game arrives.
  const seen = [];
  for (let i = 0; i < 400; i++) {
    const s = await page.evaluate(() => ({
      shown: !document.getElementById('loading').hidden,
      fill: document.getElementById('fill').getBoundingClientRect().width,
      percent: +document.getElementById('loading').getAttribute('aria-valuenow'),
      started: !!(window.Module && Module.calledRun),
    })).catch(() => null);
    if (s) seen.push(s);
    if (s && s.started) break;
    await page.waitForTimeout(25);
  }
  const between = seen.filter((s) => s.shown && s.percent > 0 && s.percent < 100 && s.fill > 0);
  const percents = seen.filter((s) => s.shown).map((s) => s.percent);
  check(between.length >= 3, 'on a slow network the loading bar shows and fills part-way, several times',
    JSON.stringify(seen.slice(0, 20)));
  check(percents.every((p, i) => i === 0 || p >= percents[i - 1]), 'the loading bar only moves forward',
    percents.join(' '));
  check(await reachesHub(page, 60000), 'the slow load reaches the hub and hides the bar');
  // The game starts under the loading screen, which stands in for its title, and draws the hub
  // first: no frame shows an empty canvas or the title.
  const frames = await page.waitForFunction(() => littleHouse.firstFrame && framesSeen, null,
    { timeout: 30000 }).then((h) => h.jsonValue(), () => []);
  const before = frames.filter((f) => !f.drawn);
  check(before.some((f) => f.started) && before.every((f) => f.loading && f.canvas === 'hidden'),
    'the loading screen stays over the starting game until its first frame, the canvas out of sight',
    JSON.stringify(frames));
  const drawn = await page.evaluate(() => Object.keys(littleHouse.drawn));
  check(drawn.length === 1 && drawn[0] === HUB, 'the first scene drawn is the hub', JSON.stringify(drawn));
  // The music comes after the hub: its loop starts as soon as it is there.
  const arrived = await page.waitForFunction(() => littleHouse.laterLoaded &&
    Module.ccall('lh_trace', 'string', ['number'], [0]).split('\n')
      .filter((l) => / arrived /.test(l)), null, { timeout: 60000 }).then((h) => h.jsonValue(), () => []);
  check(arrived.length === 1 && / arrived 1$/.test(arrived[0]),
    'the hub\'s music, still on its way when the hub opened, starts when it arrives', JSON.stringify(arrived));
  await context.close();
}

// A window higher than wide with a mouse (the page's own "turn me" picture is for touch screens):
// the game's picture asking to turn the screen takes the loading screen's place, and the hub
// comes once the window is wider.
async function upright(browser, url) {
  const context = await browser.newContext({ viewport: { width: 600, height: 900 } });
  const page = await context.newPage();
  await page.goto(url);
  const shown = await page.waitForFunction(() => littleHouse.firstFrame && {
    loading: !document.getElementById('loading').hidden,
    canvas: getComputedStyle(document.getElementById('canvas')).visibility,
    drawn: Object.keys(littleHouse.drawn),
  }, null, { timeout: 30000 }).then((h) => h.jsonValue(), () => null);
  check(!!shown && !shown.loading && shown.canvas === 'visible' && shown.drawn.length === 0,
    'upright, the game\'s picture asking to turn the screen replaces the loading screen',
    JSON.stringify(shown));
  await page.setViewportSize(VIEWPORT);
  const hub = await page.waitForFunction((hub) => littleHouse.drawn[hub], HUB, { timeout: 30000 })
    .then(() => true, () => false);
  check(hub, 'turned wide, the hub is drawn');
  await context.close();
}

// A fault on the way in ends on the error screen, in the game's language, with a retry button
// that plays once the fault is gone.
async function failing(browser, server, url, what, setUp, clear, kind, locale = 'en-US') {
  const context = await browser.newContext({
    viewport: VIEWPORT, hasTouch: true, isMobile: true, locale,
  });
  const page = await context.newPage();
  await setUp(page);
  await page.goto(url);
  const error = await page.waitForSelector('#error:not([hidden])', { timeout: 15000 }).catch(() => null);
  const shown = await page.evaluate(() => ({
    failed: littleHouse.failed, text: document.getElementById('why').textContent,
    button: document.getElementById('retry').textContent,
    loading: !document.getElementById('loading').hidden,
  }));
  const retry = { en: 'Try again', fr: 'Réessayer' }[locale.split('-')[0]];
  check(!!error && shown.failed === kind && shown.text.length > 20 && shown.button === retry &&
    !shown.loading, `${what}: the error screen says so and offers to try again (${locale})`,
    JSON.stringify(shown));
  await clear(page);
  await page.click('#retry');
  check(await reachesHub(page), `${what}: after the fault is gone, "Try again" plays`,
    String(await sceneName(page)));
  await context.close();
}

// In a profile of its own: Chromium installs nothing from an incognito context, which is what
// browser.newContext gives.
async function offlineSecondVisit(server, url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'littlehouse-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    ...LAUNCH, viewport: VIEWPORT, hasTouch: true, isMobile: true,
  });
  try {
    await secondVisit(context, server, url);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function secondVisit(context, server, url) {
  const page = context.pages()[0] || await context.newPage();
  await page.goto(url);
  check(await reachesHub(page), 'the first visit reaches the hub');
  const ready = await page.waitForFunction(() => littleHouse.laterLoaded &&
    navigator.serviceWorker.controller, null, { timeout: 30000 }).then(() => true, () => false);
  check(ready, 'the later files arrive and the service worker takes the page',
    JSON.stringify(await page.evaluate(() => littleHouse.errors)));
  const cdp = await context.newCDPSession(page);
  const install = await cdp.send('Page.getInstallabilityErrors');
  check(install.installabilityErrors.length === 0, 'Chromium finds the page installable',
    JSON.stringify(install.installabilityErrors));
  const manifest = await cdp.send('Page.getAppManifest');
  check(/"display": "fullscreen"/.test(manifest.data) && /"orientation": "landscape"/.test(manifest.data),
    'the manifest asks for full screen in landscape', manifest.data);

  server.faults.down = true;
  await context.setOffline(true);
  await page.reload();
  check(await reachesHub(page), 'with no network and no server, the second visit reaches the hub',
    JSON.stringify(await page.evaluate(() => littleHouse.errors).catch((e) => String(e))));
  const rooms = await page.waitForFunction(() => littleHouse.laterLoaded, null, { timeout: 15000 })
    .then(() => true, () => false);
  check(rooms, 'and the later files come from the offline copy too');
  await context.setOffline(false);
  server.faults.down = false;
}

async function main() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`no web build at ${SITE}: run tools/web/build.sh`);
    process.exit(2);
  }
  const server = await serve(SITE);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch(LAUNCH);
  const faults = server.faults;
  try {
    await throttled(browser, url);
    await upright(browser, url);
    await failing(browser, server, url, 'a missing file (404)',
      async () => { faults.missing = /\.wasm$/; }, async () => { faults.missing = null; }, 'missing');
    await failing(browser, server, url, 'a wasm that does not compile',
      async () => { faults.garbage = /\.wasm$/; }, async () => { faults.garbage = null; }, 'broken',
      'fr-FR');
    await failing(browser, server, url, 'the connection dropping on a first visit',
      (page) => page.route(/first\.[0-9a-f]+\.data$/, (r) => r.abort('internetdisconnected')),
      (page) => page.unroute(/first\.[0-9a-f]+\.data$/), 'offline');
    await offlineSecondVisit(server, url);
  } finally {
    await browser.close();
    server.close();
  }
  summary('loading');
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});

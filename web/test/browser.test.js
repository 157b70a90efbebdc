// Browser test of the web build: serves build-web/site on 127.0.0.1, opens it in headless Debian
// Chromium as a touch tablet (1280x800 landscape), plays into the kitchen by touch, drags one
// ingredient into the bowl, and checks by the game's own trace and a screenshot that it counted;
// then runs every scripted-play file of tests/play inside the page on the packed assets.
//   node web/test/browser.test.js [SITE_DIR]     (tools/web/test.sh runs it)
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { chromium } = require('playwright-core');
const { serve, check, summary, LAUNCH } = require('./harness');

const ROOT = path.resolve(__dirname, '..', '..');
const SITE = path.resolve(process.argv[2] || path.join(ROOT, 'build-web', 'site'));
const PLAYS = path.join(ROOT, 'tests', 'play');
const OUT = path.join(ROOT, 'build-web', 'test');

// The scene paths the test touches, in one place: adjust here when the scenes change.
const PATHS = {
  hubScene: 'House Scene2',
  menuPlay: 'Hub/MainMenu/Panel/FirstButton',  // the menu the game opens with: play
  menuExit: 'Hub/MainMenu/Panel/ExitButton',
  menuClear: 'Hub/MainMenu/Panel/ClearProgressButton',
  menu: 'Hub/MainMenu',
  hubNote: 'Hub/Instructions/Panel/Note',  // the how-to-play words, in the page's language
  kitchenButton: 'Hub/KitchenButton',
  kitchenScene: 'Kitchen Scene',
  kitchenScreen: 'Kitchen/KitchenScreen',
  cakeEntry: 'Kitchen/KitchenScreen/CakeEntry',
  cakeScreen: 'Kitchen/CakeScreen',
  ingredient: 'Kitchen/CakeScreen/Sugar',
  bowl: 'Kitchen/CakeScreen/Bowl',
  counted: 'Kitchen/CakeScreen/Effect',  // shown when an ingredient lands in the bowl
  countedSound: 'boom',
  tapSound: 'click',
};
const VIEWPORT = { width: 1280, height: 800 };

// --- PNG decoding (8-bit RGB or RGBA, not interlaced: what Chromium writes), with Node's zlib.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('unexpected PNG format');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error(`PNG colour type ${data[9]}`);
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? px[y * stride + x - channels] : 0;
      const b = y > 0 ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? px[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (f === 1) v += a;
      else if (f === 2) v += b;
      else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      px[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, px };
}
// Distinct colours on a grid of samples, and the share of the most common one.
function colourStats(png) {
  const counts = new Map();
  let n = 0;
  for (let y = 0; y < png.height; y += 8)
    for (let x = 0; x < png.width; x += 8) {
      const i = (y * png.width + x) * png.channels;
      const key = (png.px[i] >> 3) << 10 | (png.px[i + 1] >> 3) << 5 | png.px[i + 2] >> 3;
      counts.set(key, (counts.get(key) || 0) + 1);
      n++;
    }
  return { distinct: counts.size, top: Math.max(...counts.values()) / n };
}
// The share of sampled pixels that differ between two pictures of the page, or between the
// part of `a` at `rect` (CSS pixels; `scale` device pixels each) and `b`, a picture of just that.
function differs(a, b, rect, scale = 1) {
  const x0 = rect ? Math.round(rect.x * scale) : 0, y0 = rect ? Math.round(rect.y * scale) : 0;
  let changed = 0, n = 0;
  for (let y = 0; y < b.height && y + y0 < a.height; y += 3)
    for (let x = 0; x < b.width && x + x0 < a.width; x += 5) {
      const i = ((y + y0) * a.width + x + x0) * a.channels, j = (y * b.width + x) * b.channels;
      n++;
      if (Math.abs(a.px[i] - b.px[j]) > 16 || Math.abs(a.px[i + 1] - b.px[j + 1]) > 16) changed++;
    }
  return n ? changed / n : 0;
}

async function main() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`no web build at ${SITE}: run tools/web/build.sh`);
    process.exit(2);
  }
  fs.mkdirSync(OUT, { recursive: true });
  const server = await serve(SITE);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch(LAUNCH);
  try {
    await run(browser, url);
    await exitAndAgain(browser, url);
    await kiosk(browser, url);
    await notch(browser, url);
    await fallbacks(browser, url);
    await browserLanguage(browser, url);
    await keptProgress(browser, url);
  } finally {
    await browser.close();
    server.close();
  }
  summary('browser');
}

async function run(browser, url) {
  const context = await browser.newContext({
    viewport: VIEWPORT, screen: VIEWPORT, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
  });
  const page = await context.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));

  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const object = async (p) => JSON.parse(await call('lh_object', 'string', ['string'], [p]));
  const scene = async () => JSON.parse(await call('lh_scene', 'string', [], []));
  const trace = async (after = 0) =>
    (await call('lh_trace', 'string', ['number'], [after])).split('\n').filter(Boolean)
      .map((l) => { const [n, t, kind, ...what] = l.split(' '); return { n: +n, t: +t, kind, what: what.join(' ') }; });
  const lastLine = async () => { const t = await trace(); return t.length ? t[t.length - 1].n : 0; };
  async function waitFor(what, fn, ms = 15000) {
    const end = Date.now() + ms;
    let v;
    while (Date.now() < end) {
      if ((v = await fn())) return v;
      await page.waitForTimeout(50);
    }
    check(false, what, `not within ${ms} ms\n     ${consoleLines.slice(-10).join('\n     ')}`);
    throw new Error(`gave up: ${what}`);
  }
  const centre = (o) => ({ x: o.page.x + o.page.w / 2, y: o.page.y + o.page.h / 2 });
  const tap = async (p) => {
    const o = await waitFor(`${p} is shown`, async () => { const o = await object(p); return o.shown && o; });
    const c = centre(o);
    await page.touchscreen.tap(c.x, c.y);
  };
  const screenshot = async (name) => {
    const buf = await page.screenshot();
    fs.writeFileSync(path.join(OUT, name), buf);
    return decodePng(buf);
  };

  // Load to the first drawn frame.
  const t0 = Date.now();
  await page.goto(url);
  const firstFrame = await waitFor('a first frame is drawn', () =>
    page.evaluate(() => window.littleHouse && littleHouse.firstFrame), 60000);
  console.log(`first frame drawn ${firstFrame.toFixed(0)} ms after navigation (${Date.now() - t0} ms wall)`);
  const style = await page.evaluate(() => {
    const c = document.getElementById('canvas'), s = getComputedStyle(c), r = c.getBoundingClientRect();
    return { touch: s.touchAction, select: s.userSelect, w: r.width, h: r.height, cw: c.width, ch: c.height };
  });
  check(style.touch === 'none', 'the canvas takes no browser touch gestures', JSON.stringify(style));
  check(style.w === VIEWPORT.width && style.h === VIEWPORT.height,
    'the canvas fills the page', JSON.stringify(style));
  // A 2x screen 800 points high would be 1600 lines; the art has 1080, and so has the canvas.
  check(style.ch === 1080 && style.cw === Math.round(VIEWPORT.width * 1080 / VIEWPORT.height),
    'the canvas\'s backing store is capped at the art\'s 1080 lines', JSON.stringify(style));

  await waitFor(`the hub (${PATHS.hubScene}) opens`, async () => (await scene()).scene === PATHS.hubScene, 30000);
  // A scene can be open while the screen still holds the frame before it, its pictures decoding.
  await waitFor('the hub is on screen', () =>
    page.evaluate((hub) => !!littleHouse.drawn[hub], PATHS.hubScene), 30000);
  const hub = await screenshot('hub.png');
  const hubStats = colourStats(hub);
  check(hubStats.distinct > 40 && hubStats.top < 0.6, 'the hub is drawn (not blank)', JSON.stringify(hubStats));
  // From the build's pictures, which the browser decodes, not from SVGs rasterized in wasm.
  const decoded = await page.evaluate(() => (Module.lhPng ? Module.lhPng.next - 1 : 0));
  check(decoded > 0, 'the hub\'s pictures are the build\'s, decoded by the browser', `${decoded} decoded`);
  // The hub's pictures were decoded as their package came in, before the game asked for them: the
  // hub's first frame asked the browser to decode none of them again.
  const early = await page.evaluate(() => ({
    taken: littleHouse.early.filter((e) => e.job.taken).map((e) => e.file.split('/').pop()),
    asked: Module.lhPng.next - 1,
  }));
  check(['house_bg@0.75x.webp', 'room_kitchen@0.75x.webp', 'panel@0.75x.webp']
    .every((f) => early.taken.includes(f)) && early.taken.length === early.asked,
  'the hub draws the pictures the page decoded as they came in', JSON.stringify(early));

  // First tap: the menu's play button; it also brings sound and full screen.
  let mark = await lastLine();
  await tap(PATHS.menuPlay);
  await waitFor('the menu closes after a tap', async () => !(await object(PATHS.menu)).shown);
  let heard = await trace(mark);
  check(heard.filter((e) => e.kind === 'sound' && e.what === PATHS.tapSound).length === 1,
    'one tap is one click (no mouse copy of the touch)', JSON.stringify(heard));
  const after = await page.evaluate(() => ({
    audio: littleHouse.audioContext() && littleHouse.audioContext().state,
    fullscreen: !!document.fullscreenElement,
  }));
  check(after.audio === 'running', 'sound runs after the first tap', JSON.stringify(after));
  check(after.fullscreen, 'the first tap goes full screen', JSON.stringify(after));
  // Once sound runs and full screen was asked for, the first tap's listeners are gone: a parent
  // who leaves full screen is not pulled back in by the next tap or key.
  await page.evaluate(() => document.exitFullscreen());
  await page.keyboard.press('Shift');
  await page.waitForTimeout(200);
  const later = await page.evaluate(() => ({
    removed: littleHouse.tapListenersRemoved, fullscreen: !!document.fullscreenElement,
  }));
  check(later.removed && !later.fullscreen, 'a later key press does not go full screen again',
    JSON.stringify(later));

  // What the game never asked for of those is let go once the rooms' files are in.
  await waitFor('the rooms\' files are in', () => page.evaluate(() => littleHouse.laterLoaded), 30000);
  const kept = await page.evaluate(() => ({
    waiting: Object.keys(Module.lhEarly),
    held: littleHouse.early.filter((e) => !e.job.taken && !e.job.gone).map((e) => e.file),
  }));
  check(kept.waiting.length === 0 && kept.held.length === 0,
    'the pictures decoded early that the game never asked for are let go', JSON.stringify(kept));

  await tap(PATHS.kitchenButton);
  await waitFor('the kitchen opens', async () => (await scene()).scene === PATHS.kitchenScene, 30000);
  await waitFor('the kitchen screen is shown', async () => (await object(PATHS.kitchenScreen)).shown);
  // The browser mixes (its audio thread renders the clips' own nodes; no SDL script processor
  // mixes on the page's thread), and the kitchen's music sounds once its file has arrived.
  await waitFor('the kitchen\'s music sounds, mixed by the browser', () => page.evaluate(() =>
    !!Module.lhAudio && !(Module.SDL2 && Module.SDL2.audio) && Object.values(Module.lhAudio.voices)
      .some((v) => v.node && v.node.loop && v.node.buffer.duration > 10)), 30000);
  // It loops between the points its file names, inside what the context decoded (whose first and
  // last milliseconds its resampling spoils): after the loop's last sample comes its first, no
  // further from it than the music's own samples are from each other.
  const join = await page.evaluate(() => {
    const node = Object.values(Module.lhAudio.voices).find((v) => v.node && v.node.loop).node;
    const b = node.buffer, d = b.getChannelData(0), rate = b.sampleRate;
    const s = Math.round(node.loopStart * rate), e = Math.round(node.loopEnd * rate);
    let step = 0;
    for (let i = 1; i < Math.round(rate * 0.005); i++)
      step = Math.max(step, Math.abs(d[s + i] - d[s + i - 1]), Math.abs(d[e - i] - d[e - i - 1]));
    return { start: node.loopStart, end: node.loopEnd, seconds: b.duration, rate,
      jump: Math.abs(d[s] - d[e - 1]), limit: 2 * step + 1e-4 };
  });
  check(join.start > 0 && join.end < join.seconds && join.end - join.start > 10 &&
    join.jump <= join.limit, 'the music loops between its file\'s loop points without a click',
  JSON.stringify(join));
  await page.waitForTimeout(500);
  const kitchen = await screenshot('kitchen.png');
  await tap(PATHS.cakeEntry);
  await waitFor('the cake screen opens', async () => (await object(PATHS.cakeScreen)).shown);
  await page.waitForTimeout(1500);  // the recipe card settles
  const cakeBefore = await screenshot('cake-before.png');
  check(differs(kitchen, cakeBefore) > 0.05, 'the screen changes from the kitchen to the cake');

  // Drag the ingredient into the bowl by touch: touchStart, moves frame by frame, touchEnd.
  const from = centre(await object(PATHS.ingredient)), to = centre(await object(PATHS.bowl));
  const cdp = await context.newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1, radiusX: 5, radiusY: 5, force: 1 }] : [],
  });
  mark = await lastLine();
  await touch('touchStart', from);
  await page.waitForTimeout(50);
  // The effect shows for a second from the moment the ingredient enters the bowl (mid-drag):
  // its picture is taken as soon as it is seen.
  let effect = null;
  const seeEffect = async () => {
    const o = effect ? null : await object(PATHS.counted);
    if (!o || !o.shown) return;
    const clip = { x: o.page.x, y: o.page.y, width: o.page.w, height: o.page.h };
    const buf = await page.screenshot({ clip });  // just there: quick
    fs.writeFileSync(path.join(OUT, 'cake-effect.png'), buf);
    effect = { o, png: decodePng(buf) };
  };
  // A frame of the drag paints only where the ingredient was and is: between two frames the
  // game paints the one on screen again whole, and not a pixel may differ.
  let repainted = null;
  const repaintWhole = () => page.evaluate(() => {
    const gl = document.getElementById('canvas').getContext('webgl');
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const read = () => {
      const p = new Uint8Array(w * h * 4);
      gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, p);
      return p;
    };
    const before = read();
    if (Module.ccall('lh_repaint_whole', 'number', [], []) !== 1) return null;
    const after = read();
    let off = 0, first = -1;
    for (let i = 0; i < before.length; i += 4)
      if (before[i] !== after[i] || before[i + 1] !== after[i + 1] || before[i + 2] !== after[i + 2]) {
        off++;
        if (first < 0) first = i / 4;
      }
    return { off, first: first < 0 ? null : { x: first % w, y: h - 1 - Math.floor(first / w) }, w, h };
  });
  for (let i = 1; i <= 15; i++) {
    await touch('touchMove', { x: from.x + (to.x - from.x) * i / 15, y: from.y + (to.y - from.y) * i / 15 });
    await page.waitForTimeout(33);
    await seeEffect();
    if (i >= 4 && !repainted) repainted = await repaintWhole();
  }
  await page.waitForTimeout(100);
  await touch('touchEnd', null);
  await seeEffect();
  await waitFor('the ingredient counts (its sound)', async () =>
    (await trace(mark)).some((e) => e.kind === 'sound' && e.what === PATHS.countedSound), 5000).catch(() => {});
  const cakeAfter = await screenshot('cake-after.png');
  heard = await trace(mark);
  check(heard.filter((e) => e.kind === 'sound' && e.what === PATHS.countedSound).length === 1,
    `the ingredient dragged into the bowl counts once (${PATHS.countedSound})`, JSON.stringify(heard));
  check(heard.some((e) => e.kind === 'show' && e.what === PATHS.counted), `${PATHS.counted} is shown`,
    JSON.stringify(heard));
  const cakeStats = colourStats(cakeAfter);
  check(cakeStats.distinct > 40 && cakeStats.top < 0.6, 'the cake screen is drawn (not blank)',
    JSON.stringify(cakeStats));
  check(effect && differs(cakeBefore, effect.png, effect.o.page, cakeBefore.width / VIEWPORT.width) > 0.05,
    'the picture changes where the effect shows when the ingredient lands', JSON.stringify(effect && effect.o));

  check(repainted && repainted.off === 0,
    'a frame painted only where it changed holds the pixels of the frame painted whole',
    JSON.stringify(repainted));

  // A hidden tab is the background: sound pauses and game time stops until it is shown again.
  mark = await lastLine();
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  const audioState = () => page.evaluate(() => littleHouse.audioContext().state);
  await setHidden(true);
  const hiddenAt = (await scene()).time;
  await page.waitForTimeout(500);
  const stillAt = (await scene()).time;
  const hiddenAudio = await audioState();
  await setHidden(false);
  await page.waitForTimeout(300);
  const backAt = (await scene()).time;
  heard = await trace(mark);
  check(heard.some((e) => e.kind === 'pause') && heard.some((e) => e.kind === 'resume'),
    'a hidden tab pauses sound and showing it resumes', JSON.stringify(heard));
  check(stillAt === hiddenAt && backAt > stillAt, 'no game time passes while the tab is hidden',
    `${hiddenAt} ${stillAt} ${backAt}`);
  const shownAudio = await audioState();
  check(hiddenAudio === 'suspended' && shownAudio === 'running',
    'a hidden tab suspends the audio context (no mixing runs) and showing it resumes it',
    `${hiddenAudio} ${shownAudio}`);

  // Held upright, the tablet shows the "turn me" picture: the same sleep as a hidden tab.
  const portrait = { width: VIEWPORT.height, height: VIEWPORT.width };
  mark = await lastLine();
  await page.setViewportSize(portrait);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
  const turnedAt = (await scene()).time;
  await page.waitForTimeout(500);
  const turned = { time: (await scene()).time, audio: await audioState() };
  await page.setViewportSize(VIEWPORT);
  await page.waitForTimeout(300);
  const unturned = { time: (await scene()).time, audio: await audioState() };
  heard = await trace(mark);
  check(turned.time === turnedAt && unturned.time > turned.time && turned.audio === 'suspended' &&
    unturned.audio === 'running' && heard.some((e) => e.kind === 'pause'),
  'the "turn me" picture suspends the audio context and stops game time; landscape resumes both',
  JSON.stringify({ turnedAt, turned, unturned, heard }));

  // Every scripted-play file, in the page, on the packed scenes and assets.
  for (const file of fs.readdirSync(PLAYS).filter((f) => f.endsWith('.play')).sort()) {
    const text = fs.readFileSync(path.join(PLAYS, file), 'utf8');
    const started = Date.now();
    const reply = await call('lh_run_play', 'string', ['string', 'string', 'number'], [text, file, 0]);
    const status = parseInt(reply, 10), output = reply.slice(reply.indexOf('\n') + 1);
    check(status === 0, `scripted play ${file} in the page (${Date.now() - started} ms)`,
      `status ${status}\n${output}`);
  }
  // A failing expectation is reported, not swallowed (exceptions are caught in the web build).
  const failing = await call('lh_run_play', 'string', ['string', 'string', 'number'],
    ['start "House Scene"\nexpect scene "No Such Scene"\n', 'failing.play', 0]);
  check(parseInt(failing, 10) === 1 && /failing\.play/.test(failing) && /No Such Scene/.test(failing),
    'a failing scripted play in the page says where and what', failing);
  const errors = await page.evaluate(() => littleHouse.errors);
  check(errors.length === 0, 'no errors on the page', errors.join('\n'));
  fs.writeFileSync(path.join(OUT, 'console.log'), consoleLines.join('\n') + '\n');
  await context.close();
}

// The parents' gate: a press held past its two seconds.
async function holdAt(page, x, y) {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.waitForTimeout(2500);
  await page.mouse.up();
}

// A phone's notch and rounded corners (the browser's safe-area insets): the game draws inside
// them, so the corner buttons stay where a finger reaches them.
async function notch(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const insets = { left: 48, right: 32, top: 0, bottom: 20 };
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await page.goto(url);
  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const corners = [];
  for (const p of ['Hub/VolumeButton', 'Hub/MenuButton']) corners.push(await whenShown(page, call, p));
  const canvas = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  });
  const inside = (o) => o && o.shown && o.page.x >= 0 && o.page.y >= 0 &&
    canvas.x + o.page.x + o.page.w <= VIEWPORT.width - insets.right + 0.5 &&
    o.page.y + o.page.h <= canvas.h + 0.5;
  check(canvas.x === insets.left && canvas.y === insets.top &&
    canvas.w === VIEWPORT.width - insets.left - insets.right &&
    canvas.h === VIEWPORT.height - insets.top - insets.bottom && corners.every(inside),
  'with a notch the game draws inside the safe area and its corner buttons keep clear of it',
  JSON.stringify({ canvas, corners }));
  await context.close();
}

// A browser that decodes no pictures for the page and mixes no Ogg Vorbis itself (here: asked
// for SDL's mixing): the game decodes and mixes on its own, and plays the same.
async function fallbacks(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.addInitScript(() => { delete window.createImageBitmap; });
  await page.goto(url + '?sdlaudio');
  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const play = await whenShown(page, call, PATHS.menuPlay);
  if (play) await page.touchscreen.tap(play.page.x + play.page.w / 2, play.page.y + play.page.h / 2);
  await page.waitForTimeout(1000);
  const state = await page.evaluate(() => ({
    sdl: !!(Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode),
    browser: !!Module.lhAudio, jobs: !!Module.lhPng,
    audio: littleHouse.audioContext() && littleHouse.audioContext().state,
  }));
  const hub = colourStats(decodePng(await page.screenshot()));
  check(!!play && state.sdl && !state.browser && !state.jobs && state.audio === 'running' &&
    hub.distinct > 40 && hub.top < 0.6,
  'without the browser\'s picture decoding and with SDL\'s mixing the hub draws and sounds',
  JSON.stringify({ state, hub }));
  // SDL_image decodes the build's pictures (WebP) itself; a library built without that would
  // fall back to rasterizing every SVG, slowly but looking the same.
  const fromSvg = (await page.evaluate(() => littleHouse.log)).filter((l) => /drawing its SVG/.test(l));
  check(fromSvg.length === 0, 'without the browser\'s picture decoding the game decodes its pictures',
    fromSvg.slice(0, 3).join('\n     '));
  await context.close();
}

// The object at `path` once the game runs and shows it (null when it never does).
async function whenShown(page, call, path) {
  let o = null;
  for (let i = 0; i < 300 && !(o && o.shown); i++) {
    await page.waitForTimeout(50);
    o = await page.evaluate(() => window.Module && Module.calledRun || null) &&
      JSON.parse(await call('lh_object', 'string', ['string'], [path]));
  }
  return o;
}

// The menu's exit: a quick tap does nothing; past the parents' two-second hold the page, which
// cannot close itself, goes back to the start screen.
async function exitAndAgain(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(url);
  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const exit = await whenShown(page, call, PATHS.menuExit);
  if (!check(exit && exit.shown, 'the menu with its exit button opens')) return context.close();
  const x = exit.page.x + exit.page.w / 2, y = exit.page.y + exit.page.h / 2;
  for (let i = 0; i < 3; i++) await page.touchscreen.tap(x, y);
  await page.waitForTimeout(300);
  const running = JSON.parse(await call('lh_scene', 'string', [], []));
  check(running.running, 'quick taps on exit leave the game running', JSON.stringify(running));
  const reloaded = page.waitForNavigation({ timeout: 15000 }).then(() => true, () => false);
  await holdAt(page, x, y);
  check(await reloaded, 'a two-second hold on exit goes back to the start screen');
  const back = await page.waitForFunction(() => window.littleHouse && littleHouse.firstFrame,
    null, { timeout: 30000 }).catch(() => null);
  check(!!back, 'the game starts again after exit');
  await context.close();
}

// `?kiosk`: the menu opens without its exit.
async function kiosk(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  await page.goto(url + '?kiosk');
  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const object = async (p) => JSON.parse(await call('lh_object', 'string', ['string'], [p]));
  const gated = async () => [await object(PATHS.menuExit), await object(PATHS.menuClear)];
  const noGate = (buttons) => buttons.every((b) => b.found && !b.activeSelf);
  const menu = await whenShown(page, call, PATHS.menu);
  await page.waitForTimeout(200);
  let buttons = await gated();
  check(menu && menu.shown && noGate(buttons),
    '?kiosk opens the menu without its exit or clearing', JSON.stringify(buttons));
  // Play closes the menu; Escape opens it again, still without them.
  const play = await object(PATHS.menuPlay);
  if (play.page) await page.touchscreen.tap(play.page.x + play.page.w / 2, play.page.y + play.page.h / 2);
  await page.waitForTimeout(500);
  const closed = !(await object(PATHS.menu)).shown;
  await page.keyboard.press('Escape');
  const reopened = await whenShown(page, call, PATHS.menu);
  buttons = await gated();
  check(closed && reopened && reopened.shown && noGate(buttons),
    '?kiosk: Escape opens the menu without its exit or clearing', JSON.stringify({ closed, buttons }));
  await context.close();
}

// Without a choice of its own the game speaks the browser's language (navigator.language).
async function browserLanguage(browser, url) {
  const words = (lang) => {
    const line = fs.readFileSync(path.join(ROOT, 'assets', 'text', `${lang}.yaml`), 'utf8')
      .split('\n').find((l) => l.startsWith('hub_howto:'));
    return JSON.parse(line.slice(line.indexOf('"')));
  };
  for (const [locale, lang] of [['fr-FR', 'fr'], ['pt-BR', 'pt'], ['en-US', 'en']]) {
    const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true, locale });
    const page = await context.newPage();
    await page.goto(url);
    const call = (name, ret, types, args) =>
      page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
    await whenShown(page, call, PATHS.menu);
    const note = JSON.parse(await call('lh_object', 'string', ['string'], [PATHS.hubNote]));
    check(note.text === words(lang), `a ${locale} browser shows the ${lang} words`, JSON.stringify(note.text));
    await context.close();
  }
}

// The progress lives in the browser's storage: a sticker there is on the hub after a reload, and
// clearing it (past the parents' hold) is still cleared after the next one.
async function keptProgress(browser, url) {
  const context = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const call = (name, ret, types, args) =>
    page.evaluate(([n, r, t, a]) => Module.ccall(n, r, t, a), [name, ret, types, args]);
  const sticker = 'Hub/Shelf/cake/Sticker';
  await page.goto(url);
  await whenShown(page, call, PATHS.menu);
  await page.evaluate(() => new Promise((done) => {
    FS.writeFile('/littlehouse/progress.txt', 'little house progress 1\nsticker cake\nend 1\n');
    FS.syncfs(false, done);
  }));
  await page.reload();
  const shown = await whenShown(page, call, sticker);
  if (!check(shown && shown.shown, 'a sticker kept in the browser is on the hub after a reload'))
    return context.close();
  // A parent holds what is on screen: the hub's first frame may come after its scene opened.
  await page.waitForFunction((hub) => littleHouse.drawn[hub], PATHS.hubScene, { timeout: 30000 });
  const clear = JSON.parse(await call('lh_object', 'string', ['string'], [PATHS.menuClear]));
  const x = clear.page.x + clear.page.w / 2, y = clear.page.y + clear.page.h / 2;
  // Held until the game has cleared the record: its two seconds are its own clock's, which a busy
  // machine can stretch past any fixed wait.
  await page.mouse.move(x, y);
  await page.mouse.down();
  const cleared = await page.waitForFunction(() =>
    !FS.readFile('/littlehouse/progress.txt', { encoding: 'utf8' }).includes('sticker cake'),
    null, { timeout: 30000 }).then(() => true, () => false);
  await page.mouse.up();
  if (!check(cleared, 'holding clear empties the progress record')) return context.close();
  // The game copies the record to the browser's storage in the background: the reload waits
  // until the stored copy is the cleared one.
  const stored = await page.waitForFunction(() => new Promise((done) => {
    const open = indexedDB.open('/littlehouse');
    open.onerror = () => done(false);
    open.onsuccess = () => {
      let get;
      try {
        get = open.result.transaction('FILE_DATA').objectStore('FILE_DATA')
          .get('/littlehouse/progress.txt');
      } catch (e) {
        open.result.close();
        return done(false);
      }
      get.onerror = () => { open.result.close(); done(false); };
      get.onsuccess = () => {
        open.result.close();
        const record = get.result && get.result.contents;
        done(!!record && !new TextDecoder().decode(record).includes('sticker cake'));
      };
    };
  }), null, { timeout: 30000, polling: 100 }).then(() => true, () => false);
  check(stored, 'the cleared record reaches the browser\'s storage');
  await page.reload();
  await whenShown(page, call, PATHS.menu);
  await page.waitForTimeout(500);
  const after = JSON.parse(await call('lh_object', 'string', ['string'], [sticker]));
  check(after.found && !after.shown, 'cleared progress stays cleared after a reload', JSON.stringify(after));
  await context.close();
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});

// Where a cold start's main-thread time goes, from navigation until the hub is drawn (or, with
// `room`, from the tap on the kitchen until it is drawn): each file's download, the main thread's
// tasks over 4 ms with what ran in each (Chromium's trace) and the game's functions that ran the
// most in each, and the functions that took the most time overall (its sampling profiler; wasm
// functions carry their names in a build linked with --profiling-funcs). SAMPLES=0: no profiler.
//   node tools/web/trace.js SITE_DIR [TOP] [room]
'use strict';
const path = require('path');
const { chromium } = require('playwright-core');
const { serve, tapObject, LAUNCH } = require('../../web/test/harness');

const SITE = path.resolve(process.argv[2]);
const TOP = Number(process.argv[3] || 25);
const HUB = 'House Scene2';
const ROOM = process.argv[4] === 'room';

const CATEGORIES = ['devtools.timeline', 'v8', 'v8.execute', 'blink', 'loading', 'toplevel',
  'disabled-by-default-devtools.timeline', 'gpu'].join(',');

async function main() {
  const site = await serve(SITE);
  const url = `http://127.0.0.1:${site.address().port}/`;
  const browser = await chromium.launch(LAUNCH);
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    const files = new Map();
    cdp.on('Network.requestWillBeSent', (e) => files.set(e.requestId, { url: e.request.url, sent: e.timestamp }));
    cdp.on('Network.responseReceived', (e) => { const f = files.get(e.requestId); if (f) f.response = e.timestamp; });
    cdp.on('Network.loadingFinished', (e) => { const f = files.get(e.requestId); if (f) f.done = e.timestamp; });
    const sampling = process.env.SAMPLES !== '0';
    const events = [];
    cdp.on('Tracing.dataCollected', (e) => events.push(...e.value));
    const finished = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
    const record = async () => {
      if (sampling) await cdp.send('Profiler.enable');
      if (sampling) await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
      if (sampling) await cdp.send('Profiler.start');
      await cdp.send('Tracing.start', { categories: CATEGORIES, transferMode: 'ReportEvents' });
    };
    const drawn = (scene) => page.waitForFunction(new Function(`return window.firstFrame ||
      window.littleHouse && littleHouse.drawn[${JSON.stringify(scene)}]`), null, { timeout: 60000, polling: 10 });
    if (!ROOM) await record();
    await page.goto(url, { waitUntil: 'commit' });
    // The game until its hub is drawn; the minimal program (tools/web/measure.sh) until it drew.
    await drawn(HUB);
    if (ROOM) {
      // The kitchen opened from the hub once the rooms' files are in (as tools/web/measure.js).
      await tapObject(page, 'Hub/MainMenu/Panel/FirstButton');
      await page.waitForFunction(() => littleHouse.laterLoaded, null, { timeout: 60000 });
      await page.waitForTimeout(1000);
      await record();
      await page.evaluate(() => performance.mark('tap'));
      await tapObject(page, 'Hub/KitchenButton');
      await drawn('Kitchen Scene');
      await page.waitForTimeout(500);
    }
    const marks = await page.evaluate(() => ({
      now: performance.now(), firstFrame: window.littleHouse ? littleHouse.firstFrame : window.firstFrame,
      drawn: window.littleHouse ? littleHouse.drawn : {},
    }));
    const { profile } = sampling ? await cdp.send('Profiler.stop') : { profile: { nodes: [], samples: [], timeDeltas: [] } };
    await cdp.send('Tracing.end');
    await finished;
    await context.close();
    report(events, profile, files, marks);
  } finally {
    await browser.close();
    site.close();
  }
}

function report(events, profile, files, marks) {
  // The renderer's main thread, and the navigation's start as time zero.
  const names = events.filter((e) => e.name === 'thread_name');
  const main = names.find((e) => e.args.name === 'CrRendererMain' &&
    events.some((x) => x.pid === e.pid && x.name === 'FunctionCall'));
  const nav = events.find((e) => ROOM && e.name === 'tap') ||
    events.find((e) => e.name === 'navigationStart' && (!main || e.pid === main.pid)) ||
    events.find((e) => e.name === 'TracingStartedInBrowser');
  const t0 = nav.ts;
  const ms = (ts) => ((ts - t0) / 1000).toFixed(1);
  console.log(`first frame ${Math.round(marks.firstFrame)} ms, scenes drawn ${JSON.stringify(marks.drawn)}, ` +
    `stopped ${marks.now.toFixed(0)} ms (the page's clock)`);
  console.log('\nfiles (ms since navigation: sent, first byte, done)');
  const wall0 = t0 / 1e6;
  for (const f of files.values()) {
    const at = (t) => (t === undefined ? '-' : ((t - wall0) * 1000).toFixed(0));
    console.log(`  ${at(f.sent).padStart(6)} ${at(f.response).padStart(6)} ${at(f.done).padStart(6)}  ${new URL(f.url).pathname}`);
  }
  const onMain = events.filter((e) => main && e.pid === main.pid && e.tid === main.tid && e.ph === 'X');
  const tasks = onMain.filter((e) => e.name === 'RunTask' || e.name === 'ThreadControllerImpl::RunTask')
    .filter((e) => e.dur > 4000 && e.ts >= t0).sort((a, b) => a.ts - b.ts || b.dur - a.dur)
    .filter((e, i, all) => i === 0 || e.ts >= all[i - 1].ts + all[i - 1].dur);  // nested twins
  // Each sample's time (the profiler's clock is the trace's) and its stack's function names.
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const deltas = profile.timeDeltas;
  const stamps = [];
  let at = profile.startTime;
  profile.samples.forEach((id, i) => { at += deltas[i]; stamps.push(at); });
  const stack = (id) => {
    const names = [];
    for (let n = id; n !== undefined; n = parent.get(n)) names.push(byId.get(n).callFrame.functionName);
    return names;
  };
  // The game's own functions and the libraries' entry points that ran the most in [from, to).
  const busiest = (from, to) => {
    const sum = new Map();
    profile.samples.forEach((id, i) => {
      if (stamps[i] < from || stamps[i] >= to) return;
      for (const name of new Set(stack(id))) {
        if (!/^(engine::|game::|SDL_|IMG_|TTF_|YAML::Load|processPackageData|createImageBitmap|lh_)/.test(name) ||
          /RunInBrowser|__invoke|::Iterate\(/.test(name)) continue;
        const short = name.replace(/\(.*$/, '').replace(/^engine::/, '');
        sum.set(short, (sum.get(short) || 0) + (deltas[i + 1] || 0));
      }
    });
    return [...sum].sort((a, b) => b[1] - a[1]).slice(0, 8)
      .map(([k, us]) => `${k} ${(us / 1000).toFixed(1)}`).join(', ');
  };
  console.log('\nmain-thread tasks over 4 ms (start, length, what ran in them)');
  for (const t of tasks) {
    const inside = onMain.filter((e) => e !== t && e.ts >= t.ts && e.ts + e.dur <= t.ts + t.dur && e.dur > 1500 &&
      !/RunTask/.test(e.name)).sort((a, b) => a.ts - b.ts || b.dur - a.dur);
    // The outermost steps of the task, one level down from it.
    let end = -Infinity;
    const steps = inside.filter((e) => {
      if (e.ts < end) return false;
      end = e.ts + e.dur;
      return true;
    });
    const what = steps.slice(0, 6).map((e) => {
      const d = e.args && e.args.data || {};
      const detail = d.functionName || d.url && d.url.split('/').pop() || d.type || '';
      return `${e.name}${detail ? `(${detail})` : ''} ${(e.dur / 1000).toFixed(1)}`;
    }).join(', ');
    console.log(`  ${ms(t.ts).padStart(7)} ${(t.dur / 1000).toFixed(1).padStart(6)}  ${what}`);
    if (profile.samples.length) console.log(`                  ${busiest(t.ts, t.ts + t.dur)}`);
  }
  // Self time per function over the whole window, from the samples.
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const n = byId.get(id), f = n.callFrame;
    const key = `${f.functionName || '(anonymous)'} ${f.url ? f.url.split('/').pop().replace(/\.[0-9a-f]{12}\./, '.') : ''}`;
    self.set(key, (self.get(key) || 0) + (deltas[i + 1] || 0));
  });
  console.log(`\nself time, top ${TOP} (ms)`);
  [...self].sort((a, b) => b[1] - a[1]).slice(0, TOP)
    .forEach(([k, us]) => console.log(`  ${(us / 1000).toFixed(1).padStart(7)}  ${k}`));
  // Time with the function anywhere on the stack (once per sample).
  const total = new Map();
  profile.samples.forEach((id, i) => {
    const seen = new Set();
    for (let n = id; n !== undefined; n = parent.get(n)) {
      const f = byId.get(n).callFrame;
      const key = (f.functionName || '(anonymous)').slice(0, 110);
      if (seen.has(key)) continue;
      seen.add(key);
      total.set(key, (total.get(key) || 0) + (deltas[i + 1] || 0));
    }
  });
  console.log(`\ntotal time, top ${TOP} (ms)`);
  [...total].sort((a, b) => b[1] - a[1]).slice(0, TOP)
    .forEach(([k, us]) => console.log(`  ${(us / 1000).toFixed(1).padStart(7)}  ${k}`));
}

main().catch((e) => {
  console.error(e && e.stack || e);
  process.exit(1);
});

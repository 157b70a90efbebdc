// What the browser tests share: their checks, how they start Debian's Chromium, and the static file
// server, which does what a static host does with build-web/site, serving a file's precompressed
// .br or .gz copy when the browser accepts it, plus the faults a test asks for through
// `server.faults`: missing (names matching answer 404), garbage (their bytes are scrambled) and
// down (every request answers 503, as a server that is gone).
'use strict';
const { execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

function serve(dir) {
  const faults = { missing: null, garbage: null, down: false };
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, url === '/' ? 'index.html' : url);
    if (faults.down) {
      res.writeHead(503);
      res.end('down');
      return;
    }
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        (faults.missing && faults.missing.test(url))) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' };
    if (faults.garbage && faults.garbage.test(url)) {
      res.writeHead(200, headers);
      res.end(Buffer.from(fs.readFileSync(file).map((b, i) => b ^ (i * 31 + 7))));
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let body = file;
    for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(encoding) && fs.existsSync(file + ext)) {
        headers['Content-Encoding'] = encoding;
        body = file + ext;
        break;
      }
    }
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  server.faults = faults;
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// check(ok, what, detail) prints one line and counts it; summary(name) prints the counts and
// ends the process, failing when any check failed.
const counts = { passes: 0, failures: 0 };
function check(ok, what, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail ? `\n     ${detail}` : ''}`);
  if (ok) counts.passes++;
  else counts.failures++;
  return ok;
}
function summary(name) {
  console.log(`${name}: ${counts.passes} passed, ${counts.failures} failed`);
  process.exit(counts.failures ? 1 : 0);
}

function chromiumPath() {
  if (fs.existsSync('/usr/lib/chromium/chromium')) return '/usr/lib/chromium/chromium';
  return execFileSync('which', ['chromium']).toString().trim();
}
// Debian's Chromium, headless, drawing with its software GL.
const LAUNCH = {
  executablePath: chromiumPath(),
  headless: true,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
};

// Touches the middle of a named object of the running game once it is shown.
async function tapObject(page, path) {
  const o = await page.waitForFunction((q) => {
    const o = JSON.parse(Module.ccall('lh_object', 'string', ['string'], [q]));
    return o.shown && o;
  }, path, { timeout: 20000 }).then((h) => h.jsonValue());
  await page.touchscreen.tap(o.page.x + o.page.w / 2, o.page.y + o.page.h / 2);
}

module.exports = { serve, check, summary, tapObject, LAUNCH };

#!/usr/bin/env bash
# Browser test of the web build: builds it when missing (tools/web/build.sh), installs the test's
# one npm package (playwright-core, driving Debian's chromium; no browser is downloaded), then
# plays the game by touch in headless Chromium and runs the scripted-play files inside the page,
# then checks how it arrives (loading bar, error screens, installable, offline).
#   tools/web/test.sh            build if needed, then test
#   tools/web/test.sh --build    always run the (incremental) build first
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = "--build" ] || [ ! -f build-web/site/index.html ]; then
  tools/web/build.sh
fi

# Chromium and Node.js, from the one list in tools/install-deps.sh.
tools/install-deps.sh web

# Playwright must never fetch a browser of its own: it drives the chromium on PATH.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
status=0
node web/test/browser.test.js build-web/site || status=1
node web/test/loading.test.js build-web/site || status=1
exit $status

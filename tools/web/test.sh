#!/usr/bin/env bash
# Browser test of the web build: builds it when missing (tools/web/build.sh), installs the test's
# one npm package (playwright-core, driving Debian's chromium; no browser is downloaded), then
# plays the game by touch in headless Chromium and runs the scripted-play files inside the page.
#   tools/web/test.sh            build if needed, then test
#   tools/web/test.sh --build    always run the (incremental) build first
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ "${1:-}" = "--build" ] || [ ! -f build-web/site/index.html ]; then
  tools/web/build.sh
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
missing=()
for p in chromium nodejs npm; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm may come from elsewhere than Debian; only what is absent is installed.
command -v node >/dev/null && missing=("${missing[@]/nodejs/}") && missing=("${missing[@]/npm/}")
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Playwright must never fetch a browser of its own: it drives the chromium on PATH.
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [ ! -d web/node_modules/playwright-core ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
exec node web/test/browser.test.js build-web/site

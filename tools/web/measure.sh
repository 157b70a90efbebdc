#!/usr/bin/env bash
# The web build's figures beside a minimal Emscripten SDL2 program that draws one PNG (the hub's
# background), linked against the same libraries with the same flags (tools/web/measure.js says
# what is measured). Builds the game's site first when it is missing.
#   tools/web/measure.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=/usr/share/nodejs
[ -f build-web/site/index.html ] || tools/web/build.sh
PREFIX="$PWD/build-web/deps/prefix"
OUT="$PWD/build-web/minimal"
rm -rf "$OUT" && mkdir -p "$OUT"
em++ -O3 -fwasm-exceptions tools/web/minimal/minimal.cpp -I"$PREFIX/include/SDL2" -I"$PREFIX/include" \
  "$PREFIX/lib/libSDL2_image.a" "$PREFIX/lib/libwebp.a" "$PREFIX/lib/libSDL2.a" -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 \
  -sINITIAL_MEMORY=64MB -sMINIFY_HTML=0 --js-library tools/web/sdl_js_deps.js \
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=littlehouse_sdl_js_deps --shell-file tools/web/minimal/shell.html \
  --preload-file build-web/pictures/house_bg@@0.75x.png@/picture.png -o "$OUT/index.html"
for f in "$OUT"/*; do
  brotli -f -q 11 -o "$f.br" "$f"
  gzip -k -f -9 "$f"
done
[ -d web/node_modules/playwright-core ] ||
  (cd web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
NODE_PATH="$PWD/web/node_modules" node tools/web/measure.js build-web/site "$OUT"

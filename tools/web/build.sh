#!/usr/bin/env bash
# Builds the game for the web into build-web/site (index.html, .js, .wasm, .data): static files any
# file server can serve. The SDL libraries, FreeType, libwebp and yaml-cpp are built for the web
# once, from Debian's source packages, into build-web/deps and reused from there.
#   tools/web/build.sh            deps when missing, then the game
#   tools/web/build.sh --clean    everything from scratch (keeps the downloaded sources)
#   JOBS=4 tools/web/build.sh     fewer parallel jobs on a shared machine (all cores by default)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT="$PWD"
OUT="$ROOT/build-web"
DEPS="$OUT/deps"
PREFIX="$DEPS/prefix"
JOBS="${JOBS:-$(nproc)}"
export NODE_PATH=/usr/share/nodejs  # emscripten's own JavaScript tools live among Debian's modules

if [ "${1:-}" = "--clean" ]; then
  rm -rf "$DEPS/build" "$PREFIX" "$OUT/game" "$OUT/host" "$OUT/site"
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

# --- Debian packages: the desktop toolchain (for the sounds and emoji pictures), emscripten, and
# what unpacks source packages; the one list is in tools/install-deps.sh.
tools/install-deps.sh web

# --- Source packages, fetched once from the same Debian archive the machine installs from.
SOURCES=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype yaml-cpp tinyxml2 libwebp)
mkdir -p "$DEPS/src"
need_fetch=0
for s in "${SOURCES[@]}"; do
  [ -f "$DEPS/src/$s.dir" ] || need_fetch=1
done
if [ $need_fetch -eq 1 ]; then
  if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    echo "Adding deb-src entries for the machine's Debian archive"
    list=/etc/apt/sources.list.d/littlehouse-web-src.sources
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
      # deb822 files: the same entries, as source entries.
      cat /etc/apt/sources.list.d/*.sources | sed -e 's/^Types:.*/Types: deb-src/' |
        $SUDO tee "$list" >/dev/null
    else
      grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
        sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/littlehouse-web-src.list >/dev/null
    fi
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  fi
  for s in "${SOURCES[@]}"; do
    [ -f "$DEPS/src/$s.dir" ] && continue
    (cd "$DEPS/src" && apt-get source -q "$s" >"$s.log" 2>&1) || { cat "$DEPS/src/$s.log"; exit 1; }
    # Remember which folder the package unpacked into (libsdl2-2.26.5+dfsg, yaml-cpp-0.7.0, ...).
    dir="$(cd "$DEPS/src" && ls -d "$s"-[0-9]*/ 2>/dev/null | head -1 | sed 's#/$##')" || true
    [ -n "$dir" ] || { echo "cannot find the unpacked $s"; exit 1; }
    echo "$DEPS/src/$dir" >"$DEPS/src/$s.dir"
  done
fi
src() { cat "$DEPS/src/$1.dir"; }

# --- The libraries, built for the web once, for size (MinSizeRel: -Os): every byte is downloaded.
# C++ exceptions are the wasm's own (-fwasm-exceptions): with -fexceptions every call that may
# throw went out to a JavaScript trampoline and back. (yaml-cpp's and FreeType's steps are named
# for it, so a deps folder built with the old exceptions rebuilds them: objects of the two kinds
# do not link together, and FreeType's setjmp had made it one of the old kind.)
WEBFLAGS="-fwasm-exceptions"
cmake_web() {  # cmake_web NAME SOURCE_DIR [options...]; runs configured_NAME BUILD_DIR if defined
  local name="$1" source="$2"
  shift 2
  local b="$DEPS/build/$name"
  mkdir -p "$b"
  echo "== $name: configure"
  emcmake cmake -S "$source" -B "$b" -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_C_FLAGS="$WEBFLAGS" -DCMAKE_CXX_FLAGS="$WEBFLAGS" \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_FIND_ROOT_PATH="$PREFIX" "$@" \
    >"$b/configure.log" 2>&1 || { tail -40 "$b/configure.log"; return 1; }
  if declare -F "configured_$name" >/dev/null; then "configured_$name" "$b"; fi
  echo "== $name: build"
  emmake cmake --build "$b" -j"$JOBS" >"$b/build.log" 2>&1 || { tail -40 "$b/build.log"; return 1; }
  cmake --install "$b" >"$b/install.log" 2>&1 || { tail -40 "$b/install.log"; return 1; }
  touch "$DEPS/build/$name.done"
}
built() { [ -f "$DEPS/build/$1.done" ]; }

# FreeType with only what one unhinted TrueType font needs (the generated options header is the
# one installed, so SDL2_ttf is compiled against the same).
configured_freetype-ttf-wasm-eh() {
  cp tools/web/freetype/ftmodule.h "$1/include/freetype/config/"
  sed -i -E 's,^#define (TT_CONFIG_OPTION_BYTECODE_INTERPRETER|TT_CONFIG_OPTION_GX_VAR_SUPPORT|FT_CONFIG_OPTION_USE_(ZLIB|LZW)|FT_CONFIG_OPTION_SVG)$,/* #undef \1 */,' \
    "$1/include/freetype/config/ftoption.h"
}

SDL_LIB="$PREFIX/lib/libSDL2.a"
SDL_INC="$PREFIX/include/SDL2"
deps_start=$(date +%s)
if ! built sdl2-few-blits || ! built freetype-ttf-wasm-eh || ! built yaml-cpp-wasm-eh || ! built webp; then
  # SDL's configure is slow and mostly serial, so the others build alongside it. SDL leaves out
  # what the game never uses in a browser: game controllers, haptics, sensors, the battery, YUV
  # textures and RLE-encoded surfaces, and the fast special cases of surface blits (blending,
  # format to format, scaling): the WebGL renderer draws, the pictures and texts come in formats
  # it takes as they are, and what is left to blit goes through SDL's one general blitter.
  pids=()
  built sdl2-few-blits || { cmake_web sdl2-few-blits "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF \
    -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DCMAKE_C_FLAGS="$WEBFLAGS -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0 -DSDL_HAVE_BLIT_A=0 \
      -DSDL_HAVE_BLIT_N=0 -DSDL_HAVE_BLIT_AUTO=0" & pids+=($!); }
  built freetype-ttf-wasm-eh || { cmake_web freetype-ttf-wasm-eh "$(src freetype)" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON & pids+=($!); }
  built yaml-cpp-wasm-eh || { cmake_web yaml-cpp-wasm-eh "$(src yaml-cpp)" -DBUILD_SHARED_LIBS=OFF \
    -DYAML_BUILD_SHARED_LIBS=OFF -DYAML_CPP_BUILD_TESTS=OFF -DYAML_CPP_BUILD_TOOLS=OFF \
    -DYAML_CPP_BUILD_CONTRIB=OFF & pids+=($!); }
  # The web copies of the pictures are WebP; SDL2_image decodes those the browser cannot.
  built webp || { cmake_web webp "$(src libwebp)" -DBUILD_SHARED_LIBS=OFF -DWEBP_ENABLE_SIMD=OFF \
    -DWEBP_USE_THREAD=OFF -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF \
    -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF \
    -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF -DWEBP_BUILD_WEBPMUX=OFF \
    -DWEBP_BUILD_EXTRAS=OFF & pids+=($!); }
  for p in "${pids[@]}"; do wait "$p"; done
fi
SDL_OPTS=(-DSDL2_LIBRARY="$SDL_LIB" -DSDL2_INCLUDE_DIR="$SDL_INC" -DSDL2_DIR=/nonexistent)
# Only the formats the game's files come in: PNG (the emoji, and the screenshots it saves), WebP
# (the pictures) and SVG (a sprite without a picture); stb_image without its JPEG decoder.
built sdl2-image-webp || cmake_web sdl2-image-webp "$(src libsdl2-image)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
  -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=ON \
  -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
  -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF \
  -DSDL2IMAGE_XV=OFF -DCMAKE_C_FLAGS="$WEBFLAGS -DSTBI_NO_JPEG" \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF "${SDL_OPTS[@]}"
# The clips are Ogg Vorbis, decoded by the stb_vorbis that ships inside SDL2_mixer's source. (The
# name of the step changed with it, so a deps folder built before that is brought up to date.)
built sdl2-mixer-ogg || cmake_web sdl2-mixer-ogg "$(src libsdl2-mixer)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVPACK=OFF \
  -DSDL2MIXER_WAVE=ON "${SDL_OPTS[@]}"
built sdl2-ttf || cmake_web sdl2-ttf "$(src libsdl2-ttf)" -DBUILD_SHARED_LIBS=OFF \
  -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
  -DFREETYPE_LIBRARY="$PREFIX/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$PREFIX/include/freetype2" \
  "${SDL_OPTS[@]}"
echo "deps: $(( $(date +%s) - deps_start ))s"

# --- What the desktop build makes for the web build: the sounds (tools/synth) and the pictures
# (tools/rasterize), from the same CMake project with only those targets; then the emoji pictures.
game_start=$(date +%s)
HOST="$OUT/host"
mkdir -p "$HOST"
cmake -S . -B "$HOST/desktop" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLITTLEHOUSE_TESTS=OFF >/dev/null
cmake --build "$HOST/desktop" -j"$JOBS" --target sounds pictures emoji_png sprite_sizes >/dev/null
SOUNDS="$HOST/desktop/assets/web-sounds"  # the music made for a small download
EMOJI_TOOL="$HOST/desktop/emoji_png"
EMOJI_RAW="$HOST/emoji"
rm -rf "$EMOJI_RAW"
"$EMOJI_TOOL" assets/sprites "$EMOJI_RAW"

# The sprites at the one size the browser draws them (its canvas has at most 1080 lines), each
# made again only when its SVG or the rasterizer changed.
RASTERIZE="$HOST/desktop/tools/rasterize/rasterize"
WEB_SIZE="$HOST/web-size"
mkdir -p "$WEB_SIZE"
for svg in assets/sprites/*.svg; do
  png="$WEB_SIZE/$(basename "$svg" .svg)@0.75x.png"
  [ "$png" -nt "$svg" ] && [ "$png" -nt "$RASTERIZE" ] || echo "$svg"
done | xargs -r -P"$JOBS" -I{} "$RASTERIZE" --web {} "$WEB_SIZE"
for f in "$WEB_SIZE"/*.png; do
  [ -e "assets/sprites/$(basename "$f" @0.75x.png).svg" ] || rm -f "$f"
done

# Flat-coloured cartoon pictures lose nothing a child sees at 256 colours, and shrink about 3x:
# each picture is quantized again only when it was made anew. Not dithered (the dither's noise
# cost the lossless WebP 4% more bytes, and undithered is nearer to the picture), and with no
# more colours than pngquant's quality 99 needs (the edges' in-between shades mostly; 12% fewer
# bytes): some 55 dB PSNR, the gradients as smooth as with 256, by at most 1-2 of 255 a row.
QUANTIZE_OPTIONS="--speed 3 --nofs --quality 0-99"
quantize() {  # quantize FROM_DIR TO_DIR
  # all made again when made with other options
  [ "$(cat "$2/.options" 2>/dev/null)" = "$QUANTIZE_OPTIONS" ] || rm -rf "$2"
  mkdir -p "$2"
  echo "$QUANTIZE_OPTIONS" >"$2/.options"
  local f
  for f in "$1"/*.png; do
    [ "$2/${f##*/}" -nt "$f" ] || echo "$f"
  done | xargs -r -P"$JOBS" -I{} sh -c \
    'pngquant --force --skip-if-larger $2 --output "$1/$(basename "$0")" "$0" || cp "$0" "$1/"' {} "$2" \
    "$QUANTIZE_OPTIONS"
  # pictures whose source is gone go too
  for f in "$2"/*.png; do [ -e "$1/${f##*/}" ] || rm -f "$f"; done
}
PICTURES="$OUT/pictures"
EMOJI="$OUT/emoji"
quantize "$WEB_SIZE" "$PICTURES"
quantize "$EMOJI_RAW" "$EMOJI"

# What the browser downloads: the quantized pictures as lossless WebP, the very same pixels (and
# those under transparency, which the GPU's filter blends at the edges) in some 30% fewer bytes.
webp_copies() {  # webp_copies FROM_DIR TO_DIR
  mkdir -p "$2"
  local f
  for f in "$1"/*.png; do
    [ "$2/$(basename "$f" .png).webp" -nt "$f" ] || echo "$f"
  done | xargs -r -P"$JOBS" -I{} sh -c \
    'cwebp -quiet -lossless -z 9 -exact "$0" -o "$1/$(basename "$0" .png).webp"' {} "$2"
  for f in "$2"/*.webp; do [ -e "$1/$(basename "$f" .webp).png" ] || rm -f "$f"; done
}
# A picture of soft gradients (the night sky) is far smaller as lossy WebP at quality 75, and
# looks the same at the size drawn (made from the picture before quantizing); the flat cartoon
# colours of the others come out larger so. Each picture ships lossy when that is at most two
# thirds of the lossless bytes.
lossy_where_smaller() {  # lossy_where_smaller UNQUANTIZED_DIR LOSSLESS_DIR LOSSY_DIR TO_DIR
  mkdir -p "$3" "$4"
  local f name lossless lossy
  for f in "$1"/*.png; do
    [ "$3/$(basename "$f" .png).webp" -nt "$f" ] || echo "$f"
  done | xargs -r -P"$JOBS" -I{} sh -c \
    'cwebp -quiet -q 75 -m 6 -sharp_yuv -exact -alpha_q 100 "$0" -o "$1/$(basename "$0" .png).webp"' {} "$3"
  rm -f "$4"/*.webp
  for f in "$2"/*.webp; do
    name="${f##*/}" lossless=$(stat -c %s "$f")
    lossy=$(stat -c %s "$3/$name" 2>/dev/null || echo "$lossless")
    if [ $((3 * lossy)) -le $((2 * lossless)) ]; then cp -p "$3/$name" "$4/"; else cp -p "$f" "$4/"; fi
  done
}
WEB_PICTURES="$OUT/webp/pictures"
WEB_EMOJI="$OUT/webp/emoji"
webp_copies "$PICTURES" "$OUT/webp/lossless"
webp_copies "$EMOJI" "$WEB_EMOJI"
lossy_where_smaller "$WEB_SIZE" "$OUT/webp/lossless" "$OUT/webp/lossy" "$WEB_PICTURES"

# Only the characters the game's texts use (and plain ASCII) from the text font, without its
# OpenType layout tables: SDL_ttf, without HarfBuzz, never reads them.
FONT="$OUT/DejaVuSans-subset.ttf"
python3 -c 'import sys, glob
chars = set(chr(c) for c in range(32, 127))
for f in glob.glob("assets/scenes/*.yaml") + glob.glob("assets/text/*.yaml") + glob.glob("src/*/*.cpp"):
    chars.update(c for c in open(f, encoding="utf-8").read() if ord(c) > 127)
sys.stdout.write("".join(sorted(chars)))' >"$OUT/font-chars.txt"
pyftsubset /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --text-file="$OUT/font-chars.txt" \
  --output-file="$FONT" --layout-features='' --no-hinting

# The SVG sprites' sizes in one file, so that the start need not parse every SVG for its size.
SIZES="$OUT/sprite-sizes.txt"
"$HOST/desktop/sprite_sizes" assets/sprites "$SIZES"

# The game's files in two packages: what the start and the hub need, and the rooms' pictures.
python3 tools/web/pack.py --assets assets --pictures "$WEB_PICTURES" --emoji "$WEB_EMOJI" \
  --sounds "$SOUNDS" --font "$FONT" --sizes "$SIZES" --out "$OUT/packages" --work "$OUT/stage"

# --- The game.
echo "== game"
emcmake cmake -S tools/web -B "$OUT/game" -DCMAKE_BUILD_TYPE=Release -DLH_DEPS="$PREFIX" \
  -DLH_TINYXML2="$(src tinyxml2)" >"$OUT/game-configure.log" 2>&1 ||
  { tail -30 "$OUT/game-configure.log"; exit 1; }
cmake --build "$OUT/game" -j"$JOBS"

# --- The site: content-hashed names, the page's file table, the service worker, the icons and
# manifest, and precompressed copies.
SITE="$OUT/site"
python3 tools/web/site.py --game "$OUT/game" --packages "$OUT/packages" --web web \
  --icons "$HOST/icons" --rasterize "$HOST/desktop/tools/rasterize/rasterize" --out "$SITE"
echo "game: $(( $(date +%s) - game_start ))s"
echo "site: $SITE ($(du -sh --exclude='*.br' --exclude='*.gz' "$SITE" | cut -f1))"

#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# The one list of packages; both set-up commands call this script.
#   tools/install-deps.sh        the desktop game and its tests
#   tools/install-deps.sh web    and the web build and its browser test
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libyaml-cpp-dev libtinyxml2-dev libgtest-dev libbenchmark-dev libvorbis-dev libpng-dev zlib1g-dev libdeflate-dev pngquant
  fonts-noto-color-emoji fonts-dejavu-core
  xvfb xauth
  clang libclang-rt-14-dev clang-format
)

# The web build: emscripten, what unpacks Debian's source packages, what shrinks the font and the
# site's files and pictures (webp), and the browser that tests it (pngquant is above).
WEB_PACKAGES=(emscripten dpkg-dev fonttools brotli webp chromium)
if [ "${1:-}" = "web" ]; then
  PACKAGES+=("${WEB_PACKAGES[@]}")
  # Node.js may come from elsewhere than Debian; only when it is absent is Debian's installed.
  command -v node >/dev/null || PACKAGES+=(nodejs npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

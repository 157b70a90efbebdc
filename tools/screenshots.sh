#!/bin/sh
# Screenshots of every kind of screen at the screen shapes children's devices have, each drawn
# fresh at its shape and drawn after a resize from another shape, into docs/screenshots/shapes/.
#   tools/screenshots.sh [BUILD_DIR]
# Runs in an X server of its own (xvfb-run) unless DISPLAY is set, with SDL's software renderer,
# so the same build draws the same pictures. They are quantized with pngquant to stay light.
set -eu
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1440x24" "$0" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots/shapes
game=$build/littlehouse
mkdir -p "$out"
rm -f "$out"/*.png
export SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software

# name:size, at 540 pixels on the short side (small enough to keep, large enough to read)
shapes="4x3:720x540 16x10:864x540 16x9:960x540 19.5x9:1170x540 9x16:540x960"
# Each view: a file name, a scene and the taps that lead there.
view() {
  name=$1 scene=$2
  shift 2
  taps=""
  for t in "$@"; do taps="$taps --tap $t"; done
  for s in $shapes; do
    shape=${s%%:*} size=${s#*:}
    # The resize comes from 16:9, or from 4:3 for 16:9 itself.
    from=960x540
    [ "$shape" = 16x9 ] && from=720x540
    # shellcheck disable=SC2086
    "$game" --scene "$scene" --size "$size" $taps --frames 240 --screenshot "$out/$name-$shape.png"
    # shellcheck disable=SC2086
    "$game" --scene "$scene" --size "$from" --resize "$size" $taps --frames 240 \
      --screenshot "$out/$name-$shape-resized.png"
  done
}
view hub "House Scene"
view kitchen "Kitchen Scene"
view recipe "Kitchen Scene" Kitchen/KitchenScreen/CakeEntry
# The living room's two scenes: the hub opens "Living Room Scene 1" below twice as wide as high
# and "Living Room Scene" from there, but a resize keeps the one open, so both are at every shape.
view living-room "Living Room Scene 1"
view living-room-wide "Living Room Scene"
view hunt "Room Scene" RoomCanvas/ClosetButton
# A resized window must draw what a fresh start at that shape draws.
match=$build/tests/window/frames_match
if [ -x "$match" ]; then
  for f in "$out"/*-resized.png; do "$match" "${f%-resized.png}.png" "$f" >/dev/null; done
fi
# 98/99: a picture that would not get smaller, or not stay good, is kept as it is.
pngquant --force --skip-if-larger --speed 1 --ext .png 64 "$out"/*.png || {
  rc=$?
  [ $rc -eq 98 ] || [ $rc -eq 99 ] || exit $rc
}
echo "wrote $(ls "$out" | wc -l) screenshots to $out"

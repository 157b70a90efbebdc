#!/bin/bash
# The motion series in docs/screenshots/motion/: the window 0, 0.25, 0.5 and 1 s after each moment
# (a tap on a hub window, a drop in the bowl, the sixth ingredient, the blender, a celebration, the
# earned star, a hunt find, 8 s without a touch on the hub). Screenshots step the game 1/60 s a
# frame, so each picture is the moment's frame plus 0, 15, 30 and 60 frames.
# Usage: tools/motion_screenshots.sh [BUILD_DIR]   (needs a display: DISPLAY=:N, or xvfb-run -a)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
OUT=$ROOT/docs/screenshots/motion
GAME=$BUILD/littlehouse
mkdir -p "$OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# A game data folder whose autoplay is the given script: the same scenes, pictures and words.
play_dir() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  ln -sfn "$ROOT/assets/scenes" "$dir/scenes"
  ln -sfn "$ROOT/assets/sprites" "$dir/sprites"
  ln -sfn "$ROOT/assets/text" "$dir/text"
  cat > "$dir/autoplay.play"
  echo "$dir"
}

# series NAME FRAME [game arguments...]
series() {
  local name=$1 frame=$2
  shift 2
  for step in 0 15 30 60; do
    local t
    case $step in 0) t=0 ;; 15) t=0.25 ;; 30) t=0.5 ;; 60) t=1 ;; esac
    "$GAME" "$@" --screenshot "$OUT/${name}_${t}s.png" --frames $((frame + step)) >/dev/null
  done
}

PICTURES=(--pictures "$BUILD/assets/pictures")

# The whole game's own autoplay: a window tapped on the hub (frame 128: the finger on it), then
# the cake.
series hub_window_tap 128 --autoplay
series bowl_drop 262 --autoplay
series sixth_ingredient 467 --autoplay
series blender 520 --autoplay
series celebration 636 --autoplay
series star 900 --autoplay

# A hunt find in the closet.
HUNT=$(play_dir hunt <<'PLAY'
wait 1
tap RoomCanvas/ClosetButton
wait 1.5
tap match ClosetCanvas/Popup/CollectibleImg in ClosetCanvas
wait 10
PLAY
)
series hunt_find 158 --assets "$HUNT" "${PICTURES[@]}" --scene "Room Scene" --autoplay

# Left alone on the hub: at 8 s a window invites.
series hub_idle_8s 480 --scene "House Scene"
echo "written to $OUT"

#!/bin/bash
# What a parent sees, as window screenshots in docs/screenshots/:
# - hub_menu.png: the game as it opens, the hub under its menu;
# - hub_sticker_after_cake.png: a launch that finishes the cake and quits by the exit's hold, then
#   the next launch's hub with the cake's sticker on the shelf (the record kept in a folder);
# - parents/exit_hold_*.png: the menu's exit held for 1.2 s, its ring more than half lit, at 16:9
#   and 4:3;
# - parents/<lang>_*.png: the longest how-to-play notes (German, Portuguese) at 16:9 and 4:3.
# Usage: tools/parents_screenshots.sh [BUILD_DIR]   (no display needed: SDL's offscreen driver)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
GAME=$BUILD/littlehouse
OUT=$ROOT/docs/screenshots
mkdir -p "$OUT/parents"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_RENDER_DRIVER=software
PICTURES=(--pictures "$BUILD/assets/pictures")

# A game data folder whose autoplay is the given script: the same scenes, pictures and texts.
play_dir() {
  local dir=$WORK/$1
  mkdir -p "$dir"
  for part in scenes sprites text; do ln -sfn "$ROOT/assets/$part" "$dir/$part"; done
  cat > "$dir/autoplay.play"
  echo "$dir"
}

"$GAME" "${PICTURES[@]}" --size 1280x720 --screenshot "$OUT/hub_menu.png" --frames 30 >/dev/null

# One launch bakes the cake and leaves by the parents' hold (the play the relaunch test runs); the
# next opens on the hub, where the first tap (play) closes the menu over the shelf.
"$GAME" --data "$WORK/record" --play "$ROOT/tests/relaunch/bake_cake_and_quit.play" >/dev/null
# The launch scene hands over to the hub and its menu within the first frames; play is tapped at
# frame 5.
"$GAME" --data "$WORK/record" "${PICTURES[@]}" --size 1280x720 --tap Hub/MainMenu/Panel/FirstButton \
  --screenshot "$OUT/hub_sticker_after_cake.png" --frames 120 >/dev/null

# The exit held: 0.5 s into the hub's menu the finger goes down, the picture 1.2 s later.
HOLD=$(play_dir hold <<'PLAY'
wait 0.5
press Hub/MainMenu/Panel/ExitButton
wait 5
PLAY
)
for size in 1280x720 1024x768; do
  "$GAME" --assets "$HOLD" "${PICTURES[@]}" --scene "House Scene2" --autoplay --size "$size" \
    --screenshot "$OUT/parents/exit_hold_$size.png" --frames $((30 + 72)) >/dev/null
done

# The how-to-play panels with the most words, in the languages that run longest.
for size in 1280x720 1024x768; do
  for lang in de pt; do
    "$GAME" --lang "$lang" "${PICTURES[@]}" --size "$size" --scene "Room Scene" \
      --tap MenuButton --tap MainMenu/Panel/InstructionsButton \
      --screenshot "$OUT/parents/${lang}_bedroom_howto_$size.png" --frames 140 >/dev/null
    "$GAME" --lang "$lang" "${PICTURES[@]}" --size "$size" --scene "Living Room Scene 1" \
      --tap LivingRoom/MenuButton --tap LivingRoom/MainMenu/Panel/InstructionsButton \
      --screenshot "$OUT/parents/${lang}_living_room_howto_$size.png" --frames 140 >/dev/null
  done
done
echo "written to $OUT"

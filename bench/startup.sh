#!/usr/bin/env bash
# Whole-process start-up figures for the game against a bare SDL window (bench/bare_window.cpp),
# on a private Xvfb display, for the default render path and for the software one:
#   first frame   seconds from exec to the first presented frame
#   hub on screen seconds from exec to the hub's first frame, every picture of it drawn (the game's
#                 frame trace, LITTLEHOUSE_FRAME_TRACE); the bare window's is its first frame
#   RSS           VmRSS SETTLE seconds after the first frame
#   idle CPU      utime+stime over the next WINDOW seconds, as % of one core, nothing moving
# Each figure is the median of RUNS runs. Usage: bench/startup.sh
# Environment: BUILD_DIR (default build-bench), RUNS (5), SETTLE (5), WINDOW (5), NO_BUILD=1,
# GAME_ARGS (arguments for the game, e.g. "--assets DIR" to try other pictures).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
RUNS=${RUNS:-5}
SETTLE=${SETTLE:-5}
WINDOW=${WINDOW:-5}
GAME=$BUILD_DIR/littlehouse
BARE=$BUILD_DIR/bench/bare_window

if [ "${NO_BUILD:-0}" != 1 ]; then
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -DLITTLEHOUSE_BENCH=ON -DLITTLEHOUSE_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target littlehouse bare_window >/dev/null
fi
for p in "$GAME" "$BARE"; do
  [ -x "$p" ] || { echo "startup.sh: $p is missing" >&2; exit 1; }
done

WORK=$(mktemp -d)
XVFB_PID=
RUN_PID=
cleanup() {
  [ -n "$RUN_PID" ] && kill "$RUN_PID" 2>/dev/null && wait "$RUN_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A display number nobody uses; if another Xvfb takes it first, the next one.
DISPLAY_NUM=
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$XVFB_PID" 2>/dev/null; then
    DISPLAY_NUM=$n
    break
  fi
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
done
[ -n "$DISPLAY_NUM" ] || { echo "startup.sh: cannot start Xvfb" >&2; exit 1; }
export DISPLAY=":$DISPLAY_NUM" SDL_AUDIODRIVER=dummy
TCK=$(getconf CLK_TCK)

# utime+stime of a process, in clock ticks (fields 14 and 15; the name may hold spaces).
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  # shellcheck disable=SC2086 # split into fields on purpose
  set -- ${stat##*) }
  echo $((${12} + ${13}))
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; else print "nan" }'; }

# run NAME PATH PROGRAM: one run; appends "first rss_mb cpu_pct" to $WORK/NAME.PATH
run() {
  local name=$1 path=$2 prog=$3 frame="$WORK/frame" start="$WORK/start" trace="$WORK/trace"
  shift 3
  local args="$*"
  rm -f "$frame" "$start" "$trace"
  if [ "$path" = software ]; then
    set -- env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  else
    set -- env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION
  fi
  # shellcheck disable=SC2086 # the game's arguments are words
  (
    date +%s.%N >"$start"
    exec "$@" LITTLEHOUSE_FIRST_FRAME_FILE="$frame" LITTLEHOUSE_FRAME_TRACE="$trace" "$prog" $args >"$WORK/$name.log" 2>&1
  ) &
  RUN_PID=$!
  for _ in $(seq 300); do
    [ -s "$frame" ] && break
    kill -0 "$RUN_PID" 2>/dev/null || break
    sleep 0.05
  done
  if [ ! -s "$frame" ]; then
    echo "startup.sh: $name ($path) showed no frame; its output:" >&2
    cat "$WORK/$name.log" >&2
    exit 1
  fi
  sleep "$SETTLE"
  # Seconds from the first frame to the hub's (the bare window writes no trace: 0).
  local hub
  hub=$(awk '!/^#/ && $4 == "House" && $5 == "Scene2" { print $1; exit }' "$trace" 2>/dev/null || true)
  [ -n "$hub" ] || [ "$name" = bare ] || { echo "startup.sh: $name ($path) showed no hub" >&2; exit 1; }
  local rss t0 c0 t1 c1
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$RUN_PID/status")
  t0=$(date +%s.%N)
  c0=$(cpu_ticks "$RUN_PID")
  sleep "$WINDOW"
  t1=$(date +%s.%N)
  c1=$(cpu_ticks "$RUN_PID")
  kill "$RUN_PID"
  wait "$RUN_PID" 2>/dev/null || true
  RUN_PID=
  awk -v s="$(cat "$start")" -v f="$(cat "$frame")" -v h="${hub:-0}" -v r="$rss" \
    -v c=$((c1 - c0)) -v k="$TCK" -v t0="$t0" -v t1="$t1" \
    'BEGIN { printf "%.3f %.1f %.1f %.3f\n", f - s, r / 1024, 100 * c / k / (t1 - t0), f - s + h }' \
    >>"$WORK/$name.$path"
}

for path in default software; do
  for i in $(seq "$RUNS"); do
    # shellcheck disable=SC2086
    run game "$path" "$GAME" ${GAME_ARGS:-}
    run bare "$path" "$BARE"
    printf '.' >&2
  done
done
echo >&2

# col NAME PATH COLUMN: the median of one figure
col() { awk -v c="$3" '{ print $c }' "$WORK/$1.$2" | median; }

echo "Start-up on Xvfb 1280x800x24, $RUNS runs each, medians (SETTLE=${SETTLE}s, WINDOW=${WINDOW}s)"
printf '%-9s %-18s %9s %9s %10s %10s\n' path figure game bare game/bare game-bare
for path in default software; do
  i=1
  for figure in "first frame (s)" "RSS (MB)" "idle CPU (%)" "hub on screen (s)"; do
    g=$(col game "$path" $i)
    b=$(col bare "$path" $i)
    awk -v p="$path" -v f="$figure" -v g="$g" -v b="$b" 'BEGIN {
      printf "%-9s %-18s %9s %9s %10s %10s\n", p, f, g, b, (b > 0) ? sprintf("%.2f", g / b) : "-",
             sprintf((f ~ /\(s\)/) ? "%+.3f" : "%+.1f", g - b) }'
    i=$((i + 1))
  done
done

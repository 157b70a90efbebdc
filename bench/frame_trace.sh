#!/usr/bin/env bash
# Frame times of the whole game playing itself (--autoplay) in the window, on a private Xvfb:
# at 1280x720 (a window) and 3840x2160 (full screen), on the OpenGL path and the software one.
# The game writes one line per presented frame (LITTLEHOUSE_FRAME_TRACE, see
# src/platform/sdl/frame_trace.h); this prints, per run, the median and worst frame, the worst
# frame around each scene switch, the CPU the process used while playing and its peak RSS.
#   bench/frame_trace.sh
# Environment: BUILD_DIR (build-bench; "this" in the figures), OTHER_DIR (a second build, run at
# the same time on a display of its own, e.g. the tree before a change; "other"), SIZES ("1280x720 3840x2160"),
# PATHS ("gl software"), KEEP (a folder to keep the traces in), NO_BUILD=1.
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
SIZES=${SIZES:-1280x720 3840x2160}
PATHS=${PATHS:-gl software}
if [ "${NO_BUILD:-0}" != 1 ]; then
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" -DLITTLEHOUSE_BENCH=ON -DLITTLEHOUSE_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j8 --target littlehouse >/dev/null
fi
BUILDS=("$BUILD_DIR")
LABELS=(this)
if [ -n "${OTHER_DIR:-}" ]; then
  BUILDS+=("$OTHER_DIR")
  LABELS+=(other)
fi
for b in "${BUILDS[@]}"; do
  [ -x "$b/littlehouse" ] || { echo "frame_trace.sh: $b/littlehouse is missing" >&2; exit 1; }
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for p in "${PIDS[@]}" $(cat "$WORK/pids" 2>/dev/null); do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if [ -n "${KEEP:-}" ]; then mkdir -p "$KEEP" && cp "$WORK"/*.trace "$WORK"/*.log "$KEEP"/ 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# xvfb SIZE: starts a private Xvfb of that size on a free display; prints the display number.
xvfb() {
  local n
  for n in $(seq 150 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # Claimed here first: two runs side by side must not start on the same free display.
    mkdir "$WORK/display$n" 2>/dev/null || continue
    Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp >"$WORK/xvfb$n.log" 2>&1 &
    local pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$pid" 2>/dev/null; then
      tr -d ' ' <"/tmp/.X$n-lock" >>"$WORK/pids"
      echo "$n $pid"
      return
    fi
    kill "$pid" 2>/dev/null || true
  done
  return 1
}

# play BUILD SIZE PATH NAME: one whole autoplay; writes $WORK/NAME.trace and $WORK/NAME.proc.
play() {
  local build=$1 size=$2 path=$3 name=$4 d x args=
  read -r d x < <(xvfb "$size")
  [ "$size" = 1280x720 ] || args=--fullscreen
  if [ "$path" = software ]; then
    set -- env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
  else
    set -- env -u SDL_FRAMEBUFFER_ACCELERATION SDL_RENDER_DRIVER=opengl
  fi
  local start
  start=$(date +%s.%N)
  # shellcheck disable=SC2086
  "$@" DISPLAY=":$d" SDL_AUDIODRIVER=dummy LITTLEHOUSE_FRAME_TRACE="$WORK/$name.trace" \
    "$build/littlehouse" --autoplay $args >"$WORK/$name.log" 2>&1 &
  local pid=$!
  echo "$pid" >>"$WORK/pids"
  # The autoplay ends back at the house after the bedroom; a few seconds there, then stop.
  for _ in $(seq 600); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    awk '$4 == "Room" { r = 1 } r && $4 == "House" { f = 1 } END { exit !f }' \
      "$WORK/$name.trace" 2>/dev/null && break
  done
  sleep 3
  local stat ticks
  stat=$(cat "/proc/$pid/stat")
  # shellcheck disable=SC2086
  set -- ${stat##*) }
  ticks=$((${12} + ${13}))
  awk -v t="$ticks" -v k="$(getconf CLK_TCK)" -v s="$start" -v e="$(date +%s.%N)" \
    -v h="$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")" \
    'BEGIN { printf "%.1f %.1f\n", 100 * t / k / (e - s), h / 1024 }' >"$WORK/$name.proc"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The server's own pid, from its lock file.
  x=$(tr -d ' ' <"/tmp/.X$d-lock" 2>/dev/null || echo "$x")
  kill "$x" 2>/dev/null || true
}

# report NAME: the figures of one run.
report() {
  local t=$WORK/$1.trace
  local cpu hwm median
  read -r cpu hwm <"$WORK/$1.proc"
  median=$(awk '!/^#/ { print $2 }' "$t" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v name="$1" -v cpu="$cpu" -v hwm="$hwm" -v median="$median" '
    /^#/ { renderer = $3 " " $4; next }
    { n++; work[n] = $2; gap[n] = $3; scene[n] = $4 " " $5 " " $6 " " $7; sub(/ +$/, "", scene[n]) }
    END {
      worst = 0
      for (i = 1; i <= n; i++) if (work[i] > worst) { worst = work[i]; at = scene[i] }
      printf "%s (%s): %d frames, median %.1f ms, worst %.1f ms (%s), CPU %s %%, peak RSS %s MB\n",
             name, renderer, n, median, worst, at, cpu, hwm
      # A switch: the frame before it (the loading picture) and the first 10 of the new scene.
      # The gap to the frame before is mostly the loading picture held on purpose.
      worstSwitch = 0
      for (i = 2; i <= n; i++) if (scene[i] != scene[i - 1]) {
        w = work[i - 1]
        for (j = i; j <= n && j < i + 10 && scene[j] == scene[i]; j++) if (work[j] > w) w = work[j]
        if (w > worstSwitch) worstSwitch = w
        printf "  %-22s -> %-22s worst %6.1f ms; shown %6.1f ms after the frame before\n",
               scene[i - 1], scene[i], w, gap[i]
      }
      printf "  worst frame at a switch: %.1f ms\n", worstSwitch
    }' "$t"
}

for size in $SIZES; do
  for path in $PATHS; do
    for i in "${!BUILDS[@]}"; do
      play "${BUILDS[$i]}" "$size" "$path" "${LABELS[$i]}.$size.$path" &
      PIDS+=($!)
    done
    for p in "${PIDS[@]}"; do wait "$p"; done
    PIDS=()
    for label in "${LABELS[@]}"; do report "$label.$size.$path"; done
  done
done

#!/usr/bin/env bash
# Figures of the SDL window host, measured on a virtual X server with the
# window test's probe program (built with the tests in the build directory $1):
#   present_1280x1024x32_vs_memcpy  converting and uploading one full page,
#                                   over a memcpy of the same bytes
#   idle_cpu_percent                CPU time of the probe idling in 640x480x32
#                                   for 10 s, as a percentage of one core
set -euo pipefail
build=${1:?usage: bench_sdl.sh BUILD_DIR}
probe=$build/tests/sdl_probe
[ -x "$probe" ] || exit 0  # built without SDL2: nothing to measure
command -v Xvfb >/dev/null || { echo "bench_sdl.sh: Xvfb is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
idler=""
cleanup() {
  [ -n "$idler" ] && kill "$idler" 2>/dev/null && wait "$idler" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number once it listens.
exec {fd}>"$work/display"
Xvfb -displayfd "$fd" -screen 0 1600x1200x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec {fd}>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "bench_sdl.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

timeout 60 "$probe" 1280x1024x32 --bench-present 100 | grep '^present_'

"$probe" 640x480x32 >"$work/idle.out" 2>"$work/idle.err" &
idler=$!
for _ in $(seq 100); do grep -q '^mode ' "$work/idle.out" && break; sleep 0.1; done
sleep 1  # the window appears and the first picture is presented
ticks() { awk '{ print $14 + $15 }' "/proc/$idler/stat"; }
before=$(ticks)
sleep 10
after=$(ticks)
awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "idle_cpu_percent: %.2f\n", 100 * t / hz / 10 }'

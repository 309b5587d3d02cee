#!/usr/bin/env bash
# Figures of the SDL window host, measured on a virtual X server (programs
# from the build directory $1):
#   present_changed_1280x1024x32_vs_memcpy  the present_bench program (ratio.h)
#   idle_cpu_percent                        CPU time of the window test's probe
#                                           idling in 640x480x32, as a percentage
#                                           of one core: five 2 s samples
set -euo pipefail
build=${1:?usage: bench_sdl.sh BUILD_DIR}
probe=$build/tests/sdl_probe
present=$build/bench/present_bench
[ -x "$probe" ] && [ -x "$present" ] || exit 0  # built without SDL2: nothing to measure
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

timeout 300 "$present"

"$probe" 640x480x32 >"$work/idle.out" 2>"$work/idle.err" &
idler=$!
for _ in $(seq 100); do grep -q '^mode ' "$work/idle.out" && break; sleep 0.1; done
sleep 1  # the window appears and the first picture is presented
ticks() { awk '{ print $14 + $15 }' "/proc/$idler/stat"; }
samples=()
for _ in 1 2 3 4 5; do
  before=$(ticks)
  sleep 2
  after=$(ticks)
  samples+=("$((after - before))")
done
printf '%s\n' "${samples[@]}" | sort -n | awk -v hz="$(getconf CLK_TCK)" '
  { v[NR] = 100 * $1 / hz / 2 }
  END { printf "idle_cpu_percent: %.2f (%.2f-%.2f)  absolute: CPU time of the window host idling in 640x480x32, percent of one core, median of five 2 s samples; lower is better\n", v[3], v[1], v[5] }'

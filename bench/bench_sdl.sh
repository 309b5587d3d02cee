#!/usr/bin/env bash
# Figures of the SDL window host, measured on a virtual X server (programs
# from the build directory $1):
#   present_*                               the present_bench program (ratio.h),
#                                           by the path the host picks there (the
#                                           window's surface), then
#   present_changed_vs_copy_software_renderer  again with SDL_RENDER_DRIVER=software,
#                                           the texture path
#   idle_cpu_percent                        CPU time of the demonstration program
#                                           idling in a 640x480x32 window, as a
#                                           percentage of one core: five 2 s samples
#   moving_cpu_percent                      the same while the mouse moves over the
#                                           window 20 times a second: five 3 s samples
set -euo pipefail
build=$(cd "${1:?usage: bench_sdl.sh BUILD_DIR}" && pwd)
demo=$build/demo/vesademo
present=$build/bench/present_bench
[ -x "$demo" ] && [ -x "$present" ] || exit 0  # built without SDL2: nothing to measure
command -v xdotool >/dev/null || { echo "bench_sdl.sh: xdotool is missing (scripts/install-deps)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "bench_sdl.sh: Xvfb is missing (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
xvfb=""
program=""
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null || true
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
# A virtual X server draws with the processor, so the host leaves the
# renderer it would be given for the window's surface; a renderer asked for
# by name is kept, and the texture path is timed.
SDL_RENDER_DRIVER=software timeout 300 "$present" --filter=present_changed_vs_copy

# The demonstration at 640 x 480 x 32 (menu choice 2), in a directory of its own.
(cd "$work" && exec "$demo" --resolution 2 --depth 32 </dev/null >"$work/demo.out" 2>"$work/demo.err") &
program=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^vesademo' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "bench_sdl.sh: the demonstration's window did not appear:" >&2; cat "$work/demo.err" >&2; exit 1; }
sleep 1  # the first picture is presented

ticks() { awk '{ print $14 + $15 }' "/proc/$program/stat"; }

# Prints "name: median (min-max)  text" for samples of CPU ticks each taken over seconds s.
report() {  # name, seconds, text, samples...
  local name=$1 seconds=$2 text=$3
  shift 3
  printf '%s\n' "$@" | sort -n | awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v name="$name" -v text="$text" '
    { v[NR] = 100 * $1 / hz / s }
    END { printf "%s: %.2f (%.2f-%.2f)  %s\n", name, v[int((NR + 1) / 2)], v[1], v[NR], text }'
}

samples=()
for _ in 1 2 3 4 5; do
  before=$(ticks)
  sleep 2
  after=$(ticks)
  samples+=("$((after - before))")
done
report idle_cpu_percent 2 "absolute: CPU time of the demonstration idling in a 640x480x32 window, percent of one core, median of five 2 s samples; lower is better" "${samples[@]}"

# Sixty moves a twentieth of a second apart, round a circle that crosses the
# desktop, the forms and their controls: one xdotool, so starting it costs once.
moves=()
for i in $(seq 0 59); do
  read -r x y < <(awk -v i="$i" 'BEGIN { a = i * 6.2832 / 60; printf "%d %d\n", 320 + 250 * cos(a), 240 + 200 * sin(a) }')
  moves+=(mousemove --window "$window" "$x" "$y" sleep 0.05)
done
samples=()
for _ in 1 2 3 4 5; do
  before=$(ticks)
  xdotool "${moves[@]}"
  after=$(ticks)
  samples+=("$((after - before))")
done
report moving_cpu_percent 3 "absolute: CPU time of the demonstration while the mouse moves over its 640x480x32 window 20 times a second, percent of one core, median of five 3 s samples; lower is better" "${samples[@]}"

#!/usr/bin/env bash
# Figures of the browser host (bench/web_figures.js says what each is),
# measured in headless Chromium on the page scripts/web builds beside the
# web page test's, in the build directory $1:
#   web_idle_cpu_percent    CPU time of the browser showing the idle demonstration
#   web_input_to_frame_ms   from an input event to the canvas showing what it changed
set -euo pipefail
build=$(cd "${1:?usage: bench_web.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
page=$build/tests/web-page
"$here/../scripts/web" --out "$page" >/dev/null || { echo "bench_web.sh: the page did not build (log: $page-build/build.log)" >&2; exit 1; }
timeout 300 node "$here/web_figures.js" "$page"

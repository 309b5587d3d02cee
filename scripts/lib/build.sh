# The one build step every script that builds shares, sourced from the top
# of the tree: the packages (scripts/install-deps), then one of the three
# build trees configured and built.
#
#   . scripts/lib/build.sh
#   build_tree release                       build/release, every target
#   build_tree sanitize --target soak        build/sanitize, one target
#
# The trees:
#   release   optimised with debug information: the demo, the benchmarks
#   sanitize  Debug under AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      clang with libFuzzer, the fuzz targets (scripts/fuzz)
# Arguments after the tree's name go to `cmake --build`.
#
# What the steps print goes to a log: $build_log when the caller sets it
# (appended to), otherwise <tree>/build.log (written afresh). Quiet when all
# goes well; a failure prints "building <tree> ... FAILED", the errors and
# the log's name, and returns 1. With build_progress=1 the "building
# <tree> ... " line is printed before the build and "ok" after it.
#
# log_command LOG COMMAND... runs a command the same way: its output
# appended to LOG after a line naming it; false when it fails.

build_tree() {  # release | sanitize | fuzz, cmake --build arguments...
  local name=$1; shift
  local tree=build/$name
  local configure=(cmake -S . -B "$tree")
  case "$name" in
    release) configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
    sanitize) configure+=(-DCMAKE_BUILD_TYPE=Debug -DTOOLKIT_SANITIZE=ON -DTOOLKIT_BENCH=OFF) ;;
    fuzz) configure=(env CXX=clang++ "${configure[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOOLKIT_FUZZ=ON
                     -DTOOLKIT_BENCH=OFF) ;;
    *) echo "build_tree: no build tree called '$name' (release, sanitize or fuzz)" >&2; return 2 ;;
  esac
  local log=${build_log:-$tree/build.log}
  mkdir -p "$tree" "$(dirname "$log")"
  if [ -n "${build_log:-}" ]; then : >>"$log"; else : >"$log"; fi
  scripts/install-deps "$log" || return 1

  local start
  start=$(wc -l <"$log")
  [ "${build_progress:-0}" = 1 ] && printf 'building %s ... ' "$tree"
  if log_command "$log" "${configure[@]}" && log_command "$log" cmake --build "$tree" -j "$(nproc)" "$@"; then
    [ "${build_progress:-0}" = 1 ] && echo ok
    return 0
  fi
  [ "${build_progress:-0}" = 1 ] || printf 'building %s ... ' "$tree"
  echo "FAILED (full log: $log)"
  # The compiler's and the linker's errors, or the end of the log when there are none.
  local added
  added=$(tail -n +"$((start + 1))" "$log")
  local errors='error|Error|undefined reference'
  if grep -q -E "$errors" <<<"$added"; then
    grep -E -A4 "$errors" <<<"$added" | head -n 200 || true
  else
    tail -n 40 <<<"$added"
  fi
  return 1
}

log_command() {  # log, command...
  local log=$1; shift
  echo "\$ $*" >>"$log"
  "$@" >>"$log" 2>&1
}

#!/usr/bin/env bash
# The soak's speed in the optimised build (the soak program from the build
# directory $1), invariants checked after every pass:
#   soak_passes_per_second_release  passes per second of five 3 s runs of
#                                   seed 1, median (min-max); report only
set -euo pipefail
build=${1:?usage: bench_soak.sh BUILD_DIR}
soak=$build/tests/soak/soak
[ -x "$soak" ] || exit 0
for _ in 1 2 3 4 5; do
  "$soak" --seed 1 --seconds 3 | sed -n 's/.*(\([0-9]*\) passes per second).*/\1/p'
done | sort -n | awk '
  { v[NR] = $1 }
  END { printf "soak_passes_per_second_release: %d (%d-%d)  absolute: passes of the whole demonstration per second, seeded random input, every invariant checked after each pass; higher is better\n", v[3], v[1], v[5] }'

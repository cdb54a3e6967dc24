#!/usr/bin/env bash
# Wall time of the acceptance suite (tests/acceptance) run by kirvrun with -j 1, 2, 4 and 8,
# each run ROUNDS times [3]; prints the times of every run and the best of each -j.
#   bench/runner/suite_times.sh BIN [ROUNDS]      BIN: the build's bin folder
set -u
bin=$(cd "${1:?usage: suite_times.sh BIN [ROUNDS]}" && pwd)
rounds=${2:-3}
top=$(cd "$(dirname "$0")/../.." && pwd)
printf '%-6s %s\n' "-j" "wall seconds (best first), $(nproc) cores"
for j in 1 2 4 8; do
  times=()
  for ((r = 0; r < rounds; r++)); do
    start=$(date +%s.%N)
    "$bin/kirvrun" -j $j --macros "$top/tests/rexxlib" "$top/tests/acceptance" > /dev/null ||
      { echo "the suite failed with -j $j" >&2; exit 1; }
    end=$(date +%s.%N)
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')")
  done
  printf '%-6s %s\n' "$j" "$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')"
done

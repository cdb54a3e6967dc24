#!/usr/bin/env bash
# Memory per desktop: N desktops in parallel under kirvrun (-j N, default 50), each with its
# shell, the server and the acceptance suite's application, measured while all N run
# (hold.rex, pss_desk.sh).  Prints every desktop's line and the mean and largest PSS.
#   bench/runner/pss.sh BIN [N]
set -u
bin=$(cd "${1:?usage: pss.sh BIN [N]}" && pwd)
n=${2:-50}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/kirvrun-pss.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/scripts" "$tmp/marks"
# Copies of hold.rex that find the application and pss_desk.sh here.
for ((i = 1; i <= n; i++)); do
  sed "s|here'/|'$here/|g" "$here/hold.rex" > "$tmp/scripts/hold$i.rex"
done
BENCH_DIR=$tmp/marks BENCH_N=$n "$bin/kirvrun" -j "$n" --timeout 240 "$tmp/scripts" > "$tmp/run.txt"
rc=$?
tail -n 1 "$tmp/run.txt"
[ $rc -eq 0 ] || { cat "$tmp/run.txt"; exit 1; }
sort -k2 -n "$tmp/marks/pss.txt"
awk '{ s += $2; if ($2 > m) m = $2 } END { printf "%d desktops: mean %.1f MB, largest %.1f MB PSS each (MB = 1024 kB)\n", NR, s / NR / 1024, m / 1024 }' "$tmp/marks/pss.txt"

#!/usr/bin/env bash
# Prints one line with the proportional set size (PSS, kB) of the processes of the desktop
# named by PMDESK: the desktop (the daemon pmdesk, the shell pmshell, the server kirv, the
# application pmapp) and the runner's share (kirvrun's inside part, regina and this
# measurement's shell are left out of the desktop's figure).  The daemon does not carry PMDESK
# in its environment: it is the parent of kirvrun's inside part.
#   DESK TOTAL_DESKTOP_KB pmdesk=KB pmshell=KB kirv=KB pmapp=KB runner=KB
set -u
declare -A kb
runner=0
pss() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
for p in $(grep -lzx "PMDESK=$PMDESK" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3); do
  [ "$p" = $$ ] && continue
  name=$(cat /proc/$p/comm 2>/dev/null) || continue
  v=$(pss $p); v=${v:-0}
  case $name in
    pmshell|kirv|pmapp) kb[$name]=$(( ${kb[$name]:-0} + v )) ;;
    kirvrun) runner=$((runner + v)); d=$(cut -d' ' -f4 /proc/$p/stat); kb[pmdesk]=$(pss $d) ;;
    regina) runner=$((runner + v)) ;;
  esac
done
total=$(( ${kb[pmdesk]:-0} + ${kb[pmshell]:-0} + ${kb[kirv]:-0} + ${kb[pmapp]:-0} ))
echo "$PMDESK $total pmdesk=${kb[pmdesk]:-0} pmshell=${kb[pmshell]:-0} kirv=${kb[kirv]:-0}" \
     "pmapp=${kb[pmapp]:-0} runner=$runner"

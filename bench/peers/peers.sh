#!/usr/bin/env bash
# peers.sh: what other tools pay to find a push button in a window of about 50 controls and
# click it, on this machine, under Xvfb, against the GTK 3 window of peerapp.py (title "Fifty",
# button "B39"):
#   - xdotool: one process per find + click (`xdotool search --name ^Fifty$ mousemove --window
#     %1 X Y click --delay 0 1`, X Y the button's centre asked once), the wall time of the
#     process, median of ROUNDS (without --delay 0 the click waits 100 ms more);
#   - AT-SPI: find (a tree walk from the desktop, the cache cleared) + the button's click action
#     in one process already connected (atspi_click.py), median of ROUNDS; and the same with
#     the client's cache kept from round to round.
# Every click is checked to have reached the application. Compare with server_bench's
# "SELECT_WINDOW + PUSHBUTTON_CLICK without the looks". Needs xvfb, xdotool, at-spi2-core,
# python3-gi, gir1.2-atspi-2.0 and gir1.2-gtk-3.0 (not in ./run's list: run by hand).
#   bench/peers/peers.sh [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rounds=${1:-200}
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
display=:$((100 + $$ % 800))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.05; done
export DISPLAY=$display

# Both peers run in one D-Bus session, so that the application joins the accessibility bus.
dbus-run-session -- bash -s "$here" "$tmp" "$rounds" <<'INNER'
set -euo pipefail
here=$1 tmp=$2 rounds=$3
export GTK_A11Y=atspi NO_AT_BRIDGE=0
/usr/bin/python3 "$here/peerapp.py" "$tmp/clicks" >"$tmp/app.log" 2>&1 &
app=$!
for _ in $(seq 200); do xdotool search --name '^Fifty$' >/dev/null 2>&1 && break; sleep 0.05; done
read -r x y < <(/usr/bin/python3 "$here/atspi_click.py" where)   # B39's centre, asked once
: > "$tmp/clicks"
/usr/bin/python3 - "$rounds" "$x" "$y" <<'PY'
import subprocess, sys, time
rounds, x, y = int(sys.argv[1]), sys.argv[2], sys.argv[3]
t = []
for _ in range(rounds):
    t0 = time.perf_counter()
    subprocess.run(["xdotool", "search", "--name", "^Fifty$", "mousemove", "--window", "%1",
                    x, y, "click", "--delay", "0", "1"], check=True, stdout=subprocess.DEVNULL)
    t.append((time.perf_counter() - t0) * 1000)
t.sort()
print("xdotool search + click, one process:  %.2f ms (median of %d)" % (t[len(t) // 2], rounds))
PY
sleep 0.5
echo "  clicks that reached the application: $(wc -l < "$tmp/clicks") of $rounds ($(sort -u "$tmp/clicks" | tr '\n' ' '))"
: > "$tmp/clicks"
m=$(/usr/bin/python3 "$here/atspi_click.py" "$rounds")
echo "AT-SPI find + action, one process:    $m ms (median of $rounds)"
sleep 0.5
echo "  clicks that reached the application: $(wc -l < "$tmp/clicks") of $rounds ($(sort -u "$tmp/clicks" | tr '\n' ' '))"
: > "$tmp/clicks"
m=$(/usr/bin/python3 "$here/atspi_click.py" "$rounds" cached)
echo "AT-SPI find + action, cache kept:     $m ms (median of $rounds)"
sleep 0.5
echo "  clicks that reached the application: $(wc -l < "$tmp/clicks") of $rounds ($(sort -u "$tmp/clicks" | tr '\n' ' '))"
kill $app
INNER

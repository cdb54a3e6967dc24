#!/usr/bin/python3
# atspi_click.py: AT-SPI find + action, ROUNDS times in one process already connected to the
# accessibility bus: from the desktop, find the application's frame titled "Fifty" and in it the
# push button "B39" (a walk of the tree, the cache cleared before each round so that every find
# asks the application), then do its first action (click). Prints the median in milliseconds.
# With a second argument "cached" the cache is kept: the walk after the first round reads what
# the client already has. With "where" instead of ROUNDS: prints the button's centre in the
# window's coordinates.
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402



def find(node, role, name):
    if node.get_role() == role and node.get_name() == name:
        return node
    for i in range(node.get_child_count()):
        found = find(node.get_child_at_index(i), role, name)
        if found is not None:
            return found
    return None


desktop = Atspi.get_desktop(0)
if sys.argv[1] == "where":
    for i in range(desktop.get_child_count()):
        frame = find(desktop.get_child_at_index(i), Atspi.Role.FRAME, "Fifty")
        if frame is not None:
            e = find(frame, Atspi.Role.PUSH_BUTTON, "B39").get_extents(Atspi.CoordType.WINDOW)
            print(e.x + e.width // 2, e.y + e.height // 2)
            sys.exit(0)
    sys.exit("atspi_click: no frame \"Fifty\"")
rounds = int(sys.argv[1])
cached = len(sys.argv) > 2 and sys.argv[2] == "cached"
times = []
for _ in range(rounds):
    if not cached:
        desktop.clear_cache()
    t0 = time.perf_counter()
    frame = None
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        frame = find(app, Atspi.Role.FRAME, "Fifty")
        if frame is not None:
            break
    button = find(frame, Atspi.Role.PUSH_BUTTON, "B39") if frame is not None else None
    if button is None:
        sys.exit("atspi_click: no button B39 in a frame \"Fifty\"")
    button.do_action(0)
    times.append((time.perf_counter() - t0) * 1000)
times.sort()
print("%.2f" % times[len(times) // 2])

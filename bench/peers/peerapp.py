#!/usr/bin/python3
# peerapp.py: the peers' target, a GTK 3 window like server_bench's dialog: title "Fifty", 40 push
# buttons B0..B39 and 10 labels S0..S9. Every click of a button appends its label to the file
# given as the first argument, so the measurement can check that the clicks took effect.
import sys

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

log = open(sys.argv[1], "a", buffering=1)
win = Gtk.Window(title="Fifty")
grid = Gtk.Grid()
for i in range(40):
    b = Gtk.Button(label="B%d" % i)
    b.connect("clicked", lambda w: log.write(w.get_label() + "\n"))
    grid.attach(b, i % 20, i // 20, 1, 1)
for i in range(10):
    grid.attach(Gtk.Label(label="S%d" % i), i, 2, 1, 1)
win.add(grid)
win.connect("destroy", Gtk.main_quit)
win.show_all()
Gtk.main()

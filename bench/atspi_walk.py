#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Walks the running Tarvex window's accessibility tree through AT-SPI, as a screen reader
# reads it: every object's name, role, states and text, one question at a time. Prints the
# objects walked and the time the walk took. Usage: atspi_walk.py [--with-lists]
import sys
import time

import pyatspi


def find_application(name, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name and app.name.lower() == name:
                return app
        time.sleep(0.2)
    raise SystemExit(f"no application named {name} on the accessibility bus")


def walk(node, with_lists, counts):
    counts["objects"] += 1
    node.name
    role = node.getRole()
    node.getState().getStates()
    try:
        text = node.queryText()
        text.getText(0, min(text.characterCount, 4096))
    except NotImplementedError:
        pass
    # The entries of a drop-down list (512 port names) are walked only when asked for.
    if role == pyatspi.ROLE_LIST and not with_lists and node.parent is not None \
            and node.parent.getRole() == pyatspi.ROLE_COMBO_BOX:
        return
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, with_lists, counts)


def main():
    with_lists = "--with-lists" in sys.argv
    app = find_application("tarvex")
    counts = {"objects": 0}
    start = time.monotonic()
    walk(app, with_lists, counts)
    elapsed = time.monotonic() - start
    what = "with the drop-down lists' entries" if with_lists else "without the drop-down lists"
    print(f"   accessibility walk {what}: {counts['objects']} objects in {elapsed:.2f} s "
          f"({1000 * elapsed / max(counts['objects'], 1):.1f} ms an object)")


main()

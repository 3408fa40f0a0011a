#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as a screen reader meets it: on a private D-Bus session under Xvfb, with the
# AT-SPI bus, the real tarvex is walked object by object (bench/atspi_walk.py), idle and while
# a board streams at 3,000,000 baud. Prints the walk's time; asserts nothing.
# Usage: bench/accessibility.sh [BIN]   (BIN: the folder of tarvex and virtual-board)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-$PWD/build/bin}
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ "${TARVEX_A11Y_SESSION:-}" != 1 ]; then
    export TARVEX_A11Y_SESSION=1
    exec dbus-run-session -- "$0" "$bin"
fi
work=$(mktemp -d)
display=:79
Xvfb $display -screen 0 1280x760x24 >/dev/null 2>&1 &
pids=($!)
board=""; app=""
trap 'kill $app $board "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
export DISPLAY=$display
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=($!)
sleep 1
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1

session() { # MODE: idle or streaming
    rm -rf "${work:?}"/*
    cp "$bin/tarvex" "$work/"
    printf '[SYSTEM]\nLanguage=2\nBaudRate=3000000\n' > "$work/Pellum.cfg"
    if [ "$1" = streaming ]; then
        "$bin/virtual-board" --ports "$work/ports" --name COM1 stream --rate 300000 \
            --seconds 600 >/dev/null &
    else
        "$bin/virtual-board" --ports "$work/ports" --name COM1 echo >/dev/null &
    fi
    board=$!
    "$work/tarvex" 2>/dev/null &
    app=$!
    sleep 2
    wid=$(xdotool search --sync --onlyvisible --class tarvex | head -1)
    xdotool mousemove --window "$wid" 504 230 click 1 # the OFF toggle
    sleep 1
    echo "== $1 (port ON)"
    /usr/bin/python3 bench/atspi_walk.py
    [ "$1" = idle ] && /usr/bin/python3 bench/atspi_walk.py --with-lists
    kill $app; wait $app 2>/dev/null || true
    kill $board; wait $board 2>/dev/null || true
}
session idle
session streaming

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the README's pictures: the real program under Xvfb, in Chinese and in English, showing
# a few hex lines from the virtual board. Writes docs/tarvex-zh.png and docs/tarvex-en.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xdotool
scripts/build.sh >/dev/null

work=$(mktemp -d)
# Xvfb picks a display nobody holds and says which; with a taken one the program would start
# on somebody else's screen.
Xvfb -displayfd 3 -screen 0 1280x760x24 -nolisten tcp 3>"$work.display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work" "$work.display"' EXIT
for _ in $(seq 50); do [ -s "$work.display" ] && break; sleep 0.1; done
[ -s "$work.display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
display=:$(cat "$work.display")

shoot() { # language code, output file
    rm -rf "$work"/*
    cp build/bin/tarvex "$work/"
    printf '[SYSTEM]\nLanguage=%s\nBaudRate=115200\n[LIST]\ncount=3\n' "$1" > "$work/Pellum.cfg"
    printf '[cmd0]\nprj=LED\ncmd=59 48 01 FE\ntxt=blink\n' >> "$work/Pellum.cfg"
    printf '[cmd1]\nprj=Motor\ncmd=59 48 02 10 00\ntxt=speed 16\n' >> "$work/Pellum.cfg"
    printf '[cmd2]\nprj=Reset\ncmd=59 48 FF\ntxt=reboot the board\n' >> "$work/Pellum.cfg"
    build/bin/virtual-board --ports "$work/ports" --name COM1 stream --rate 200 --seconds 30 >/dev/null &
    local board=$!
    DISPLAY=$display "$work/tarvex" &
    local app=$!
    sleep 2
    # The ON/OFF toggle sits at 480,192 in the window's client area, under the menu bar.
    local wid
    wid=$(DISPLAY=$display xdotool search --sync --onlyvisible --class tarvex | head -1)
    DISPLAY=$display xdotool mousemove --window "$wid" 504 230 click 1
    sleep 2.5
    DISPLAY=$display import -window root -crop 897x520+369+195 "$2"
    kill $app $board 2>/dev/null || true
    wait $app $board 2>/dev/null || true
}

mkdir -p docs
shoot 1 docs/tarvex-zh.png
shoot 2 docs/tarvex-en.png
echo "wrote docs/tarvex-zh.png and docs/tarvex-en.png"

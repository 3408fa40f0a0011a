#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The terminal view against the terminals a Linux user would use instead, in one run: Tarvex in
# its terminal view, tio in xterm, and GtkTerm (a VTE terminal), each on its own Xvfb, fed the
# same text with escape sequences (bench/terminal-stream.py: colours, cursor moves, a
# full-screen program's redraws) from a virtual board at 921600 and 3,000,000 baud. Prints CPU
# seconds per MB (program plus its X server), the bytes the line could not take, Tarvex's
# ratios, and Tarvex's CPU at rest in the terminal view. Nothing here asserts a time.
# Usage: bench/terminal-side-by-side.sh [--size BYTES] [--bin DIR]
set -euo pipefail
called_from=$PWD
cd "$(dirname "$0")/.."
size=10000000
bin=""
while [ $# -gt 0 ]; do
    case "$1" in
    --size) size=${2:?--size needs a number}; shift ;;
    --bin) bin=$(cd "$called_from" && cd "${2:?--bin needs a folder}" && pwd); shift ;;
    *) sed -n 's/^# Usage: //p' "$0" >&2; exit 2 ;;
    esac
    shift
done
scripts/install-deps.sh gtkterm tio xterm xdotool python3
if [ -z "$bin" ]; then
    bin=$PWD/build/bin
    [ -x "$bin/tarvex" ] && [ -x "$bin/virtual-board" ] || nice scripts/build.sh >/dev/null
fi

work=$(mktemp -d /tmp/terminal-side-by-side.XXXXXX)
board="" xvfb=""
apps=()
cleanup() {
    set +e
    for pid in "${apps[@]}" $board $xvfb; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
    rm -rf "$work"
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/tarvex/ports"
chmod 700 "$XDG_RUNTIME_DIR"
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus NO_AT_BRIDGE=1
unset DISPLAY QT_QPA_PLATFORM
cp "$bin/tarvex" "$work/tarvex/"
python3 bench/terminal-stream.py "$size" >"$work/stream"
ticks=$(getconf CLK_TCK)
bench=terminal-side-by-side
. bench/own-display.sh

# The board: the stream at $1 bytes a second once a program opens the line; sets $device.
start_board() {
    rm -f "$work/tarvex/ports/COM1"
    "$bin/virtual-board" --ports "$work/tarvex/ports" --name COM1 replay "$work/stream" --rate "$1" \
        >"$work/board.out" &
    board=$!
    await "$work/board.out" '^device: ' || { echo "terminal-side-by-side: no board" >&2; exit 1; }
    device=$(sed -n 's/^device: //p' "$work/board.out")
}
window_of() {
    local wid=""
    for _ in $(seq 100); do
        wid=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | head -1) && [ -n "$wid" ] && break
        sleep 0.1
    done
    echo "$wid"
}
# Starts $program on $device at $1 baud with its port open; sets $apps.
start_program() {
    local baud=$1 wid
    case $program in
    tarvex)
        printf '[SYSTEM]\nLanguage=2\nSerialPort=1\nBaudRate=%s\n[MODES]\nTerminalView=1\n' "$baud" \
            >"$work/tarvex/Pellum.cfg"
        "$work/tarvex/tarvex" >/dev/null 2>&1 &
        apps=($!)
        wid=$(window_of tarvex)
        sleep 1
        xdotool mousemove --window "$wid" 504 230 click 1 ;; # ON
    xterm)
        xterm -geometry 80x24 -e tio -b "$baud" "$device" >/dev/null 2>&1 &
        apps=($!)
        window_of xterm >/dev/null
        apps+=($(pgrep -P "${apps[0]}" tio || true)) ;;
    gtkterm)
        printf '[default]\nport\t= %s\nspeed\t= %s\nbits\t= 8\nstopbits\t= 1\nparity\t= none\nflow\t= none\nfont\t= "Monospace 12"\nterm_scrollback\t= 10000\n' \
            "$device" "$baud" >"$XDG_CONFIG_HOME/.gtktermrc"
        gtkterm --port "$device" --speed "$baud" --disable-port-lock >/dev/null 2>&1 &
        apps=($!)
        window_of gtkterm >/dev/null ;;
    esac
}
stop_program() {
    kill "${apps[@]}" 2>/dev/null || true
    sleep 0.5
    kill -KILL "${apps[@]}" 2>/dev/null || true
    wait "${apps[@]}" 2>/dev/null || true
    apps=()
}
# One stream: sets $spm (CPU s/MB) and $lost (% of the bytes the line could not take).
feed() {
    local baud=$1 a0 a1 sent dropped
    start_x
    start_board $((baud / 10))
    start_program "$baud"
    a0=$(cpu "${apps[@]}" $xvfb)
    # The stream's time at its rate and some: a program that never opens the line (a rate it
    # does not offer) sends the board nothing.
    local deadline=$((SECONDS + 20 + 3 * size / (baud / 10) / 2))
    while kill -0 $board 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.2; done
    if kill -0 $board 2>/dev/null; then
        kill $board; wait $board 2>/dev/null || true
        board=""
        stop_program
        stop_x
        spm=cannot lost=-
        return
    fi
    wait $board 2>/dev/null || true
    board=""
    sleep 1 # what the program still had to draw
    a1=$(cpu "${apps[@]}" $xvfb)
    stop_program
    stop_x
    sent=$(sed -n 's/^sent \([0-9]*\) bytes.*/\1/p' "$work/board.out")
    dropped=$(sed -n 's/.*dropped \([0-9]*\).*/\1/p' "$work/board.out")
    read -r spm lost < <(awk -v a=$((a1 - a0)) -v t="$ticks" -v s="${sent:-0}" -v d="${dropped:-0}" \
        'BEGIN { printf "%.3f %.2f\n", (s > 0 ? a / t / (s / 1e6) : 0), (s + d > 0 ? 100 * d / (s + d) : 0) }')
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "peers: tio $(dpkg-query -W -f='${Version}' tio) in xterm $(dpkg-query -W -f='${Version}' xterm)," \
    "GtkTerm $(dpkg-query -W -f='${Version}' gtkterm); Tarvex from $bin; $size bytes a stream"
declare -A cell loss
for baud in 921600 3000000; do
    for program in tarvex xterm gtkterm; do
        feed $baud
        cell[$baud,$program]=$spm loss[$baud,$program]=$lost
        echo "   $baud, $program: $spm s/MB, line could not take $lost %" >&2
        [ "$spm" = cannot ] && cell[$baud,$program]="cannot open the line at this rate" loss[$baud,$program]=-
    done
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {
    if (a ~ /^[0-9.]+$/ && b ~ /^[0-9.]+$/ && a + 0 > 0 && b + 0 > 0) printf "%.2fx", a / b; else printf "-" }'; }
printf '\n%-9s %-22s %-22s %-22s %-14s %s\n' baud "Tarvex terminal view" "tio in xterm" GtkTerm \
    "Tarvex/xterm" "Tarvex/GtkTerm"
for baud in 921600 3000000; do
    printf '%-9s' $baud
    for program in tarvex xterm gtkterm; do
        if [ "${loss[$baud,$program]}" = - ]; then
            printf ' %-22s' "cannot open the line"
        else
            printf ' %-22s' "${cell[$baud,$program]} s/MB (${loss[$baud,$program]} %)"
        fi
    done
    printf ' %-14s %s\n' "$(ratio "${cell[$baud,tarvex]}" "${cell[$baud,xterm]}")" \
        "$(ratio "${cell[$baud,tarvex]}" "${cell[$baud,gtkterm]}")"
done

# At rest: the port ON in the terminal view, nothing coming, for 20 s.
start_x
rm -f "$work/tarvex/ports/COM1"
"$bin/virtual-board" --ports "$work/tarvex/ports" --name COM1 echo >"$work/board.out" &
board=$!
await "$work/board.out" '^device: '
program=tarvex
start_program 115200
sleep 2
a0=$(cpu "${apps[@]}")
sleep 20
a1=$(cpu "${apps[@]}")
stop_program
kill $board; wait $board 2>/dev/null || true
board=""
stop_x
awk -v a=$((a1 - a0)) -v t="$ticks" 'BEGIN { printf "at rest, ON in the terminal view: %.2f %% of a core\n", 100 * a / t / 20 }'

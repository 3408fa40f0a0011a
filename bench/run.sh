#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark once and prints its figures (about 30 minutes). Nothing here asserts a
# time: the figures go into docs/performance.md by hand. Usage: bench/run.sh [--quick]
# Against the peers (CuteCom, GtkTerm, tio) in one run: bench/side-by-side.sh; the terminal
# view against tio in xterm and GtkTerm: bench/terminal-side-by-side.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xdotool python3-pyatspi at-spi2-core dbus
scripts/build.sh >/dev/null
bin=$PWD/build/bin
seconds=60
held=300 # five minutes of a held window
[ "${1:-}" = "--quick" ] && seconds=10 && held=10
export QT_QPA_PLATFORM=offscreen
echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"

echo "== 1. receive without loss, and CPU per MB of the window thread ($seconds s each)"
for baud in 115200 460800 921600 2000000 3000000; do
    for mode in hex text; do
        probe=""
        [ $baud = 3000000 ] && [ $mode = hex ] && probe=clicks # click to handler while streaming
        "$bin/tarvex-bench" receive $baud $seconds $mode $probe 2>/dev/null || true
    done
done
echo "   the window's longest hold over five minutes at 3,000,000 baud in hex:"
"$bin/tarvex-bench" receive 3000000 $held hex 2>/dev/null || true
echo "   far above any UART, to find the loop's ceiling (10 s):"
"$bin/tarvex-bench" receive 15000000 10 hex 2>/dev/null || true

echo "   a board behind ser2net (RFC 2217 on loopback), 300,000 bytes a second:"
for mode in hex text; do
    "$bin/tarvex-bench" receive 3000000 $seconds $mode network 2>/dev/null || true
done

echo "   nothing lost while the window is held (About and the file dialog every 10 s for 3 s, the window stopped 2 s a minute):"
for mode in hex text; do
    "$bin/tarvex-bench" receive 3000000 $held $mode held 2>/dev/null || true
done
echo "   wake-ups and CPU at rest, beside a bare 5 ms loop (30 s):"
"$bin/tarvex-bench" idle-wakes 30 2>/dev/null

echo "   click to handler with the port ON and idle (10 s):"
"$bin/tarvex-bench" idle-clicks 10 2>/dev/null
echo "   click to handler while a board reads nothing of full commands, and while a server floods"
echo "   the port and reads nothing (10 s each):"
"$bin/tarvex-bench" stall-clicks 10 board 2>/dev/null
"$bin/tarvex-bench" stall-clicks 10 network 2>/dev/null

echo "== 2. flat display cost"
"$bin/tarvex-bench" display 2>/dev/null
echo "== 4. memory"
"$bin/tarvex-bench" memory 2>/dev/null
echo "== 5. start-up (process start to window shown, offscreen; 10 runs)"
runs=()
for _ in $(seq 10); do
    start=$(date +%s%N)
    "$bin/tarvex-bench" startup 2>/dev/null
    runs+=($(( ($(date +%s%N) - start) / 1000000 )))
done
printf '   %s ms\n' "$(printf '%s\n' "${runs[@]}" | sort -n | sed -n 5p) (median; all: ${runs[*]})"
echo "== 6. send latency"
"$bin/tarvex-bench" latency 2>/dev/null
echo "   a key typed in the terminal view to its byte at the board:"
"$bin/tarvex-bench" key-latency 2>/dev/null
echo "   a byte's arrival to the paint that shows it:"
"$bin/tarvex-bench" show-latency 2>/dev/null

# The whole program on a real X server, driven as a user drives it.
unset QT_QPA_PLATFORM
work=$(mktemp -d)
display=:78
Xvfb $display -screen 0 1280x760x24 >/dev/null 2>&1 &
xvfb=$!
pids=()
trap 'kill "${pids[@]}" $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Starts the program with a board ("$@") on Com1 and switches it ON; sets $app and $board.
start_session() {
    rm -rf "${work:?}"/*
    cp "$bin/tarvex" "$work/"
    printf '[SYSTEM]\nLanguage=2\nBaudRate=115200\n' > "$work/Pellum.cfg"
    "$bin/virtual-board" --ports "$work/ports" --name COM1 "$@" >/dev/null &
    board=$!
    DISPLAY=$display "$work/tarvex" 2>/dev/null &
    app=$!
    pids=($app $board)
    sleep 2
    wid=$(DISPLAY=$display xdotool search --sync --onlyvisible --class tarvex | head -1)
    DISPLAY=$display xdotool mousemove --window "$wid" 504 230 click 1
}
# The program first (SIGTERM closes it in order), then the board.
stop_session() {
    kill $app 2>/dev/null || true
    wait $app 2>/dev/null || true
    kill $board 2>/dev/null || true
    wait $board 2>/dev/null || true
}

echo "== 8. a screen reader's walk of the window (AT-SPI, Xvfb)"
bench/accessibility.sh "$bin"

echo "== 3. idle cost (port ON, no traffic, $seconds s, Xvfb)"
start_session echo
sleep 1
a0=$(cpu $app); x0=$(cpu $xvfb)
sleep $seconds
a1=$(cpu $app); x1=$(cpu $xvfb)
stop_session
awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t=$ticks -v s=$seconds 'BEGIN {
    printf "   program %.2f s CPU in %d s = %.2f %% of a core (X server %.2f s)\n", a/t, s, 100*a/t/s, x/t }'

for mode in hex text; do
    echo "== 7. CPU per MB received, $mode mode (115200 baud, $seconds s, Xvfb)"
    start_session stream --rate 11520 --seconds $seconds --text
    if [ $mode = text ]; then
        DISPLAY=$display xdotool mousemove --window "$wid" 656 364 click 1 # the receive "ASC" box
    fi
    a0=$(cpu $app); x0=$(cpu $xvfb)
    sleep $seconds
    a1=$(cpu $app); x1=$(cpu $xvfb)
    stop_session
    awk -v a=$((a1 - a0)) -v x=$((x1 - x0)) -v t=$ticks -v mb=$(awk -v s=$seconds "BEGIN { print 11520 * s / 1000000 }") 'BEGIN {
        printf "   %.3f MB: program %.2f s, X server %.2f s CPU: %.2f s/MB together\n", mb, a/t, x/t, (a+x)/t/mb }'
done

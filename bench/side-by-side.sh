#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs Tarvex, CuteCom, GtkTerm and tio (in tmux) on the same pseudo-terminal feeds and prints
# their CPU per MB, idle cost and start-up side by side, with Tarvex's ratios. Nothing here
# asserts a time: it exits 0 on any figures, and fails only when a program does not start.
# Usage: bench/side-by-side.sh [--quick] [--bin DIR] [--before DIR] [--rounds N] [--seconds N] [--idle N]
set -euo pipefail
called_from=$PWD
cd "$(dirname "$0")/.."

usage() {
    sed -n 's/^# Usage: //p' "$0"
    echo "  --quick      short runs (3 s a feed, 5 s idle, 3 start-ups) to try the bench out"
    echo "  --bin DIR    the folder holding tarvex and virtual-board (default build/bin, built"
    echo "               with scripts/build.sh when missing)"
    echo "  --before DIR another build's tarvex, run as one more program (\"Tarvex before\")"
    echo "  --rounds N   interleaved rounds per figure (default 2; the figure is their median)"
    echo "  --seconds N  measured seconds of each feed (default 12)"
    echo "  --idle N     measured seconds of each idle run (default 30)"
}

bin=""
before=""
rounds=2
seconds=12
idle=30
startups=5
warmup=2
while [ $# -gt 0 ]; do
    case "$1" in
    --quick) seconds=3 idle=5 startups=3 warmup=1 ;;
    --bin) bin=$(cd "$called_from" && cd "${2:?--bin needs a folder}" && pwd); shift ;;
    --before) before=$(cd "$called_from" && cd "${2:?--before needs a folder}" && pwd); shift ;;
    --rounds) rounds=${2:?--rounds needs a number}; shift ;;
    --seconds) seconds=${2:?--seconds needs a number}; shift ;;
    --idle) idle=${2:?--idle needs a number}; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "side-by-side: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
    esac
    shift
done

# The peers and the tools only this bench needs; the tests never install them.
scripts/install-deps.sh cutecom gtkterm tio tmux xdotool libx11-dev
if [ -z "$bin" ]; then
    bin=$PWD/build/bin
    if [ ! -x "$bin/tarvex" ] || [ ! -x "$bin/virtual-board" ]; then
        nice scripts/build.sh >/dev/null
    fi
fi
for tool in tarvex virtual-board; do
    [ -x "$bin/$tool" ] || { echo "side-by-side: no $bin/$tool" >&2; exit 1; }
done

# Everything the programs write (settings, sockets, locks) stays in this folder, and every
# process the bench starts is one of these ids, stopped on the way out.
work=$(mktemp -d /tmp/side-by-side.XXXXXX)
board="" launcher="" xvfb="" loop=""
apps=()
tmux_socket=$work/tmux.socket
cleanup() {
    set +e
    local pid
    for pid in "${apps[@]}" $launcher $board $xvfb $loop; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    tmux -S "$tmux_socket" kill-server 2>/dev/null
    rm -rf "$work"
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/tarvex/ports"
chmod 700 "$XDG_RUNTIME_DIR"
# No session bus and no accessibility bus for anyone: nothing starts behind the bench's back.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus NO_AT_BRIDGE=1 TERM=${TERM:-xterm}
unset DISPLAY QT_QPA_PLATFORM
cp "$bin/tarvex" "$work/tarvex/" # its settings and ports folder sit beside it
if [ -n "$before" ]; then
    mkdir -p "$work/before"
    cp "$before/tarvex" "$work/before/"
    ln -s ../tarvex/ports "$work/before/ports" # the same board
fi

# Two helpers in C: a loop that only sleeps 5 ms a pass (the floor an idle loop is held to),
# and a launcher that times process start to the window's mapping from the X server's own
# event (xdotool's --sync looks only every half second).
cat >"$work/bare-loop.c" <<'EOF'
#include <time.h>
int main(void) {
    const struct timespec pause = {0, 5000000};
    for (;;)
        nanosleep(&pause, 0);
}
EOF
cat >"$work/map-wait.c" <<'EOF'
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
static int ignore(Display* d, XErrorEvent* e) { (void)d; (void)e; return 0; }
int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    Display* d = XOpenDisplay(0);
    if (!d)
        return 2;
    XSetErrorHandler(ignore);
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        close(ConnectionNumber(d));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    printf("pid %d\n", (int)pid);
    fflush(stdout);
    alarm(30);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        XClassHint hint;
        if (e.type != MapNotify || !XGetClassHint(d, e.xmap.window, &hint))
            continue;
        const int match = !strcasecmp(hint.res_class, argv[1]) || !strcasecmp(hint.res_name, argv[1]);
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (match)
            break;
    }
    alarm(0);
    printf("mapped %.1f\n", now() - start);
    fflush(stdout);
    XCloseDisplay(d);
    waitpid(pid, 0, 0);
    return 0;
}
EOF
# The rate a program set on the line, as the kernel holds it (stty knows only the named rates).
cat >"$work/line-baud.c" <<'EOF'
#include <asm/termbits.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
int main(int argc, char** argv) {
    struct termios2 t;
    const int fd = argc > 1 ? open(argv[1], O_RDONLY | O_NOCTTY | O_NONBLOCK) : -1;
    if (fd < 0 || ioctl(fd, TCGETS2, &t) != 0)
        return 1;
    printf("%u\n", t.c_ospeed);
    return 0;
}
EOF
cc -O2 -o "$work/line-baud" "$work/line-baud.c"
cc -O2 -o "$work/bare-loop" "$work/bare-loop.c"
cc -O2 -o "$work/map-wait" "$work/map-wait.c" -lX11

ticks=$(getconf CLK_TCK)
bench=side-by-side
. bench/own-display.sh
# SIDE_BY_SIDE_ONLY="tarvex tio" runs a few of them (to try the bench out; the ratios need all).
default_programs="tarvex cutecom gtkterm tio"
[ -n "$before" ] && default_programs="before $default_programs"
read -r -a programs <<<"${SIDE_BY_SIDE_ONLY:-$default_programs}"
guis=()
for program in "${programs[@]}"; do [ "$program" = tio ] || guis+=("$program"); done
declare -A title=([before]="Tarvex before" [tarvex]=Tarvex [cutecom]=CuteCom [gtkterm]=GtkTerm [tio]=tio+tmux)
declare -A class=([before]=tarvex [tarvex]=tarvex [cutecom]=cutecom [gtkterm]=gtkterm)

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# The board on its pseudo-terminal ("$@": its mode); sets $board and $device.
start_board() {
    rm -f "$work/tarvex/ports/COM1"
    "$bin/virtual-board" --ports "$work/tarvex/ports" --name COM1 "$@" >"$work/board.out" &
    board=$!
    await "$work/board.out" '^device: ' || { echo "side-by-side: the virtual board did not start" >&2; exit 1; }
    device=$(sed -n 's/^device: //p' "$work/board.out")
}
# Stops the board (stopped or not); sets $sent and $dropped from its own count.
stop_board() {
    kill -TERM $board 2>/dev/null || true
    kill -CONT $board 2>/dev/null || true
    wait $board 2>/dev/null || true
    board=""
    sent=$(sed -n 's/^sent \([0-9]*\) bytes.*/\1/p' "$work/board.out")
    dropped=$(sed -n 's/.*dropped \([0-9]*\).*/\1/p' "$work/board.out")
    sent=${sent:-0} dropped=${dropped:-0}
}
# The line's rate as the program set it: "closed" when none of the program's processes holds
# the port, "held" when it keeps others out of the port and this user cannot look.
line_baud() {
    local pid
    for pid in "${apps[@]}"; do
        if [ "$(find "/proc/$pid/fd" -lname "$device" 2>/dev/null | head -1)" ]; then
            "$work/line-baud" "$device" 2>/dev/null || echo held
            return
        fi
    done
    echo closed
}

# Each program's own settings for the port at $1 baud, written before it starts.
configure() {
    local baud=$1
    case $program in
    tarvex | before)
        printf '[SYSTEM]\nLanguage=2\nSerialPort=1\nBaudRate=%s\n' "$baud" >"$work/$program/Pellum.cfg" ;;
    cutecom)
        # The session CuteCom keeps in its settings file; "-s Default" would name the same.
        # Auto-reconnect is off: on a pseudo-terminal the port reports an error at open (the
        # modem lines), after which reconnecting closes the port and leaves it closed.
        mkdir -p "$XDG_CONFIG_HOME/CuteCom"
        printf '[sessions]\n1\\BaudRate=%s\n1\\DataBits=8\n1\\Device=%s\n1\\FlowControl=0\n1\\OpenMode=3\n1\\Parity=0\n1\\StopBits=1\n1\\autoReconnect=false\n1\\name=Default\n1\\showCtrlCharacters=false\n1\\showTimestamp=false\nsize=1\n' \
            "$baud" "$device" >"$XDG_CONFIG_HOME/CuteCom/CuteCom5.conf" ;;
    gtkterm)
        # The file GtkTerm writes on its first run (without it, it says so in a box first).
        printf '[default]\nport\t= %s\nspeed\t= %s\nbits\t= 8\nstopbits\t= 1\nparity\t= none\nflow\t= none\nfont\t= "Monospace 12"\nterm_scrollback\t= 10000\n' \
            "$device" "$baud" >"$XDG_CONFIG_HOME/.gtktermrc" ;;
    esac
}

# Starts $program on $device at $1 baud in view $2 (hex or text) and opens the port. Sets $apps
# (the program's process ids: with tio, tio and the tmux server), $startup_ms and $wid.
start_program() {
    local baud=$1 view=$2
    configure "$baud"
    case $program in
    tio)
        local hex=""
        [ "$view" = hex ] && hex=-x
        tmux -S "$tmux_socket" -f /dev/null new-session -d -x 80 -y 24 "exec tio -b $baud $hex $device"
        apps=("$(tmux -S "$tmux_socket" list-panes -F '#{pane_pid}')" "$(tmux -S "$tmux_socket" display -p '#{pid}')")
        return ;;
    tarvex | before) set -- "$work/$program/tarvex" ;;
    cutecom) set -- cutecom ;;
    gtkterm) set -- gtkterm --port "$device" --speed "$baud" --disable-port-lock ;;
    esac
    "$work/map-wait" "${class[$program]}" "$@" >"$work/map.out" &
    launcher=$!
    await "$work/map.out" '^pid ' || { echo "side-by-side: cannot start ${title[$program]}" >&2; exit 1; }
    apps=("$(sed -n 's/^pid //p' "$work/map.out")")
    for _ in 1 2 3 4; do await "$work/map.out" '^mapped ' && break; done
    if ! grep -q '^mapped ' "$work/map.out"; then
        echo "side-by-side: ${title[$program]} did not show its window within 20 s" >&2
        exit 1
    fi
    startup_ms=$(sed -n 's/^mapped //p' "$work/map.out")
    wid=$(xdotool search --onlyvisible --class "${class[$program]}" | head -1)
}
# Sets the view and opens the port as a user would, with the mouse.
switch_on() {
    local view=$1
    sleep 1 # the window takes clicks once its widgets are laid out
    case $program in
    tarvex | before)
        [ "$view" = text ] && xdotool mousemove --window "$wid" 656 364 click 1 # receive "ASC"
        xdotool mousemove --window "$wid" 504 230 click 1 ;;                    # ON
    cutecom)
        [ "$view" = hex ] && xdotool mousemove --window "$wid" 102 640 click 1 # "Hex output"
        xdotool mousemove --window "$wid" 50 43 click 1                        # "Open"
        # On a pseudo-terminal it reports the modem-line ioctls it cannot make in a box whose OK
        # closes the port: the box is left open, moved off the pane.
        local box
        for _ in $(seq 20); do
            box=$(xdotool search --onlyvisible --name '^Device Error$' 2>/dev/null | head -1) && [ -n "$box" ] && break
            sleep 0.1
        done
        if [ -n "$box" ]; then xdotool windowmove "$box" 760 600; fi ;;
    gtkterm)
        # It opens the port as it starts; its hex view is only in its View menu.
        if [ "$view" = hex ]; then
            xdotool mousemove --window "$wid" 358 12 click 1
            sleep 0.5
            xdotool mousemove --window "$wid" 406 62 click 1
        fi ;;
    esac
}
stop_program() {
    local pid
    if [ "$program" = tio ]; then
        tmux -S "$tmux_socket" kill-server 2>/dev/null || true
    else
        kill "${apps[@]}" 2>/dev/null || true
        for _ in $(seq 40); do
            kill -0 "${apps[@]}" 2>/dev/null || break
            sleep 0.05
        done
        kill -KILL "${apps[@]}" 2>/dev/null || true
        wait $launcher 2>/dev/null || true
    fi
    apps=() launcher=""
}

# One feed of $program at $1 baud in view $2: sets $spm (CPU s/MB; "cannot": the port is open at
# another rate; "closed": the program closed the port again), $behind (0/1)
# and $lost (percent of the bytes the pseudo-terminal could not take).
feed() {
    local baud=$1 view=$2 rate=$(($1 / 10)) a0 a1 a2 line
    [ "$program" = tio ] || start_x
    start_board stream --rate $rate --seconds 0 --text
    start_program "$baud" "$view"
    [ "$program" = tio ] || switch_on "$view"
    sleep "$warmup"
    line=$(line_baud)
    if [ "$line" = "$baud" ] || [ "$line" = held ]; then
        a0=$(cpu "${apps[@]}" $xvfb)
        sleep "$seconds"
        a1=$(cpu "${apps[@]}" $xvfb)
        kill -STOP $board # no more bytes: whatever the program does now is catching up
        sleep 1
        a2=$(cpu "${apps[@]}" $xvfb)
    fi
    if [ -n "${screenshot:-}" ]; then
        if [ -n "${DISPLAY:-}" ]; then
            import -window root "$screenshot.png"
        else
            tmux -S "$tmux_socket" capture-pane -p >"$screenshot.txt"
        fi
    fi
    stop_board
    stop_program
    [ "$program" = tio ] || stop_x
    if [ "$line" != "$baud" ] && [ "$line" != held ]; then
        spm=cannot behind=0 lost=0
        [ "$line" = closed ] && spm=closed
        return
    fi
    read -r spm behind lost < <(awk -v a=$((a1 - a0)) -v tail=$((a2 - a1)) -v t="$ticks" -v s="$seconds" \
        -v r=$rate -v sent="$sent" -v dropped="$dropped" 'BEGIN {
        total = sent + dropped
        mb = r * s * (total > 0 ? sent / total : 0) / 1e6
        # Still busy a second after the last byte, at half its streaming pace or more: behind.
        lags = tail / t > 0.1 && tail / t > 0.5 * a / t / s
        printf "%.3f %d %.2f\n", (mb > 0 ? a / t / mb : 0), (dropped > 0 || lags), (total > 0 ? 100 * dropped / total : 0) }')
}

# Idle with the port ON and a board that only echoes, beside the bare loop in the same window;
# sets $idle_program and $idle_loop (percent of a core).
idle_run() {
    local a0 a1 l0 l1
    [ "$program" = tio ] || start_x
    start_board echo
    start_program 115200 hex
    [ "$program" = tio ] || switch_on hex
    sleep 2
    idle_line=$(line_baud)
    "$work/bare-loop" &
    loop=$!
    a0=$(cpu "${apps[@]}" $xvfb) l0=$(cpu $loop)
    sleep "$idle"
    a1=$(cpu "${apps[@]}" $xvfb) l1=$(cpu $loop)
    kill $loop
    wait $loop 2>/dev/null || true
    loop=""
    stop_program
    stop_board
    [ "$program" = tio ] || stop_x
    idle_program=$(awk -v a=$((a1 - a0)) -v t="$ticks" -v s="$idle" 'BEGIN { printf "%.2f", 100 * a / t / s }')
    idle_loop=$(awk -v a=$((l1 - l0)) -v t="$ticks" -v s="$idle" 'BEGIN { printf "%.2f", 100 * a / t / s }')
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)," \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "peers: CuteCom $(dpkg-query -W -f='${Version}' cutecom), GtkTerm" \
    "$(dpkg-query -W -f='${Version}' gtkterm), tio $(dpkg-query -W -f='${Version}' tio) in tmux" \
    "$(dpkg-query -W -f='${Version}' tmux); Tarvex from $bin"
echo "CPU seconds per MB received, program plus its own Xvfb (tio: plus the tmux server), $seconds s" \
    "a run after ${warmup} s, median of $rounds interleaved rounds (each round: every program in turn)"

declare -A cell losses lagging
declare -A reason=([cannot]="cannot open the rate (the line is at another)"
    [closed]="does not keep the port open (it closed it again)")
for baud in 115200 921600 3000000; do
    for view in text hex; do
        for round in $(seq "$rounds"); do
            for program in "${programs[@]}"; do
                screenshot=""
                # SIDE_BY_SIDE_SHOTS=DIR keeps each program's screen at the end of each feed.
                [ -n "${SIDE_BY_SIDE_SHOTS:-}" ] && screenshot=$SIDE_BY_SIDE_SHOTS/$program-$baud-$view
                feed $baud $view
                if [ "$spm" = cannot ] || [ "$spm" = closed ]; then
                    cell[$baud,$view,$program]=$spm
                    echo "   $baud $view, round $round, ${title[$program]}: ${reason[$spm]}" >&2
                    continue
                fi
                cell[$baud,$view,$program]+=" $spm"
                losses[$baud,$view,$program]+=" $lost"
                [ "$behind" = 1 ] && lagging[$baud,$view,$program]=1
                echo "   $baud $view, round $round, ${title[$program]}: $spm s/MB, lost $lost %" >&2
            done
        done
    done
done

declare -A idles idle_closed
loops=""
for round in $(seq "$rounds"); do
    for program in "${programs[@]}"; do
        idle_run
        idles[$program]+=" $idle_program"
        [ "$idle_line" = closed ] && idle_closed[$program]=" (port closed)"
        loops+=" $idle_loop"
        echo "   idle, round $round, ${title[$program]}: $idle_program %${idle_closed[$program]:-}, bare loop $idle_loop %" >&2
    done
done

declare -A starts
for round in $(seq "$startups"); do
    for program in "${guis[@]}"; do
        start_x
        start_board echo
        start_program 115200 hex
        starts[$program]+=" $startup_ms"
        stop_program
        stop_board
        stop_x
    done
done

# The table: medians, then Tarvex's ratios against the peers named by the targets.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a > 0 && b > 0) printf "%.2fx", a / b; else printf "-" }'; }
echo
printf '%-16s' "rate, view"
for program in "${programs[@]}"; do printf ' %-20s' "${title[$program]}"; done
printf ' %-22s %-16s' "Tarvex/cheaper GUI" "Tarvex/tio"
[ -n "$before" ] && printf ' %s' "Tarvex/before"
echo
for baud in 115200 921600 3000000; do
    for view in text hex; do
        declare -A m=()
        line=""
        for program in "${programs[@]}"; do
            value=${cell[$baud,$view,$program]:-}
            if [ "$value" = cannot ] || [ "$value" = closed ]; then
                m[$program]=0
                line+=$(printf ' %-20s' "$value")
                continue
            fi
            m[$program]=$(echo "$value" | median)
            text=$(printf '%.2f' "${m[$program]}")
            if [ -n "${lagging[$baud,$view,$program]:-}" ]; then
                text+=" behind($(echo "${losses[$baud,$view,$program]}" | median | xargs printf '%.2f')%)"
            fi
            line+=$(printf ' %-20s' "$text")
        done
        cheaper=$(awk -v c="${m[cutecom]:-0}" -v g="${m[gtkterm]:-0}" 'BEGIN {
            if (c > 0 && (g <= 0 || c < g)) print c; else print g }')
        printf '%-16s%s %-22s %-16s' "$baud $view" "$line" "$(ratio "${m[tarvex]:-0}" "$cheaper") (target <=0.5x)" \
            "$(ratio "${m[tarvex]:-0}" "${m[tio]:-0}") (<=1x)"
        [ -n "$before" ] && printf ' %s' "$(ratio "${m[tarvex]:-0}" "${m[before]:-0}")"
        echo
    done
done
echo "(behind, in any round: the board dropped bytes the pseudo-terminal could not take (median"
echo " share in brackets), or the program was still busy a second after the last byte;"
echo " cannot: ${reason[cannot]};"
echo " closed: ${reason[closed]})"

echo
loop_median=$(echo "$loops" | median)
printf 'idle, port ON, %s s, %% of a core:' "$idle"
for program in "${programs[@]}"; do
    printf ' %s %.2f%s;' "${title[$program]}" "$(echo "${idles[$program]}" | median)" "${idle_closed[$program]:-}"
done
printf ' bare 5 ms loop %.2f\n' "$loop_median"
echo "   Tarvex / bare loop: $(ratio "$(echo "${idles[tarvex]:-}" | median)" "$loop_median") (target <=1.2x)"
[ -n "$before" ] && echo "   Tarvex before / bare loop: $(ratio "$(echo "${idles[before]:-}" | median)" "$loop_median")"

printf 'start-up to a mapped window, median of %s, ms:' "$startups"
for program in "${guis[@]}"; do
    starts[$program]=$(echo "${starts[$program]}" | median)
    printf ' %s %.0f;' "${title[$program]}" "${starts[$program]}"
done
faster=$(awk -v c="${starts[cutecom]:-}" -v g="${starts[gtkterm]:-}" 'BEGIN { print (c < g ? c : g) }')
echo
echo "   Tarvex / faster of CuteCom and GtkTerm: $(ratio "${starts[tarvex]:-}" "$faster") (target <=0.5x)"
[ -n "$before" ] && echo "   Tarvex before / faster of CuteCom and GtkTerm: $(ratio "${starts[before]:-}" "$faster")"
exit 0 # the figures are the outcome; a missing "before" is not a failure

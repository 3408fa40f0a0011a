# SPDX-License-Identifier: GPL-3.0-or-later
# What the side-by-side benches share, sourced by them: CPU clock ticks of processes, a wait for
# a line in a file, and an X server of a program's own. They use $work; start_x sets $xvfb and
# DISPLAY, and names the bench ($bench) when the server does not start.

# CPU clock ticks of the processes given, threads included.
cpu() {
    local total=0 pid t
    for pid in "$@"; do
        t=$(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null) || t=0
        total=$((total + t))
    done
    echo $total
}
# Waits up to 5 s for a line matching $2 in file $1.
await() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}
# A fresh X server for one program, so that its CPU is that program's.
start_x() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x760x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb=$!
    await "$work/display" . || { echo "$bench: Xvfb did not start" >&2; exit 1; }
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}
stop_x() {
    kill $xvfb 2>/dev/null && wait $xvfb 2>/dev/null
    xvfb=""
    unset DISPLAY
}

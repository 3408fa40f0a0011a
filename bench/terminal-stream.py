#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a board's text with escape sequences, as a Linux board's console prints it, SIZE
# bytes long: coloured log lines, a shell's line editing, and a full-screen program's redraws
# (top's screen drawn again and again with cursor moves, erases and reverse video).
# Usage: terminal-stream.py SIZE > FILE  (deterministic: the same bytes every run)
import random, sys

size = int(sys.argv[1])
rng = random.Random(42)
out = bytearray()
levels = [b"\x1b[0;32m  OK  \x1b[0m", b"\x1b[0;1;31mFAILED\x1b[0m", b"\x1b[0;33m WARN \x1b[0m"]
words = [b"mmc0", b"usb 1-1", b"eth0", b"i2c-1", b"spi0.0", b"watchdog", b"rtc0", b"uart1"]
seconds = 0.0

def log_lines(n):
    global seconds
    for _ in range(n):
        seconds += rng.random() * 0.01
        out.extend(b"[%12.6f] [" % seconds + rng.choice(levels) + b"] " + rng.choice(words) +
                   b": \x1b[1m" + bytes(rng.choice(b"abcdefghij") for _ in range(rng.randint(8, 40))) +
                   b"\x1b[0m value=%d\r\n" % rng.randint(0, 1 << 20))

def shell_edit():
    out.extend(b"\x1b[1;32mroot@board\x1b[0m:\x1b[1;34m~\x1b[0m# ")
    out.extend(b"cat /proc/interupts")
    out.extend(b"\x08" * 6 + b"\x1b[Krrupts")  # a typo fixed with Backspace and erase
    out.extend(b"\r\n")

def top_screen(frame):
    out.extend(b"\x1b[?1049h" if frame == 0 else b"")
    out.extend(b"\x1b[H")
    out.extend(b"top - 12:%02d:%02d up 3 days, load average: %.2f\x1b[K\r\n" % (frame // 60 % 60, frame % 60, rng.random()))
    out.extend(b"Tasks: \x1b[1m%d\x1b[0m total, \x1b[1m1\x1b[0m running\x1b[K\r\n" % rng.randint(90, 120))
    out.extend(b"\x1b[K\r\n\x1b[7m  PID USER      PR  NI    VIRT    RES  S  %CPU COMMAND          \x1b[0m\x1b[K\r\n")
    for row in range(19):
        out.extend(b"%5d root      20   0 %7d %6d  S %5.1f %s\x1b[K\r\n" % (
            rng.randint(1, 9999), rng.randint(1000, 99999), rng.randint(100, 9999),
            rng.random() * 10, rng.choice(words)))
    out.extend(b"\x1b[J")

frame = 0
while len(out) < size:
    log_lines(rng.randint(20, 60))
    shell_edit()
    for _ in range(rng.randint(3, 8)):
        top_screen(frame)
        frame += 1
    out.extend(b"\x1b[?1049l")
sys.stdout.buffer.write(bytes(out[:size]))

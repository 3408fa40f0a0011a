#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Records what a program prints on a terminal of a given size, the keys it is sent at their
# times, into a case folder of tests/terminal: `output` (the bytes, as a board would send them)
# and `size` ("ROWS COLUMNS"). Then asks tmux, a terminal of its own, what screen and scroll-back
# those bytes give: `screen` and `scrollback`, which the replay test holds Tarvex's screen to.
# Run by hand to make a case; the test needs only the files.
#   record.py FOLDER ROWS COLUMNS -- COMMAND... < keys  (keys: "DELAY_MS TEXT" lines, TEXT in
#   Python's escapes, e.g. "300 :wq\r")
import fcntl, os, pty, select, struct, subprocess, sys, termios, time

def record(folder, rows, columns, command, keys):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8",
                   COLUMNS=str(columns), LINES=str(rows), PS1="uart:~$ ", HOME="/tmp")
        os.execvpe(command[0], command, env)
    out = bytearray()
    start = time.monotonic()
    due = 0.0
    for delay, text in keys + [(1500, None)]:
        due += delay / 1000.0
        while True:
            left = start + due - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                out += chunk
        if text is not None:
            os.write(fd, text.encode("utf-8"))
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "output"), "wb") as f:
        f.write(out)
    with open(os.path.join(folder, "size"), "w") as f:
        f.write(f"{rows} {columns}\n")
    oracle(folder, rows, columns)

def oracle(folder, rows, columns):
    # tmux shows the bytes raw (no line discipline of its own between), then tells its screen.
    output = os.path.abspath(os.path.join(folder, "output"))
    session = "tarvex-oracle"
    subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)
    subprocess.run(["tmux", "new-session", "-d", "-s", session, "-x", str(columns), "-y",
                    str(rows), f"stty raw -echo; cat {output}; sleep 30"], check=True)
    subprocess.run(["tmux", "set-option", "-t", session, "status", "off"], check=True)
    subprocess.run(["tmux", "resize-window", "-t", session, "-x", str(columns), "-y", str(rows)])
    time.sleep(2)
    # With -e, tmux marks the line-drawing set as it was chosen (SO/SI): it is turned into the
    # characters it draws, and the colours are left out.
    screen = capture(session, [])
    size = int(subprocess.run(["tmux", "display", "-p", "-t", session, "#{history_size}"],
                              capture_output=True, check=True).stdout)
    history = capture(session, ["-S", str(-size), "-E", "-1"]) if size > 0 else ""
    subprocess.run(["tmux", "kill-session", "-t", session], stderr=subprocess.DEVNULL)
    lines = screen.split("\n")[:rows]
    lines += [""] * (rows - len(lines))
    with open(os.path.join(folder, "screen"), "w") as f:
        f.write("\n".join(line.rstrip(" ") for line in lines) + "\n")
    back = [l.rstrip(" ") for l in history.split("\n")]
    while back and back[-1] == "":
        back.pop()
    with open(os.path.join(folder, "scrollback"), "w") as f:
        f.write("".join(line + "\n" for line in back))

# DEC special graphics, as a terminal draws them.
DEC_GRAPHICS = dict(zip("`afgjklmnopqrstuvwxyz{|}~",
                        "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))

def capture(session, bounds):
    raw = subprocess.run(["tmux", "capture-pane", "-p", "-e", "-t", session] + bounds,
                         capture_output=True, check=True).stdout.decode("utf-8", "replace")
    out, graphics, i = [], False, 0
    while i < len(raw):
        c = raw[i]
        if c == "\x1b" and i + 1 < len(raw) and raw[i + 1] == "[":
            j = i + 2
            while j < len(raw) and not ("@" <= raw[j] <= "~"):
                j += 1
            i = j + 1
            continue
        if c == "\x1b" and i + 2 < len(raw) and raw[i + 1] == "(":
            graphics = raw[i + 2] == "0"
            i += 3
            continue
        if c == "\x0e" or c == "\x0f":
            graphics = c == "\x0e"
        elif c == "\n":
            graphics = False
            out.append(c)
        else:
            out.append(DEC_GRAPHICS.get(c, c) if graphics else c)
        i += 1
    return "".join(out)

if __name__ == "__main__":
    if sys.argv[1] == "--oracle":
        rows, columns = map(int, open(os.path.join(sys.argv[2], "size")).read().split())
        oracle(sys.argv[2], rows, columns)
        sys.exit(0)
    folder, rows, columns = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    command = sys.argv[sys.argv.index("--") + 1:]
    keys = []
    for line in sys.stdin.read().splitlines():
        if line.strip():
            delay, _, text = line.partition(" ")
            keys.append((int(delay), text.encode("latin-1").decode("unicode_escape")))
    record(folder, rows, columns, command, keys)

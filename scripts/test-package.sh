#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, installs it with apt as a fresh machine would, runs the installed
# program as an unprivileged user against the installed virtual board, then removes the package
# and checks that nothing of it is left. Needs root (apt).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh xdotool lintian man-db
deb=$(realpath "$(scripts/package.sh | tail -1)")
echo "package: $deb"
dpkg-deb -f "$deb" Depends

# Debian's package checker: no error and no warning (overrides, if any, say why in the package).
lintian --fail-on error,warning --pedantic "$deb"
echo "lintian: no error, no warning"
version=$(sed -n 's/^project(Tarvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

apt-get install -y -qq "$deb" >/dev/null
files=$(dpkg -L tarvex)
for f in /usr/bin/tarvex /usr/bin/tarvex-virtual-board \
         /usr/share/applications/org.tarvex.Tarvex.desktop \
         /usr/share/metainfo/org.tarvex.Tarvex.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.tarvex.Tarvex.svg \
         /usr/share/icons/hicolor/48x48/apps/org.tarvex.Tarvex.png; do
    [ -e "$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
desktop-file-validate /usr/share/applications/org.tarvex.Tarvex.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.tarvex.Tarvex.metainfo.xml >/dev/null
# The command line answers without a display, and names the project's version.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY tarvex --version)" = "tarvex $version" ] ||
    { echo "FAIL: tarvex --version is not $version"; exit 1; }
[ "$(tarvex-virtual-board --version)" = "tarvex-virtual-board $version" ] ||
    { echo "FAIL: tarvex-virtual-board --version is not $version"; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY tarvex --help | grep -q -- '--version' ||
    { echo "FAIL: tarvex --help"; exit 1; }
status=0; env -u DISPLAY tarvex --no-such-option 2>/dev/null || status=$?
[ $status -eq 2 ] || { echo "FAIL: an unknown option exits $status, not 2"; exit 1; }
for page in tarvex tarvex-virtual-board; do
    man -w "$page" >/dev/null || { echo "FAIL: no manual page $page"; exit 1; }
done
echo "command line: --version $version, --help, exit 2 on a wrong option; manual pages found"

# A normal user: settings and ports go to ~/.config/tarvex, since /usr/bin is not writable.
home=$(mktemp -d)
chown 65534:65534 "$home"
display=:77
Xvfb $display -screen 0 1280x760x24 -ac >/dev/null 2>&1 &
xvfb=$!
# Started in the background only: exec keeps $! the program's own process id.
as_user() { exec setpriv --reuid=65534 --regid=65534 --clear-groups env -i HOME="$home" \
                PATH=/usr/bin:/bin DISPLAY=$display "$@"; }
(as_user tarvex-virtual-board echo >"$home/board.log" 2>&1) &
board=$!
trap 'kill $board $xvfb 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 50); do [ -L "$home/.config/tarvex/ports/COM1" ] && break; sleep 0.1; done
[ -L "$home/.config/tarvex/ports/COM1" ] || { echo "FAIL: no board link"; exit 1; }
(as_user tarvex 2>/dev/null) &
app=$!
wid=$(DISPLAY=$display xdotool search --sync --onlyvisible --class tarvex | head -1)
DISPLAY=$display xdotool mousemove --window "$wid" 504 230 click 1 # the OFF toggle
device=$(readlink "$home/.config/tarvex/ports/COM1")
for _ in $(seq 50); do
    ls -l "/proc/$app/fd" 2>/dev/null | grep -q " $device\$" && break
    sleep 0.1
done
ls -l "/proc/$app/fd" | grep -q " $device\$" || { echo "FAIL: the port did not switch on"; exit 1; }
kill -TERM $app # closes the window in order, as a logout does
for _ in $(seq 100); do kill -0 $app 2>/dev/null || break; sleep 0.1; done
if kill -0 $app 2>/dev/null; then
    echo "FAIL: tarvex did not close (an error box?)"
    exit 1
fi
grep -q '^SerialPort=1' "$home/.config/tarvex/Pellum.cfg" ||
    { echo "FAIL: no Pellum.cfg in ~/.config/tarvex"; exit 1; }
echo "installed copy: switched on through ~/.config/tarvex/ports/COM1, closed, settings saved"

apt-get remove --purge -y -qq tarvex >/dev/null
left=0
while read -r f; do
    [ -f "$f" ] || [ -L "$f" ] && { echo "FAIL: $f left behind"; left=1; }
done <<<"$files"
[ $left -eq 0 ] && echo "removed: nothing of the package is left"
exit $left

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the whole test suite as an unprivileged user (nobody unless TARVEX_TEST_UID says
# otherwise): root gets past exclusive opens, file permissions and read-only folders, so a
# suite run only as root cannot see what a normal user meets. The user builds and tests a copy
# of the source in a temporary folder of its own. Arguments go to test.sh (--sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$(id -u)" -ne 0 ]; then
    exec scripts/test.sh "$@" # already a normal user
fi
scripts/install-deps.sh # the user cannot install anything itself
uid=${TARVEX_TEST_UID:-65534}
work=$(mktemp -d /tmp/tarvex-user.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$work/home" "$work/tmp"
git ls-files -z --cached --others --exclude-standard |
    tar --null --files-from=- --create --file=- | tar --extract --file=- --directory="$work/src"
chown -R "$uid:$uid" "$work"
setpriv --reuid="$uid" --regid="$uid" --clear-groups \
    env HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" \
    "$work/src/scripts/test.sh" "$@"

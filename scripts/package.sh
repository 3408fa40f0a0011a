#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package tarvex_<version>_amd64.deb into build-package/ with CPack.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build-package --target tarvex virtual-board docs
rm -f build-package/tarvex_*_amd64.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/tarvex_*_amd64.deb

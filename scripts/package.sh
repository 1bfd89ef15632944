#!/usr/bin/env bash
# Builds the Debian package zarvum_<version>_amd64.deb in build-package/
# (a Release build with Debian's hardening flags, without tests and
# benchmarks) and prints its path on the last line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

build="$root/build-package"
# Debian's compiler and linker flags (stack protector, fortify, relro, now).
CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
export CXXFLAGS LDFLAGS

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZARVUM_BUILD_TESTS=OFF -DZARVUM_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/zarvum_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/zarvum_*_*.deb

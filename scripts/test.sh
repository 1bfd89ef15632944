#!/usr/bin/env bash
# Installs what is missing, checks the layout of the sources, builds Zarvum
# with warnings as errors and runs every test; then, when
# ZARVUM_SANITIZE_RUN is not 0, builds once more under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"

jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Fails, naming the files, when a source is laid out otherwise than
# .clang-format says (`bash scripts/check-format.sh --fix` mends them).
bash "$root/scripts/check-format.sh"

# Runs a command inside a throwaway PostgreSQL 15 cluster (UTF-8, dropped when
# the command ends): the tests of the server engine read PGHOST, PGPORT,
# PGUSER, PGPASSWORD and PGDATABASE from it. Starting the cluster adds about
# six seconds.
with_postgres() {
    pg_virtualenv -v 15 -c '--locale=C.UTF-8 --encoding=UTF8' "$@"
}

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVUM_WERROR=ON
cmake --build "$root/build" -j "$jobs"
with_postgres ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

if [ "${ZARVUM_SANITIZE_RUN:-1}" != "0" ]; then
    cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DZARVUM_SANITIZE=ON -DZARVUM_BUILD_BENCH=OFF -DZARVUM_WERROR=ON
    cmake --build "$root/build-sanitize" -j "$jobs"
    # Qt's own plugins leak a little at exit; leaks are not what this run is for.
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        with_postgres ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"
fi

# The Debian package: built, checked by lintian, unpacked into a scratch root
# and run with a scratch home folder. As root, and when no zarvum package is
# installed already, it is also installed for real and removed again.
if [ -z "${ZARVUM_PACKAGE_INSTALL:-}" ]; then
    ZARVUM_PACKAGE_INSTALL=0
    if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W -f='${Status}' zarvum 2>/dev/null | grep -q 'install ok installed'; then
        ZARVUM_PACKAGE_INSTALL=1
    fi
fi
ZARVUM_PACKAGE_INSTALL="$ZARVUM_PACKAGE_INSTALL" bash "$root/scripts/check-package.sh"

#!/usr/bin/env bash
# Installs what is missing, builds Zarvum and starts it in the current folder
# (its database zedezi.mdb lives in the working directory, kerio.ini beside
# the executable). Without a display: xvfb-run -a scripts/run.sh
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target zarvum
exec "$root/build/src/zarvum" "$@"

#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Zarvum needs.
# Idempotent: packages already present are not touched, and apt-get update runs
# only when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    # scripts/check-format.sh: the layout of the sources (.clang-format)
    clang-format
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev
    qt6-translations-l10n
    libsqlite3-dev
    libgl-dev
    fonts-dejavu-core
    xvfb xauth
    poppler-utils
    # The Debian package: building it, drawing its icons, checking it.
    dpkg-dev librsvg2-bin lintian desktop-file-utils man-db
    # the PostgreSQL engine: Qt's driver, libpq for COPY and streaming, and a
    # server for the tests (pg_virtualenv comes with postgresql-common)
    libqt6sql6-psql libpq-dev postgresql postgresql-common
    # exported pages are opened by a real browser in the tests
    chromium
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"

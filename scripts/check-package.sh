#!/usr/bin/env bash
# Builds the Debian package and checks it as an administrator would meet it:
# lintian finds nothing beyond the overrides the package carries, the menu
# entry is valid, dependencies resolve, and the programs unpacked into a
# scratch root run with a scratch home folder: zarvum-cli imports the sample
# logs and writes reports, the window starts offscreen and saves its settings
# in the home folder. ZARVUM_PACKAGE_INSTALL=1 also installs the package for
# real with apt-get (root, a throwaway machine) and removes it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

deb="$(bash "$root/scripts/package.sh" | tail -n 1)"
echo "== $deb"

fail() {
    echo "check-package: $*" >&2
    exit 1
}

echo "== lintian"
# Infos (the .comment section strip leaves in) are shown, not failed on.
status=0
report="$(lintian --fail-on error,warning --display-info "$deb" 2>&1)" || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ "$status" -eq 0 ] || fail "lintian found errors or warnings"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
bin="$scratch/root/usr/bin"
doc="$scratch/root/usr/share/doc/zarvum"

echo "== files"
desktop-file-validate "$scratch/root/usr/share/applications/zarvum.desktop" || fail "desktop entry"
for size in 16 22 24 32 48 64 128 256; do
    png="$scratch/root/usr/share/icons/hicolor/${size}x${size}/apps/zarvum.png"
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png"
done
for f in README.md copyright changelog.gz samples/http.log samples/mail.log; do
    [ -f "$doc/$f" ] || fail "missing $doc/$f"
done
for page in zarvum zarvum-cli; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 \
        "$scratch/root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man page $page: $warnings"
done
echo "== dependencies"
apt-get install --simulate -q "$deb" >/dev/null || fail "the dependencies do not resolve"

# A clean home folder, as a new user has it.
run_as_user() {
    local home="$1"
    shift
    (cd "$scratch/work" && env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" "$@")
}
mkdir -p "$scratch/work"

echo "== zarvum-cli"
home="$scratch/home-cli"
mkdir -p "$home"
cli="$bin/zarvum-cli"
help="$(run_as_user "$home" "$cli" --help)"
grep -qF "$home/.config/zarvum/kerio.ini" <<<"$help" || fail "--help does not name the settings file in $home"
grep -qF "$home/.local/share/zarvum/zedezi.mdb" <<<"$help" || fail "--help does not name the database in $home"
run_as_user "$home" "$cli" import http "$doc/samples/http.log" --no-resume
run_as_user "$home" "$cli" import mail "$doc/samples/mail.log" --no-resume
run_as_user "$home" "$cli" report web --from 01.10.2026 --to 30.11.2026 --sections 0,1,2,3 --out web.html
run_as_user "$home" "$cli" report mail --from 01.10.2026 --to 30.11.2026 --sections 0,1,2,3 --out mail.html
grep -q '<meta charset="utf-8">' "$scratch/work/web.html" || fail "web.html is not a report page"
grep -q 'Лидеры посещаемости' "$scratch/work/web.html" || fail "web.html lacks its sections"
grep -q 'Входящая почта' "$scratch/work/mail.html" || fail "mail.html lacks its sections"
[ "$(grep -o '<a href' "$scratch/work/web.html" | wc -l)" -gt 10 ] || fail "web.html has no rows"
run_as_user "$home" "$cli" page web 5petrov --from 01.10.2026 --to 30.11.2026 --out petrov.html
grep -q 'petrov' "$scratch/work/petrov.html" || fail "the page of petrov does not name him"
[ -s "$home/.local/share/zarvum/zedezi.mdb" ] || fail "no database in the home folder"
[ -s "$home/.config/zarvum/kerio.ini" ] || fail "no settings file in the home folder"
set +e
run_as_user "$home" "$cli" frobnicate 2>/dev/null
code=$?
set -e
[ "$code" -eq 2 ] || fail "a wrong command line exits with $code, not 2"

echo "== zarvum (offscreen)"
home="$scratch/home-window"
mkdir -p "$home"
run_as_user "$home" env QT_QPA_PLATFORM=offscreen timeout 60 "$bin/zarvum" --close-after 1000 \
    || fail "the window did not start and close"
grep -qi '^StartDate=' "$home/.config/zarvum/kerio.ini" || fail "the window saved no settings in $home"
[ -f "$home/.local/share/zarvum/zedezi.mdb" ] || fail "the window made no database in $home"

leftovers="$(ls "$bin" "$scratch/work" | grep -E 'kerio\.ini|zedezi\.mdb' || true)"
[ -z "$leftovers" ] || fail "files written beside the programs or in the working folder: $leftovers"

if [ "${ZARVUM_PACKAGE_INSTALL:-0}" = "1" ]; then
    echo "== apt-get install"
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y -q "$deb" >/dev/null
    home="$scratch/home-installed"
    mkdir -p "$home"
    run_as_user "$home" zarvum-cli --help | grep -qF "$home/.config/zarvum/kerio.ini" \
        || fail "the installed zarvum-cli does not use the home folder"
    run_as_user "$home" env QT_QPA_PLATFORM=offscreen timeout 60 zarvum --close-after 1000
    [ -f "$home/.config/zarvum/kerio.ini" ] || fail "the installed window saved no settings in $home"
    [ ! -e /usr/bin/kerio.ini ] || fail "the installed window wrote /usr/bin/kerio.ini"
    man -w zarvum-cli >/dev/null || fail "man zarvum-cli finds no page"
    apt-get remove -y -q zarvum >/dev/null
fi
echo "== the package is fine"

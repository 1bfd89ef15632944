#!/usr/bin/env bash
# The format check as CI runs it: it must fail on a misformatted file and name
# it, pass the same file once --fix has rewritten it, only report in
# --report-only mode, and refuse a file that does not exist rather than pass.
set -uo pipefail
check="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cat > "$dir/Probe.cpp" <<'CPP'
namespace zarvum {
int  sum( int a,int b ) {return a+b;}
}
CPP

out="$(bash "$check" "$dir/Probe.cpp" 2>&1)"; rc=$?
[ "$rc" -eq 1 ] || fail "a misformatted file: exit $rc, expected 1"
grep -q "Probe.cpp" <<<"$out" || fail "a misformatted file is not named: $out"

out="$(bash "$check" --report-only "$dir/Probe.cpp" 2>&1)"; rc=$?
[ "$rc" -eq 0 ] || fail "--report-only: exit $rc, expected 0"
grep -q "Probe.cpp" <<<"$out" || fail "--report-only does not name the file: $out"

bash "$check" --fix "$dir/Probe.cpp" || fail "--fix failed"
grep -q 'int sum(int a, int b)' "$dir/Probe.cpp" || fail "--fix did not lay out the file: $(cat "$dir/Probe.cpp")"
out="$(bash "$check" "$dir/Probe.cpp" 2>&1)"; rc=$?
[ "$rc" -eq 0 ] || fail "the file --fix wrote: exit $rc, expected 0: $out"

out="$(bash "$check" "$dir/Missing.cpp" 2>&1)"; rc=$?
[ "$rc" -eq 2 ] || fail "a missing file: exit $rc, expected 2"
grep -q "Missing.cpp" <<<"$out" || fail "a missing file is not named: $out"

out="$(bash "$check" --strict "$dir/Probe.cpp" 2>&1)"; rc=$?
[ "$rc" -eq 2 ] || fail "an unknown option: exit $rc, expected 2"

[ "$failures" -eq 0 ] && echo "the format check fails, reports and fixes as it should"
exit $((failures > 0))

#!/usr/bin/env bash
# Checks that the C++ sources of src/, tests/ and bench/ (or the files named)
# are laid out as .clang-format says; exits 1 and names every file that is not.
#   --fix          rewrite the files in place instead of checking them
#   --report-only  name the files that differ but exit 0: the tree has not been
#                  reformatted yet, and scripts/test.sh checks in this mode until
#                  it has
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

mode=check
files=()
for arg in "$@"; do
    case "$arg" in
        --fix) mode=fix ;;
        --report-only) mode=report ;;
        -*) echo "check-format.sh: неизвестный ключ $arg (есть --fix и --report-only)" >&2; exit 2 ;;
        *) files+=("$arg") ;;
    esac
done

if ! command -v clang-format >/dev/null; then
    echo "check-format.sh: нет программы clang-format (её ставит scripts/setup.sh)" >&2
    exit 2
fi

# One style for every file named, wherever it lies.
style="file:$root/.clang-format"
if ! clang-format --style="$style" --dump-config >/dev/null; then
    echo "check-format.sh: clang-format не принимает $root/.clang-format" >&2
    exit 2
fi

if [ ${#files[@]} -eq 0 ]; then
    cd "$root"
    mapfile -t files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | LC_ALL=C sort)
fi
for f in "${files[@]}"; do
    if [ ! -f "$f" ]; then
        echo "check-format.sh: нет файла $f" >&2
        exit 2
    fi
done

if [ "$mode" = fix ]; then
    clang-format -i --style="$style" "${files[@]}"
    exit 0
fi

differ=()
for f in "${files[@]}"; do
    if ! clang-format --dry-run --Werror --style="$style" "$f" >/dev/null 2>&1; then
        differ+=("$f")
    fi
done

if [ ${#differ[@]} -eq 0 ]; then
    exit 0
fi
printf 'Не по .clang-format (%d из %d файлов; исправляет scripts/check-format.sh --fix):\n' \
    "${#differ[@]}" "${#files[@]}" >&2
printf '  %s\n' "${differ[@]}" >&2
[ "$mode" = report ] && exit 0
exit 1

#!/usr/bin/env bash
# Reading FIDE's lists: cadmelon-list on the combined text list and on the
# XML list of 1.1 million made-up players (bench/gen/MakeFideList), filters
# applied, set beside a plain line-by-line read of the same file
# (bench/gen/ReadLines: getline through a buffered stream). The lists inside
# zip archives are timed too, for information.
#
# Builds in release mode (build-release), makes the lists under
# build-release/bench-list/ (once; they are kept), reads each file once to
# have it in the page cache, then runs each reader R times and reports the
# median wall times and the ratios cadmelon-list / line read.
#
# This script is run by hand; it is not part of the test suite.
#
# Usage: bench/run-list-read.sh [-r R] [--players N] [--cpus LIST]
set -euo pipefail
cd "$(dirname "$0")/.."
repeats=5
players=1100000
cpus=
while [ $# -gt 0 ]; do
    case $1 in
        -r|--repeats) repeats=$2; shift 2 ;;
        --players) players=$2; shift 2 ;;
        --cpus) cpus=$2; shift 2 ;;
        -h|--help) sed -n '2,15p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
run=()
[ -n "$cpus" ] && run=(taskset -c "$cpus")

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DCADMELON_TESTS=OFF >/dev/null
cmake --build build-release -j 4 --target cadmelon-list MakeFideList ReadLines >/dev/null
work=build-release/bench-list
mkdir -p "$work"
for layout in combined xml; do
    file=$work/list-$players.$layout
    if [ ! -s "$file" ]; then
        build-release/bench/gen/MakeFideList --players "$players" --layout "$layout" "$file"
    fi
    zipped=$file.zip
    [ -s "$zipped" ] || (cd "$work" && zip -q -1 "$(basename "$zipped")" "$(basename "$file")")
done

# Median wall time in milliseconds of R runs of the command.
. bench/median-ms.sh

filters=(--active --min 1500 --fed NOR,GER,IND,USA,RUS,ESP,FRA,ITA)
printf '%-10s %10s %12s %12s %8s %12s\n' layout MB "line read" cadmelon-list ratio "from zip"
for layout in combined xml; do
    file=$work/list-$players.$layout
    cat "$file" "$file.zip" >/dev/null
    bytes=$(stat -c %s "$file")
    plain=$(median_ms build-release/bench/gen/ReadLines "$file")
    list=$(median_ms build-release/cadmelon-list "${filters[@]}" -o "$work/out.txt" "$file")
    zipped=$(median_ms build-release/cadmelon-list "${filters[@]}" -o "$work/out.txt" "$file.zip")
    printf '%-10s %10d %10d ms %10d ms %8s %10d ms\n' "$layout" $((bytes / 1000000)) "$plain" \
        "$list" "$(awk -v a="$list" -v b="$plain" 'BEGIN { printf "%.2f", a / b }')" "$zipped"
done

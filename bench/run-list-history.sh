#!/usr/bin/env bash
# Rating history benchmark of cadmelon-list: what a history of M monthly lists
# costs beyond the newest list alone, with --games. The lists are FIDE-sized
# made-up lists (bench/gen/MakeFideList) inside zip archives named as FIDE
# names its monthly downloads: the standard list of one kind (about 260,000
# rated players; its rating column headed by each list's own month) or the
# combined list of 1.1 million players. The collection has games in every
# month of the history, so that every older list is needed.
#
# Builds in release mode (build-release, or the folder in $BUILD), makes the
# lists under BUILD/bench-history/ (once; they are kept), reads them once to have
# them in the page cache, then runs each command R times and reports the
# median wall times of the newest list alone and of the whole history, and
# the difference.
#
# This script is run by hand; it is not part of the test suite. LIST_PROGRAM
# names another cadmelon-list to time (an older build, say).
#
# Usage: bench/run-list-history.sh [options]
#   -r, --repeats R   number of runs (default 3)
#   --months M        lists in the history (default 50)
#   --layout L        standard (default) or combined
#   --cpus LIST       run on the CPUs of LIST (taskset -c LIST)
#   -h, --help        this text
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '/^# Usage:/,/^#   -h/s/^# \{0,1\}//p' "$0"; }

repeats=3
months=50
layout=standard
cpus=
while [ $# -gt 0 ]; do
    case $1 in
        -r|--repeats) repeats=$2; shift 2 ;;
        --months) months=$2; shift 2 ;;
        --layout) layout=$2; shift 2 ;;
        --cpus) cpus=$2; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
run=()
[ -n "$cpus" ] && run=(taskset -c "$cpus")
case $layout in
    standard) players=520000 prefix=standard_ ;;
    combined) players=1100000 prefix= ;;
    *) echo "unknown layout $layout" >&2; exit 2 ;;
esac

build=${BUILD:-build-release}
if [ -z "${BUILD:-}" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCADMELON_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j 3 --target cadmelon-list MakeFideList >/dev/null
list=${LIST_PROGRAM:-$PWD/$build/cadmelon-list}
work=$build/bench-history/$layout-$months
mkdir -p "$work/lists"
base=$work/base.txt
[ -s "$base" ] || "$build"/bench/gen/MakeFideList --players "$players" --layout "$layout" "$base"

# The monthly downloads, newest February 2025, each month back one list.
names=(jan feb mar apr may jun jul aug sep oct nov dec)
newest=
for ((i = 0; i < months; i++)); do
    index=$((2025 * 12 + 1 - i))
    year=$((index / 12)) month=$((index % 12))
    word=${names[$month]}$(printf '%02d' $((year % 100)))
    zipped=$work/lists/$prefix${word}frl.zip
    [ -z "$newest" ] && newest=$zipped
    [ -s "$zipped" ] && continue
    member=$work/${prefix}${word}frl.txt
    if [ "$layout" = standard ]; then
        sed "1s/FEB25/${word^^}/" "$base" >"$member"
    else
        cp "$base" "$member"
    fi
    (cd "$work" && zip -q -1 "lists/$(basename "$zipped")" "$(basename "$member")")
    rm "$member"
done

# A collection of games in every month of the history, of players of the list.
games=$work/games.pgn
if [ ! -s "$games" ]; then
    "$list" --limit 2000 -o "$work/top.txt" "$newest" 2>/dev/null
    sed -E '1,2d; s/ [0-9]{4}( ;.*)?\r?$//' "$work/top.txt" |
        awk -v months="$months" '
            { name[n++] = $0 }
            END {
                for (g = 0; g + 1 < n; g += 2) {
                    m = 2025 * 12 + 1 - int(g / 2) % months
                    printf "[Event \"Bench\"]\r\n[Site \"Oslo\"]\r\n[Date \"%d.%02d.15\"]\r\n", int(m / 12), m % 12 + 1
                    printf "[White \"%s\"]\r\n[Black \"%s\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n", name[g], name[g + 1]
                }
            }' >"$games"
fi
cat "$work"/lists/*.zip >/dev/null

# Median wall time in milliseconds of R runs of the command.
. bench/median-ms.sh

alone=$(median_ms "$list" --games "$games" -o "$work/out.txt" "$newest")
history=$(median_ms "$list" --games "$games" -o "$work/out.txt" --history "$work/lists")
"$list" --games "$games" -o "$work/out.txt" --history "$work/lists" 2>/dev/null
printf '%-9s %7s %9s %13s %13s %10s\n' layout lists players "newest alone" "history" "difference"
printf '%-9s %7d %9d %10d ms %10d ms %7d ms\n' "$layout" "$months" "$players" "$alone" "$history" \
    $((history - alone))
echo "history lines written: $(grep -c '^;elo ' "$work/out.txt")"

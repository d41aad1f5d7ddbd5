#!/usr/bin/env bash
# Narrowing benchmark of cadmelon-list: a rating list of N lines narrowed to
# the players of a collection, the worst case by default (500,000 lines, 4000
# games whose 8000 player names are all distinct and written in other styles
# than the list, so that most of them need the similarity stage).
#
# Builds ListNarrowBench and MakeInputs in release mode (build-release, or the
# folder in $BUILD), makes the inputs with bench/gen/MakeInputs, and runs the
# narrowing R times. Reports per run and as the median of the runs: the time
# of the narrowing itself (keys, scoring, kept lines), the wall time and CPU
# time (user + sys) of the whole benchmark process, and its peak memory
# (maximum resident set size), from /usr/bin/time -v.
#
# Usage: bench/run-list-narrow.sh [options]
#   -r, --repeats R   number of runs (default 3)
#   --ratings N       rating lines (default 500000)
#   --games M         games (default 4000)
#   --taskset         run on CPUs 0 and 1 (taskset -c 0,1)
#   --cpus LIST       run on the CPUs of LIST (taskset -c LIST)
#   --identities      give every line an identity with a birth year, so that
#                     the games' years leave out the players too young for them
#   -h, --help        this text
#
# The inputs stay under BUILD/bench-narrow/.
set -euo pipefail

usage() { sed -n '/^# Usage:/,/^#   -h/s/^# \{0,1\}//p' "$0"; }

repeats=3
ratings=500000
games=4000
cpus=""
extra=()

while [ $# -gt 0 ]; do
    case "$1" in
    -r | --repeats) repeats=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --ratings) ratings=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --games) games=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --taskset) cpus=0,1; shift ;;
    --cpus) cpus=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --identities) extra=(--identities); shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run-list-narrow: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
if ! is_count "$repeats" || [ "$repeats" -lt 1 ] || ! is_count "$ratings" ||
    ! is_count "$games" || [[ -n $cpus && ! $cpus =~ ^[0-9,-]+$ ]]; then
    echo "run-list-narrow: bad option value" >&2
    usage >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$root/build-release}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j6 --target ListNarrowBench MakeInputs >/dev/null

inputs=$build/bench-narrow/r$ratings-g$games
if [ ! -s "$inputs/Trial.txt" ]; then
    mkdir -p "$inputs"
    "$build/bench/gen/MakeInputs" "$inputs" --ratings "$ratings" --games "$games"
fi

run=()
[ -n "$cpus" ] && run=(taskset -c "$cpus")
narrow=()
wall=()
cpu=()
peak=()
for ((i = 1; i <= repeats; i++)); do
    out=$(/usr/bin/time -v "${run[@]}" "$build/bench/ListNarrowBench" \
        "$inputs/RateAll.txt" "$inputs/Trial.txt" "${extra[@]}" 2>"$build/bench-narrow/time.txt")
    [ "$i" -eq 1 ] && printf '%s\n' "$out" | grep -v '^read'
    n=$(printf '%s\n' "$out" | sed -n 's/.*narrowing \([0-9.]*\) s.*/\1/p')
    w=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$build/bench-narrow/time.txt" |
        awk -F: '{ s = 0; for (k = 1; k <= NF; k++) s = s * 60 + $k; print s }')
    u=$(sed -n 's/.*User time (seconds): //p' "$build/bench-narrow/time.txt")
    s=$(sed -n 's/.*System time (seconds): //p' "$build/bench-narrow/time.txt")
    m=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$build/bench-narrow/time.txt")
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%.2f", u + s }')
    mb=$(awk -v m="$m" 'BEGIN { printf "%.1f", m / 1024 }')
    printf 'run %d: narrowing %s s, wall %s s, cpu %s s, peak %s MB\n' "$i" "$n" "$w" "$c" "$mb"
    narrow+=("$n")
    wall+=("$w")
    cpu+=("$c")
    peak+=("$mb")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
printf 'median of %d: narrowing %s s, wall %s s, cpu %s s, peak %s MB\n' "$repeats" \
    "$(median "${narrow[@]}")" "$(median "${wall[@]}")" "$(median "${cpu[@]}")" \
    "$(median "${peak[@]}")"

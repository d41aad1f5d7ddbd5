#!/usr/bin/env bash
# The two speed goals in one run, each figure beside its goal:
#
#   1. the games' bytes: a whole run that reads and writes 4000 games with a
#      rating file of one line takes at most half of pgn-extract's time on the
#      same file (bench/compare-io.sh, the median of the paired ratios);
#   2. the worst narrowing of cadmelon-list, 500,000 rating lines and the 8000
#      distinct player names of 4000 games, takes at most 2 s on all
#      processors (bench/run-list-narrow.sh, the median narrowing time); the
#      same on two processors is given beside it.
#
# This script is run by hand; it is not part of the test suite. Both scripts
# build in release mode and keep their inputs under build-release/.
#
# Usage: bench/run-goals.sh [-r R]   (R paired runs and narrowings, default 11 and 3)
set -euo pipefail
cd "$(dirname "$0")/.."

pairs=11
narrowings=3
if [ "${1:-}" = "-r" ] && [ -n "${2:-}" ]; then
    pairs=$2
    narrowings=$2
fi

io_log=$(mktemp)
narrow_log=$(mktemp)
narrow_two_log=$(mktemp)
trap 'rm -f "$io_log" "$narrow_log" "$narrow_two_log"' EXIT

echo "== The games' bytes: bench/compare-io.sh -r $pairs"
bash bench/compare-io.sh -r "$pairs" | tee "$io_log"
echo
echo "== The worst narrowing, all processors: bench/run-list-narrow.sh -r $narrowings"
bash bench/run-list-narrow.sh -r "$narrowings" | tee "$narrow_log"
echo
echo "== The worst narrowing, two processors: bench/run-list-narrow.sh -r $narrowings --taskset"
bash bench/run-list-narrow.sh -r "$narrowings" --taskset | tee "$narrow_two_log"

ratio=$(sed -n 's/^program \/ pgn-extract, median of the paired ratios: \([0-9.]*\).*/\1/p' "$io_log")
narrow=$(sed -n 's/^median of [0-9]*: narrowing \([0-9.]*\) s.*/\1/p' "$narrow_log")
narrow_two=$(sed -n 's/^median of [0-9]*: narrowing \([0-9.]*\) s.*/\1/p' "$narrow_two_log")

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "met" : "NOT met") }'; }
echo
echo "== Against the goals ($(nproc) processors here)"
printf 'games read and written / pgn-extract: %s   goal at most 0.5: %s\n' "$ratio" \
    "$(verdict "$ratio" 0.5)"
printf 'worst narrowing, all processors:     %s s goal at most 2 s: %s\n' "$narrow" \
    "$(verdict "$narrow" 2)"
printf 'worst narrowing, two processors:     %s s (no goal)\n' "$narrow_two"

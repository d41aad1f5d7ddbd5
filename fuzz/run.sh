#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for the given time:
#
#   bash fuzz/run.sh [seconds] [target ...]      default 20 s, every target
#   FUZZ_JOBS=3 bash fuzz/run.sh 600             three targets at a time
#
# The targets are settings, ratings, learn, pgn, dialogue, list_text, list_xml
# and list_zip. Seeds come from
# fuzz/corpus/<target>, the test fixtures and the sample folder; the corpus
# grown by a run stays in build-fuzz/corpus/<target> for the next one. A
# failing input is written to build-fuzz/findings/<target>-crash-... (or
# -timeout-, -leak-, -oom-) and makes the script fail; run the target on that
# file alone to see the report again:
#
#   ./build-fuzz/fuzz/fuzz_pgn build-fuzz/findings/pgn-crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths throughout: each target works inside a folder of its own.
root=$(pwd)
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(settings ratings learn pgn dialogue list_text list_xml list_zip)
jobs=${FUZZ_JOBS:-1}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCADMELON_FUZZ=ON -DCADMELON_TESTS=OFF -DCADMELON_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 4 --target $(printf 'fuzz_%s ' "${targets[@]}") >/dev/null

mkdir -p build-fuzz/findings build-fuzz/logs

seeds_of() {
    local target=$1
    [ -d "fuzz/corpus/$target" ] && echo "fuzz/corpus/$target"
    case $target in
        pgn) echo tests/fixtures/pgn ;;
        ratings) echo tests/fixtures/resolve ;;
        learn) echo tests/fixtures/learn ;;
        settings) echo tests/fixtures/settings ;;
        list_text | list_xml | list_zip) echo tests/fixtures/list ;;
    esac
}

run_target() {
    local target=$1
    local corpus=$root/build-fuzz/corpus/$target
    local log=$root/build-fuzz/logs/$target.log
    local seeds=()
    local dir
    mkdir -p "$corpus"
    for dir in $(seeds_of "$target"); do
        [ -d "$dir" ] && seeds+=("$root/$dir")
    done
    local options=()
    # A whole run that ends at a quit or a fatal stop leaves memory that the
    # real program hands back to the system at its end: not a leak here.
    [ "$target" = dialogue ] && options+=(-detect_leaks=0)
    "$root"/build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$root"/build-fuzz/findings/"$target"- \
        "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1 || true
    local runs
    runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    if ls build-fuzz/findings/"$target"-* >/dev/null 2>&1; then
        echo "fuzz_$target: FAILED after $runs runs; see $log and build-fuzz/findings/"
        grep -E '^(==[0-9]+==ERROR|SUMMARY)' "$log" | head -5 || true
        return 1
    fi
    if ! grep -q 'Done [0-9]* runs' "$log"; then
        echo "fuzz_$target: did not finish; see $log"
        tail -5 "$log"
        return 1
    fi
    echo "fuzz_$target: $runs runs in ${seconds}s, nothing found"
}

# Earlier findings would fail this run at once; they are kept in build-fuzz/old-findings.
if ls build-fuzz/findings/* >/dev/null 2>&1; then
    mkdir -p build-fuzz/old-findings
    mv build-fuzz/findings/* build-fuzz/old-findings/
fi

status=0
pids=()
for target in "${targets[@]}"; do
    run_target "$target" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$jobs" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status

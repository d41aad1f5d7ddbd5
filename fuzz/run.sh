#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for the given seconds:
#   bash fuzz/run.sh [seconds] [target ...]     (default 20 s, every target)
# Seed corpora come from fuzz/corpus/<target> and the test fixtures; findings
# are written to build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(settings ratings learn pgn dialogue)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCADMELON_FUZZ=ON -DCADMELON_TESTS=OFF -DCADMELON_BENCH=OFF >/dev/null
cmake --build build-fuzz -j 2 --target $(printf 'fuzz_%s ' "${targets[@]}")

mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    corpus=build-fuzz/corpus/$target
    mkdir -p "$corpus"
    seeds=()
    [ -d "fuzz/corpus/$target" ] && seeds+=("fuzz/corpus/$target")
    case $target in
        pgn) [ -d tests/fixtures/pgn ] && seeds+=(tests/fixtures/pgn) ;;
        ratings) [ -d tests/fixtures/ratings ] && seeds+=(tests/fixtures/ratings) ;;
        learn) [ -d tests/fixtures/learn ] && seeds+=(tests/fixtures/learn) ;;
        settings) [ -d tests/fixtures/settings ] && seeds+=(tests/fixtures/settings) ;;
    esac
    echo "== fuzz_$target for ${seconds}s"
    ./build-fuzz/fuzz/fuzz_$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix=build-fuzz/findings/"$target"- \
        "$corpus" "${seeds[@]}" 2>&1 | grep -E '^(stat::number_of_executed_units|==|SUMMARY|#[0-9]+ +DONE)' || true
    if ls build-fuzz/findings/"$target"-* >/dev/null 2>&1; then
        echo "fuzz_$target found a failing input: see build-fuzz/findings/"
        exit 1
    fi
done

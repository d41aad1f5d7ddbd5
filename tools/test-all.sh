#!/usr/bin/env bash
# Installs what the build needs (tools/setup.sh), builds the programs and
# every test with warnings as errors, and runs the whole suite:
#
#   1. build/       Release, the normal suite (ctest); as root, the tests of
#                   permission bits again as an unprivileged user;
#   2. build-asan/  the same suite built with AddressSanitizer and
#                   UndefinedBehaviorSanitizer;
#   3. build-tsan/  the tests that run threads, built with ThreadSanitizer;
#   4. the formatting of the tree checked, and a clang build in build-clang/;
#   5. build-fuzz/  every fuzz target for FUZZ_SECONDS seconds (default 20),
#                   built with clang (see fuzz/run.sh).
#
# Any failing step fails the script. Set FUZZ_SECONDS=0 to leave out the fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4
fuzz_seconds=${FUZZ_SECONDS:-20}

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

step "Packages the build and the tests need"
bash tools/setup.sh

step "Release build and tests in build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCADMELON_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The tests of files that the permission bits protect skip as the superuser,
# who is not stopped by them; as root they run again here as an ordinary user.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    step "Permission tests as an unprivileged user"
    as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    top=$(pwd)
    if (cd /tmp && "${as_nobody[@]}" test -x "$top/build/cadmelon"); then
        filter='*ReadOnly*:*NotRead*:*CannotBeReplaced*:*CannotBeCreated*:*CannotBeWritten*:*WhereItStands*:*NoRunLosesADecision*:*InTheJournalsPlace*'
        for program in build/tests/test_*; do
            [ -f "$program" ] && [ -x "$program" ] || continue
            (cd /tmp && "${as_nobody[@]}" "$top/$program" --gtest_filter="$filter" --gtest_brief=1)
        done
    else
        echo "skipped: the build folder cannot be reached by an unprivileged user"
    fi
fi

step "Sanitizer build and tests in build-asan/"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADMELON_SANITIZE=ON \
    -DCADMELON_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Every finding ends the test that meets it; leaks count as findings too.
ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

# The tests that run threads: the matcher's scoring ahead and its collection
# scoring (in the library and in a whole run), the list read in slices and
# the list narrowed to the players of games; the programs the end-to-end
# tests start are built with ThreadSanitizer too. Any report fails the test.
step "ThreadSanitizer build and the threaded tests in build-tsan/"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCADMELON_TSAN=ON \
    -DCADMELON_BENCH=OFF -DCADMELON_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target cadmelon cadmelon-list test_matching test_list test_e2e \
    test_MiscUnit test_resolve
threaded='MatchMemo|CollectAndRememberMatches|ScoredAhead|WorkerPool|ListSlices|Narrow(Property|Games|Bar)Test|ListIdentity'
# ThreadSanitizer needs a memory layout that some kernels' address
# randomization breaks ("unexpected memory mapping"); it is turned off for
# these tests where setarch can do so.
no_randomization=()
if command -v setarch >/dev/null && setarch "$(uname -m)" -R true 2>/dev/null; then
    no_randomization=(setarch "$(uname -m)" -R)
fi
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "${no_randomization[@]}" ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
    --no-tests=error -R "$threaded"

step "The tree's formatting, and a clang build in build-clang/ without warnings"
cmake --build build --target check-format
CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DCADMELON_WERROR=ON \
    >/dev/null
cmake --build build-clang -j "$jobs" >/dev/null

if [ "$fuzz_seconds" -gt 0 ]; then
    step "Fuzz targets, ${fuzz_seconds}s each"
    FUZZ_JOBS=${FUZZ_JOBS:-3} bash fuzz/run.sh "$fuzz_seconds"
fi
step "All passed"

#!/usr/bin/env bash
# I/O comparison: what a whole run of the program costs outside the matcher,
# set beside pgn-extract (the PGN tool most people use, Debian's package
# pgn-extract) and beside a plain read and write of the same bytes.
#
# Builds the program and the helpers in release mode (build-release), makes
# 4000 games with bench/gen/MakeInputs, gives them legal move text with
# bench/gen/LegalGames (pgn-extract checks every move and drops a game whose
# moves are not legal, so without this it would read the games but write
# none), and writes a rating file of one line, so that matching costs next to
# nothing. Then, R times, it runs side by side on the same games file, each
# in a fresh folder:
#   program      the whole run: the settings file of MakeInputs (Auto-select
#                10, Consider level 10, log and learning on), answered as
#                bench/run-whole.sh answers: Enter at the settings menu, GN at
#                the go prompt, Enter at the program's notices and at the end;
#   pgn-extract  pgn-extract -s in.pgn -o out.pgn;
#   cat          cat in.pgn > out.pgn;
#   line copy    bench/gen/CopyLines in.pgn out.pgn: every line read with
#                getline and written with CR LF through buffered streams.
# The order of the program and pgn-extract alternates from run to run, so
# that a drift of the machine's speed falls on both alike.
#
# Reports per run and as medians: the wall time and the CPU time (user + sys)
# of each, the ratio program / pgn-extract of every pair and its median, and
# the median program time over the median cat and line-copy times. Times are
# taken with Time::HiRes around each process, from start to end.
#
# This script is run by hand; it is not part of the test suite.
#
# Usage: bench/compare-io.sh [options]
#   -r, --repeats R   paired runs (default 11)
#   --games M         games (default 4000)
#   --crlf            inputs with CR LF line ends (default LF)
#   --cpus LIST       run everything on the CPUs of LIST (taskset -c LIST)
#   -h, --help        this text
#
# Everything it makes stays under build-release/bench-io/: the inputs, and per
# tool and run its folder with the outputs and the timings.
set -euo pipefail

usage() { sed -n '/^# Usage:/,/^#   -h/s/^# \{0,1\}//p' "$0"; }

repeats=11
games=4000
crlf=0
cpus=""

while [ $# -gt 0 ]; do
    case "$1" in
    -r | --repeats) repeats=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --games) games=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --crlf) crlf=1; shift ;;
    --cpus) cpus=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    -h | --help) usage; exit 0 ;;
    *) echo "compare-io: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
if ! is_count "$repeats" || [ "$repeats" -lt 1 ] || ! is_count "$games" || [ "$games" -lt 1 ] ||
    [[ -n $cpus && ! $cpus =~ ^[0-9,-]+$ ]]; then
    echo "compare-io: bad option value" >&2
    usage >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
scratch="$build/bench-io"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

peer=$(command -v pgn-extract || true)
[ -z "$peer" ] && [ -x /usr/games/pgn-extract ] && peer=/usr/games/pgn-extract
if [ -z "$peer" ]; then
    echo "compare-io: pgn-extract is needed (apt-get install pgn-extract)" >&2
    exit 1
fi
pin=()
if [ -n "$cpus" ]; then
    command -v taskset >/dev/null || { echo "compare-io: taskset is needed for --cpus" >&2; exit 1; }
    pin=(taskset -c "$cpus")
fi

echo "Building the program and the helpers (release) in $build ..."
log="$build/bench-io-build.log"
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCADMELON_TESTS=OFF &&
    cmake --build "$build" -j "$jobs" --target cadmelon MakeInputs LegalGames CopyLines; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "compare-io: the build failed (whole log: $log)" >&2
    exit 1
fi
program="$build/cadmelon"
gen="$build/bench/gen"

rm -rf "$scratch"
mkdir -p "$scratch/made" "$scratch/inputs"
inputs="$scratch/inputs"
genargs=("$scratch/made" --games "$games")
[ "$crlf" = 1 ] && genargs+=(--crlf)
echo "Making the inputs: MakeInputs ${genargs[*]:1}, LegalGames, a one-line rating file"
"$gen/MakeInputs" "${genargs[@]}" | sed 's/^/  /'
"$gen/LegalGames" "$scratch/made/Trial.txt" "$inputs/Trial.txt" | sed 's/^/  /'
head -n 1 "$scratch/made/RateAll.txt" >"$inputs/RateAll.txt"
cp "$scratch/made/Cadmelon.INI" "$inputs/Cadmelon.INI"
bytes=$(wc -c <"$inputs/Trial.txt")

# "DIR COMMAND...": runs the command in DIR and writes "wall user sys" (in
# seconds) to DIR/time.txt. With FEED=1 it answers the program's prompts as
# bench/run-whole.sh does and keeps the transcript; any other question ends
# the input, so the program quits instead of waiting.
read -r -d '' timer <<'PERL' || true
use strict;
use warnings;
use IPC::Open2;
use POSIX ();
use Time::HiRes qw(time);
my ($dir, @command) = @ARGV;
chdir $dir or die "$dir: $!\n";
my @before = times;
my $start = time;
if ($ENV{FEED}) {
    open(my $transcript, '>', 'transcript.txt') or die "transcript: $!\n";
    $SIG{PIPE} = 'IGNORE';
    my $pid = open2(my $from, my $to, @command);
    my @prompts = (qr/Change item number\? > $/, "\n", qr/Enter G to Go \(or GN\), else press Enter > $/,
                   "GN\n", qr/Press Enter to continue\.\.\. $/, "\n", qr/Done\. Press enter\.\.\. $/, "\n");
    my ($pending, $open) = ('', 1);
    while (sysread($from, my $chunk, 65536)) {
        print $transcript $chunk;
        $pending .= $chunk;
        $pending = substr($pending, rindex($pending, "\n") + 1) if index($pending, "\n") >= 0;
        next unless $open && length $pending;
        my $answer;
        for (my $i = 0; $i < @prompts; $i += 2) {
            if ($pending =~ $prompts[$i]) { $answer = $prompts[$i + 1]; last; }
        }
        if (defined $answer) {
            syswrite($to, $answer);
            $pending = '';
        } elsif ($pending =~ /(?:> |\.\.\. )$/) {
            print $transcript "\n[compare-io: unexpected question]\n";
            close $to;
            $open = 0;
        }
    }
    close $to if $open;
    waitpid($pid, 0);
} elsif ($ENV{OUTPUT}) {
    my $pid = fork() // die "fork: $!\n";
    if ($pid == 0) {
        open(STDOUT, '>', $ENV{OUTPUT}) or POSIX::_exit(127);
        exec(@command) or POSIX::_exit(127);
    }
    waitpid($pid, 0);
} else {
    system(@command);
}
my $status = $?;
my $wall = time - $start;
my @after = times;
open(my $out, '>', 'time.txt') or die "time.txt: $!\n";
printf $out "%.6f %.6f %.6f %d\n", $wall, $after[2] - $before[2], $after[3] - $before[3], $status;
PERL

# Fresh folder DIR with the inputs the tool reads.
fresh() {
    rm -rf "$1"
    mkdir -p "$1"
    cp "$inputs"/* "$1"/
}

# "NAME DIR": the figures of the run in DIR, checked, as "wall user sys".
figures() {
    local name=$1 dir=$2 line status
    line=$(cat "$dir/time.txt")
    status=${line##* }
    if [ "$status" != 0 ]; then
        echo "compare-io: $name ended with status $status; see $dir" >&2
        return 1
    fi
    case "$name" in
    program)
        grep -q 'Done\. Press enter' "$dir/transcript.txt" && ! grep -q 'compare-io: unexpected' "$dir/transcript.txt" &&
            [ "$(grep -c '^\[Event ' "$dir/TrialOut.txt")" = "$games" ] ||
            { echo "compare-io: the program's run did not finish as planned; see $dir" >&2; return 1; }
        ;;
    pgn-extract)
        [ "$(grep -c '^\[Event ' "$dir/out.pgn")" = "$games" ] ||
            { echo "compare-io: pgn-extract did not write every game; see $dir" >&2; return 1; }
        ;;
    *)
        [ -s "$dir/out.pgn" ] || { echo "compare-io: $name wrote nothing; see $dir" >&2; return 1; }
        ;;
    esac
    echo "${line% *}"
}

run_program() {
    fresh "$1"
    FEED=1 perl -e "$timer" "$1" ${pin[@]+"${pin[@]}"} "$program"
}
run_peer() {
    fresh "$1"
    mv "$1/Trial.txt" "$1/in.pgn"
    perl -e "$timer" "$1" ${pin[@]+"${pin[@]}"} "$peer" -s in.pgn -o out.pgn 2>"$1/stderr.txt"
}
run_cat() {
    fresh "$1"
    mv "$1/Trial.txt" "$1/in.pgn"
    OUTPUT="$1/out.pgn" perl -e "$timer" "$1" ${pin[@]+"${pin[@]}"} cat in.pgn
}
run_copy() {
    fresh "$1"
    mv "$1/Trial.txt" "$1/in.pgn"
    perl -e "$timer" "$1" ${pin[@]+"${pin[@]}"} "$gen/CopyLines" in.pgn out.pgn
}

cpuinfo=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
ends=LF
[ "$crlf" = 1 ] && ends="CR LF"
echo "Running $repeats times: $games games ($bytes bytes, $ends), a one-line rating file," \
    "CPUs ${cpus:-all}${cpuinfo:+, $cpuinfo}; peer $peer"

results="$scratch/results.txt"
: >"$results"
for ((r = 1; r <= repeats; r++)); do
    if ((r % 2)); then
        run_program "$scratch/program-$r"
        run_peer "$scratch/pgn-extract-$r"
    else
        run_peer "$scratch/pgn-extract-$r"
        run_program "$scratch/program-$r"
    fi
    run_cat "$scratch/cat-$r"
    run_copy "$scratch/copy-$r"
    row=()
    for name in program pgn-extract cat copy; do
        row+=("$(figures "$name" "$scratch/$name-$r")") || exit 1
    done
    echo "${row[*]}" >>"$results"
    echo "  run $r done (program $(cut -d' ' -f1 <<<"${row[0]}") s, pgn-extract $(cut -d' ' -f1 <<<"${row[1]}") s)"
done

perl -e '
use strict;
use warnings;
sub median {
    my @v = sort { $a <=> $b } @_;
    return @v % 2 ? $v[$#v / 2] : ($v[@v / 2 - 1] + $v[@v / 2]) / 2;
}
open(my $f, "<", $ARGV[0]) or die "no results\n";
my @rows = map { [split] } grep { /\S/ } <$f>;
my @names = ("program", "pgn-extract", "cat", "line copy");
printf "\n%-8s" . (" %21s" x @names) . " %9s\n", "", @names, "ratio";
printf "%-8s" . (" %10s %10s" x @names) . " %9s\n", "", ("wall ms", "cpu ms") x @names, "prog/pgn";
my @ratios;
for my $i (0 .. $#rows) {
    my @r = @{$rows[$i]};
    my @cells;
    for my $t (0 .. $#names) {
        push @cells, 1000 * $r[3 * $t], 1000 * ($r[3 * $t + 1] + $r[3 * $t + 2]);
    }
    push @ratios, $r[0] / $r[3];
    printf "%-8s" . (" %10.1f %10.1f" x @names) . " %9.3f\n", "run " . ($i + 1), @cells, $ratios[-1];
}
my (@wall, @cpu);
for my $t (0 .. $#names) {
    push @wall, median(map { $_->[3 * $t] } @rows);
    push @cpu, median(map { $_->[3 * $t + 1] + $_->[3 * $t + 2] } @rows);
}
printf "%-8s" . (" %10.1f %10.1f" x @names) . " %9.3f\n", "median",
    map({ (1000 * $wall[$_], 1000 * $cpu[$_]) } 0 .. $#names), median(@ratios);
printf "\nprogram / pgn-extract, median of the paired ratios: %.3f (wall)\n", median(@ratios);
printf "program / cat: %.1f, program / line copy: %.1f (median wall times)\n",
    $wall[0] / $wall[2], $wall[0] / $wall[3];
' "$results"

#!/usr/bin/env bash
# Whole-run benchmark: the largest run the program allows, timed from start to end.
#
# Builds the program in release mode (build-release), makes the inputs with
# bench/gen/MakeInputs (16000 rating lines, 4000 games whose 8000 player names
# are all distinct and mostly need the similarity stage of the matcher; or a
# mixed collection with --mix), and runs the program on them R times, each in
# a fresh folder with fresh outputs, answering Enter at the settings menu, GN
# at the go prompt and Enter at the final prompt. The settings file that
# MakeInputs writes (Auto-select 10, Consider level 10) keeps every choice menu
# away. The answers are given as the prompts appear rather than all at once,
# so that a notice of the program that waits for Enter (the game reader shows
# one when the game table is full, as it is with 4000 games) is answered too
# instead of swallowing the next answer; the report counts such notices. Any
# other question ends the program's input, and the run is reported as failed.
#
# Reports per run and as the median of the runs: wall time, CPU time (user +
# sys) and peak memory (maximum resident set size), from /usr/bin/time -v, and
# the time of each phase of the run: start-up (settings), ratings, keys,
# learning file, games read, resolution, outputs (output files, learning file,
# log and settings, to the end of the program).
#
# The phase marks come from the program's file accesses, traced with strace
# (only the file-name system calls are stopped, so the run is not slowed
# measurably): the rating file opened and closed, the learning file looked up,
# the games file opened and closed, the output file looked up, the exit. The
# console transcript is kept too, each line stamped with the time its first
# byte arrived; without strace (or with --no-trace) the phases come from those
# stamps, which are coarse: the program hands its console output over in
# blocks, at its prompts, so lines written between two prompts share a stamp.
#
# Usage: bench/run-whole.sh [options]
#   -r, --repeats R   number of runs (default 3)
#   --ratings N       rating lines (default 16000)
#   --games M         games (default 4000; 1000 with --mix)
#   --mix             a mixed collection: a few hundred players recurring often
#   --crlf            inputs with CR LF line ends (default LF)
#   --identity        a rating file that carries identities: every rating line
#                     gets ";fide N - - YEAR" (birth years 1940 to 2008), and the
#                     games are dated 1970 to 2020, without ID tags, so that the
#                     birth-year guard has to score many names again
#   --taskset         run on CPUs 0 and 1 (taskset -c 0,1)
#   --cpus LIST       run on the CPUs of LIST (taskset -c LIST)
#   --no-trace        phases from the transcript stamps only
#   -h, --help        this text
#
# Everything it makes stays under build-release/bench-whole/: the inputs, and
# per run its folder with the program's outputs, transcript.txt (stamped),
# answers.txt (the prompts answered), time.txt and trace.txt.
set -euo pipefail

usage() { sed -n '/^# Usage:/,/^#   -h/s/^# \{0,1\}//p' "$0"; }

repeats=3
ratings=16000
games=""
mix=0
crlf=0
identity=0
cpus=""
trace=auto

while [ $# -gt 0 ]; do
    case "$1" in
    -r | --repeats) repeats=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --ratings) ratings=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --games) games=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --mix) mix=1; shift ;;
    --crlf) crlf=1; shift ;;
    --identity) identity=1; shift ;;
    --taskset) cpus=0,1; shift ;;
    --cpus) cpus=${2:-}; shift 2 || { usage >&2; exit 2; } ;;
    --no-trace) trace=no; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "run-whole: unknown option $1" >&2; usage >&2; exit 2 ;;
    esac
done

is_count() { [[ $1 =~ ^[0-9]+$ ]]; }
if ! is_count "$repeats" || [ "$repeats" -lt 1 ] || ! is_count "$ratings" ||
    { [ -n "$games" ] && ! is_count "$games"; } || [[ -n $cpus && ! $cpus =~ ^[0-9,-]+$ ]]; then
    echo "run-whole: bad option value" >&2
    usage >&2
    exit 2
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-release"
scratch="$build/bench-whole"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 4 ] && jobs=4

if [ ! -x /usr/bin/time ]; then
    echo "run-whole: /usr/bin/time (GNU time) is needed" >&2
    exit 1
fi
pin=()
if [ -n "$cpus" ]; then
    command -v taskset >/dev/null || { echo "run-whole: taskset is needed for --cpus" >&2; exit 1; }
    pin=(taskset -c "$cpus")
fi
tracer=()
if [ "$trace" = auto ]; then
    if command -v strace >/dev/null && strace -f --seccomp-bpf -o /dev/null true 2>/dev/null; then
        trace=yes
    else
        trace=no
        echo "run-whole: strace is not usable here; phases from the transcript stamps" >&2
    fi
fi

echo "Building the program (release) in $build ..."
log="$build/bench-whole-build.log"
mkdir -p "$build"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCADMELON_TESTS=OFF &&
    cmake --build "$build" -j "$jobs" --target cadmelon MakeInputs; } >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "run-whole: the build failed (whole log: $log)" >&2
    exit 1
fi
program="$build/cadmelon"
generator="$build/bench/gen/MakeInputs"

rm -rf "$scratch"
mkdir -p "$scratch"
inputs="$scratch/inputs"
genargs=("$inputs" --ratings "$ratings")
[ -n "$games" ] && genargs+=(--games "$games")
[ "$mix" = 1 ] && genargs+=(--mix)
[ "$crlf" = 1 ] && genargs+=(--crlf)
echo "Making the inputs: MakeInputs ${genargs[*]:1}"
"$generator" "${genargs[@]}" | sed 's/^/  /'
if [ "$identity" = 1 ]; then
    echo "Adding identities to the rating lines and years 1970 to 2020 to the games"
    # The line's own end (CR LF or LF) is kept after the comment.
    awk '{ cr = sub(/\r$/, ""); if ($0 ~ / [0-9][0-9][0-9][0-9]$/) {
               n++; $0 = $0 " ;fide " (100000 + n) " - - " (1940 + (n * 7919) % 69) }
           print $0 (cr ? "\r" : "") }' "$inputs/RateAll.txt" >"$inputs/RateAll.tmp"
    mv "$inputs/RateAll.tmp" "$inputs/RateAll.txt"
    awk '{ if ($0 ~ /^\[Date "/) { g++; sub(/"[0-9?][0-9?][0-9?][0-9?]/, "\"" (1970 + g % 51)) }
           print }' "$inputs/Trial.txt" >"$inputs/Trial.tmp"
    mv "$inputs/Trial.tmp" "$inputs/Trial.txt"
fi

# Runs the command and answers its prompts: Enter at the settings menu, GN at
# the go prompt, Enter at "Press Enter to continue..." (the notices of the
# program, such as the one for a full game table) and at the final prompt. Any
# other question ends the input, so the program quits instead of waiting.
# Writes the transcript with every line stamped with the time its first byte
# arrived, and the prompts answered to answers.txt.
read -r -d '' feeder <<'PERL' || true
use strict;
use warnings;
use IPC::Open2;
use Time::HiRes qw(time);
my ($dir, @command) = @ARGV;
open(my $transcript, '>', "$dir/transcript.txt") or die "transcript: $!\n";
open(my $answers, '>', "$dir/answers.txt") or die "answers: $!\n";
$SIG{PIPE} = 'IGNORE';
my $pid = open2(my $from, my $to, @command);
my @prompts = (['menu', qr/Change item number\? > $/, "\n"],
               ['go', qr/Enter G to Go \(or GN\), else press Enter > $/, "GN\n"],
               ['notice', qr/Press Enter to continue\.\.\. $/, "\n"],
               ['done', qr/Done\. Press enter\.\.\. $/, "\n"]);
my ($pending, $stamp, $open) = ('', undef, 1);
while (sysread($from, my $chunk, 65536)) {
    my $now = time;
    $stamp //= $now;
    $pending .= $chunk;
    while ((my $end = index($pending, "\n")) >= 0) {
        printf $transcript "%.6f %s\n", $stamp, substr($pending, 0, $end);
        substr($pending, 0, $end + 1) = '';
        $stamp = $now;
    }
    $stamp = undef unless length $pending;
    next unless $open && length $pending;
    my ($prompt) = grep { $pending =~ $_->[1] } @prompts;
    if ($prompt) {
        printf $answers "%.6f %s\n", $now, $prompt->[0];
        syswrite($to, $prompt->[2]);
    } elsif ($pending =~ /(?:> |\.\.\. )$/) {
        printf $answers "%.6f unexpected %s\n", $now, $pending;
        close $to;
        $open = 0;
    }
}
printf $transcript "%.6f %s\n", $stamp, $pending if length $pending;
close $to if $open;
waitpid($pid, 0);
PERL

# "run DIR": one line of figures for the run in DIR, or a complaint on stderr.
# "table FILE": the per-run table and the medians of the lines in FILE.
read -r -d '' reporter <<'PERL' || true
use strict;
use warnings;

my @phases = ('start-up', 'ratings', 'keys', 'learning', 'games read', 'resolution', 'outputs');

sub slurp { my ($path) = @_; open(my $f, '<', $path) or return undef; local $/; my $t = <$f>; close $f; return $t; }

sub run_figures {
    my ($dir) = @_;
    my $time = slurp("$dir/time.txt") // die "no time.txt in $dir\n";
    my ($user) = $time =~ /User time \(seconds\): ([\d.]+)/;
    my ($sys) = $time =~ /System time \(seconds\): ([\d.]+)/;
    my ($elapsed) = $time =~ /Elapsed \(wall clock\) time.*: ([\d:.]+)/;
    my ($rss) = $time =~ /Maximum resident set size \(kbytes\): (\d+)/;
    my ($status) = $time =~ /Exit status: (\d+)/;
    die "the program was stopped by a signal\n" if $time =~ /terminated by signal/;
    die "the program ended with exit code $status\n" if defined $status && $status != 0;
    my $wall = 0;
    $wall = $wall * 60 + $_ for split /:/, $elapsed;

    my $transcript = slurp("$dir/transcript.txt") // '';
    die "the run did not finish: no \"Done. Press enter\" in the transcript\n"
        unless $transcript =~ /Done\. Press enter/;
    my $answers = slurp("$dir/answers.txt") // '';
    die "the run stopped at a question it should not ask\n" if $answers =~ /unexpected/;
    my $notices = () = $answers =~ /notice/g;

    my %mark = trace_marks("$dir/trace.txt");
    my $source = 'trace';
    if (!%mark) {
        %mark = transcript_marks($transcript);
        $source = 'transcript';
    }
    my @spans = (['start', 'ratings'], ['ratings', 'ratings-end'], ['ratings-end', 'learning'],
                 ['learning', 'games'], ['games', 'games-end'], ['games-end', 'outputs'],
                 ['outputs', 'end']);
    my @durations;
    for my $span (@spans) {
        my ($from, $to) = @$span;
        push @durations, (defined $mark{$from} && defined $mark{$to})
                             ? sprintf('%.4f', $mark{$to} - $mark{$from}) : '-';
    }
    # The transcript has no mark between the keys and the learning file.
    if ($source eq 'transcript' && defined $mark{'ratings-end'} && defined $mark{games}) {
        @durations[2, 3] = (sprintf('%.4f', $mark{games} - $mark{'ratings-end'}), '-');
    }
    printf "%.2f %.2f %.2f %d %s %s %d\n", $wall, $user, $sys, $rss, join(' ', @durations), $source,
        $notices;
}

# Marks from the file-name system calls of the program's own process.
sub trace_marks {
    my ($path) = @_;
    open(my $f, '<', $path) or return ();
    my ($pid, %mark);
    my $names = qr{[/"]};
    while (my $line = <$f>) {
        my ($p, $t, $rest) = $line =~ /^(\d+)\s+([\d.]+)\s+(.*)$/ or next;
        if (!defined $pid) {
            if ($rest =~ /^execve\("[^"]*\/cadmelon"/ && $rest =~ /= 0$/) {
                ($pid, $mark{start}) = ($p, $t);
            }
            next;
        }
        next unless $p == $pid;
        # The settings menu looks at every file the run names; the phases
        # begin once the settings are saved after it.
        if (!defined $mark{saved}) {
            $mark{saved} = $t if $rest =~ m{^rename\(.*Cadmelon\.INI}x;
            next;
        }
        my $first = sub { $mark{$_[0]} //= $t };
        $first->('ratings') if $rest =~ m{$names RateAll\.txt [">]}x;
        $first->('ratings-end') if $rest =~ m{^close\(.*/RateAll\.txt>}x;
        $first->('learning') if $rest =~ m{$names RateAll\.lrn [">]}x;
        $first->('games') if $rest =~ m{$names Trial\.txt [">]}x;
        $first->('games-end') if $rest =~ m{^close\(.*/Trial\.txt>}x;
        $first->('outputs') if $rest =~ m{$names TrialOut\.txt [">]}x;
        $mark{end} = $t if $rest =~ /^\+\+\+ exited with/;
    }
    close $f;
    return defined $pid ? %mark : ();
}

# Marks from the stamped console lines.
sub transcript_marks {
    my ($transcript) = @_;
    my (%mark, $last_game_line, $first, $last);
    for my $line (split /\n/, $transcript) {
        my ($t, $text) = $line =~ /^([\d.]+) ?(.*)$/ or next;
        $first //= $t;
        $last = $t;
        $mark{ratings} //= $t if $text eq ' Reading ratings...';
        $mark{'ratings-end'} //= $t if $text =~ /^ \d+ rated players read$/;
        $mark{games} //= $t if $text eq ' Reading games...';
        $mark{'games-end'} //= $t if $text =~ /^ \d+ games read$/;
        if ($text =~ /^ \d+ games (written|appended) to /) {
            $mark{outputs} //= $last_game_line // $t;
        }
        $last_game_line = $t if length($text) == 75 && defined $mark{'games-end'};
    }
    $mark{start} = $first;
    $mark{end} = $last;
    return %mark;
}

sub median {
    my @v = sort { $a <=> $b } grep { $_ ne '-' } @_;
    return '-' unless @v;
    return @v % 2 ? $v[$#v / 2] : ($v[@v / 2 - 1] + $v[@v / 2]) / 2;
}

sub table {
    my ($path) = @_;
    open(my $f, '<', $path) or die "no results\n";
    my @rows = map { [split] } grep { /\S/ } <$f>;
    close $f;
    die "no run finished\n" unless @rows;
    printf "\n%-8s %9s %9s %9s %9s %9s\n", '', 'wall s', 'cpu s', 'user s', 'sys s', 'peak MB';
    my $line = sub {
        my ($label, $wall, $user, $sys, $rss) = @_;
        printf "%-8s %9.2f %9.2f %9.2f %9.2f %9.1f\n", $label, $wall, $user + $sys, $user, $sys,
            $rss / 1024;
    };
    for my $i (0 .. $#rows) { $line->('run ' . ($i + 1), @{$rows[$i]}[0 .. 3]); }
    my @cpu = map { $_->[1] + $_->[2] } @rows;
    printf "%-8s %9.2f %9.2f %9.2f %9.2f %9.1f\n", 'median', median(map { $_->[0] } @rows),
        median(@cpu), median(map { $_->[1] } @rows), median(map { $_->[2] } @rows),
        median(map { $_->[3] } @rows) / 1024;

    my %sources = map { $_->[11] => 1 } @rows;
    my $source = join(' and ', map { $_ eq 'trace' ? 'file accesses (strace)' : 'transcript stamps (coarse)' }
                               sort keys %sources);
    printf "\nPhases in seconds, from %s:\n", $source;
    printf "%-8s" . (" %10s" x @phases) . "\n", '', @phases;
    for my $i (0 .. $#rows) {
        printf "%-8s" . (" %10s" x @phases) . "\n", 'run ' . ($i + 1),
            map { $_ eq '-' ? '-' : sprintf('%.3f', $_) } @{$rows[$i]}[4 .. 10];
    }
    my @medians;
    for my $k (4 .. 10) {
        my $m = median(map { $_->[$k] } @rows);
        push @medians, $m eq '-' ? '-' : sprintf('%.3f', $m);
    }
    printf "%-8s" . (" %10s" x @phases) . "\n", 'median', @medians;
    my $notices = $rows[0][12];
    printf "\nEach run answered %d \"Press Enter to continue...\" notice(s) of the program"
        . " (see answers.txt and transcript.txt).\n", $notices if $notices;
}

my ($mode, $arg) = @ARGV;
if ($mode eq 'run') { run_figures($arg); } else { table($arg); }
PERL

cpuinfo=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
kind="distinct players"
[ "$mix" = 1 ] && kind="mixed collection"
[ "$identity" = 1 ] && kind="$kind, with identities"
ends=LF
[ "$crlf" = 1 ] && ends="CR LF"
shown_games=${games:-4000}
[ -z "$games" ] && [ "$mix" = 1 ] && shown_games=1000
echo "Running $repeats times: $ratings rating lines, $shown_games games ($kind), $ends," \
    "CPUs ${cpus:-all}, trace $trace${cpuinfo:+, $cpuinfo}"

results="$scratch/results.txt"
: >"$results"
for ((r = 1; r <= repeats; r++)); do
    dir="$scratch/run-$r"
    mkdir -p "$dir"
    cp "$inputs"/* "$dir"/
    tracer=()
    [ "$trace" = yes ] &&
        tracer=(strace -f --seccomp-bpf -ttt -y -e trace=%file,close -o "$dir/trace.txt")
    (
        cd "$dir"
        perl -e "$feeder" "$dir" ${pin[@]+"${pin[@]}"} ${tracer[@]+"${tracer[@]}"} \
            /usr/bin/time -v -o "$dir/time.txt" "$program"
    ) || true
    if figures=$(perl -e "$reporter" run "$dir"); then
        echo "$figures" >>"$results"
        echo "  run $r done ($(cut -d' ' -f1 <<<"$figures") s)"
    else
        echo "run-whole: run $r failed; see $dir" >&2
        exit 1
    fi
done

perl -e "$reporter" table "$results"

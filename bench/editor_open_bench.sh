#!/usr/bin/env bash
# Opening a macro in the editor beside actiona opening a script of as many
# actions, from the start of the process to its first painted window.
#
# Usage: bench/editor_open_bench.sh [build directory, default build] [rounds, default 5]
#
# Makes a 10-line and a 100,000-line macro (comments, labels, commands with
# parameters, indented If/Else and While blocks) and two actiona scripts of
# 10 and 100,000 actions (pauses, variables, console lines, conditions with
# a goto, labelled no-ops with comments), then, ROUNDS times in turn, starts
# `ov <macro>` and `actiona <script>` through bench_first_window, which times
# from the spawn until the program's top-level window is on the screen and
# painted (most of the middle of the window differs from what the screen
# showed there before the start). The window is found by its title:
#   ov       "<macro> - Quorvane Orvandel" (the macro is read before the
#            window shows).
#   actiona  the script's file name, which its main window takes only once the
#            script is loaded (it shows "untitled.ascr" and a "Loading script"
#            box before), so its figure includes the whole load.
# Each run uses a fresh settings folder shared by both programs; one untimed
# start of each comes first, so that both find their libraries in the page
# cache. Both programs start as a user starts them, splash screen included.
#
# Output, one line per figure:
#   name ours peer ratio
#   open_<N>_lines_best_ms / _median_ms: best and median of the rounds, in
#     milliseconds; ratio = peer / ours (above 1: ours is faster).
#   document_memory_kib: resident memory (VmRSS, once the program is idle
#     after its first paint) with the 100,000-line file open minus with the
#     10-line one, medians of the rounds; ratio = peer / ours (above 1: ours
#     needs less).
# Uses $DISPLAY, or a private Xvfb + openbox when none is set. The figures
# are for reading, never for asserting: this is run by hand, not by CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$(cd "${1:-build}" && pwd)"
rounds="${2:-5}"
first_window="$build/bin/bench_first_window"
ov="$build/bin/ov"
big_lines=100000
small_lines=10
# A bound for one start; actiona takes about 20 s for the big script here.
timeout_s=180

[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "rounds must be a positive number, not '$rounds'" >&2; exit 2; }
for program in "$first_window" "$ov"; do
    [ -x "$program" ] || { echo "missing $program: build first" >&2; exit 1; }
done
command -v actiona >/dev/null || { echo "actiona missing: run tools/install-deps" >&2; exit 1; }

work="$(mktemp -d)"
session=""
child=""
cleanup() {
    [ -n "$session" ] && "$root/tests/harness/x11_session" stop "$session" >/dev/null 2>&1
    rm -rf "$work"
}
# bench_first_window ends the program it started when told to stop.
stop() {
    [ -n "$child" ] && kill -TERM "$child" 2>/dev/null && wait "$child"
    exit 130
}
trap cleanup EXIT
trap stop INT TERM
if [ -z "${DISPLAY:-}" ]; then
    session="$work/x11"
    DISPLAY="$("$root/tests/harness/x11_session" start "$session")"
    export DISPLAY
fi
export XDG_CONFIG_HOME="$work/config" ORVANDEL_MACHINE_DIR="$work/machine"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
cd "$work"

. "$root/bench/editor_open_files.sh"
make_macro "$small_lines" "small.ov"
make_macro "$big_lines" "big.ov"
make_actiona_script "$small_lines" "small.ascr"
make_actiona_script "$big_lines" "big.ascr"

# One start: appends "milliseconds resident_kib" to OUT. In the background,
# so that a stop signal is handled at once rather than after the start.
measure() {  # measure OUT TITLE_OPTIONS... -- COMMAND...
    local out=$1
    shift
    "$first_window" --rss --timeout "$timeout_s" "$@" >>"$out" &
    child=$!
    if ! wait "$child"; then
        echo "no painted window: $*" >&2
        exit 1
    fi
    child=""
}
start_ov() {  # start_ov OUT FILE
    measure "$1" --title "$2 - Quorvane Orvandel" -- "$ov" "$2"
}
start_actiona() {  # start_actiona OUT FILE
    measure "$1" --title "$2" -- actiona "$2"
}

start_ov warm-up small.ov
start_actiona warm-up small.ascr
for round in $(seq "$rounds"); do
    for size in small big; do
        start_ov "ov_$size" "$size.ov"
        start_actiona "actiona_$size" "$size.ascr"
    done
    echo "round $round of $rounds done" >&2
done

# column FILE N: the Nth column of every round, sorted.
column() { awk -v n="$2" '{ print $n }' "$1" | sort -g; }
best() { column "$1" "$2" | head -n 1; }
median() { column "$1" "$2" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
row() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%s %s %s %.2f\n", n, a, b, b / a }'; }

for size in small big; do
    lines=$small_lines
    [ "$size" = big ] && lines=$big_lines
    row "open_${lines}_lines_best_ms" "$(best "ov_$size" 1)" "$(best "actiona_$size" 1)"
    row "open_${lines}_lines_median_ms" "$(median "ov_$size" 1)" "$(median "actiona_$size" 1)"
done
difference() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
row document_memory_kib "$(difference "$(median ov_big 2)" "$(median ov_small 2)")" \
    "$(difference "$(median actiona_big 2)" "$(median actiona_small 2)")"

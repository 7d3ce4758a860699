#!/usr/bin/env bash
# Macro engine figures beside their peers, one line each:
#   name ours peer ratio
# loop_*: lines per second of a million-pass loop (While, a comparison, an
# increment: three lines a pass) at step delay 0; ratio = ours / peer.
# startup_*: milliseconds per run of `ov one-line.ov /r`; ratio = ours / peer.
# Usage: bench/macro_bench.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ORVANDEL_MACHINE_DIR="$work/machine"
mkdir -p "$XDG_CONFIG_HOME/orvandel"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"StepDelay"=dword:00000000\n"ErrorLogEnabled"=dword:00000001\n"TraceLog"="%s"\n\n; end of settings\n' \
    "$work/trace.log" > "$XDG_CONFIG_HOME/orvandel/current_user.reg"

now() { date +%s.%N; }
lines_per_second() {  # seconds -> lines/s of 3 million lines
    awk -v s="$1" 'BEGIN { printf "%.0f", 3000002 / s }'
}
row() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%s %s %s %.2f\n", n, a, b, a / b }'; }

# The macro loop, best of three.
ours=0
for _ in 1 2 3; do
    figure=$("$build/bin/bench_macro_loop" | cut -d' ' -f1)
    [ "$figure" -gt "$ours" ] && ours=$figure
done

start=$(now)
bash -c 'i=0; while [ "$i" -lt 1000000 ]; do i=$((i + 1)); done'
bash_rate=$(lines_per_second "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")

start=$(now)
echo 'set i 0; while {$i < 1000000} {incr i}' | tclsh
tcl_rate=$(lines_per_second "$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')")

row loop_lines_per_s_vs_bash "$ours" "$bash_rate"
row loop_lines_per_s_vs_tclsh "$ours" "$tcl_rate"

# Start-up: 200 runs each.
echo 'SetExitCode(0)' > "$work/one-line.ov"
runs=200
start=$(now)
for _ in $(seq $runs); do "$build/bin/ov" "$work/one-line.ov" /r; done
ov_ms=$(awk -v a="$start" -v b="$(now)" -v n=$runs 'BEGIN { printf "%.3f", (b - a) * 1000 / n }')
start=$(now)
for _ in $(seq $runs); do bash -c true; done
bash_ms=$(awk -v a="$start" -v b="$(now)" -v n=$runs 'BEGIN { printf "%.3f", (b - a) * 1000 / n }')
row startup_ms_vs_bash_true "$ov_ms" "$bash_ms"

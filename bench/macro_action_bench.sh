#!/usr/bin/env bash
# tidewatch running tasks, spread over an interval, whose one action is a one-line macro (ov
# <file> /r), beside the same tasks as program actions (/bin/sh): p50 and p99
# lateness from a task's scheduled second to the moment its action wrote its
# file, and processor time per run (tidewatch and the programs it started).
#
#   bench/macro_action_bench.sh [build dir] [tasks] [interval s]   (default: build 1000 60)
#
# Each task runs once; the lateness is read from its file's modification
# time. Target: a macro action costs at most 2x a program action.
set -euo pipefail
build=${1:-build}
tasks=${2:-1000}
interval=${3:-60}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
tick=$(getconf CLK_TCK)

# utime + stime + cutime + cstime: the daemon and its reaped children.
cpu_ticks() { awk '{print $14 + $15 + $16 + $17}' "/proc/$1/stat"; }

percentile() {  # sorted file, fraction
    awk -v p="$2" '{ v[NR] = $1 } END { if (NR) printf "%.3f", v[int((NR - 1) * p) + 1]; else printf "-" }' "$1"
}

declare -A cpu
printf '%8s %8s %9s %9s %7s %12s\n' kind tasks p50_s p99_s missed cpu_ms/run
for kind in program macro; do
    out=$work/$kind
    mkdir -p "$out"
    first=$(( $(date +%s) + 3 ))
    "$bin/bench_make_action_schedule" "$work/$kind.tdw" "$tasks" "$interval" "$first" "$out" "$kind"
    (cd "$work" && exec "$bin/tidewatch" "$work/$kind.tdw" >"$work/$kind.log" 2>&1) &
    pid=$!
    end=$(( first + interval ))
    while (( $(date +%s) < end + 3 )); do sleep 1; done
    c1=$(cpu_ticks "$pid")
    kill -TERM "$pid"; wait "$pid" || true

    for (( i = 0; i < tasks; i++ )); do
        [[ -f $out/$i ]] || continue
        due=$(( first + i * interval / tasks ))
        echo "$(stat -c %.9Y "$out/$i") $due"
    done | awk '{ print $1 - $2 }' | sort -n >"$work/late-$kind"
    ran=$(wc -l <"$work/late-$kind")
    cpu[$kind]=$(awk -v t="$c1" -v hz="$tick" -v n="$ran" 'BEGIN { printf "%.2f", n ? 1000 * t / hz / n : 0 }')
    printf '%8s %8s %9s %9s %7s %12s\n' "$kind" "$tasks" "$(percentile "$work/late-$kind" 0.50)" \
        "$(percentile "$work/late-$kind" 0.99)" $(( tasks - ran )) "${cpu[$kind]}"
done
awk -v m="${cpu[macro]}" -v p="${cpu[program]}" \
    'BEGIN { if (p > 0) printf "macro / program processor time per run: %.2fx (target <= 2x)\n", m / p }'

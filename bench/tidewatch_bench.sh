#!/usr/bin/env bash
# tidewatch on 100, 1,000 and 10,000 interval tasks whose action appends a
# line to a file: firing lateness (p50, p99), missed runs, CPU while idle and
# resident memory, per size.
#
#   bench/tidewatch_bench.sh [build dir] [sizes...]      (default: build 100 1000 10000)
#
# Lateness runs from a task's scheduled second to the moment its program
# (bash) writes its line, so it includes the program's start. The interval
# grows with the size so that at most about 170 programs start a second
# (100,000 tasks: 588 s, two cycles take 20 minutes).
set -euo pipefail
build=${1:-build}
shift || true
sizes=${*:-100 1000 10000}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
tick=$(getconf CLK_TCK)
cycles=2

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

percentile() {  # sorted file, fraction
    awk -v p="$2" '{ v[NR] = $1 } END { if (NR) printf "%.3f", v[int((NR - 1) * p) + 1]; else printf "-" }' "$1"
}

printf '%8s %9s %9s %9s %7s %10s %9s\n' tasks interval p50_s p99_s missed idle_cpu_% rss_KiB
for n in $sizes; do
    # Above 10,000 tasks the interval keeps about 170 program starts a second.
    interval=$(( n <= 1000 ? 10 : n <= 10000 ? 60 : n / 170 ))
    first=$(( $(date +%s) + 3 ))
    runs=$work/runs$n
    : >"$runs"
    "$bin/bench_make_interval_schedule" "$work/s$n.tdw" "$n" "$interval" "$first" "$runs"
    (cd "$work" && exec "$bin/tidewatch" "$work/s$n.tdw" >"$work/log$n" 2>&1) &
    pid=$!
    end=$(( first + interval * cycles ))
    while (( $(date +%s) < end + 3 )); do sleep 1; done
    kill -TERM "$pid"; wait "$pid" || true

    awk -v n="$n" -v iv="$interval" -v first="$first" -v cycles="$cycles" '
        { i = $1; t = $2; f = first + int(i * iv / n); k = int((t - f) / iv);
          if (k < cycles && !seen[i, k]++) print t - (f + k * iv) }' "$runs" | sort -n >"$work/late$n"
    p50=$(percentile "$work/late$n" 0.50)
    p99=$(percentile "$work/late$n" 0.99)
    missed=$(( n * cycles - $(wc -l <"$work/late$n") ))

    # Idle: the same number of tasks, none due for an hour.
    "$bin/bench_make_interval_schedule" "$work/idle$n.tdw" "$n" 3600 $(( $(date +%s) + 3600 )) "$runs"
    (cd "$work" && exec "$bin/tidewatch" "$work/idle$n.tdw" >"$work/idlelog$n" 2>&1) &
    pid=$!
    sleep 3
    c0=$(cpu_ticks "$pid"); sleep 10; c1=$(cpu_ticks "$pid")
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid"; wait "$pid" || true
    idle=$(awk -v d=$(( c1 - c0 )) -v hz="$tick" 'BEGIN { printf "%.2f", 100 * d / hz / 10 }')
    printf '%8s %9s %9s %9s %7s %10s %9s\n' "$n" "${interval}s" "$p50" "$p99" "$missed" "$idle" "$rss"
done
echo "reference: cron fires at second 0 of a minute (one-minute resolution: no interval below"
echo "a minute, up to 59 s between a time given in seconds and the run)."

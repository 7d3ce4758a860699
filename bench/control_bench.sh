#!/usr/bin/env bash
# The control port under load: commands per second (LIST of a 10,000-task
# schedule, NOOP) over 50 concurrent loopback clients, and tidewatch's
# firing lateness (p50, p99) and missed runs meanwhile, beside the same
# schedule without the load.
#
#   bench/control_bench.sh [build dir] [tasks] [clients]    (default: build 10000 50)
#
# Each run fires every task twice (interval 60 s, or $INTERVAL); lateness runs from a
# task's scheduled second to the moment its program writes its line.
# The clients stand in for other machines: here they run at the lowest
# priority, else their own processor time would count as the daemon's lateness.
set -euo pipefail
build=${1:-build}
tasks=${2:-10000}
clients=${3:-50}
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
interval=${INTERVAL:-60}
cycles=2
password=bench-password
printf '%s\n' "$password" | "$bin/tidewatch" --set-control-password >/dev/null

percentile() {  # sorted file, fraction
    awk -v p="$2" '{ v[NR] = $1 } END { if (NR) printf "%.3f", v[int((NR - 1) * p) + 1]; else printf "-" }' "$1"
}

# run <name> <command or "none">: one daemon run; prints its line.
run() {
    local name=$1 command=$2
    local first=$(( $(date +%s) + 5 ))
    local runs=$work/runs-$name
    : >"$runs"
    "$bin/bench_make_interval_schedule" "$work/$name.tdw" "$tasks" "$interval" "$first" "$runs"
    (cd "$work" && exec "$bin/tidewatch" --control=127.0.0.1:0 "$work/$name.tdw" >"$work/log-$name" 2>&1) &
    local pid=$!
    local port=""
    for _ in $(seq 100); do
        port=$(sed -n 's/.*Control protocol listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/log-$name")
        [[ -n $port ]] && break
        sleep 0.1
    done
    [[ -n $port ]] || { echo "tidewatch did not listen" >&2; kill -TERM "$pid"; exit 1; }
    local end=$(( first + interval * cycles ))
    local rate=-
    if [[ $command != none ]]; then
        rate=$(nice -n 19 "$bin/bench_control_load" "$port" "$password" "$clients" $(( end + 2 - $(date +%s) )) "$command")
    fi
    while (( $(date +%s) < end + 3 )); do sleep 1; done
    kill -TERM "$pid"; wait "$pid" || true
    awk -v n="$tasks" -v iv="$interval" -v first="$first" -v cycles="$cycles" '
        { i = $1; t = $2; f = first + int(i * iv / n); k = int((t - f) / iv);
          if (k < cycles && !seen[i, k]++) print t - (f + k * iv) }' "$runs" | sort -n >"$work/late-$name"
    local missed=$(( tasks * cycles - $(wc -l <"$work/late-$name") ))
    printf '%-12s %12s %9s %9s %7s\n' "$name" "$rate" "$(percentile "$work/late-$name" 0.50)" \
        "$(percentile "$work/late-$name" 0.99)" "$missed"
}

printf '%-12s %12s %9s %9s %7s\n' load commands/s p50_s p99_s missed
run quiet none
run list LIST
run noop NOOP

#!/usr/bin/env bash
# tidewatch on 1,000 directory triggers (each on its own directory, firing
# when a name appears there) and 100 window triggers on titles that never
# appear, beside `inotifywait -m -r` on the same directories:
# detection latency p50/p99 from a file's creation to the task's start, and
# idle CPU of the settled watcher over 30 s. One line per figure:
#   figure ours peer ours/peer target
#
#   bench/event_trigger_bench.sh [build dir] [events] [spacing ms] [check interval s]
#       (default: build 200 150 -1; -1 keeps the trigger's own check interval)
#
# Each event creates an empty file in a directory not used before (random
# order); the creation is stamped (EPOCHREALTIME) just before the open. Our
# task's action is `bash -c "echo i $EPOCHREALTIME >> f"`, so our latency
# includes starting that bash; the peer's line is stamped by a bash read loop
# on its line-buffered output. Uses $DISPLAY, else a private X session
# (tests/harness/x11_session: Xvfb -noreset and openbox).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
events=${2:-200}
spacing_ms=${3:-150}
check_interval=${4:--1}
directories=1000
windows=100
idle_seconds=30
settle_limit_s=120
export LC_ALL=C
bin=$(cd "$build/bin" && pwd)
work=$(mktemp -d)
root=$work/dirs
x_state=$work/x11
tick=$(getconf CLK_TCK)
daemon_pid=""
peer_pid=""

cleanup() {
    if [[ -n $daemon_pid ]]; then kill -TERM "$daemon_pid" 2>/dev/null || true; fi
    if [[ -n $peer_pid ]]; then kill -TERM "$peer_pid" 2>/dev/null || true; fi
    if [[ -f $x_state/display ]]; then tests/harness/x11_session stop "$x_state" || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state
export XDG_CACHE_HOME=$work/cache
if [[ -z ${DISPLAY:-} ]]; then
    export DISPLAY
    DISPLAY=$(tests/harness/x11_session start "$x_state")
fi

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# inotify watches held by a process, over all its inotify descriptors.
watch_count() { cat "/proc/$1/fdinfo/"* 2>/dev/null | grep -c '^inotify wd:' || true; }

# Waits until the process watches every directory and its start-up work is
# over (two seconds cost no more than the two before); false when that takes
# longer than the limit.
wait_settled() {
    local pid=$1 deadline=$((SECONDS + settle_limit_s)) before spent previous=-1
    until (( $(watch_count "$pid") >= directories )); do
        (( SECONDS < deadline )) || return 1
        sleep 0.2
    done
    while (( SECONDS < deadline )); do
        before=$(cpu_ticks "$pid"); sleep 2
        spent=$(( $(cpu_ticks "$pid") - before ))
        (( previous >= 0 && spent <= previous )) && return 0
        previous=$spent
    done
    return 1
}

# Percent of one core the process spent over the idle window.
idle_cpu() {
    local c0 c1
    c0=$(cpu_ticks "$1"); sleep "$idle_seconds"; c1=$(cpu_ticks "$1")
    awk -v d=$((c1 - c0)) -v hz="$tick" -v s="$idle_seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}

# Creates file <name> in each directory of the sequence, spaced out;
# writes "directory creation-time" lines.
create_files() {
    local name=$1 spacing d
    spacing=$(awk -v ms="$spacing_ms" 'BEGIN { printf "%.3f", ms / 1000 }')
    while read -r d; do
        echo "$d $EPOCHREALTIME"
        : >"$root/$d/$name"
        sleep "$spacing"
    done <"$work/sequence" >"$work/created-$name"
}

# Waits until every event has a detection line in the file, or until no new
# line came for a while.
wait_detected() {
    local file=$1 seen=-1 now last=$SECONDS quiet_limit
    quiet_limit=$(( 30 + (check_interval > 0 ? check_interval : 60) ))
    while :; do
        now=$(awk '{ seen[$1] = 1 } END { print length(seen) }' "$file" 2>/dev/null || echo 0)
        (( now >= events )) && return 0
        (( now != seen )) && { seen=$now; last=$SECONDS; }
        (( SECONDS - last > quiet_limit )) && return 0
        sleep 1
    done
}

# Latencies in ms, sorted: "directory time" detection lines against creations.
latencies() {
    awk 'NR == FNR { made[$1] = $2; next }
         ($1 in made) && !($1 in done) && $2 >= made[$1] { done[$1] = 1; printf "%.3f\n", ($2 - made[$1]) * 1000 }' \
        "$work/created-$1" "$2" | sort -n
}

percentile() {  # sorted file, fraction
    awk -v p="$2" '{ v[NR] = $1 } END { if (NR) printf "%.1f", v[int((NR - 1) * p) + 1]; else printf "-" }' "$1"
}

declare -A idle p50 p99 missed

report_run() {  # kind, latency file
    p50[$1]=$(percentile "$2" 0.50)
    p99[$1]=$(percentile "$2" 0.99)
    missed[$1]=$(( events - $(wc -l <"$2") ))
}

run_ours() {
    "$bin/bench_make_interval_schedule" "$work/events.tdw" events "$root" "$directories" "$windows" \
        "$check_interval" "$work/ours.out"
    : >"$work/ours.out"
    (cd "$work" && exec "$bin/tidewatch" "$work/events.tdw" >"$work/ours.log" 2>&1) &
    daemon_pid=$!
    wait_settled "$daemon_pid" || { echo "tidewatch did not settle" >&2; cat "$work/ours.log" >&2; exit 1; }
    idle[ours]=$(idle_cpu "$daemon_pid")
    create_files ours
    wait_detected "$work/ours.out"
    kill -TERM "$daemon_pid"; wait "$daemon_pid" || true
    daemon_pid=""
    latencies ours "$work/ours.out" >"$work/late-ours"
    report_run ours "$work/late-ours"
}

run_peer() {
    : >"$work/peer.out"
    stdbuf -oL inotifywait -m -r -e create --format '%w%f' "$root" 2>"$work/peer.err" \
        > >(while read -r line; do
                d=${line%/*}; echo "${d##*/} $EPOCHREALTIME"
            done >"$work/peer.out") &
    peer_pid=$!
    wait_settled "$peer_pid" || { echo "inotifywait did not settle" >&2; cat "$work/peer.err" >&2; exit 1; }
    idle[peer]=$(idle_cpu "$peer_pid")
    create_files peer
    wait_detected "$work/peer.out"
    kill -TERM "$peer_pid"; wait "$peer_pid" || true
    peer_pid=""
    latencies peer "$work/peer.out" >"$work/late-peer"
    report_run peer "$work/late-peer"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a != "-") printf "%.2f", a / b; else printf "-" }'; }

for (( i = 0; i < directories; i++ )); do mkdir -p "$root/$i"; done
shuf -i 0-$((directories - 1)) -n "$events" >"$work/sequence"
run_ours
run_peer

echo "$directories directory triggers, $windows window triggers, $events events ${spacing_ms} ms apart," \
    "check interval ${check_interval} s (-1: the trigger's own)"
printf '%-16s %10s %10s %9s  %s\n' figure ours peer ours/peer target
printf '%-16s %10s %10s %9s  %s\n' latency_p50_ms "${p50[ours]}" "${p50[peer]}" \
    "$(ratio "${p50[ours]}" "${p50[peer]}")" "within 2x of the peer"
printf '%-16s %10s %10s %9s  %s\n' latency_p99_ms "${p99[ours]}" "${p99[peer]}" \
    "$(ratio "${p99[ours]}" "${p99[peer]}")" "under 200 ms, within 2x of the peer"
printf '%-16s %10s %10s %9s  %s\n' idle_cpu_% "${idle[ours]}" "${idle[peer]}" \
    "$(ratio "${idle[ours]}" "${idle[peer]}")" "under 1 % of a core"
printf '%-16s %10s %10s %9s  %s\n' missed "${missed[ours]}" "${missed[peer]}" - 0

#!/usr/bin/env bash
# The cost of starting `ov` for a one-line macro beside peers doing a one-line
# job: `sh -c` appending a line, `bash -c true`, and (when installed) the
# unattended runner `actexec` running a one-action script that appends to a
# file. Processor time (user + system of the finished children) and wall
# time per run, in alternating rounds (the machine may be busy with other
# work), and the medians of the ratios.
#
#   bench/ov_start_bench.sh [build dir] [runs per round] [rounds]   (default: build 200 5)
#
# actexec needs an X display (its offscreen platform crashes at start): it
# runs on $DISPLAY, or on a private Xvfb + openbox when none is set, with a
# tenth of the runs (it takes a quarter of a second each). The X server's own
# work is not counted for it; ov runs beside it on the same display, which it
# never opens for a macro without dialogs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
runs=${2:-200}
rounds=${3:-5}
ov=$(cd "$build/bin" && pwd)/ov
work=$(mktemp -d)
session=
cleanup() {
    [ -n "$session" ] && "$root/tests/harness/x11_session" stop "$session" || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -p -m 0700 "$XDG_RUNTIME_DIR" "$HOME"
cd "$work"
printf 'WriteToFile("%s","x")\r\n' "$work/macro-out" >one.ov

actexec=$(command -v actexec || true)
if [ -n "$actexec" ]; then
    if [ -z "${DISPLAY:-}" ]; then
        session=$work/x11
        DISPLAY=$("$root/tests/harness/x11_session" start "$session")
        export DISPLAY
    fi
    cat >one.ascr <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<scriptfile>
    <settings program="actiona" version="3.10.1" scriptVersion="1.1.0" os="GNU/Linux"/>
    <actions>
        <action name="ActionWriteTextFile" version="1.0.0"/>
    </actions>
    <parameters/>
    <resources/>
    <script pauseBefore="0" pauseAfter="0">
        <action name="ActionWriteTextFile">
            <parameter name="file"><subParameter name="value" code="0">$work/actexec-out</subParameter></parameter>
            <parameter name="text"><subParameter name="value" code="0">x</subParameter></parameter>
            <parameter name="mode"><subParameter name="value" code="0">append</subParameter></parameter>
        </action>
    </script>
</scriptfile>
EOF
fi

# "<processor ms> <wall ms>" per run of the given command, over $1 runs.
per_run_ms() {
    local n=$1
    shift
    local start end
    start=$(date +%s%N)
    local cpu
    cpu=$(
        for ((i = 0; i < n; i++)); do "$@" >/dev/null 2>&1 || true; done
        times
    )
    end=$(date +%s%N)
    awk -v n="$n" -v wall="$(( (end - start) / 1000 ))" 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%.3f %.3f\n", 1000 * (u[1] * 60 + u[2] + s[1] * 60 + s[2]) / n, wall / 1000 / n }' \
        <<<"$cpu"
}

median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", NR ? v[int((NR + 1) / 2)] : 0 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

printf '%6s %17s %17s %17s %19s\n' round "sh cpu/wall ms" "bash cpu/wall ms" "ov cpu/wall ms" \
    "actexec cpu/wall ms"
: >"$work/ratios"
for ((r = 1; r <= rounds; r++)); do
    read -r sh_cpu sh_wall < <(per_run_ms "$runs" sh -c "echo x >> '$work/sh-out'")
    read -r bash_cpu bash_wall < <(per_run_ms "$runs" bash -c true)
    read -r ov_cpu ov_wall < <(per_run_ms "$runs" "$ov" one.ov /r)
    act_cpu=0 act_wall=0
    if [ -n "$actexec" ]; then
        read -r act_cpu act_wall < <(per_run_ms $(( (runs + 9) / 10 )) "$actexec" one.ascr)
    fi
    printf '%6s %8s/%-8s %8s/%-8s %8s/%-8s %9s/%-9s\n' "$r" "$sh_cpu" "$sh_wall" "$bash_cpu" \
        "$bash_wall" "$ov_cpu" "$ov_wall" "$act_cpu" "$act_wall"
    echo "$(ratio "$ov_cpu" "$sh_cpu") $(ratio "$ov_cpu" "$bash_cpu") $(ratio "$ov_wall" "$bash_wall")" \
        "$(ratio "$act_cpu" "$ov_cpu") $(ratio "$act_wall" "$ov_wall")" >>"$work/ratios"
done
column_median() { awk -v c="$1" '{ print $c }' "$work/ratios" | median; }
echo "medians: ov / sh processor time $(column_median 1)x;" \
    "ov / bash -c true processor time $(column_median 2)x, wall time $(column_median 3)x"
if [ -n "$actexec" ] && [ -s "$work/actexec-out" ]; then
    echo "actexec / ov: processor time $(column_median 4)x, wall time $(column_median 5)x" \
        "(above 1: ov needs less)"
else
    echo "actexec: not installed or its script did not run; no comparison"
fi

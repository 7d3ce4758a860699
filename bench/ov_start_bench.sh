#!/usr/bin/env bash
# The cost of starting `ov` for a one-line macro beside a shell doing the same
# one-line job: processor time per run of each, in alternating rounds (the
# machine may be busy with other work), and the median of their ratios.
#
#   bench/ov_start_bench.sh [build dir] [runs per round] [rounds]   (default: build 200 5)
set -euo pipefail
build=${1:-build}
runs=${2:-200}
rounds=${3:-5}
ov=$(cd "$build/bin" && pwd)/ov
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config
cd "$work"
printf 'WriteToFile("%s","x")\r\n' "$work/macro-out" >one.ov

# Milliseconds of processor time per run of the given command (user + system
# of the finished children, from the shell's `times`).
per_run_ms() {
    (
        for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1 || true; done
        times
    ) | awk -v n="$runs" 'NR == 2 {
        split($1, u, /[ms]/); split($2, s, /[ms]/)
        printf "%.3f", 1000 * (u[1] * 60 + u[2] + s[1] * 60 + s[2]) / n }'
}

printf '%6s %10s %10s %7s\n' round sh_ms ov_ms ratio
ratios=()
for ((r = 1; r <= rounds; r++)); do
    sh_ms=$(per_run_ms sh -c "echo x >> '$work/sh-out'")
    ov_ms=$(per_run_ms "$ov" one.ov /r)
    ratio=$(awk -v a="$ov_ms" -v b="$sh_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    ratios+=("$ratio")
    printf '%6s %10s %10s %7s\n' "$r" "$sh_ms" "$ov_ms" "$ratio"
done
printf '%s\n' "${ratios[@]}" | sort -n |
    awk '{ v[NR] = $1 } END { printf "median ov / sh processor time per run: %.2fx\n", v[int((NR + 1) / 2)] }'

#!/usr/bin/env bash
# Program commands beside their peers, one line each:
#   name ours peer ratio
# run_wait_ms_vs_bash_true: milliseconds per RunProgram("true") +
#   WaitForProgram() in a macro loop, against `bash -c 'true'` started from a
#   shell loop; ratio = ours / peer (target at most 1.5).
# is_running_*_ms_vs_pgrep: milliseconds per IsProgramRunning with 2,000 more
#   processes running, against `pgrep -x` for the same name; ratio = peer /
#   ours (target at least 5). "absent" looks for a name nothing has (the whole
#   process table is read), "present" for the 2,000 processes' name.
# Usage: bench/programs_bench.sh [build directory, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
work="$(mktemp -d)"
sleepers=()
cleanup() {
    [ "${#sleepers[@]}" -gt 0 ] && kill "${sleepers[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export XDG_CONFIG_HOME="$work/config" ORVANDEL_MACHINE_DIR="$work/machine"
mkdir -p "$XDG_CONFIG_HOME/orvandel"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"StepDelay"=dword:00000000\n\n; end of settings\n' \
    > "$XDG_CONFIG_HOME/orvandel/current_user.reg"
unset DISPLAY

now() { date +%s.%N; }
ms_per() {  # start, runs -> milliseconds per run since start
    awk -v a="$1" -v b="$(now)" -v n="$2" 'BEGIN { printf "%.3f", (b - a) * 1000 / n }'
}
row() { awk -v n="$1" -v a="$2" -v b="$3" -v r="$4" 'BEGIN { printf "%s %s %s %.2f\n", n, a, b, r }'; }

# A macro that runs `line` `runs` times in a While loop.
loop_macro() {  # file, runs, line...
    local file="$1" runs="$2"
    shift 2
    { echo "PutVar(%I,0)"; echo "While(LessThan(%I,$runs))"; printf '%s\n' "$@"
      echo "Increment(%I)"; echo "EndWhile"; } > "$file"
}

runs=500
loop_macro "$work/run.ov" "$runs" 'RunProgram("true")' 'WaitForProgram()'
start=$(now)
"$build/bin/ov" "$work/run.ov" /r
ours=$(ms_per "$start" "$runs")
start=$(now)
for _ in $(seq "$runs"); do bash -c 'true'; done
peer=$(ms_per "$start" "$runs")
row run_wait_ms_vs_bash_true "$ours" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print a / b }')"

# 2,000 processes under a name of their own.
cp "$(command -v sleep)" "$work/vesk-bench-slp"
for _ in $(seq 2000); do "$work/vesk-bench-slp" 600 & sleepers+=($!); done
lookups=50
for what in absent present; do
    name=vesk-bench-nil
    [ "$what" = present ] && name=vesk-bench-slp
    loop_macro "$work/look.ov" "$lookups" "IsProgramRunning(\"$name\")"
    start=$(now)
    "$build/bin/ov" "$work/look.ov" /r
    ours=$(ms_per "$start" "$lookups")
    start=$(now)
    for _ in $(seq "$lookups"); do pgrep -x "$name" > /dev/null || true; done
    peer=$(ms_per "$start" "$lookups")
    row "is_running_${what}_ms_vs_pgrep" "$ours" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print b / a }')"
done

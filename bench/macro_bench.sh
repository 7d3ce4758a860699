#!/usr/bin/env bash
# Macro engine figures beside their peers, one line each:
#   name ours peer ratio
# loop_lines_per_s_*: lines per second of a million-pass loop (While, a
# comparison, an increment: three lines a pass) at step delay 0; ratio =
# ours / peer (1.0 or more: as fast or faster).
# *_ns_per_pass_*: nanoseconds per pass of a loop, timed inside each program
# (no start-up); ratio = peer / ours (1.0 or more: as fast or faster).
#   simple: the loop above; string: a pass of string work (GetField,
#   PutVar, AddString, ReplaceString, If(Equals(...)), Increment).
# Each figure is the best of three runs in this one script.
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
    awk -v s="$1" 'BEGIN { printf "%.0f", 3000000 / s }'
}
row() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%s %s %s %.2f\n", n, a, b, a / b }'; }
row_time() { awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%s %.1f %.1f %.2f\n", n, a, b, b / a }'; }
# Runs a command three times; the smallest number it prints.
best_of_3() {
    local best="" figure
    for _ in 1 2 3; do
        figure=$("$@")
        best=$(awk -v a="$best" -v b="$figure" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}
have() { command -v "$1" > /dev/null; }
# The system's own Python first.
python=/usr/bin/python3
[ -x "$python" ] || python=python3

passes=1000000
string_passes=100000

# Each peer prints its nanoseconds per pass.
ours_simple() { "$build/bin/bench_macro_loop" | cut -d' ' -f4; }
tcl_simple() {
    echo "proc run {} { set t [clock microseconds]; set i 0
        while {\$i < $passes} {incr i}
        puts [expr {([clock microseconds] - \$t) * 1000.0 / $passes}] }; run" | tclsh
}
python_simple() {
    "$python" -c "import time
def run():
    t = time.perf_counter(); i = 0
    while i < $passes:
        i += 1
    print((time.perf_counter() - t) * 1e9 / $passes)
run()"
}
# Lua has no wall clock finer than a second: processor time, which on a busy
# machine flatters it a little.
lua_simple() {
    lua5.4 -e "local t = os.clock(); local i = 0
        while i < $passes do i = i + 1 end
        print((os.clock() - t) * 1e9 / $passes)"
}

cat > "$work/string.ov" <<EOF
PutVar(%I,0)
PutVar(%REC,"alpha;beta;gamma;delta")
PutVar(%HITS,0)
While(LessThan(%I,$string_passes))
GetField(%REC,";",2,%F)
PutVar(%OUT,%F)
AddString(%OUT,"-x")
ReplaceString(%OUT,"-x","-y")
If(Equals(%OUT,"gamma-y"),Increment(%HITS))
Increment(%I)
EndWhile
If(Not(Equals(%HITS,%I)),GoTo("a wrong answer stops the run with an error"))
EOF
string_lines_per_pass=8
ours_string() {
    "$build/bin/bench_macro_loop" "$work/string.ov" "$string_lines_per_pass" | cut -d' ' -f4
}
tcl_string() {
    echo "proc run {} { set t [clock microseconds]
        set rec {alpha;beta;gamma;delta}; set hits 0; set i 0
        while {\$i < $string_passes} {
            set f [lindex [split \$rec {;}] 2]; set out \$f; append out -x
            set out [string map {-x -y} \$out]
            if {\$out eq {gamma-y}} {incr hits}
            incr i }
        puts [expr {([clock microseconds] - \$t) * 1000.0 / $string_passes}] }; run" | tclsh
}
python_string() {
    "$python" -c "import time
def run():
    t = time.perf_counter(); rec = 'alpha;beta;gamma;delta'; hits = 0; i = 0
    while i < $string_passes:
        f = rec.split(';')[2]; out = f; out += '-x'; out = out.replace('-x', '-y')
        if out == 'gamma-y':
            hits += 1
        i += 1
    print((time.perf_counter() - t) * 1e9 / $string_passes)
run()"
}
lua_string() {
    lua5.4 -e "local function field(s, sep, n)
            local start = 1
            for _ = 1, n do
                local at = string.find(s, sep, start, true)
                if not at then return '' end
                start = at + #sep
            end
            local stop = string.find(s, sep, start, true)
            return string.sub(s, start, stop and stop - 1 or -1)
        end
        local t = os.clock(); local rec = 'alpha;beta;gamma;delta'; local hits = 0; local i = 0
        while i < $string_passes do
            local f = field(rec, ';', 2); local out = f; out = out .. '-x'
            out = string.gsub(out, '%-x', '-y')
            if out == 'gamma-y' then hits = hits + 1 end
            i = i + 1
        end
        print((os.clock() - t) * 1e9 / $string_passes)"
}

# The simple loop in lines per second, beside bash and tclsh fed on standard
# input (both timed from outside, start-up included).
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

# Time per pass beside each peer, in-process timings.
for loop in simple string; do
    ours_ns=$(best_of_3 "ours_$loop")
    lines=$([ "$loop" = simple ] && echo 3 || echo "$string_lines_per_pass")
    awk -v n="$loop" -v t="$ours_ns" -v l="$lines" \
        'BEGIN { printf "%s_ours_ns_per_pass %.1f lines_per_s %.0f\n", n, t, l * 1e9 / t }'
    have tclsh && row_time "${loop}_ns_per_pass_vs_tclsh_proc" "$ours_ns" "$(best_of_3 "tcl_$loop")"
    have "$python" && row_time "${loop}_ns_per_pass_vs_python3" "$ours_ns" "$(best_of_3 "python_$loop")"
    have lua5.4 && row_time "${loop}_ns_per_pass_vs_lua5.4" "$ours_ns" "$(best_of_3 "lua_$loop")"
done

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

#!/usr/bin/env bash
# The clipboard beside xclip, one line each:
#   name ours_ms xclip_ms ratio
# A round is setting a 1 MB text on the clipboard and reading it back:
# SetClipboard then GetClipboard (through bench_clipboard) against
# `xclip -i` then `xclip -o`; best of ROUNDS rounds each; ratio = xclip / ours
# (above 1: ours is faster). Uses $DISPLAY, or a private Xvfb when none is set.
# Usage: bench/clipboard_bench.sh [build directory, default build] [rounds, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
rounds="${2:-10}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
    exec 3>"$work/display"
    Xvfb -displayfd 3 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
fi

head -c 800000 /dev/urandom | base64 -w 76 > "$work/text"
truncate -s 1048576 "$work/text"

ours=$("$build/bin/bench_clipboard" "$work/text" "$rounds")

now() { date +%s.%N; }
best=""
for _ in $(seq "$rounds"); do
    start=$(now)
    timeout 30 xclip -i -selection clipboard "$work/text"
    timeout 30 xclip -o -selection clipboard > "$work/back"
    took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
    cmp -s "$work/text" "$work/back" || { echo "xclip read back a different text" >&2; exit 1; }
    if [ -z "$best" ] || awk -v t="$took" -v b="$best" 'BEGIN { exit !(t < b) }'; then best=$took; fi
done

awk -v a="$ours" -v b="$best" 'BEGIN { printf "set_get_1MB_ms %s %s %.2f\n", a, b, b / a }'

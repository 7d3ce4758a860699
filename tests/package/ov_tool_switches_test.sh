#!/usr/bin/env bash
# ov --check and ov --commands as a user meets them: the messages, their
# "file:line: message" form and the exit codes.
#   ov_tool_switches_test.sh <ov program>
set -euo pipefail
ov=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

printf 'Beep()\n:Done\nGoTo(":Done")\n' > good.ov
printf 'Beep()\nNoSuch(1)\nGoTo(":Gone")\nIf(True())\n' > bad.ov

"$ov" --check good.ov > out.txt || fail "a clean macro: exit $?"
[[ ! -s out.txt ]] || fail "a clean macro printed: $(cat out.txt)"

status=0
"$ov" --check good.ov bad.ov > out.txt || status=$?
[[ $status == 1 ]] || fail "errors: exit $status, wanted 1"
expected='bad.ov:2: "NoSuch" is no command
bad.ov:3: GoTo names the label :Gone, which the macro does not define
bad.ov:4: If without EndIf'
[[ $(cat out.txt) == "$expected" ]] || fail "errors printed as: $(cat out.txt)"

# An unreadable file is named on standard error and outranks errors; the
# other files are still checked.
status=0
"$ov" --check missing.ov bad.ov > out.txt 2> err.txt || status=$?
[[ $status == 2 ]] || fail "a missing file: exit $status, wanted 2"
grep -q '^missing.ov: ' err.txt || fail "a missing file is not named: $(cat err.txt)"
grep -q '^bad.ov:2: ' out.txt || fail "the readable file was not checked"
mkfifo pipe.ov
status=0
"$ov" --check pipe.ov 2> err.txt || status=$?
[[ $status == 2 ]] || fail "a FIFO: exit $status, wanted 2"

# The reference on the terminal.
"$ov" --commands MoveWindow > out.txt || fail "--commands MoveWindow: exit $?"
grep -q '^MoveWindow(' out.txt || fail "no signature: $(cat out.txt)"
grep -q '^Example: MoveWindow(' out.txt || fail "no example: $(cat out.txt)"
"$ov" --commands movewindow | cmp -s - out.txt || fail "--commands is not case-blind"
status=0
"$ov" --commands NoSuchCommand > /dev/null 2> err.txt || status=$?
[[ $status == 1 ]] || fail "an unknown command: exit $status, wanted 1"
grep -q 'NoSuchCommand' err.txt || fail "an unknown command is not named"
names=$("$ov" --commands --names)
[[ $(wc -l <<< "$names") -gt 1 ]] || fail "--names listed nothing"
index=$("$ov" --commands)
while read -r name; do
  grep -q "^  $name(" <<< "$index" || fail "the index lacks $name"
done <<< "$names"
echo "ov tool switches: ok"

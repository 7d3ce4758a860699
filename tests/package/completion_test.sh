#!/usr/bin/env bash
# The bash completions as the shell runs them: switches, files by type,
# command names, and task ids read from a real schedule with tidewatch.
#   completion_test.sh <source dir> <directory of tidewatch and ov>
set -euo pipefail
source_dir=$1
export PATH=$2:$PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work"
shopt -s extglob
# Stand-in for bash-completion's own helper, absent without that package.
compopt() { :; }
source "$source_dir/data/completion/ov"
source "$source_dir/data/completion/tidewatch"

# complete <function> <word>...: what the function offers for the last word.
complete_line() {
  local function=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$function"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

touch a.ov b.OV notes.txt s.tdw s.toml
mkdir dir
[[ $(complete_line _ov ov '') == 'a.ov b.OV dir ' ]] || fail "ov files: $(complete_line _ov ov '')"
[[ $(complete_line _ov ov --ch) == '--check ' ]] || fail "ov switch: $(complete_line _ov ov --ch)"
[[ $(complete_line _ov ov --commands MoveWin) == 'MoveWindow ' ]] ||
  fail "ov command names: $(complete_line _ov ov --commands MoveWin)"
[[ $(complete_line _tidewatch tidewatch '') == 'dir s.tdw s.toml ' ]] ||
  fail "tidewatch files: $(complete_line _tidewatch tidewatch '')"

rm s.tdw
tidewatch s.tdw --add --every 10m --run true --description first > /dev/null
tidewatch s.tdw --add --daily 09:00 --run true --description second > /dev/null
ids=$(tidewatch --list --format=json s.tdw | grep -o '"id"[^,}]*' | grep -o '[0-9A-Za-z_-]*$' | sort | tr '\n' ' ')
[[ -n $ids ]] || fail "the schedule lists no ids"
[[ $(complete_line _tidewatch tidewatch s.tdw --enable '') == "$ids" ]] ||
  fail "task ids: $(complete_line _tidewatch tidewatch s.tdw --enable '') wanted $ids"
echo "completion: ok"

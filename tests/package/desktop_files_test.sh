#!/usr/bin/env bash
# The files that fit the suite into a desktop, checked by the tools the
# desktop uses: the .desktop entry, the MIME type (looked up as file
# managers do), the manual pages, the syntax definition in the
# KSyntaxHighlighting engine and in Vim, the bash completion scripts.
#   desktop_files_test.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop-file-validate "$source_dir/data/desktop/orvandel.desktop" || fail "the .desktop entry"

# The MIME types in a private data directory.
mkdir -p "$work/data/mime/packages"
cp "$source_dir/data/mime/orvandel.xml" "$work/data/mime/packages/"
XDG_DATA_HOME=$work/data update-mime-database "$work/data/mime"
echo 'Beep()' > "$work/x.ov"
printf 'schedule\0' > "$work/y.tdw"
for pair in x.ov:text/x-orvandel-macro y.tdw:application/x-orvandel-schedule; do
  type=$(XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/data:/usr/share \
    xdg-mime query filetype "$work/${pair%%:*}")
  [[ $type == "${pair#*:}" ]] || fail "${pair%%:*} is $type"
done

# Manual pages: the hand-written ones and the generated reference.
pages=("$build_dir"/man/*.[0-9] "$build_dir/reference/orvandel-commands.7")
[[ ${#pages[@]} -ge 6 ]] || fail "manual pages missing: ${pages[*]}"
for page in "${pages[@]}"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: $warnings"
done

# The KSyntaxHighlighting definition loads and colours a macro.
mkdir -p "$work/data/org.kde.syntax-highlighting/syntax"
cp "$build_dir/reference/orvandel.xml" "$work/data/org.kde.syntax-highlighting/syntax/"
printf '// a comment\n:Start\nMessageBox("Hello %%NAME")\nGoTo(":Start")\n' > "$work/sample.ov"
XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen kate-syntax-highlighter \
  -s "Orvandel Macro" -f html -o "$work/sample.html" "$work/sample.ov" 2> "$work/ksh.err"
! grep -qi 'unknown\|error' "$work/ksh.err" || fail "the definition: $(cat "$work/ksh.err")"
for coloured in '// a comment' ':Start' 'MessageBox' 'GoTo' '%NAME'; do
  grep -q "<span[^>]*>$coloured</span>" "$work/sample.html" ||
    fail "$coloured is not coloured: $(cat "$work/sample.html")"
done

# Vim: *.ov is an orvandel file, and MessageBox a command.
vimdir=$build_dir/reference/vim
group=$(vim -N -u NONE -i NONE -es --cmd "set rtp^=$vimdir" \
  -c 'filetype on' -c 'syntax on' -c "edit $work/sample.ov" \
  -c 'call writefile([&filetype, synIDattr(synID(3, 2, 1), "name")], "'"$work"'/vim.txt")' \
  -c 'qa!' < /dev/null) || true
[[ $(cat "$work/vim.txt" 2>/dev/null) == $'orvandel\novCommand' ]] ||
  fail "vim: $(cat "$work/vim.txt" 2>/dev/null)"

for script in ov tidewatch; do
  bash -n "$source_dir/data/completion/$script" || fail "completion $script"
done
echo "desktop files: ok"

#!/usr/bin/env bash
# Builds the Debian packages with tools/package, checks their contents and
# runs lintian on them. As root, and only when VESK_PACKAGE_TEST=1 allows
# it, installs them with apt-get, uses the installed suite as a user would,
# and removes them again, also when a step fails.
#   debian_package_test.sh <source dir> <build dir for the packages>
set -euo pipefail
source_dir=$1
export VESK_PACKAGE_DIR=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$VESK_PACKAGE_DIR"
log=$VESK_PACKAGE_DIR/package.log
"$source_dir/tools/package" > "$log" 2>&1 || { cat "$log" >&2; fail "tools/package"; }
main=$(ls "$VESK_PACKAGE_DIR"/orvandel_*.deb)
gui=$(ls "$VESK_PACKAGE_DIR"/orvandel-gui_*.deb)

contents() { dpkg-deb --contents "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
main_files=$(contents "$main")
gui_files=$(contents "$gui")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for wanted in /usr/bin/ov /usr/bin/tidewatch /usr/bin/vesksys /usr/bin/veskclip \
  "/usr/lib/$multiarch/libVeskOV.so.0" /usr/share/orvandel/Templates.txt \
  /usr/share/orvandel/Samples/hello.ov /usr/lib/systemd/user/tidewatch.service \
  /usr/share/man/man1/ov.1.gz /usr/share/man/man7/orvandel-commands.7.gz \
  /usr/share/doc/orvandel/copyright /usr/share/doc/orvandel/changelog.gz \
  /usr/share/doc/orvandel/orvandel-commands.html /usr/share/mime/packages/orvandel.xml \
  /usr/share/bash-completion/completions/ov /usr/share/bash-completion/completions/tidewatch \
  /usr/share/org.kde.syntax-highlighting/syntax/orvandel.xml \
  /usr/share/vim/vimfiles/syntax/orvandel.vim; do
  grep -qx "$wanted" <<< "$main_files" || fail "orvandel lacks $wanted"
done
for wanted in /usr/bin/veskmsg "/usr/lib/$multiarch/orvandel/libVeskOVEditor.so" \
  "/usr/lib/$multiarch/orvandel/libVeskOVDialogs.so" /usr/share/applications/orvandel.desktop \
  /usr/share/icons/hicolor/scalable/apps/orvandel.svg /usr/share/man/man1/veskmsg.1.gz; do
  grep -qx "$wanted" <<< "$gui_files" || fail "orvandel-gui lacks $wanted"
done
# A server installs the engine without Qt.
if dpkg-deb --field "$main" Depends | grep -qi 'qt'; then
  fail "orvandel depends on Qt: $(dpkg-deb --field "$main" Depends)"
fi
dpkg-deb --field "$gui" Depends | grep -q 'orvandel (= ' || fail "orvandel-gui does not need orvandel"
# No rpath: the libraries are where the loader looks.
for program in ov tidewatch; do
  dpkg-deb --fsys-tarfile "$main" | tar -xO "./usr/bin/$program" > "$VESK_PACKAGE_DIR/$program.check"
  if readelf -d "$VESK_PACKAGE_DIR/$program.check" | grep -qE 'RPATH|RUNPATH'; then
    fail "$program has an rpath"
  fi
done

lintian_out=$(lintian --no-tag-display-limit "$main" "$gui" 2>&1 || true)
if grep -E '^E: ' <<< "$lintian_out"; then fail "lintian reports errors"; fi

if [[ $(id -u) != 0 || ${VESK_PACKAGE_TEST:-0} != 1 ]]; then
  echo "debian packages: built and checked (install step needs root and VESK_PACKAGE_TEST=1)"
  exit 0
fi

# A stop request still removes what was installed.
trap 'exit 130' INT
trap 'exit 143' TERM
remove() { DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge orvandel-gui orvandel > /dev/null 2>&1 || true; }
trap remove EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$main" "$gui" > /dev/null
work=$(mktemp -d)
trap 'remove; rm -rf "$work"' EXIT
cd "$work"
env -i PATH=/usr/bin:/bin HOME="$work" /usr/bin/ov "$source_dir/examples/hello.ov" /r ||
  fail "ov examples/hello.ov /r: exit $?"
/usr/bin/ov --check /usr/share/orvandel/Samples/hello.ov || fail "ov --check on the sample"
# The installed samples are where the built-in variable says.
printf 'If(Equals(%%OV_SAMPLESDIR,"/usr/share/orvandel/Samples"),SetExitCode(7))\r\n' > samples.ov
code=0
env -i PATH=/usr/bin:/bin HOME="$work" /usr/bin/ov samples.ov /r || code=$?
[[ $code -eq 7 ]] || fail "%OV_SAMPLESDIR is not /usr/share/orvandel/Samples (exit $code)"
/usr/bin/tidewatch s.tdw --add --every 10m --run true --description "from the package" > /dev/null
/usr/bin/tidewatch --list s.tdw | grep -q "from the package" || fail "tidewatch --list"
[[ $(man -w ov) == /usr/share/man/man1/ov.1.gz ]] || fail "man -w ov: $(man -w ov)"
man -w 7 orvandel-commands > /dev/null || fail "man 7 orvandel-commands"
touch x.ov
[[ $(xdg-mime query filetype x.ov) == text/x-orvandel-macro ]] ||
  fail "x.ov is $(xdg-mime query filetype x.ov)"
[[ $(xdg-mime query default text/x-orvandel-macro) == orvandel.desktop ]] ||
  fail "Open with: $(xdg-mime query default text/x-orvandel-macro)"
echo "debian packages: installed, used and removed"

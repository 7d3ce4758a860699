#!/usr/bin/env bash
# FTP: one 200 MB file from a private pyftpdlib server on loopback, fetched
# by `ov` running FtpLogin + FtpDownloadFile and by `curl -o`, in turns in
# the same run; the best of each and the ratio (curl's time over ov's:
# 1.0 is as fast as curl, the target is at least 0.9).
#   bench/ftp_bench.sh BUILD_DIR [MEGABYTES] [ROUNDS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
megabytes=${2:-200}
rounds=${3:-3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server="$here/../tests/harness/ftp_server"
state=$(mktemp -d)
trap '"$server" stop "$state/server"; rm -rf "$state"' EXIT

# Private settings: no step delay between the macro's lines, the logs here.
export XDG_CONFIG_HOME="$state/config" ORVANDEL_MACHINE_DIR="$state/machine"
mkdir -p "$XDG_CONFIG_HOME/orvandel" "$state/server"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"StepDelay"=dword:00000000\n\n; end of settings\n' \
    > "$XDG_CONFIG_HOME/orvandel/current_user.reg"
port=$("$server" start pyftpdlib normal "$state/server")
head -c "$((megabytes << 20))" /dev/urandom >"$state/server/home/big.bin"
cat >"$state/fetch.ov" <<MACRO
FtpUsePort($port)
FtpLogin(127.0.0.1,ftpuser,secret,Passive)
FtpDownloadFile(big.bin,"$state/ov.bin")
FtpLogout()
MACRO

seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}

best_ov=""; best_curl=""
for _ in $(seq "$rounds"); do
  rm -f "$state/ov.bin" "$state/curl.bin"
  t=$(cd "$state" && seconds "$build/bin/ov" "$state/fetch.ov" /r)
  cmp -s "$state/ov.bin" "$state/server/home/big.bin" || { echo "ov's copy differs" >&2; exit 1; }
  best_ov=$(python3 -c "print(min(x for x in ($t, ${best_ov:-$t})))")
  t=$(seconds curl -s -o "$state/curl.bin" "ftp://ftpuser:secret@127.0.0.1:$port/big.bin")
  cmp -s "$state/curl.bin" "$state/server/home/big.bin" || { echo "curl's copy differs" >&2; exit 1; }
  best_curl=$(python3 -c "print(min(x for x in ($t, ${best_curl:-$t})))")
done
python3 - "$megabytes" "$best_ov" "$best_curl" <<'PY'
import sys
mb, ov, curl = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print("ov FtpDownloadFile: %d MB in %.2f s (%.0f MB/s)" % (mb, ov, mb / ov))
print("curl -o:            %d MB in %.2f s (%.0f MB/s)" % (mb, curl, mb / curl))
print("ratio (curl time / ov time): %.2fx (target >= 0.9x)" % (curl / ov))
PY

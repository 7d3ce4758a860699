#!/usr/bin/env bash
# Download: one file (200 MB by default) from python3's http.server on
# loopback, fetched by `ov` running DownloadFile (no display: no window) and
# by `curl -o`, in turns in the same run; the best of each is compared.
#   bench/download_bench.sh BUILD_DIR [MEGABYTES] [ROUNDS]
# The peer is the same http.server for both: it serves about 1 GB/s here,
# well above what either client needs, so it does not decide the result.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
megabytes=${2:-200}
rounds=${3:-3}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state=$(mktemp -d)
trap '"$here/../tests/harness/http_server" stop "$state/server"; rm -rf "$state"' EXIT

mkdir -p "$state/files" "$state/out" "$state/config"
head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$state/files/data.bin"
port=$("$here/../tests/harness/http_server" start files "$state/files" "$state/server")
url="http://127.0.0.1:$port/data.bin"
echo "DownloadFile(\"$url\",\"$state/out/ov.bin\",Overwrite)" >"$state/download.ov"

seconds() {  # seconds COMMAND...: the wall time of one run
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  python3 -c "print($end - $start)"
}

best() { sort -g | head -1; }

ov_times=() curl_times=()
for _ in $(seq "$rounds"); do
  ov_times+=("$(cd "$state" && seconds env -u DISPLAY XDG_CONFIG_HOME="$state/config" \
    "$build/bin/ov" "$state/download.ov" /r)")
  curl_times+=("$(seconds curl -s -o "$state/out/curl.bin" "$url")")
done
cmp "$state/files/data.bin" "$state/out/ov.bin"
cmp "$state/files/data.bin" "$state/out/curl.bin"

ov_best=$(printf '%s\n' "${ov_times[@]}" | best)
curl_best=$(printf '%s\n' "${curl_times[@]}" | best)
python3 - "$megabytes" "$ov_best" "$curl_best" <<'PY'
import sys
size, ov, curl = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print("ov DownloadFile: %d MB in %.2f s (%.0f MB/s)" % (size, ov, size / ov))
print("curl -o:         %d MB in %.2f s (%.0f MB/s)" % (size, curl, size / curl))
print("ratio (ov speed / curl speed): %.2fx" % (curl / ov))
PY

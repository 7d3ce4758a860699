#!/usr/bin/env bash
# Download: one file (200 MB by default) from python3's http.server on
# loopback, fetched by `ov` running DownloadFile (no display: no window) and
# by `curl -o`, in turns in the same run; the best and the median of each
# are compared (a shared machine's noise hits single runs hard).
#   bench/download_bench.sh BUILD_DIR [MEGABYTES] [ROUNDS]
# The peer is the same http.server for both: it serves about 1 GB/s here,
# well above what either client needs, so it does not decide the result.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
megabytes=${2:-200}
rounds=${3:-5}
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

# ov's file is on the disk when DownloadFile answers (synced before the
# rename); curl -o leaves that to the kernel. "curl -o; sync FILE" is the
# same work as ov's, shown beside the plain curl -o that is the target.
curl_synced() { curl -s -o "$1" "$2" && sync "$1"; }

ov_times=() curl_times=() synced_times=()
# Each run starts with no dirty pages left by the other: curl leaves its
# file to the kernel's write-back, which would otherwise land in ov's run.
for _ in $(seq "$rounds"); do
  sync
  ov_times+=("$(cd "$state" && seconds env -u DISPLAY XDG_CONFIG_HOME="$state/config" \
    "$build/bin/ov" "$state/download.ov" /r)")
  sync
  curl_times+=("$(seconds curl -s -o "$state/out/curl.bin" "$url")")
  sync
  synced_times+=("$(seconds curl_synced "$state/out/curl.bin" "$url")")
done
cmp "$state/files/data.bin" "$state/out/ov.bin"
cmp "$state/files/data.bin" "$state/out/curl.bin"

python3 - "$megabytes" "${ov_times[*]}" "${curl_times[*]}" "${synced_times[*]}" <<'PY'
import statistics
import sys
size = int(sys.argv[1])
ov, curl, synced = ([float(t) for t in arg.split()] for arg in sys.argv[2:5])
for name, pick in (("best", min), ("median", statistics.median)):
    o, c, s = pick(ov), pick(curl), pick(synced)
    print("%-6s ov DownloadFile %.2f s (%.0f MB/s); curl -o %.2f s: %.2fx; curl -o + sync %.2f s: %.2fx"
          % (name, o, size / o, c, c / o, s, s / o))
PY

#!/usr/bin/env bash
# Mail: 1,000 messages with a 100 KB attachment to a private SMTP server on
# loopback, sent by the send-mail action (one session a message, as
# SendEmail does) and by one curl run over the same message file.
#   bench/mail_bench.sh BUILD_DIR [COUNT]
set -euo pipefail
build=${1:?build directory}
count=${2:-1000}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state=$(mktemp -d)
trap '"$here/../tests/harness/mail_server" stop "$state"; rm -rf "$state"' EXIT

port=$("$here/../tests/harness/mail_server" start smtp plain "$state/server")
head -c 102400 /dev/urandom >"$state/attachment.bin"
"$build/bin/bench_mail_send" --write-message "$state/attachment.bin" "$state/message.eml"

echo "send-mail action:"
"$build/bin/bench_mail_send" "127.0.0.1:$port" "$state/attachment.bin" "$count"

{
  echo "mail-from = bench@example.org"
  echo "mail-rcpt = sink@example.org"
  for _ in $(seq "$count"); do
    echo "url = smtp://127.0.0.1:$port"
    echo "upload-file = $state/message.eml"
  done
} >"$state/curl.conf"
echo "curl --mail-rcpt:"
start=$(date +%s.%N)
curl -s -K "$state/curl.conf" >/dev/null
end=$(date +%s.%N)
python3 -c "s = $end - $start; print('%d messages in %.2f s: %.1f messages/s' % ($count, s, $count / s))"
received=$(ls "$state/server/messages" | grep -c '\.eml$')
echo "server received $received messages"

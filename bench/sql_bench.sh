#!/usr/bin/env bash
# SQL: a table of 100,000 rows in SQLite read through the ODBC driver, by
# `ov` (ExecuteSQLQuery, then MoveNextRow and GetRecordsetField over every
# field of every row) and by `isql -b` printing the same rows, on the same
# private DSN in the same run. Prints one line:
#   sql_rows_per_s ours peer ratio        (ratio = ours / peer, target >= 1)
# Usage: bench/sql_bench.sh [build directory, default build] [rows]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
rows="${2:-100000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" ORVANDEL_MACHINE_DIR="$work/machine"
mkdir -p "$XDG_CONFIG_HOME/orvandel"
printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Quorvane\\Orvandel\\System]\n"StepDelay"=dword:00000000\n"ErrorLog"="%s"\n\n; end of settings\n' \
    "$work/error.log" > "$XDG_CONFIG_HOME/orvandel/current_user.reg"

# The SQLite source only: no database server is needed here.
tests/harness/odbc_sources start-sqlite "$work/odbc" >/dev/null
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"
/usr/bin/python3 - "$work/odbc/sqlite.db" "$rows" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE bench (id INTEGER, name TEXT, amount REAL, note TEXT)")
db.executemany("INSERT INTO bench VALUES (?, ?, ?, ?)",
               ((i, "name %d" % i, i * 1.25, None if i % 10 == 0 else "note for row %d" % i)
                for i in range(int(sys.argv[2]))))
db.commit()
PY

query="SELECT id, name, amount, note FROM bench ORDER BY id"
# The first row is current after the query: read it, then the others while
# MoveNextRow finds one (a do-while; a counter loop over %R adds two lines a
# row).
cat > "$work/read.ov" <<OV
UseDSN(VeskSqlite)
ExecuteSQLQuery("$query", %R, %C)
GetRecordsetField(0,%A)
GetRecordsetField(1,%B)
GetRecordsetField(2,%D)
GetRecordsetField(3,%E)
While(MoveNextRow())
GetRecordsetField(0,%A)
GetRecordsetField(1,%B)
GetRecordsetField(2,%D)
GetRecordsetField(3,%E)
EndWhile
EndSQLQuery()
OV

now() { date +%s.%N; }
best() {  # best of five runs of "$@": seconds (the machine may be busy)
    local fastest=""
    for _ in 1 2 3 4 5; do
        local start end
        start=$(now)
        "$@" >/dev/null
        end=$(now)
        fastest=$(awk -v a="$start" -v b="$end" -v f="$fastest" \
            'BEGIN { s = b - a; if (f == "" || s < f) f = s; print f }')
    done
    echo "$fastest"
}
isql_read() { echo "$query" | isql -b VeskSqlite; }

ours_s=$(best "$build/bin/ov" "$work/read.ov" /r)
peer_s=$(best isql_read)
# Both must have read every row.
printed=$(isql_read | grep -c '^| [0-9]')
[[ $printed -eq $rows ]] || { echo "isql printed $printed rows, not $rows" >&2; exit 1; }
if [[ -s $work/error.log ]]; then cat "$work/error.log" >&2; exit 1; fi
awk -v n="$rows" -v a="$ours_s" -v b="$peer_s" \
    'BEGIN { printf "sql_rows_per_s %.0f %.0f %.2f\n", n / a, n / b, b / a }'

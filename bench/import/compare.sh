#!/usr/bin/env bash
# Import and listing at scale, side by side with references, as ratios from interleaved runs: each
# comparison runs its two commands in turn (A B A B ...), takes the ratio A/B of every pair and
# prints the median with the smallest and largest. Pairing keeps a ratio meaningful on a machine
# whose speed drifts (shared, loaded); absolute times are printed too but only compare within a run.
#
#   bench/import/compare.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR: a build with -DQUILLFEN_BUILD_BENCH=ON holding quillfen-cli, quillfen-statement-gen,
# quillfen-statement-read and quillfen-bench-generate (default: build-bench next to this repository's
# top folder). WORK_DIR: where the generated files go (default: a new temporary folder, removed at
# the end). RUNS: pairs per comparison (default 3); RUNS_FAST: pairs for the commands of a tenth of a
# second, whose ratios scatter more (default 11). ONLY: a pattern; only rows whose label matches it.
#
# References (Debian packages, for timing only, not part of the project's install script):
# hledger, ofxdump (package ofx), sqlcipher (the shell of the engine the program links, SQLite 3.15.2
# here) and time (apt-get install hledger ofx sqlcipher time). The setup (statements, budget files) is not timed; it
# imports two 1M-transaction statements, so a first run takes several minutes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build-bench}
cli=$build/src/cli/quillfen-cli
gen=$build/bench/import/quillfen-statement-gen
read=$build/bench/import/quillfen-statement-read
budgetgen=$build/bench/store/quillfen-bench-generate
runs=${RUNS:-3}
runs_fast=${RUNS_FAST:-11}
only=${ONLY:-}

for tool in "$cli" "$gen" "$read" "$budgetgen"; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets first (see bench/README.md)" >&2; exit 2; }
done
for tool in hledger ofxdump sqlcipher /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install hledger ofx sqlcipher time)" >&2; exit 2; }
done

if [[ -n ${2:-} ]]; then
    work=$(mkdir -p "$2" && cd "$2" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-compare-XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
# quillfen-cli keeps its settings under the user's folders: give it folders of its own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# ---- setup (not timed) ---------------------------------------------------------------------------
echo "Setting up in $work (machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)) ..."
cd "$work"
for kind in "ofx-sgml ofx" "qif qif" "csv csv"; do
    read -r form ext <<<"$kind"
    for n in 100000 1000000; do
        [[ -f s$n.$ext ]] || "$gen" "$form" "$n" "s$n.$ext"
    done
    [[ -f s10000.$ext ]] || "$gen" "$form" 10000 "s10000.$ext"
    # The statement that follows the 1M one: other lines, later dates.
    [[ -f next100000.$ext ]] || "$gen" "$form" 100000 "next100000.$ext" 1000000
done
# The generated CSV: Date,Description,Memo,Amount,Reference,Check Number with month-first dates.
cat >statement.rules <<'EOF'
skip 1
fields date, description, memo, amount, code, checknum
date-format %m/%d/%Y
currency $
account1 assets:bank:checking
EOF
if [[ ! -f empty.qfdb ]]; then
    "$cli" --budget empty.qfdb add-category --name Food --type expense >/dev/null
fi
# A budget of 1M transactions spread over ten years (60 categories): the listing and totals.
[[ -f spread1m.qfdb ]] || "$budgetgen" "$work/spread1m.qfdb" 1000000
# Budgets that hold a 1M statement imported before, one per kind of key (bank ids, digests).
for ext in ofx csv; do
    if [[ ! -f imported1m-$ext.qfdb ]]; then
        cp empty.qfdb part.qfdb
        "$cli" --budget part.qfdb import "s1000000.$ext" >/dev/null
        mv part.qfdb "imported1m-$ext.qfdb"
    fi
done
# The engine's floor for the inserts of the 1M CSV import: the same rows, from an attached file, in
# one INSERT ... SELECT inside one transaction.
if [[ ! -f rows1m.db ]]; then
    sqlcipher rows1m.db "ATTACH 'imported1m-csv.qfdb' AS b; CREATE TABLE rows AS SELECT tdate, inflow, outflow, catid,
        typeid, atid, notes, reference, stamp FROM b.transactions ORDER BY tid;"
fi
cat >inserts.sql <<EOF
ATTACH '$work/rows1m.db' AS src;
BEGIN IMMEDIATE;
INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference, stamp)
    SELECT tdate, inflow, outflow, catid, typeid, atid, notes, reference, stamp FROM src.rows;
COMMIT;
EOF
# The engine's floor for the look-ups of a dry run against the 1M-row budget: the keys, dates and
# amounts of the following statement, looked up in one statement, one index search each.
if [[ ! -f keys100k.db ]]; then
    cp empty.qfdb part.qfdb
    "$cli" --budget part.qfdb import next100000.csv >/dev/null
    sqlcipher keys100k.db "ATTACH 'part.qfdb' AS b; CREATE TABLE k AS SELECT reference, tdate,
        inflow - outflow AS net FROM b.transactions ORDER BY tid;"
    rm part.qfdb
fi
cat >lookups.sql <<EOF
ATTACH '$work/keys100k.db' AS src;
SELECT count(*) FROM src.k JOIN transactions t ON t.reference = k.reference AND +t.tdate = k.tdate
    AND t.inflow - t.outflow = k.net;
EOF
cat >list.sql <<'EOF'
SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account
FROM transactions t LEFT JOIN categories c ON c.catid = t.catid
WHERE t.tdate >= '2023-12-01' AND t.tdate < '2024-01-01' ORDER BY t.tdate, t.tid;
EOF
cat >totals.sql <<'EOF'
SELECT sum(inflow), sum(outflow) FROM transactions WHERE tdate >= '2023-12-01' AND tdate < '2024-01-01';
SELECT sum(inflow - outflow) FROM transactions WHERE tdate < '2024-01-01';
SELECT tnext, tend, typeid, inflow, outflow FROM schedule;
EOF
# Each budget file is opened once before it is timed (a file made by an older version gets its
# indexes then).
for b in spread1m imported1m-ofx imported1m-csv; do "$cli" --budget "$b.qfdb" totals --month 2023-12 >/dev/null; done

# ---- timing --------------------------------------------------------------------------------------
# run CMD: runs the shell command once, output thrown away; sets wall (to the microsecond, from the
# shell's clock), cpu (user + sys, as time(1) gives them: to the hundredth) and rss (peak, MB).
run() {
    local start=${EPOCHREALTIME/[.,]/} end
    /usr/bin/time -o time.out -f '%e %U %S %M' sh -c "$1" >/dev/null 2>err.out || {
        echo "failed: $1" >&2
        cat err.out >&2
        exit 1
    }
    end=${EPOCHREALTIME/[.,]/}
    read -r _ user sys rss_kb < <(tail -n 1 time.out)
    wall=$(awk -v us=$((end - start)) 'BEGIN { printf "%.3f", us / 1e6 }')
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    rss=$(awk -v k="$rss_kb" 'BEGIN { printf "%.0f", k / 1024 }')
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'; }

printf '\n%-58s | %-21s | %-21s | %-20s | %s\n' "comparison (A vs B)" "A wall / cpu, peak" "B wall / cpu, peak" \
    "A/B wall (min-max)" goal
# pair LABEL GOAL A B [PAIRS]: A and B in turn, PAIRS pairs (RUNS); the ratio of each pair's wall times.
pair() {
    local label=$1 goal=$2 a=$3 b=$4 n=${5:-$runs} i
    [[ -z $only || $label == *$only* ]] || return 0
    local ratios=() aw=() ac=() bw=() bc=() ap=0 bp=0
    for ((i = 0; i < n; i++)); do
        run "$a"
        aw+=("$wall") ac+=("$cpu")
        ((rss > ap)) && ap=$rss
        run "$b"
        bw+=("$wall") bc+=("$cpu")
        ((rss > bp)) && bp=$rss
        ratios+=("$(awk -v x="${aw[i]}" -v y="$wall" 'BEGIN { printf "%.3f", (y > 0 ? x / y : 0) }')")
    done
    printf '%-58s | %7ss/%6ss %4sMB | %7ss/%6ss %4sMB | %6s (%s) | %s\n' "$label" \
        "$(printf '%s\n' "${aw[@]}" | median)" "$(printf '%s\n' "${ac[@]}" | median)" "$ap" \
        "$(printf '%s\n' "${bw[@]}" | median)" "$(printf '%s\n' "${bc[@]}" | median)" "$bp" \
        "$(printf '%s\n' "${ratios[@]}" | median)" "$(printf '%s\n' "${ratios[@]}" | spread)" "$goal"
}

dry() { echo "exec $cli --budget $work/$1 import $work/$2 --dry-run --csv"; }
fresh() { echo "cp $work/empty.qfdb $work/$1.qfdb && exec $cli --budget $work/$1.qfdb import $work/$2"; }

pair "CSV 100k: CLI dry run vs hledger print (rules file)" "<= 0.02" \
    "$(dry empty.qfdb s100000.csv)" "exec hledger -f $work/s100000.csv --rules-file $work/statement.rules print"
pair "CSV 100k: bare reader vs hledger print" "" \
    "exec $read $work/s100000.csv" "exec hledger -f $work/s100000.csv --rules-file $work/statement.rules print"
# ofxdump grows faster than the file (minutes for 100k): 10k only.
pair "OFX 10k: bare reader vs ofxdump" "" "exec $read $work/s10000.ofx" "exec ofxdump $work/s10000.ofx"
pair "OFX 10k: CLI dry run vs ofxdump" "" "$(dry empty.qfdb s10000.ofx)" "exec ofxdump $work/s10000.ofx"
pair "OFX 100k: CLI dry run vs bare reader" "<= 1.3" "$(dry empty.qfdb s100000.ofx)" "exec $read $work/s100000.ofx"
pair "CSV 100k: CLI dry run vs bare reader" "" "$(dry empty.qfdb s100000.csv)" "exec $read $work/s100000.csv"
pair "QIF 100k: CLI dry run vs bare reader" "" "$(dry empty.qfdb s100000.qif)" "exec $read $work/s100000.qif"
for ext in ofx qif csv; do
    pair "${ext^^} dry run: 1M vs 100k (memory: A's peak)" "peak < 150 MB" \
        "$(dry empty.qfdb s1000000.$ext)" "$(dry empty.qfdb s100000.$ext)"
done
pair "CSV 1M import into an empty budget vs the engine's inserts" "< 10 s, < 200 MB" \
    "$(fresh new s1000000.csv)" "cp $work/empty.qfdb $work/floor.qfdb && exec sqlcipher $work/floor.qfdb < $work/inserts.sql"
pair "CSV 1M re-import (all duplicates) vs first import" "<= 1" \
    "exec $cli --budget $work/imported1m-csv.qfdb import $work/s1000000.csv" "$(fresh new s1000000.csv)"
pair "OFX 100k dry run: 1M-row budget vs empty" "<= 1.3" \
    "$(dry imported1m-ofx.qfdb next100000.ofx)" "$(dry empty.qfdb next100000.ofx)"
pair "CSV 100k dry run: 1M-row budget vs empty" "<= 1.3" \
    "$(dry imported1m-csv.qfdb next100000.csv)" "$(dry empty.qfdb next100000.csv)"
pair "the same 100k look-ups by the engine alone vs CSV dry run, empty" "" \
    "exec sqlcipher $work/imported1m-csv.qfdb < $work/lookups.sql" "$(dry empty.qfdb next100000.csv)"
pair "list --month 2023-12 on 1M vs the same rows by sqlcipher" "<= 1.5" \
    "exec $cli --budget $work/spread1m.qfdb list --month 2023-12 --csv" \
    "exec sqlcipher -csv $work/spread1m.qfdb < $work/list.sql" "$runs_fast"
pair "totals --month 2023-12 on 1M vs the same sums by sqlcipher" "<= 1.5" \
    "exec $cli --budget $work/spread1m.qfdb totals --month 2023-12" \
    "exec sqlcipher $work/spread1m.qfdb < $work/totals.sql" "$runs_fast"
echo
echo "Times in seconds (wall / user + sys), peak resident memory in MB; ratios are of wall times, pair by"
echo "pair, the median first. Absolute times depend on the machine and its load; the ratios are what compares."

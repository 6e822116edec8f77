#!/usr/bin/env bash
# Times our statement readers side by side with two reference readers on the same generated files:
# ofxdump (Debian package `ofx`) on OFX and hledger (package `hledger`) on CSV, and prints the
# ratios. Also times our readers on 1M-transaction files (linear in size) and reports their peak
# memory against the file size. Reference tools only; not part of the build or the test run.
#
#   bench/import/compare.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR: a build with -DQUILLFEN_BUILD_BENCH=ON holding quillfen-statement-gen and
# quillfen-statement-read (default: build-bench next to this repository's top folder).
# WORK_DIR: where the generated files go (default: a new temporary folder, removed at the end).
# OFXDUMP_LIMIT: seconds ofxdump may spend on the 100k file before it is stopped and its time is
# extrapolated from 10k and 50k instead (default 200). RUNS: runs of our reader per file, the
# median counts (default 3).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build-bench}
gen=$build/bench/import/quillfen-statement-gen
read=$build/bench/import/quillfen-statement-read
limit=${OFXDUMP_LIMIT:-200}
runs=${RUNS:-3}

for tool in "$gen" "$read"; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets first (see bench/README.md)" >&2; exit 2; }
done
for tool in ofxdump hledger /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install ofx hledger time)" >&2; exit 2; }
done

if [[ -n ${2:-} ]]; then
    work=$2
    mkdir -p "$work"
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/quillfen-compare-XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

# The generated CSV: Date,Description,Memo,Amount,Reference,Check Number with month-first dates.
rules=$work/statement.rules
cat >"$rules" <<'EOF'
skip 1
fields date, description, memo, amount, code, checknum
date-format %m/%d/%Y
currency $
account1 assets:bank:checking
EOF

# measure NAME CMD...: runs CMD once with output discarded; sets wall, cpu (user + sys, seconds),
# rss (peak, MB) and status (0, or 124 when stopped by timeout).
measure() {
    local out=$work/time.out
    status=0
    /usr/bin/time -o "$out" -f '%e %U %S %M' "$@" >/dev/null 2>"$work/stderr.out" || status=$?
    if [[ $status -ne 0 && $status -ne 124 ]]; then
        echo "failed ($status): $*" >&2
        cat "$work/stderr.out" >&2
        exit 1
    fi
    # On a timeout time(1) prepends a "Command exited with non-zero status" line.
    read -r wall user sys rss_kb < <(tail -n 1 "$out")
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')
    rss=$(awk -v k="$rss_kb" 'BEGIN { printf "%.1f", k / 1024 }') # MiB
}

# ours FILE: our reader RUNS times; the median wall and cpu count, and the largest rss.
ours() {
    local walls=() cpus=() peak=0 i
    for ((i = 0; i < runs; i++)); do
        measure "$read" "$1"
        walls+=("$wall")
        cpus+=("$cpu")
        peak=$(awk -v a="$peak" -v b="$rss" 'BEGIN { print (b > a) ? b : a }')
    done
    wall=$(printf '%s\n' "${walls[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    cpu=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    rss=$peak
    local count
    count=$("$read" "$1")
    [[ $count == "$2" ]] || { echo "our reader read $count transactions of $2 in $1" >&2; exit 1; }
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.0fx", a / b; else print "-" }'; }
size_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }

echo "Generating statements in $work ..."
for n in 10000 50000 100000 1000000; do
    "$gen" ofx-sgml "$n" "$work/s$n.ofx"
    "$gen" csv "$n" "$work/s$n.csv"
done

printf '\n%-10s %8s %9s | %-22s | %-22s | %9s %9s\n' file size_mb txn "reference wall / cpu" "ours wall / cpu" "x wall" "x cpu"
row() { # FILE N REFNAME REF_WALL REF_CPU OUR_WALL OUR_CPU [NOTE]
    printf '%-10s %8s %9s | %-22s | %-22s | %9s %9s %s\n' "$(basename "$1")" "$(size_mb "$1")" "$2" \
        "$3 ${4}s / ${5}s" "${6}s / ${7}s" "$(ratio "$4" "$6")" "$(ratio "$5" "$7")" "${8:-}"
}

# OFX against ofxdump.
declare -A ofx_wall ofx_cpu
for n in 10000 100000; do
    f=$work/s$n.ofx
    note=""
    if [[ $n -eq 100000 ]]; then
        measure timeout "$limit" ofxdump "$f"
        if [[ $status -eq 124 ]]; then
            # Too slow to wait for: time 50k as well and extrapolate by the growth from 10k to 50k.
            measure ofxdump "$work/s50000.ofx"
            ofx_wall[50000]=$wall ofx_cpu[50000]=$cpu
            k=$(awk -v a="${ofx_cpu[10000]}" -v b="${ofx_cpu[50000]}" 'BEGIN { printf "%.3f", log(b / a) / log(5) }')
            wall=$(awk -v t="${ofx_wall[50000]}" -v k="$k" 'BEGIN { printf "%.2f", t * 2 ^ k }')
            cpu=$(awk -v t="${ofx_cpu[50000]}" -v k="$k" 'BEGIN { printf "%.2f", t * 2 ^ k }')
            note="(ofxdump stopped after ${limit}s; extrapolated from 10k and 50k: time ~ n^$k)"
            stopped=1
        fi
    else
        measure ofxdump "$f"
    fi
    ofx_wall[$n]=$wall ofx_cpu[$n]=$cpu
    ours "$f" "$n"
    row "$f" "$n" ofxdump "${ofx_wall[$n]}" "${ofx_cpu[$n]}" "$wall" "$cpu" "$note"
    if [[ ${stopped:-0} -eq 1 ]]; then
        echo "           measured bound: ofxdump needed more than ${limit}s wall, at least $(ratio "$limit" "$wall") ours"
        stopped=0
    fi
done

# CSV against hledger.
for n in 10000 100000; do
    f=$work/s$n.csv
    measure hledger -f "$f" --rules-file "$rules" print
    ref_wall=$wall ref_cpu=$cpu
    ours "$f" "$n"
    row "$f" "$n" hledger "$ref_wall" "$ref_cpu" "$wall" "$cpu"
done

# Linear in size and memory: our reader alone on 100k and 1M.
printf '\n%-10s %8s | %-18s | %-18s | %10s | %12s\n' form size_mb "100k wall / cpu" "1M wall / cpu" "1M / 100k" "peak_rss / file (1M)"
for ext in ofx csv; do
    ours "$work/s100000.$ext" 100000
    w1=$wall c1=$cpu
    ours "$work/s1000000.$ext" 1000000
    printf '%-10s %8s | %-18s | %-18s | %10s | %12s\n' "$ext" "$(size_mb "$work/s1000000.$ext")" \
        "${w1}s / ${c1}s" "${wall}s / ${cpu}s" \
        "$(awk -v a="$cpu" -v b="$c1" 'BEGIN { printf "%.1fx", a / b }')" \
        "$(awk -v r="$rss" -v b="$(stat -c %s "$work/s1000000.$ext")" 'BEGIN { printf "%.0f MB = %.2fx", r, r * 1048576 / b }')"
done
echo
echo "Goals: ofxdump / ours >= 100x and hledger / ours >= 50x on the 100k files; 1M within 12x of 100k;"
echo "memory under 3x the file size (peak_rss includes the program and Qt themselves, about 15 MB)."

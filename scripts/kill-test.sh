#!/usr/bin/env bash
# Interrupts quillfen-cli with kill -9 at random moments while it imports, backs up, compacts and
# changes the password of a budget file, and checks what is left: the file opens (with the old or
# the new password), passes PRAGMA integrity_check, holds either all or none of the interrupted
# write (row count and sum compared with before), and once it has been opened again no temporary
# or plain copy is left beside it or in the backup folder. Then it runs writers at the same time as
# compact and set-password and checks that every write reported as done is in the file.
#
# Not part of the test run (it takes minutes and needs the sqlcipher shell: apt-get install sqlcipher).
#
# usage: scripts/kill-test.sh [TRIALS] [BUILD_DIR]      (defaults: 50, build)
set -uo pipefail

trials=${1:-50}
build=${2:-build}
cli=$(cd "$build" && pwd)/src/cli/quillfen-cli
command -v sqlcipher >/dev/null || { echo "kill-test: needs the sqlcipher shell (apt-get install sqlcipher)" >&2; exit 2; }
[ -x "$cli" ] || { echo "kill-test: no $cli; build first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share LC_ALL=C.UTF-8
mkdir -p "$HOME"
backups=$HOME/Documents/Quillfen/Backup
dir=$work/budget
mkdir -p "$dir"
budget=$dir/b.qfdb
printf 'old secret\n' >"$work/old.pw"
printf 'new secret\n' >"$work/new.pw"
: >"$work/empty.pw"

# state FILE KEY -> "ok COUNT SUM" or "bad MESSAGE"
state() {
    local out
    out=$(printf "PRAGMA key='%s';\nPRAGMA integrity_check;\nSELECT COUNT(*) || ' ' || TOTAL(inflow - outflow) FROM transactions;\n" "$2" |
        sqlcipher "$1" 2>&1)
    if [ "$(printf '%s\n' "$out" | sed -n 1p)" = ok ]; then
        echo "ok $(printf '%s\n' "$out" | sed -n 2p)"
    else
        echo "bad $(printf '%s' "$out" | tr '\n' ' ')"
    fi
}

# A statement of N new lines (references unique per file) for import.
statement() {
    local file=$1 n=$2 tag=$3
    {
        echo "Date,Payee,Amount,Reference"
        # Dates spread over twenty years, as a long-kept budget has them.
        awk -v n="$n" -v tag="$tag" 'BEGIN { for (i = 1; i <= n; i++) printf "%02d/%02d/%d,Payee %d,-%d.25,%s-%d\n", int(i / 20) % 12 + 1, int(i / 240) % 28 + 1, 2000 + i % 20, i, i % 500, tag, i }'
    } >"$file"
}

# The base budget: 150 000 rows, plain, made through the program so it has the full schema.
echo "kill-test: making a budget file of 150000 rows ..."
statement "$work/base.csv" 150000 base
"$cli" --budget "$work/base.qfdb" import "$work/base.csv" >/dev/null || { echo "kill-test: base import failed" >&2; exit 1; }
statement "$work/import.csv" 40000 trial
import_sum=$(awk -F, 'NR > 1 { s += $3 } END { printf "%.4f", s * 10000 }' "$work/import.csv")

strays() {
    find "$dir" "$backups" -mindepth 1 \( -name '*~*' -o -name '.*' -o -name '*-journal' \) 2>/dev/null
}

failures=0
declare -A outcome
ops=(import backup compact add-password remove-password)
for ((t = 1; t <= trials; t++)); do
    op=${ops[$(((t - 1) % ${#ops[@]}))]}
    rm -rf "$dir" "$backups"
    mkdir -p "$dir"
    cp "$work/base.qfdb" "$budget"
    key=
    case $op in
    remove-password)
        "$cli" --budget "$budget" set-password --new-password-file "$work/old.pw" >/dev/null
        key="old secret" ;;
    esac
    before=$(state "$budget" "$key")
    pwopt=()
    [ -n "$key" ] && pwopt=(--password-file "$work/old.pw")
    case $op in
    import) args=(import "$work/import.csv") ;;
    backup) args=(backup) ;;
    compact)
        printf "PRAGMA key='%s'; DELETE FROM transactions WHERE tid %% 3 = 0;\n" "$key" | sqlcipher "$budget" >/dev/null
        before=$(state "$budget" "$key")
        args=(compact) ;;
    add-password) args=(set-password --new-password-file "$work/new.pw") ;;
    remove-password) args=(set-password --new-password-file "$work/empty.pw") ;;
    esac
    "$cli" --budget "$budget" "${pwopt[@]}" "${args[@]}" >/dev/null 2>&1 &
    pid=$!
    # A random moment within the time the operation takes on this file.
    case $op in backup) span=120 ;; *) span=1000 ;; esac
    sleep "0.$(printf '%03d' $((RANDOM % span)))"
    kill -9 "$pid" 2>/dev/null && killed=killed || killed=finished
    wait "$pid" 2>/dev/null

    # The file opens with one of the two keys and holds a whole state.
    after=$(state "$budget" "$key")
    afterkey=$key
    if [ "${after%% *}" != ok ]; then
        for k in "new secret" "" "old secret"; do
            after=$(state "$budget" "$k")
            [ "${after%% *}" = ok ] && { afterkey=$k; break; }
        done
    fi
    read -r _ bcount bsum <<<"$before"
    read -r astatus acount asum <<<"$after"
    verdict=ok
    if [ "$astatus" != ok ]; then
        verdict="does not open or fails integrity_check: $after"
    elif [ "$op" = import ]; then
        want_count=$((bcount + 40000))
        want_sum=$(awk -v a="$bsum" -v b="$import_sum" 'BEGIN { printf "%.1f", a + b }')
        got_sum=$(awk -v a="$asum" 'BEGIN { printf "%.1f", a }')
        if ! { [ "$acount" = "$bcount" ] && [ "$asum" = "$bsum" ]; } &&
            ! { [ "$acount" = "$want_count" ] && [ "$got_sum" = "$want_sum" ]; }; then
            verdict="partial import: $bcount/$bsum -> $acount/$asum"
        fi
    elif [ "$acount" != "$bcount" ] || [ "$asum" != "$bsum" ]; then
        verdict="rows changed: $bcount/$bsum -> $acount/$asum"
    fi
    # The next open clears what the interrupted run left.
    nextpw=()
    [ -n "$afterkey" ] && { printf '%s\n' "$afterkey" >"$work/after.pw"; nextpw=(--password-file "$work/after.pw"); }
    "$cli" --budget "$budget" "${nextpw[@]}" list --month 2024-01 >/dev/null 2>"$work/next.err" ||
        { [ "$verdict" = ok ] && verdict="next open failed: $(cat "$work/next.err")"; }
    left=$(strays)
    [ -n "$left" ] && [ "$verdict" = ok ] && verdict="left behind: $left"
    state_key=${afterkey:+encrypted}
    printf 'trial %2d %-16s %-9s %-10s %s\n' "$t" "$op" "$killed" "${state_key:-plain}" "$verdict"
    outcome[$op-$killed]=$((${outcome[$op-$killed]:-0} + 1))
    [ "$verdict" = ok ] || failures=$((failures + 1))
done

echo
echo "kill-test: concurrent writers during compact and set-password"
for scenario in "compact import" "set-password import" "compact adds" "set-password adds"; do
    read -r op writers <<<"$scenario"
    rm -rf "$dir" "$backups"
    mkdir -p "$dir"
    cp "$work/base.qfdb" "$budget"
    statement "$work/writer.csv" 100000 writer
    lost=0
    reported=0
    # An import of 100 000 rows and single adds run while the file is compacted or given a password.
    if [ "$writers" = import ]; then
        ("$cli" --budget "$budget" import "$work/writer.csv" >"$work/import.out" 2>&1; echo $? >"$work/import.rc") &
    else
        (echo none >"$work/import.rc") &
    fi
    importer=$!
    : >"$work/adds"
    (for i in $(seq 1 40); do
        if "$cli" --budget "$budget" add --date 2024-02-01 --type income --amount 1 --notes "writer $i" >/dev/null 2>&1; then
            echo "$i" >>"$work/adds"
        fi
    done) &
    adder=$!
    sleep 0.3
    if [ "$op" = compact ]; then
        done_ops=0
        for i in 1 2 3 4 5; do
            "$cli" --budget "$budget" compact >/dev/null 2>&1 && done_ops=$((done_ops + 1))
            sleep 0.2
        done
        opresult="$done_ops of 5 compacts done"
        key=
    else
        if "$cli" --budget "$budget" set-password --new-password-file "$work/new.pw" >/dev/null 2>"$work/setpw.err"; then
            opresult="password set"
            key="new secret"
        else
            opresult="password not set ($(head -1 "$work/setpw.err"))"
            key=
        fi
    fi
    wait "$importer" "$adder"
    after=$(state "$budget" "$key")
    [ "${after%% *}" = ok ] || after=$(state "$budget" "")
    imported=$(printf "PRAGMA key='%s'; SELECT COUNT(*) FROM transactions WHERE reference LIKE 'writer-%%';\n" "$key" | sqlcipher "$budget" 2>/dev/null | tail -1)
    if [ "$(cat "$work/import.rc")" = 0 ]; then
        reported=$((reported + 100000))
        [ "$imported" = 100000 ] || lost=$((lost + 100000 - imported))
    fi
    for i in $(cat "$work/adds"); do
        reported=$((reported + 1))
        n=$(printf "PRAGMA key='%s'; SELECT COUNT(*) FROM transactions WHERE notes = 'writer %s';\n" "$key" "$i" | sqlcipher "$budget" 2>/dev/null | tail -1)
        [ "$n" = 1 ] || lost=$((lost + 1))
    done
    printf '%-12s %-6s %s; import exit %s (%s rows in file), %s of 40 adds reported done; %s\n' "$op" "$writers" \
        "$opresult" "$(cat "$work/import.rc")" "$imported" "$(wc -l <"$work/adds")" \
        "$([ "$lost" = 0 ] && echo "no write lost, file ${after%% *}" || echo "LOST $lost")"
    [ "$lost" = 0 ] && [ "${after%% *}" = ok ] || failures=$((failures + 1))
done

echo
for k in "${!outcome[@]}"; do echo "  $k: ${outcome[$k]}"; done | sort
echo "kill-test: $trials trials, $failures failures"
[ "$failures" = 0 ]

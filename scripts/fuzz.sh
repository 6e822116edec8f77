#!/usr/bin/env bash
# Fuzzing of the statement readers (QIF, OFX, CSV) with libFuzzer, under the address and
# undefined-behaviour sanitizers. Not part of the build or of the test run.
#
#   scripts/fuzz.sh build                        builds fuzz_qif, fuzz_ofx and fuzz_csv
#   scripts/fuzz.sh run qif|ofx|csv [SECONDS] [libFuzzer options...]
#                                                builds, then fuzzes one reader (600 s by default)
#
# Builds with clang++ into build-fuzz/ (or $QUILLFEN_FUZZ_DIR). A run grows its corpus in
# <build>/corpus/<reader>, seeded from fuzz/seeds/<reader> and, where the shared statement corpus
# lies beside the repository, from its files; inputs that crash, trip a sanitizer, break a
# promise checked in fuzz/fuzz_checks.h or take longer than 10 s are written to
# <build>/findings/<reader>/. Replay one with: <build>/fuzz_<reader> FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUILLFEN_FUZZ_DIR:-$root/build-fuzz}

build_targets() {
    cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
}

case "${1:-build}" in
build)
    build_targets
    ;;
run)
    reader=${2:?"which reader: qif, ofx or csv"}
    case "$reader" in qif | ofx | csv) ;; *) echo "unknown reader $reader" >&2; exit 2 ;; esac
    seconds=${3:-600}
    shift $(($# < 3 ? $# : 3))
    build_targets
    corpus=$build/corpus/$reader
    findings=$build/findings/$reader
    mkdir -p "$corpus" "$findings"
    cp -n "$root/fuzz/seeds/$reader"/* "$corpus"/
    shared=$root/../shared/corpus/statements/$reader
    if [ -d "$shared" ]; then
        for f in "$shared"/*; do cp -n "$f" "$corpus/shared_$(basename "$f")"; done
    fi
    cd "$findings"
    exec "$build/fuzz_$reader" "$corpus" -dict="$root/fuzz/$reader.dict" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -max_len=150000 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
    ;;
*)
    echo "usage: $0 build | run qif|ofx|csv [SECONDS] [libFuzzer options...]" >&2
    exit 2
    ;;
esac

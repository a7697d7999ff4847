#!/bin/sh
# Runs every fuzz target (tests/fuzz) for SECONDS each, default 180: builds the clang preset (ASan,
# UBSan, warnings as errors), seeds each target from tests/fuzz/corpus/<target> and the inputs the
# build makes, and keeps what it learns in build-clang/fuzz/work/<target>. An input that makes a
# target fail is saved in tests/fuzz/findings/<target>/, where `make test` runs it from then on.
# Exits 1 when any target found something.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -e
cd "$(dirname "$0")/.."
seconds=${1:-180}
[ $# -gt 0 ] && shift
only="$*"
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

./scripts/install-deps.sh
cmake --preset clang
cmake --build --preset clang -j "$jobs"

build=build-clang/fuzz
# The targets write their files at every input: in memory where the system has a place for it.
if [ -z "$TMPDIR" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
failed=""
summary="$build/summary.txt"
: > "$summary"
while read -r target seeds; do
    [ -n "$target" ] || continue
    if [ -n "$only" ] && ! echo " $only " | grep -q " $target "; then continue; fi
    work="$build/work/$target"
    findings="tests/fuzz/findings/$target/"
    mkdir -p "$work/corpus" "$work/seeds" "$findings"
    for s in $seeds; do
        if [ -d "$s" ]; then cp "$s"/* "$work/seeds/" 2>/dev/null || true; else cp "$s" "$work/seeds/"; fi
    done
    case "$target" in
        mission) limits="-max_len=400000 -timeout=120" ;;   # a mission file is 399,796 bytes
        archive) limits="-max_len=262144 -timeout=30" ;;
        *) limits="-max_len=65536 -timeout=30" ;;
    esac
    log="$work/last-run.log"
    echo "fuzz: $target for $seconds s"
    # shellcheck disable=SC2086
    if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz_$target" "$work/corpus" "$work/seeds" "tests/fuzz/corpus/$target" \
            -max_total_time="$seconds" -artifact_prefix="$findings" -print_final_stats=1 $limits \
            >"$log" 2>&1; then
        result="no finding"
    else
        result="FINDING (see $log; the input is in $findings)"
        failed="$failed $target"
        tail -n 40 "$log"
    fi
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    line="$target: ${runs:-0} inputs in $seconds s, corpus $(ls "$work/corpus" | wc -l) files: $result"
    echo "fuzz: $line"
    echo "$line" >> "$summary"
done < "$build/targets.txt"

if [ -n "$failed" ]; then
    echo "fuzz: findings in:$failed" >&2
    exit 1
fi

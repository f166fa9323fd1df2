#!/usr/bin/env bash
# Runs each fuzz target of a fuzzing build for a while: `make fuzz` calls it after building.
#
# Usage: fuzz/run.sh BUILD_DIR SECONDS [TARGET...]   (no target: every one that has a seed corpus)
#
# Each target starts from its committed seeds (fuzz/corpus/<target>/) and from what earlier runs
# found (BUILD_DIR/fuzz/work/<target>/, kept between runs, never committed). An input that crashes,
# leaks, hangs or runs out of memory goes to fuzz/crashes/<target>/ when it shows a fault not seen
# before (told apart by the kind of failure and the first frame in the program's own code), and
# fuzzing goes on until the time is up; a run that found any new fault fails. Commit the inputs that show real faults:
# `make test` replays them from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for corpus in fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
if [ -x "$symbolizer" ]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
fi
export UBSAN_OPTIONS=print_stacktrace=1

# What a failure's log says it was, and where in the program's own code (not the fuzz targets') it
# happened: "AddressSanitizer: heap-buffer-overflow @ platform/QVPropertyList.cpp:51".
signature() {
    local kind frame
    kind=$(grep -m1 -oE 'Broken promise: .*|runtime error: .*|(AddressSanitizer|LeakSanitizer): [a-z-]+|Assertion .* failed|libFuzzer: [a-z -]+' "$1" |
        sed -E 's/0x[0-9a-f]+|[-+]?[0-9][0-9.e+-]*/N/g' || true)
    frame=$(grep -E '^ +#[0-9]+ ' "$1" | grep -oE " $PWD/[^ ]+:[0-9]+" | grep -v " $PWD/fuzz/" | head -n 1 || true)
    echo "${kind:-unknown failure}${frame:+ @ ${frame#" $PWD/"}}"
}

summary=()
faults=0
for target in "${targets[@]}"; do
    program=$build/fuzz/fuzz_$target
    if [ ! -x "$program" ]; then
        echo "No fuzz target $target (looked for $program)." >&2
        exit 1
    fi
    work=$build/fuzz/work/$target
    logs=$build/fuzz/logs/$target
    found=$build/fuzz/found/$target
    crashes=fuzz/crashes/$target
    rm -rf "$logs" "$found"
    mkdir -p "$work" "$logs" "$found"
    # Long inputs are allowed: deep nesting, the usual way to exhaust a reader's stack, needs them.
    options=(-timeout=30 -max_len=65536 -artifact_prefix="$found/")
    if [ -f "fuzz/$target.dict" ]; then
        options+=(-dict="fuzz/$target.dict")
    fi
    # A target may set options of its own (a shorter time-out, longer inputs); later ones win.
    if [ -f "fuzz/$target.options" ]; then
        read -ra own <"fuzz/$target.options"
        options+=("${own[@]}")
    fi

    # The faults already saved: an input that still fails names its fault, so it is not saved twice.
    declare -A seen=()
    failing=0
    for input in "$crashes"/*; do
        [ -f "$input" ] || continue
        if ! "$program" "$input" >"$logs/saved.log" 2>&1; then
            seen["$(signature "$logs/saved.log")"]=1
            failing=$((failing + 1))
        fi
    done

    echo "Fuzzing $target for $seconds s (logs: $logs)"
    deadline=$((SECONDS + seconds))
    runs=0
    new=0
    round=0
    while [ $SECONDS -lt $deadline ]; do
        round=$((round + 1))
        log=$logs/round-$round.log
        status=0
        "$program" "${options[@]}" -max_total_time=$((deadline - SECONDS)) "$work" "fuzz/corpus/$target" \
            >"$log" 2>&1 || status=$?
        runs=$((runs + $(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#' || echo 0)))
        [ $status -eq 0 ] && break
        if [ -z "$(ls -A "$found")" ]; then
            echo "  $program stopped without saving an input: see $log" >&2
            exit 1
        fi
        for input in "$found"/*; do
            [ -f "$input" ] || continue
            fault=$(signature "$log")
            if [ -z "${seen[$fault]:-}" ]; then
                seen["$fault"]=1
                mkdir -p "$crashes"
                mv "$input" "$crashes/"
                new=$((new + 1))
                echo "  new fault: $fault ($crashes/$(basename "$input"))"
            else
                rm -f "$input"
            fi
        done
    done
    faults=$((faults + new))
    summary+=("$(printf '%-22s %10d runs %4d rounds %3d new faults %3d saved inputs failing' \
        "$target" "$runs" "$round" "$new" "$failing")")
    unset seen
done

echo
printf '%s\n' "${summary[@]}"
[ $faults -eq 0 ]

#!/usr/bin/env bash
# Measures what a build costs on a small machine: a fresh clone's `make test` with ccache off,
# pinned to two cores, with its build and its tests timed apart; then the retest after touching one
# source of the kit, one of the store and one test, each as the rebuild of the folder's test
# program with its tests (`ctest -R`) and as a whole `make test`.
#
# Usage: scripts/measure-build.sh [REVISION]   (the checkout's HEAD when none is given)
# Environment: CORES (default "0,1") and JOBS (default 2) set the pinning; KEEP=1 keeps the clone.
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
revision="${1:-HEAD}"
cores="${CORES:-0,1}"
jobs="${JOBS:-2}"

work="$(mktemp -d /tmp/tallomir-measure.XXXXXX)"
if [ "${KEEP:-0}" != 1 ]; then
    trap 'rm -rf "$work"' EXIT
fi
clone="$work/main"
git clone --quiet --no-hardlinks "$source_dir" "$clone"
git -C "$clone" checkout --quiet "$(git -C "$source_dir" rev-parse "$revision")"
# The tests read the shared fixtures beside the checkout.
if [ -d "$source_dir/../shared" ]; then
    ln -s "$(cd "$source_dir/../shared" && pwd)" "$work/shared"
fi

export CCACHE_DISABLE=1
pinned=(taskset -c "$cores")

# Runs a command in the clone and prints how long it took, in seconds, after the label.
timed() {
    local label="$1"
    shift
    local start end
    start=$(date +%s.%N)
    if ! (cd "$clone" && "$@") >>"$work/log" 2>&1; then
        echo "$label: failed; the end of its output:" >&2
        tail -40 "$work/log" >&2
        exit 1
    fi
    end=$(date +%s.%N)
    awk -v label="$label" -v start="$start" -v end="$end" 'BEGIN { printf "%-56s %8.1f s\n", label, end - start }'
}

echo "Revision $(git -C "$clone" rev-parse --short HEAD), cores $cores, $jobs jobs, ccache off"
# Earlier revisions built the tests with `make build` into build/.
build_target=build
grep -q '^build-tests:' "$clone/Makefile" && build_target=build-tests
timed "cold build (make $build_target)" "${pinned[@]}" make "$build_target" JOBS="$jobs"
timed "tests (make test, nothing to build)" "${pinned[@]}" make test JOBS="$jobs"

# The test build's folder as the Makefile names it, for the folder-only rebuilds.
test_dir="$clone/$(make -s -C "$clone" print-test-build-dir 2>/dev/null || echo build)"
for touched in widgets/windows/QVAlert.cpp store/document/TLMAccountsDocument.cpp tests/foundation/dates/QVDateRangeTests.cpp; do
    folder="${touched%%/*}"
    [ "$folder" = tests ] && folder="$(echo "$touched" | cut -d/ -f2)"
    touch "$clone/$touched"
    timed "touch $touched: tests_$folder rebuilt + ctest -R $folder" "${pinned[@]}" \
        bash -c "cmake --build '$test_dir' -j '$jobs' --target tests_$folder && ctest --test-dir '$test_dir' -j '$jobs' -R '^$folder(\.[0-9]+)?\$' --output-on-failure"
    touch "$clone/$touched"
    timed "touch $touched: make test" "${pinned[@]}" make test JOBS="$jobs"
done

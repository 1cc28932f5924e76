#!/usr/bin/env bash
# Builds and runs every test: the plain build, then the ASan+UBSan build and
# the TSan build, then short fuzz runs (DP_QUICK=1 runs the plain build only).
set -euo pipefail
cd "$(dirname "$0")/.."

# Unformatted code fails before anything is built.
bash scripts/check-format.sh

jobs=$(nproc)
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# Paths relative to the checkout, so a fresh clone reuses the cache.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen
# The tests' collections, settings and cookies stay out of the user's own folders.
scratch_home=$(mktemp -d)
trap 'rm -rf "$scratch_home"' EXIT
export XDG_DATA_HOME=$scratch_home/data XDG_CONFIG_HOME=$scratch_home/config

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DDP_WERROR=ON "$@"
    cmake --build "$dir" -j "$jobs"
    ctest --test-dir "$dir" -j "$jobs" --timeout 600
}

# The plain build also compiles the benchmarks, so a change that breaks one fails here.
build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDP_BUILD_BENCH=ON
# The Debian package: built from a release build and checked without installing it.
bash scripts/check-package.sh
# The README's run command builds the tool its own way (one unit per library),
# where two files' private names may meet: it must still build.
DP_WERROR=ON bash scripts/run.sh --build-only
if [ "${DP_QUICK:-0}" != 1 ]; then
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/tsan.supp"
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DDP_SANITIZE=ON -DDP_BUILD_BENCH=OFF
    build_and_test build-tsan -DCMAKE_BUILD_TYPE=Debug -DDP_TSAN=ON -DDP_BUILD_BENCH=OFF
    # Short fuzz runs of every target (clang + libFuzzer).
    DP_FUZZ_SECONDS=${DP_FUZZ_SECONDS:-30} bash scripts/fuzz.sh
fi
# Last, the Windows build under Wine, against the cached Windows libraries;
# without them it says so in one line (they take most of an hour to build).
bash scripts/test-windows.sh build

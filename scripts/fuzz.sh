#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while
# (DP_FUZZ_SECONDS, default 30) on its seed corpus. DP_FUZZ_BUILD_DIR picks
# the build directory (default build-fuzz). Prints, per target, the number of
# executions and the peak resident memory; any crash, leak or time-out fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${DP_FUZZ_SECONDS:-30}
dir=${DP_FUZZ_BUILD_DIR:-build-fuzz}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDP_BUILD_FUZZ=ON -DDP_BUILD_APP=OFF -DBUILD_TESTING=OFF -DDP_WERROR=ON >/dev/null
# Only the fuzz targets and the libraries they link.
cmake --build "$dir" -j "$(nproc)" --target fuzz_targets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in "$dir"/bin/fuzz_*; do
    name=${target##*/fuzz_}
    mkdir -p "$work/$name"
    echo "== fuzz_$name (${seconds}s)"
    # New inputs go to a scratch folder; the seeds in the tree stay as they are.
    if ! "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" \
        "tests/fuzz/corpus/$name" 2>"$work/$name.log"; then
        tail -n 40 "$work/$name.log"
        mkdir -p "$dir/crashes"
        cp "$work/$name"-* "$dir/crashes/" 2>/dev/null || true
        status=1
    fi
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/$name.log" || true
done
exit $status

#!/usr/bin/env bash
# Builds the tool alone (no tests, no benchmarks, no separate simulator program)
# in build-run, apart from the test builds, and starts it on its embedded demo
# marketplace. An optimised build without debug information: the debug
# information takes about a quarter of the compile time and the run needs none.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-run -j "$(nproc)" --target delist-planner
exec build-run/bin/delist-planner --demo "$@"

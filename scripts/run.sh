#!/usr/bin/env bash
# Builds the tool and the simulated marketplace (nothing else: no tests, no
# benchmarks) and starts the tool on its embedded demo marketplace.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target delist-planner sim-marketplace
exec build/bin/delist-planner --demo "$@"

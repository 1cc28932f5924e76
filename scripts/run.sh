#!/usr/bin/env bash
# Builds the tool and starts it on its embedded demo marketplace.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
if [ -x build/bin/delist-planner ]; then
    exec build/bin/delist-planner --demo "$@"
fi
echo "delist-planner is built as far as it goes; the window is not there yet."

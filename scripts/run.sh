#!/usr/bin/env bash
# Builds the tool alone (no tests, no benchmarks, no separate simulator program)
# in build-run, apart from the test builds, and starts it on its embedded demo
# marketplace. An optimised build without debug information: the debug
# information takes about a quarter of the compile time and the run needs none.
# A unity build: each library compiles as one or two translation units, so the
# headers (Qt's above all) are parsed once per library instead of once per file.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# GCC 12 warns of a memcpy overlap that cannot happen once a unity build
# inlines std::string's operator+ (its bug 105329); the test builds, file by
# file, keep the warning as an error.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_CXX_FLAGS=-Wno-restrict
cmake --build build-run -j "$(nproc)" --target delist-planner
exec build-run/bin/delist-planner --demo "$@"

#!/usr/bin/env bash
# Builds the tool alone (no tests, no benchmarks, no separate simulator program)
# in build-run, apart from the test builds, and starts it on its embedded demo
# marketplace. Built to reach the window soon on a fresh machine:
# - without optimisation or debug information: the demo's work is small, and
#   Qt, SQLite, PCRE2 and libcurl do theirs in their own optimised libraries;
#   -O1 adds a fifth to the build and -O3 nearly doubles it (the packages are release builds);
# - a unity build: each library compiles as one translation unit, so the
#   headers (Qt's above all) are parsed once per library instead of once per
#   file, and no precompiled header is worth making for a single unit.
# `--build-only` builds and stops; the test script checks the build this way,
# with DP_WERROR=ON.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
# GCC 12 warns of a memcpy overlap that cannot happen once a unity build
# inlines std::string's operator+ (its bug 105329); the test builds, file by
# file, keep the warning as an error.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DDP_WERROR="${DP_WERROR:-OFF}" \
    "-DCMAKE_CXX_FLAGS=-O0 -DNDEBUG -Wno-restrict" \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON
cmake --build build-run -j "$(nproc)" --target delist-planner
if [ "${1:-}" = --build-only ]; then exit 0; fi
exec build-run/bin/delist-planner --demo "$@"

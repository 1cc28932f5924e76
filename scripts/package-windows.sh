#!/usr/bin/env bash
# Cross-compiles the Windows x64 build on Debian with MinGW-w64 and writes
# dist/delist-planner-<version>-win64-setup.exe and -win64.zip.
#
#   bash scripts/package-windows.sh              libraries (cached), program, packages
#   bash scripts/package-windows.sh --libs-only  only the bundled libraries
#
# The bundled libraries are built from Debian's source packages once, into
# $DP_WIN_CACHE (default ~/.cache/delist-planner-win), keyed by what went into
# them; later runs reuse them and take minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
export DP_WIN_CACHE=${DP_WIN_CACHE:-$HOME/.cache/delist-planner-win}
DP_WIN_TOOLCHAIN=$repo/cmake/WindowsToolchain.cmake
# shellcheck source=windows/libs.sh
source scripts/windows/libs.sh

libs_only=false
for arg in "$@"; do
    case $arg in
        --libs-only) libs_only=true ;;
        *) echo "usage: $0 [--libs-only]" >&2; exit 2 ;;
    esac
done

start=$SECONDS
win_build_libs
win_step "libraries ready in $DP_WIN_PREFIX ($((SECONDS - start)) s)"
$libs_only && exit 0

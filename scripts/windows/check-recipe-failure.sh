#!/usr/bin/env bash
# Checks that a library recipe failing in its middle is never cached as built,
# even when its last command succeeds and the caller tests its status in a
# condition; and that a recipe that succeeds is. Takes a second, needs no
# source package.
set -euo pipefail
cd "$(dirname "$0")/../.."
export DP_WIN_CACHE
DP_WIN_CACHE=$(mktemp -d)
trap 'rm -rf "$DP_WIN_CACHE"' EXIT
DP_WIN_TOOLCHAIN=$PWD/cmake/WindowsToolchain.cmake
# shellcheck source=libs.sh
source scripts/windows/libs.sh

DP_WIN_SOURCE=([broken]=broken [sound]=sound)
mkdir -p "$DP_WIN_CACHE/src"
touch "$DP_WIN_CACHE/src/broken_1.dsc" "$DP_WIN_CACHE/src/sound_1.dsc"
win_unpack() { mkdir -p "$2"; }
build_broken() {
    mkdir -p "$out/lib"
    false
    touch "$out/lib/libbroken.a"
}
build_sound() {
    mkdir -p "$out/lib"
    touch "$out/lib/libsound.a"
}

failures=0
if win_build_lib broken >/dev/null; then
    echo "FAIL: a recipe failing in its middle was reported as built"
    failures=$((failures + 1))
fi
if compgen -G "$DP_WIN_CACHE/lib/broken-*" >/dev/null; then
    echo "FAIL: a recipe failing in its middle left $(ls "$DP_WIN_CACHE/lib")"
    failures=$((failures + 1))
fi
win_build_lib sound >/dev/null || { echo "FAIL: a sound recipe was reported as failed"; failures=$((failures + 1)); }
compgen -G "$DP_WIN_CACHE/lib/sound-*/.done" >/dev/null ||
    { echo "FAIL: a sound recipe was not cached"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] && echo "library recipes: a failure midway is not cached, a success is"
exit "$failures"

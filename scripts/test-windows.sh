#!/usr/bin/env bash
# Checks the Windows build under Wine, after the Linux build:
#   bash scripts/test-windows.sh [LINUX_BUILD_FOLDER]   (default build)
# It builds the program and its packages against the cached Windows libraries
# (scripts/package-windows.sh), then, in a Wine prefix of its own on a virtual
# display: the core's test suites, the installer's silent install, the
# installed program's --version, batch --demo's files against the Linux
# build's (same arguments, same clock), the window with --demo and a
# screenshot of it, and the silent uninstall (a seller's note beside the
# program survives it). The installer is checked first with a stand-in
# program, which needs no library. Without the cached libraries the rest is
# skipped: they take most of an hour to build. The last line says what ran.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
linux_build=$(realpath "${1:-build}")
export DP_WIN_CACHE=${DP_WIN_CACHE:-$HOME/.cache/delist-planner-win}
DP_WIN_TOOLCHAIN=$repo/cmake/WindowsToolchain.cmake
# shellcheck source=windows/libs.sh
source scripts/windows/libs.sh
bash scripts/windows/check-recipe-failure.sh
# The installer with a stand-in program: it needs neither Qt nor the program.
bash scripts/windows/check-installer.sh
if ! win_cached_prefix >/dev/null; then
    echo "Windows: installer with a stand-in program; the rest SKIPPED (no cached Windows" \
        "libraries in $DP_WIN_CACHE; bash scripts/package-windows.sh --libs-only builds them once," \
        "about an hour on 2 cores)"
    exit 0
fi
start=$SECONDS
bash scripts/package-windows.sh
build=${DP_WIN_BUILD:-$repo/build-windows}
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$repo/dist/delist-planner-$version-win64-setup.exe

scratch=$(mktemp -d)
xvfb_pid=""
finish() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT

# A prefix of its own (no Mono or Gecko: nothing here needs them) on a
# display of its own.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The Linux tests' offscreen platform is no plugin of the Windows build.
unset QT_QPA_PLATFORM
win_step "a fresh Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
display=$((90 + $$ % 100))
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display

win_step "the core's test suites under Wine"
ctest --test-dir "$build" --output-on-failure --timeout 900
suites=$(find "$build/bin" -maxdepth 1 -name 'test_*.exe' | wc -l)

win_step "silent install"
wine "$setup" /S
wineserver -w
installed=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Programs/delist-planner
program=$installed/delist-planner.exe
[ -f "$program" ] || { echo "the installer put no program in $installed"; exit 1; }
answer=$(wine "$program" --version 2>&1 | tr -d '\r')
echo "$answer"
grep -q "$version" <<<"$answer" || { echo "--version does not name $version"; exit 1; }

# The demo marketplace answers on a free port, which item links carry; the
# rest of each file must be equal byte for byte. The clock is the same fixed
# time for both (libfaketime, under Wine too).
win_step "batch --demo: the Windows files against the Linux build's"
clock="@2026-12-07 10:00:00"
faketime -f "$clock" "$linux_build/bin/delist-planner" batch --demo --keyword 连衣裙 \
    --out "$scratch/linux" --data-dir "$scratch/linux-data" >"$scratch/linux.log" 2>&1
faketime -f "$clock" wine "$program" batch --demo --keyword 连衣裙 \
    --out "$(winepath -w "$scratch/windows")" >"$scratch/windows.log" 2>&1
for file in "$scratch/linux"/*; do
    name=$(basename "$file")
    [ -f "$scratch/windows/$name" ] || { echo "Windows wrote no $name"; exit 1; }
    if ! cmp -s <(sed -E 's/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/g' "$file") \
        <(sed -E 's/127\.0\.0\.1:[0-9]+/127.0.0.1:PORT/g' "$scratch/windows/$name"); then
        echo "$name differs between the Linux and the Windows build"
        exit 1
    fi
    echo "  $name: equal ($(wc -c <"$file") bytes)"
done

# Wine turns SIGINT into the console's Ctrl+C event, which the program's
# console handler receives as it would on Windows. Many keywords keep the run
# going; the stop comes once the first keyword's files are written.
win_step "batch stops on Ctrl+C"
stop_out=$scratch/stopped
keywords=()
for n in $(seq 1 40); do keywords+=(--keyword "连衣裙$n"); done
wine "$program" batch --demo "${keywords[@]}" --out "$(winepath -w "$stop_out")" \
    >"$scratch/stop.out" 2>"$scratch/stop.err" &
batch_pid=$!
for _ in $(seq 1 240); do
    [ -f "$stop_out/连衣裙1-grid.csv" ] && break
    kill -0 "$batch_pid" 2>/dev/null || break
    sleep 0.25
done
[ -f "$stop_out/连衣裙1-grid.csv" ] || { echo "batch wrote no first keyword"; cat "$scratch/stop.err"; exit 1; }
stop_start=$SECONDS
kill -INT "$batch_pid"
rc=0
wait "$batch_pid" || rc=$?
tr -d '\r' <"$scratch/stop.err" | tail -n 2
[ "$rc" = 130 ] || { echo "batch ended with $rc after Ctrl+C, not 130"; exit 1; }
grep -qE "Stopped\. Summary|已停止。汇总" <(iconv -f GBK -t UTF-8 -c "$scratch/stop.err"; cat "$scratch/stop.err") ||
    { echo "batch wrote no summary after Ctrl+C"; exit 1; }
[ -f "$stop_out/连衣裙40-items.csv" ] && { echo "batch ran to the end despite Ctrl+C"; exit 1; }
leftovers=$(find "$stop_out" -name '*.part*' | head -n 1)
[ -z "$leftovers" ] || { echo "a temporary file stayed: $leftovers"; exit 1; }
echo "  stopped with 130 in $((SECONDS - stop_start)) s, no temporary left"

win_step "the window with --demo, and its screenshot"
wine "$program" --demo >/dev/null 2>&1 &
window=""
for _ in $(seq 1 120); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -m1 -E '"[^"]*(下架|Delist)[^"]*"' || true)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no window appeared"; exit 1; }
echo "  $window"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$build/windows-window.png"
echo "  screenshot: $build/windows-window.png"
wineserver -k
wineserver -w

win_step "silent uninstall, with a seller's note beside the program"
printf 'note' >"$installed/我的笔记.txt"
wine "$installed/uninstall.exe" /S
wineserver -w
for _ in $(seq 1 60); do [ -e "$program" ] || break; sleep 0.5; done
[ ! -e "$program" ] || { echo "the uninstaller left the program"; exit 1; }
[ -f "$installed/我的笔记.txt" ] || { echo "the uninstaller removed the seller's note"; exit 1; }
leftover=$(find "$installed" -mindepth 1 ! -name 我的笔记.txt | head -n 1)
[ -z "$leftover" ] || { echo "the uninstaller left $leftover"; exit 1; }
data=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/delist-planner
[ -d "$data" ] || { echo "the seller's data went with a silent uninstall"; exit 1; }
echo "Windows: $suites suites, installer, batch, Ctrl+C, window, uninstall ($((SECONDS - start)) s)"

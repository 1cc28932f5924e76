#!/usr/bin/env bash
# Checks the Windows build under Wine, after the Linux build:
#   bash scripts/test-windows.sh [LINUX_BUILD_FOLDER]   (default build)
# The libraries without Qt are built when missing (cached as
# scripts/package-windows.sh caches them, minutes), and every test suite that
# needs no Qt runs under Wine. With the cached Qt too, it builds the program
# and its packages (scripts/package-windows.sh) and, in a Wine prefix of its
# own on a virtual display, runs every suite, the window's included (on the
# offscreen platform with the Linux suite's CJK font), then the
# installer's silent install, the installed program's --version, batch
# --demo's files against the Linux build's (same arguments, same clock), batch
# with Chinese folders, Ctrl+C, the window with --demo and a screenshot of it,
# the weekly watch's task, and the silent uninstall that takes it along. Its last line says what ran and what did not.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
linux_build=$(realpath "${1:-build}")
export DP_WIN_CACHE=${DP_WIN_CACHE:-$HOME/.cache/delist-planner-win}
DP_WIN_TOOLCHAIN=$repo/cmake/WindowsToolchain.cmake
# shellcheck source=windows/libs.sh
source scripts/windows/libs.sh
build=${DP_WIN_BUILD:-$repo/build-windows}
start=$SECONDS

# The last line, whatever happens: what ran, and what did not.
ran=()
summary=""
scratch=""
xvfb_pid=""
finish() {
    local rc=$?
    if [ -n "${WINEPREFIX:-}" ]; then wineserver -k 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
    if [ "$rc" -ne 0 ]; then
        echo "Windows: FAILED (exit $rc) after: ${ran[*]:-nothing}; $((SECONDS - start)) s"
    else
        echo "Windows: $summary ($((SECONDS - start)) s)"
    fi
}
trap finish EXIT

bash scripts/windows/check-recipe-failure.sh
ran+=("library cache check")

if win_cached_prefix >/dev/null; then
    with_qt=true
    bash scripts/package-windows.sh
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    setup=$repo/dist/delist-planner-$version-win64-setup.exe
else
    with_qt=false
    libs_start=$SECONDS
    mapfile -t plain < <(win_plain_libs)
    win_build_libs "${plain[@]}"
    win_step "libraries without Qt ready in $DP_WIN_PREFIX ($((SECONDS - libs_start)) s)"
    export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
    export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=1
    win_step "configuring the test suites without Qt in $build"
    mkdir -p "$build"
    PKG_CONFIG_LIBDIR=$DP_WIN_PREFIX/lib/pkgconfig cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$DP_WIN_TOOLCHAIN" -DDP_WIN_PREFIX="$DP_WIN_PREFIX" \
        -DCMAKE_BUILD_TYPE=Release -DDP_WERROR=ON -DDP_BUILD_APP=OFF -DBUILD_TESTING=ON \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine >"$build/configure.log" 2>&1 ||
        { tail -n 30 "$build/configure.log"; exit 1; }
    build_start=$SECONDS
    cmake --build "$build" -j "$DP_WIN_JOBS"
    win_step "test suites built in $((SECONDS - build_start)) s"
fi
scratch=$(mktemp -d)

# A prefix of its own (no Mono or Gecko: nothing here needs them) on a
# display of its own.
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The window's suite chooses the offscreen platform itself; the program runs
# on Windows' own (on the virtual display).
unset QT_QPA_PLATFORM
win_step "a fresh Wine prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
# A crash ends the program at once with a failing exit code: Wine's debugger
# would wait on the virtual display for a click (and, told not to show its
# dialog, report a crash as exit 0).
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f \
    >/dev/null 2>&1
wineserver -w
display=$((90 + $$ % 100))
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=:$display

# The window's suite (test_app, with the Qt cache only) runs after the others,
# as a gate like them.
suites=$(find "$build/bin" -maxdepth 1 -name 'test_*.exe' ! -name test_app.exe | wc -l)
win_step "$suites test suites under Wine"
suites_start=$SECONDS
# ctest's own time-out ends the test program, yet not a Wine process that
# holds its output: the whole run has a limit of its own as well.
timeout -k 30 1200 ctest --test-dir "$build" --output-on-failure --timeout 900 -j "$DP_WIN_JOBS" -LE '^app$'
win_step "$suites test suites passed in $((SECONDS - suites_start)) s"
ran+=("$suites suites")
window_suite=""
if $with_qt; then
    # On Windows the offscreen platform reads its fonts from the folder
    # QT_QPA_FONTDIR names, and only files named *.ttf or *.otf: the CJK font
    # the Linux suite measures with goes there under such a name (FreeType
    # reads the collection whatever its name). Wine passes no QT_ variable of
    # the shell on to a program, so the prefix's own environment carries it,
    # for this suite only.
    cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
    [ -f "$cjk_font" ] || { echo "no $cjk_font (fonts-wqy-microhei, scripts/install-deps.sh)"; exit 1; }
    mkdir -p "$scratch/fonts"
    cp "$cjk_font" "$scratch/fonts/wqy-microhei.ttf"
    wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winepath -w "$scratch/fonts")" /f >/dev/null 2>&1
    wineserver -w
    win_step "the window's suite (test_app) under Wine, offscreen"
    app_start=$SECONDS
    app_log=$build/test_app-wine.log
    app_rc=0
    timeout -k 30 1200 ctest --test-dir "$build" --output-on-failure --timeout 900 -L '^app$' \
        >"$app_log" 2>&1 || app_rc=$?
    wineserver -k 2>/dev/null || true
    wine reg delete 'HKCU\Environment' /v QT_QPA_FONTDIR /f >/dev/null 2>&1
    wineserver -w
    # ctest keeps a passing suite's output to itself: its lines on failure only.
    if [ "$app_rc" -ne 0 ]; then
        tr -d '\r' <"$app_log" | grep -E '^\[  (PASSED|FAILED) ' | tail -n 20 || true
        failed=$(tr -d '\r' <"$app_log" | grep -cE '^\[  FAILED  \] .*\(' || true)
        echo "the window's suite failed under Wine: $failed tests ($app_log)"
        exit 1
    fi
    window_suite="window's suite passed"
    win_step "$window_suite in $((SECONDS - app_start)) s"
    ran+=("window's suite")
fi
if ! $with_qt; then
    win_step "the installer with a stand-in program"
    bash scripts/windows/check-installer.sh
    ran+=("installer (stand-in)")
    summary="$suites suites, installer with a stand-in; Qt part SKIPPED (no Qt cache; not run: the window's suite, the real program's install, batch, window, uninstall; bash scripts/package-windows.sh --libs-only builds it once, about an hour on 2 cores)"
    exit 0
fi

win_step "silent install"
wine "$setup" /S
wineserver -w
ran+=(installer)
installed=$WINEPREFIX/drive_c/users/$(whoami)/AppData/Local/Programs/delist-planner
program=$installed/delist-planner.exe
console=$installed/delist-planner.com
[ -f "$program" ] || { echo "the installer put no program in $installed"; exit 1; }
[ -f "$console" ] || { echo "the installer put no console program in $installed"; exit 1; }
answer=$(wine "$console" --version 2>&1 | tr -d '\r')
echo "$answer"
grep -q "$version" <<<"$answer" || { echo "--version does not name $version"; exit 1; }

# The demo marketplace answers on a free port, which item links carry; the
# rest of each file must be equal byte for byte. The clock is the same fixed
# time for both (libfaketime, under Wine too).
win_step "batch --demo: the Windows files against the Linux build's"
clock="@2026-12-07 10:00:00"
faketime -f "$clock" "$linux_build/bin/delist-planner" batch --demo --keyword 连衣裙 \
    --out "$scratch/linux" --data-dir "$scratch/linux-data" >"$scratch/linux.log" 2>&1
faketime -f "$clock" wine "$console" batch --demo --keyword 连衣裙 \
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

# A seller's profile, data folder, output folder, keywords file and
# own-items file in Chinese: the keywords as a Chinese Windows' Notepad saves
# "ANSI" (GBK), the own items in UTF-16 LE without a byte-order mark, as
# some tools and scripts save them (Notepad's "Unicode" has the mark).
win_step "batch with Chinese folders: --data-dir, --out, --keywords-file, --my-items"
home_c=$WINEPREFIX/drive_c/users/张小红
mkdir -p "$home_c/桌面/连衣裙 分析" "$home_c/文档"
printf '连衣裙\r\n' | iconv -f UTF-8 -t GBK >"$home_c/文档/关键词.txt"
printf '600000000001\r\n600000000002\r\n' | iconv -f UTF-8 -t UTF-16LE >"$home_c/文档/我的宝贝.txt"
faketime -f "$clock" wine "$console" batch --demo --keywords-file 'C:\users\张小红\文档\关键词.txt' \
    --data-dir 'C:\users\张小红\数据\我的店' --out 'C:\users\张小红\桌面\连衣裙 分析' \
    --my-items 'C:\users\张小红\文档\我的宝贝.txt' >"$scratch/chinese.log" 2>&1 ||
    { tr -d '\r' <"$scratch/chinese.log" | tail -n 5; echo "batch failed with Chinese folders"; exit 1; }
for name in $(cd "$scratch/linux" && ls); do
    [ -f "$home_c/桌面/连衣裙 分析/$name" ] || { echo "no $name in the Chinese output folder"; exit 1; }
done
find "$home_c/数据/我的店" -type f | grep -q . ||
    { echo "batch kept no store in the Chinese data folder"; exit 1; }
echo "  files in $(winepath -w "$home_c/桌面/连衣裙 分析"), store in C:\users\张小红\数据\我的店"
ran+=(batch)

# Wine turns SIGINT into the console's Ctrl+C event, which the program's
# console handler receives as it would on Windows. Many keywords keep the run
# going; the stop comes once the first keyword's files are written.
win_step "batch stops on Ctrl+C"
stop_out=$scratch/stopped
keywords=()
for n in $(seq 1 40); do keywords+=(--keyword "连衣裙$n"); done
wine "$console" batch --demo "${keywords[@]}" --out "$(winepath -w "$stop_out")" \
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

win_step "the window with --demo and a Chinese --data-dir, and its screenshot"
wine "$program" --demo --data-dir 'C:\users\张小红\数据\窗口' >/dev/null 2>&1 &
window=""
for _ in $(seq 1 120); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -m1 -E '"[^"]*(下架|Delist)[^"]*"' || true)
    [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { echo "no window appeared"; exit 1; }
echo "  $window"
# Wine maps the window before it paints it: the screenshot waits until the
# screen shows more than a few colours.
for _ in $(seq 1 60); do
    xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$build/windows-window.png"
    colours=$(pngtopnm "$build/windows-window.png" | ppmhist -noheader 2>/dev/null | wc -l)
    [ "$colours" -gt 16 ] && break
    sleep 0.5
done
echo "  screenshot: $build/windows-window.png ($colours colours)"
ran+=(window)
wineserver -k
wineserver -w

# Wine's task scheduler keeps a task as a file of its own, as Windows does.
win_step "the weekly watch's task, which the uninstall takes along"
task=$WINEPREFIX/drive_c/windows/system32/tasks/DelistPlannerWatch
wine "$console" watch schedule >"$scratch/schedule.log" 2>&1 ||
    { tr -d '\r' <"$scratch/schedule.log" | tail -n 3; echo "watch schedule failed"; exit 1; }
[ -f "$task" ] || { echo "watch schedule made no task $task"; exit 1; }
echo "  $(tr -d '\r' <"$scratch/schedule.log" | head -n 1)"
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
[ ! -e "$task" ] || { echo "the uninstaller left the weekly task $task"; exit 1; }
echo "  the weekly task went with the program"
ran+=(uninstall)
summary="$suites suites, $window_suite, installer, batch, window, uninstall"

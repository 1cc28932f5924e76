#!/usr/bin/env bash
# Checks under Wine that the installer touches only what it installed, with a
# stand-in program (so it needs neither Qt nor the program's build):
# - into a chosen folder that holds a seller's files, it installs into a
#   folder of its own inside, and the uninstaller leaves the seller's files;
# - a seller's note put beside the program survives the uninstall (and keeps
#   the folder), while every installed file goes;
# - into the default folder, an uninstall leaves nothing behind.
#   bash scripts/windows/check-installer.sh
# Uses $WINEPREFIX when set (an existing prefix), else a new one of its own.
set -euo pipefail
cd "$(dirname "$0")/../.."
repo=$PWD
scratch=$(mktemp -d)
own_prefix=false
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
    export WINEPREFIX=$scratch/wine
    own_prefix=true
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi

stage=$scratch/stage/delist-planner
mkdir -p "$stage/plugins/platforms" "$stage/licenses"
printf 'MZ stand-in\n' >"$stage/delist-planner.exe"
printf 'MZ stand-in\n' >"$stage/delist-planner.com"
printf 'MZ stand-in\n' >"$stage/plugins/platforms/qwindows.dll"
printf 'licence\n' >"$stage/licenses/README.txt"
python3 scripts/windows/png-to-ico.py "$stage/delist-planner.ico" \
    packaging/icons/hicolor/16x16/apps/io.github.delistplanner.DelistPlanner.png
bash scripts/windows/list-installed-files.sh "$stage"
setup=$scratch/setup.exe
makensis -V1 -DVERSION=0.0 -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DLICENSEFILE="$stage/licenses/README.txt" "$repo/packaging/windows/installer.nsi"

drive_c=$WINEPREFIX/drive_c
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A folder with a seller's workbook and another program in it.
chosen=$drive_c/软件
mkdir -p "$chosen/其他程序"
printf 'sheet' >"$chosen/账本.xlsx"
printf 'MZ' >"$chosen/其他程序/other.exe"
wine "$setup" /S '/D=C:\软件'
wineserver -w
installed=$chosen/delist-planner
[ -f "$installed/delist-planner.exe" ] || fail "the program is not in a folder of its own in C:\\软件"
[ -f "$chosen/delist-planner.exe" ] && fail "the program was put among the seller's files"
printf 'my note' >"$installed/我的笔记.txt"
wine "$installed/uninstall.exe" /S
wineserver -w
# The uninstaller copies itself away and runs from there: wait for its end.
for _ in $(seq 1 60); do [ -e "$installed/delist-planner.exe" ] || break; sleep 0.5; done
[ -e "$installed/delist-planner.exe" ] && fail "the uninstaller left the program"
[ -e "$installed/plugins" ] && fail "the uninstaller left an installed folder"
[ -f "$installed/我的笔记.txt" ] || fail "the uninstaller removed the seller's note beside the program"
[ -f "$chosen/账本.xlsx" ] || fail "the uninstaller removed the seller's workbook"
[ -f "$chosen/其他程序/other.exe" ] || fail "the uninstaller removed another program"

# The default folder: nothing stays.
wine "$setup" /S
wineserver -w
default=$(find "$drive_c/users" -maxdepth 6 -type d -path '*/AppData/Local/Programs/delist-planner' | head -n 1)
[ -n "$default" ] && [ -f "$default/delist-planner.exe" ] || fail "no install into the default folder"
if [ -n "$default" ]; then
    wine "$default/uninstall.exe" /S
    wineserver -w
    for _ in $(seq 1 60); do [ -e "$default" ] || break; sleep 0.5; done
    [ -e "$default" ] && fail "the uninstall left the default folder: $(ls -A "$default" | tr '\n' ' ')"
fi
$own_prefix || rm -rf "$chosen"
[ "$failures" -eq 0 ] && echo "installer: installs beside a seller's files in a folder of its own, removes only what it installed"
exit "$failures"

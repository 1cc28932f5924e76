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

# ---- the program, against the cached libraries --------------------------------

build=${DP_WIN_BUILD:-$repo/build-windows}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$repo CCACHE_NOHASHDIR=1
win_step "configuring the program in $build"
mkdir -p "$build"
PKG_CONFIG_LIBDIR=$DP_WIN_PREFIX/lib/pkgconfig cmake -S . -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$DP_WIN_TOOLCHAIN" -DDP_WIN_PREFIX="$DP_WIN_PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DDP_WERROR=ON -DDP_BUILD_APP=ON -DBUILD_TESTING=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine >"$build/configure.log" 2>&1 ||
    { tail -n 30 "$build/configure.log"; exit 1; }
win_step "building the program and the core's test programs"
cmake --build "$build" -j "$DP_WIN_JOBS"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage=$build/stage/delist-planner
win_step "gathering delist-planner $version with its libraries in $stage"
rm -rf "$build/stage"
mkdir -p "$stage/plugins/platforms" "$stage/plugins/styles" "$stage/translations" "$stage/licenses"
# The window (a GUI program) and the same program for the console (batch,
# --help), which cmd prefers for "delist-planner ...".
cp "$build/bin/delist-planner.exe" "$build/bin/delist-planner.com" "$build/bin/delist-planner.ico" \
    "$stage/"
"$DP_WIN_HOST-strip" "$stage/delist-planner.exe" "$stage/delist-planner.com"
# Qt as DLLs (a user may replace them with another build of Qt 6.4), with the
# platform plugin, the native style and Qt's own Chinese texts.
cp "$DP_WIN_PREFIX"/bin/Qt6{Core,Gui,Widgets}.dll "$stage/"
cp "$DP_WIN_PREFIX/plugins/platforms/qwindows.dll" "$stage/plugins/platforms/"
for style in "$DP_WIN_PREFIX"/plugins/styles/*.dll; do
    [ -f "$style" ] && cp "$style" "$stage/plugins/styles/"
done
cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$stage/translations/"
printf '[Paths]\r\nPrefix=.\r\nPlugins=plugins\r\nTranslations=translations\r\n' >"$stage/qt.conf"
# The compiler's runtime, which Qt's DLLs and the program share.
for dll in libstdc++-6.dll libgcc_s_seh-1.dll; do
    cp "$("$DP_WIN_HOST-g++-posix" -print-file-name="$dll")" "$stage/"
done
cp "/usr/$DP_WIN_HOST/lib/libwinpthread-1.dll" "$stage/"

# Every bundled library's licence, from the Debian packages of the same
# sources (their copyright files), and the licence page of the installer.
cp LICENSE "$stage/licenses/delist-planner.txt"
declare -A licence_of=([qtbase]=libqt6core6 [pcre2]=libpcre2-8-0 [sqlite]=libsqlite3-0
    [sqlitecpp]=libsqlitecpp-dev [curl]=libcurl4 [libpsl]=libpsl5 [publicsuffix]=publicsuffix
    [libxlsxwriter]=libxlsxwriter4 [minizip]=libminizip1 [zlib]=zlib1g [expat]=libexpat1
    [libsodium]=libsodium23 [gcc-runtime]=gcc-mingw-w64-base [winpthreads]=mingw-w64-common)
for name in "${!licence_of[@]}"; do
    cp "/usr/share/doc/${licence_of[$name]}/copyright" "$stage/licenses/$name.txt"
done
cp /usr/share/common-licenses/LGPL-3 "$stage/licenses/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.txt"
licence_page=$build/stage/licence-page.txt
{
    printf '\xef\xbb\xbf'
    cat LICENSE
    printf '\r\n----\r\n\r\n'
    printf 'Qt 6 (qtbase %s) is used under the GNU LGPL version 3. It is shipped as separate\r\n' 6.4.2
    printf 'DLLs (Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll and the plugins folder), which you may\r\n'
    printf 'replace with your own build of Qt 6.4; the whole source of this program is public.\r\n'
    printf 'Qt 6 按 LGPL-3 许可使用，以单独的 DLL 提供，可换成你自己编译的 Qt 6.4；本程序的全部源代码公开。\r\n\r\n'
    printf 'Bundled libraries (their licences are in the licenses folder):\r\n'
    for name in $(printf '%s\n' "${!licence_of[@]}" | sort); do printf '  %s\r\n' "$name"; done
} >"$licence_page"
cp "$licence_page" "$stage/licenses/README.txt"
# What the uninstaller may remove: exactly what is staged.
bash scripts/windows/list-installed-files.sh "$stage"

mkdir -p dist
zip=$repo/dist/delist-planner-$version-win64.zip
setup=$repo/dist/delist-planner-$version-win64-setup.exe
win_step "writing $zip"
rm -f "$zip"
(cd "$build/stage" && zip -q -r -X "$zip" delist-planner)
win_step "writing $setup"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
    -DLICENSEFILE="$licence_page" packaging/windows/installer.nsi
win_step "done in $((SECONDS - start)) s"
ls -l "$zip" "$setup"

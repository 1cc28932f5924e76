#!/usr/bin/env bash
# Builds a release build of the program (in build-package, nothing but the
# program) and writes the Debian package dist/delist-planner_<version>_amd64.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1

# Debian's hardening flags (stack protector, fortified functions, full RELRO
# and immediate binding); the binary is stripped, so no -g. No path map of the
# checkout in the flags, so ccache shares the objects between checkouts.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all reproducible=-fixfilepath,-fixdebugpath"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
cflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# No tests or benchmarks; installing builds nothing but what it installs.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DDP_BUILD_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
    "-DCMAKE_CXX_FLAGS=${cxxflags//-g /}" "-DCMAKE_C_FLAGS=${cflags//-g /}" \
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
cmake --build build-package -j "$(nproc)" --target delist-planner dp_install_data
rm -rf dist/cpack
(cd build-package && cpack -G DEB -B "$PWD/../dist/cpack")
mv dist/cpack/delist-planner_*.deb dist/
rm -rf dist/cpack
ls dist/delist-planner_*.deb

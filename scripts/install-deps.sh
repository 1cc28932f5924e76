#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Non-interactive and harmless to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev libssl-dev zlib1g-dev
  libsqlite3-dev libsqlitecpp-dev libxlsxwriter-dev libminizip-dev libexpat1-dev
  libpsl-dev publicsuffix
  fonts-wqy-microhei
  python3 curl python3-icalendar
  # The Windows build: MinGW-w64, the libraries' tools, Wine with a virtual
  # display, NSIS, and what the Wine checks use (a fixed clock, screenshots).
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  tcl perl zip wine64 wine nsis xvfb x11-apps x11-utils netpbm faketime
  dpkg-dev file lintian desktop-file-utils appstream man-db groff-base bash-completion
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${packages[@]}"

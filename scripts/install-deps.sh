#!/usr/bin/env bash
# Installs the Debian packages the project needs. `run`: what building and
# running the tool need, no more (the README's run command); without an
# argument, or with `test`: everything, for the tests, the sanitizer and fuzz
# builds, the benchmarks, the packages and the Windows build under Wine.
# Non-interactive and harmless to run again.
set -euo pipefail

what=${1:-test}
case "$what" in
  run | test) ;;
  *)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

run_packages=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
  libcurl4-openssl-dev libpcre2-dev zlib1g-dev
  libsqlite3-dev libsqlitecpp-dev libxlsxwriter-dev libminizip-dev libexpat1-dev
  libpsl-dev publicsuffix
  # Page rules are JSON files; header-only.
  nlohmann-json3-dev
  # The weekly watch's desktop notification goes out through libsystemd's sd-bus.
  libsystemd-dev
  # The page rules' updates are signed in minisign's format (Ed25519).
  libsodium-dev
  fonts-wqy-microhei
)
test_packages=(
  build-essential git clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libcpp-httplib-dev libssl-dev
  python3 curl python3-icalendar
  # The weekly watch's tests: systemd-analyze checks the timer, a private
  # dbus-daemon carries the desktop notification.
  systemd dbus
  # The rule updates' tests check signatures the minisign tool made.
  minisign
  # The Windows build: MinGW-w64, the libraries' tools, Wine with a virtual
  # display, NSIS, and what the Wine checks use (a fixed clock, screenshots).
  mingw-w64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
  tcl perl zip wine64 wine nsis xvfb x11-apps x11-utils netpbm faketime
  dpkg-dev file lintian desktop-file-utils appstream man-db groff-base bash-completion
)

packages=("${run_packages[@]}")
if [ "$what" = test ]; then packages+=("${test_packages[@]}"); fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# dpkg's unsafe-io leaves out the sync after each file it unpacks: a fifth of a
# fresh install's time; what a crash midway leaves, apt-get installs again.
$SUDO apt-get install -y -q --no-install-recommends -o Dpkg::Options::=--force-unsafe-io \
    "${packages[@]}"

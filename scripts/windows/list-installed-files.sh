#!/usr/bin/env bash
# Writes STAGE/installed-files.txt: every file the installer puts in place
# (relative, with Windows' separators), then every folder, deepest first and
# ending in "\". The uninstaller removes exactly these, the folders only when
# empty.
#   bash scripts/windows/list-installed-files.sh STAGE
set -euo pipefail
stage=$1
list=$stage/installed-files.txt
rm -f "$list"
listing=$(mktemp)
{
    (cd "$stage" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
    (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\./||; s|$|/|' | LC_ALL=C sort -r)
} | tr '/' '\\' | sed 's/$/\r/' >"$listing"
chmod 644 "$listing"
mv "$listing" "$list"

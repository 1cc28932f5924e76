#!/usr/bin/env bash
# Builds the Debian package (scripts/package.sh) and checks it without
# installing it: its file list, the desktop entry, the AppStream metadata,
# lintian, the manual page, the bash completion, and the packaged program run
# from the unpacked tree on the system's libraries.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/package.sh
version=$(sed -n 's/^project(DelistPlanner VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
id=io.github.delistplanner.DelistPlanner
deb=dist/delist-planner_${version}-1_amd64.deb
[ -f "$deb" ] || { echo "check-package: $deb was not written" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check-package: $*" >&2
    exit 1
}

# Exactly these files: nothing of the tests, benchmarks or simulator.
expected="./usr/bin/delist-planner
./usr/share/applications/$id.desktop
./usr/share/bash-completion/completions/delist-planner
./usr/share/doc/delist-planner/changelog.Debian.gz
./usr/share/doc/delist-planner/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/24x24/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/icons/hicolor/scalable/apps/$id.svg
./usr/share/man/man1/delist-planner.1.gz
./usr/share/metainfo/$id.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
if [ "$actual" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the package's files differ from the expected list (< expected, > packaged)"
fi

tree=$work/tree
dpkg-deb -x "$deb" "$tree"
share=$tree/usr/share

desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"
# The tree check also finds the launchable's desktop entry.
appstreamcli validate-tree --no-net "$tree"
grep -qx "Icon=$id" "$share/applications/$id.desktop" || fail "the desktop entry's icon is not $id"
# Errors fail; the warnings left are explained in packaging/README.md.
lintian --fail-on error "$deb"

# The manual page formats without a warning.
man_warnings=$(MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$share/man/man1/delist-planner.1.gz" 2>&1 >/dev/null)
[ -z "$man_warnings" ] || fail "man -l warns: $man_warnings"
groff_warnings=$(zcat "$share/man/man1/delist-planner.1.gz" | groff -man -ww -z 2>&1)
[ -z "$groff_warnings" ] || fail "groff warns: $groff_warnings"

# Every place that names the version names this one.
first_release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$share/metainfo/$id.metainfo.xml" | head -1)
[ "$first_release" = "$version" ] || fail "the metainfo's newest release is $first_release, not $version"
changelog_version=$(zcat "$share/doc/delist-planner/changelog.Debian.gz" | sed -n '1s/^delist-planner (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version-1" ] || fail "the changelog's newest entry is $changelog_version, not $version-1"
zcat "$share/man/man1/delist-planner.1.gz" | grep -q "^\.TH .*\"Delist Planner $version\"" ||
    fail "the manual page's header does not name version $version"

# The bash completion completes the sub-command and batch's options and values.
complete_line() {
    bash -c 'source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _delist_planner
        echo "${COMPREPLY[*]}"' _ "$share/bash-completion/completions/delist-planner" "$@"
}
[ "$(complete_line delist-planner ba)" = batch ] || fail "completion of 'ba' is not batch"
[ "$(complete_line delist-planner batch --so)" = --source ] || fail "completion of batch --so"
[ "$(complete_line delist-planner batch --order '')" = "popularity sales" ] ||
    fail "completion of batch --order"
[ "$(complete_line delist-planner --dem)" = "--demo --demo-answer" ] || fail "completion of --dem"

# The packaged program runs on the system's libraries alone.
program=$tree/usr/bin/delist-planner
if env -u LD_LIBRARY_PATH ldd "$program" | grep -q "not found"; then
    fail "the program misses a library: $(ldd "$program" | grep 'not found')"
fi
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
# The version first, then the page rule in use.
said=$(env -u LD_LIBRARY_PATH "$program" --version)
[ "$(printf '%s\n' "$said" | head -1)" = "delist-planner $version" ] ||
    fail "--version does not say delist-planner $version"
printf '%s\n' "$said" | sed -n 2p | grep -q '^页面规则：classic ' ||
    fail "--version does not name the page rule in use: $said"
env -u LD_LIBRARY_PATH "$program" batch --demo --keyword 连衣裙 --out "$work/out" 2>"$work/batch.log" ||
    fail "the batch demo failed: $(cat "$work/batch.log")"
for file in 连衣裙-items.csv 连衣裙-grid.csv; do
    [ -s "$work/out/$file" ] || fail "the batch demo wrote no $file"
done
[ -s "$XDG_DATA_HOME/delist-planner/history.sqlite3" ] || fail "the batch demo kept no history"

# The manual page and the completion know every option that --help lists.
man_text=$(zcat "$share/man/man1/delist-planner.1.gz")
for options in "$("$program" --help)" "$("$program" batch --help)"; do
    for option in $(grep -oE '^ +(-[a-z], )?--[a-z-]+' <<<"$options" | grep -oE -- '--[a-z-]+'); do
        grep -qF -- "${option//-/\\-}" <<<"$man_text" || fail "the manual page lacks $option"
        grep -qE -- "(^|[ \"])$option( |\"|$)" "$share/bash-completion/completions/delist-planner" ||
            fail "the bash completion lacks $option"
    done
done

# The desktop entry's command starts the window (offscreen) and keeps it open
# until it is stopped.
exec_line=$(sed -n 's/^Exec=//p' "$share/applications/$id.desktop")
set +e
PATH=$tree/usr/bin:$PATH QT_QPA_PLATFORM=offscreen timeout 5 env -u LD_LIBRARY_PATH $exec_line \
    >"$work/window.log" 2>&1
status=$?
set -e
[ "$status" = 124 ] || fail "the desktop entry's command '$exec_line' ended with $status: $(cat "$work/window.log")"

echo "check-package: $deb passes"

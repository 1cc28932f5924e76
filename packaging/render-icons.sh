#!/usr/bin/env bash
# Renders the hand-drawn SVG icon into the PNG sizes of the hicolor theme.
# The PNGs are committed; run this (needs librsvg2-bin) after changing the SVG.
# The small sizes are drawn for themselves: the Windows title bar and task bar
# show 16, 24 and 32 pixels, which a scaled-down 48 would blur.
set -euo pipefail
cd "$(dirname "$0")/icons/hicolor"
id=io.github.delistplanner.DelistPlanner
for size in 16 24 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "scalable/apps/$id.svg" -o "${size}x${size}/apps/$id.png"
done

#!/usr/bin/env bash
# Renders the hand-drawn SVG icon into the PNG sizes of the hicolor theme.
# The PNGs are committed; run this (needs librsvg2-bin) after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/icons/hicolor"
id=io.github.delistplanner.DelistPlanner
for size in 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "scalable/apps/$id.svg" -o "${size}x${size}/apps/$id.png"
done

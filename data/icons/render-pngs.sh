#!/usr/bin/env bash
# Renders the program's icon (hicolor/scalable/apps/*.svg) into the PNG sizes beside it.
# The PNGs are committed, so that building needs no SVG renderer; run this again after
# changing the SVG (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for svg in hicolor/scalable/apps/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "hicolor/${size}x${size}/apps/$name.png"
  done
done

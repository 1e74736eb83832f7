#!/bin/bash
# fuzz_image's seeds: the sample picture in every format at a few sizes, each
# file behind the byte that names its reader (0 PNG, 1 JPEG, 2 BMP, 3 PPM).
# Usage: make_image_corpus.sh ORMEL_SAMPLE OUT_DIR
set -euo pipefail
sample=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
formats=(png jpg bmp ppm)
for index in 0 1 2 3; do
    for size in "1 1" "3 2" "17 5"; do
        read -r width height <<< "$size"
        file=$work/seed.${formats[$index]}
        "$sample" "$file" "$width" "$height"
        { printf "\\x0$index"; cat "$file"; } > "$out/${formats[$index]}_${width}x$height"
    done
done

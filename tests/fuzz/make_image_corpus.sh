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
# A PNG with every chunk that the host carries or leaves out with a note: a
# profile for RGB pixels, a resolution, a text of each kind, one of a
# damaged keyword and one whose CRC fails.
"$sample" "$work/chunks.png" 3 2
python3 - "$work/chunks.png" "$out/png_chunks" <<'PYTHON'
import struct
import sys
import zlib


def chunk(kind, data, damaged=False):
    crc = zlib.crc32(kind + data) ^ (1 if damaged else 0)
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


profile = (struct.pack(">III", 228, 0, 0x02100000) + b"mntrRGB XYZ " + bytes(12) + b"acsp" + bytes(24) +
           struct.pack(">IIII", 0, 0xF6D6, 0x10000, 0xD32D)).ljust(128, b"\0")
profile += bytes(4) + bytes((i * 37 + 11) % 251 for i in range(96))
extra = (chunk(b"iCCP", b"display\0\0" + zlib.compress(profile)) +
         chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1)) +
         chunk(b"tEXt", b"Title\0Fields") + chunk(b"zTXt", b"Note\0\0" + zlib.compress(b"text")) +
         chunk(b"iTXt", b"Author\0\0\0ja\0\0name") + chunk(b"tEXt", b" Title\0lead") +
         chunk(b"tEXt", b"Lost\0crc", damaged=True))
png = open(sys.argv[1], "rb").read()
header_end = 8 + 25
open(sys.argv[2], "wb").write(b"\0" + png[:header_end] + extra + png[header_end:])
PYTHON

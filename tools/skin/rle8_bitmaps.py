#!/usr/bin/env python3
"""Copies the skin's 8-bit pictures of the larger sets, run-length encoded (BI_RLE8), for the
Windows program's resources: the 150 % and 200 % sets would not fit the program's size otherwise.
GDI decodes the encoding itself when it loads the picture, so what the window shows is the same
pixels. Standard library only: it runs at configure time.

Usage: rle8_bitmaps.py SOURCE_DIR TARGET_DIR
"""

import os
import struct
import sys

FILE_HEADER = struct.Struct("<2sIHHI")
INFO_HEADER = struct.Struct("<IiiHHIIiiII")
BI_RGB, BI_RLE8 = 0, 1


def encode_row(row):
    """One row in RLE8: runs of equal bytes, absolute stretches of differing ones, end of line."""
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        j = i
        while j < n and j - i < 255 and row[j] == row[i]:
            j += 1
        if j - i >= 3 or n - i < 3:
            out += bytes((j - i, row[i]))
            i = j
            continue
        k = i
        while k < n and k - i < 255 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
            k += 1
        if k - i < 3:
            for x in range(i, k):
                out += bytes((1, row[x]))
        else:
            out += bytes((0, k - i)) + row[i:k]
            if (k - i) % 2:
                out += b"\0"
        i = k
    return out + b"\0\0"


def encode(data):
    magic, _, _, _, offset = FILE_HEADER.unpack_from(data, 0)
    info = list(INFO_HEADER.unpack_from(data, FILE_HEADER.size))
    size, width, height, _, bits, compression = info[:6]
    if magic != b"BM" or size != INFO_HEADER.size or bits != 8 or compression != BI_RGB or height <= 0:
        raise ValueError("not a bottom-up 8-bit BMP without compression")
    palette = data[FILE_HEADER.size + size:offset]
    stride = (width + 3) & ~3
    pixels = bytearray()
    for y in range(height):
        start = offset + y * stride
        pixels += encode_row(data[start:start + width])
    pixels += b"\0\1"
    info[5] = BI_RLE8
    info[6] = len(pixels)
    header_bytes = FILE_HEADER.size + INFO_HEADER.size + len(palette)
    return (FILE_HEADER.pack(b"BM", header_bytes + len(pixels), 0, 0, header_bytes) +
            INFO_HEADER.pack(*info) + palette + bytes(pixels))


def main(source, target):
    os.makedirs(target, exist_ok=True)
    for name in sorted(os.listdir(source)):
        if name.endswith(".bmp"):
            with open(os.path.join(source, name), "rb") as picture:
                encoded = encode(picture.read())
            with open(os.path.join(target, name), "wb") as out:
                out.write(encoded)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

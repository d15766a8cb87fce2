#!/usr/bin/python3
"""Writes the JPEG fixtures under tests/data/jpeg/. Deterministic: every run gives the same bytes.

Each file is named for what it shows:
  colour_64x48.jpg          baseline, 4:2:0 chroma subsampling
  colour_37x23_odd.jpg      sizes that are not a multiple of the 16-pixel MCU
  colour_444_16x16.jpg      no chroma subsampling
  colour_422_40x24.jpg      4:2:2 chroma subsampling
  colour_1x1.jpg            the smallest picture
  progressive_64x48.jpg     progressive scans
  gray_3x2.jpg              grayscale, 3 x 2 pixels
  gray_40x30.jpg            grayscale
  cmyk_24x16.jpg            four components, Adobe marker (CMYK)
  truncated_half.jpg        colour_64x48.jpg cut half-way through its scan data
  truncated_progressive.jpg progressive_64x48.jpg cut after its first scans
  bad_second_scan.jpg       progressive_64x48.jpg whose second scan header names a band past the
                            64 coefficients: the header reads, starting the decompression fails
  soi_only.jpg              a start-of-image marker and nothing else
  empty.jpg                 zero bytes
  not_a_jpeg.jpg            a text file
  trailing_junk.jpg         colour_64x48.jpg followed by bytes after its end-of-image marker
  second_sof.jpg            colour_64x48.jpg whose end-of-image marker follows a second frame header
  huge_65000x65000.jpg      colour_1x1.jpg claiming 65000 x 65000 pixels
  over_limit_8193x4096.jpg  gray claiming one column more than 32 megapixels
  at_limit_8192x4096.jpg    gray claiming exactly 32 megapixels
"""

import io
import os
import struct

from PIL import Image

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "jpeg")


def colour_pattern(w, h):
    image = Image.new("RGB", (w, h))
    image.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 37) % 256)
                   for y in range(h) for x in range(w)])
    return image


def gray_pattern(w, h):
    image = Image.new("L", (w, h))
    image.putdata([(x * 29 + y * 71) % 256 for y in range(h) for x in range(w)])
    return image


def cmyk_pattern(w, h):
    image = Image.new("CMYK", (w, h))
    image.putdata([((x * 11) % 256, (y * 16) % 256, ((x + y) * 5) % 256, 255 - (x * 9) % 256)
                   for y in range(h) for x in range(w)])
    return image


def encode(image, **options):
    out = io.BytesIO()
    image.save(out, "JPEG", quality=options.pop("quality", 85), **options)
    return out.getvalue()


def find_marker(data, code):
    """Offset of the first marker FF code, walking the segments from the start."""
    pos = 2
    while pos + 4 <= len(data):
        assert data[pos] == 0xFF
        if data[pos + 1] == code:
            return pos
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        pos += 2 + length
    raise ValueError("marker not found")


def with_size(data, w, h):
    """The frame header (FF C0, length, precision, height, width) rewritten to claim w x h."""
    sof = find_marker(data, 0xC0)
    return data[:sof + 5] + struct.pack(">HH", h, w) + data[sof + 9:]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    colour = encode(colour_pattern(64, 48))
    write("colour_64x48.jpg", colour)
    write("colour_37x23_odd.jpg", encode(colour_pattern(37, 23)))
    write("colour_444_16x16.jpg", encode(colour_pattern(16, 16), subsampling=0))
    write("colour_422_40x24.jpg", encode(colour_pattern(40, 24), subsampling=1))
    one = encode(colour_pattern(1, 1))
    write("colour_1x1.jpg", one)
    progressive = encode(colour_pattern(64, 48), progressive=True)
    write("progressive_64x48.jpg", progressive)
    write("gray_3x2.jpg", encode(gray_pattern(3, 2)))
    write("gray_40x30.jpg", encode(gray_pattern(40, 30)))
    write("cmyk_24x16.jpg", encode(cmyk_pattern(24, 16)))

    sos = find_marker(colour, 0xDA)
    write("truncated_half.jpg", colour[:sos + (len(colour) - sos) // 2])
    psos = find_marker(progressive, 0xDA)
    write("truncated_progressive.jpg", progressive[:psos + (len(progressive) - psos) // 3])
    # Scan header: FF DA, length, Ns, Ns x (component, tables), Ss, Se, Ah/Al.
    second = progressive.index(b"\xFF\xDA", psos + 2)
    se = second + 4 + 1 + 2 * progressive[second + 4] + 1
    write("bad_second_scan.jpg", progressive[:se] + b"\x40" + progressive[se + 1:])
    write("soi_only.jpg", b"\xFF\xD8")
    write("empty.jpg", b"")
    write("not_a_jpeg.jpg", b"<html><body>404 Not Found</body></html>\n")
    write("trailing_junk.jpg", colour + b"\x00junk after the picture\xFF")

    sof = find_marker(colour, 0xC0)
    sof_length = struct.unpack(">H", colour[sof + 2:sof + 4])[0]
    assert colour.endswith(b"\xFF\xD9")
    write("second_sof.jpg", colour[:-2] + colour[sof:sof + 2 + sof_length] + b"\xFF\xD9")

    write("huge_65000x65000.jpg", with_size(one, 65000, 65000))
    small_gray = encode(gray_pattern(8, 8))
    write("over_limit_8193x4096.jpg", with_size(small_gray, 8193, 4096))
    write("at_limit_8192x4096.jpg", with_size(small_gray, 8192, 4096))


if __name__ == "__main__":
    main()

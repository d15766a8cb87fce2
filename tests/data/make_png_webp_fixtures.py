#!/usr/bin/python3
"""Writes the PNG and WebP fixtures under tests/data/png/ and tests/data/webp/, with the pixels each
should decode to as a binary PPM beside it (NAME.ppm; NAME.BACKGROUND.ppm for pictures with alpha,
laid over that background). The expected pixels come from PIL's own decode; alpha is laid over the
background as (c * a + bg * (255 - a) + 127) // 255. Deterministic: every run gives the same bytes.

PNG (png/):
  opaque_24x16.png         8-bit RGB
  grey_20x12.png           8-bit grey
  palette_16x16.png        8-bit palette, no transparency
  palette_trns_16x16.png   palette with a tRNS chunk: some entries transparent or half so
  grey_alpha_12x10.png     grey with an alpha channel
  rgb16_12x8.png           16-bit RGB (the high byte of each sample counts)
  grey16_10x6.png          16-bit grey
  interlaced_33x17.png     Adam7 interlaced RGB, sizes that leave passes partly empty
  transparent_16x16.png    RGBA, alpha from 0 to 255 across the picture
  apng_2frames.png         animated PNG: its default image is the first frame
  truncated.png            opaque_24x16.png cut half-way
  corrupt_crc.png          opaque_24x16.png with one byte of its pixel data changed (CRC fails)
  huge_8193x4096.png       a valid header claiming one column more than 32 megapixels, then IEND
  not_png.png              a text file
WebP (webp/):
  lossy_24x16.webp         lossy, opaque
  lossless_24x16.webp      lossless, opaque
  alpha_lossless_16x16.webp lossless with alpha
  alpha_lossy_16x16.webp   lossy with alpha
  animated_2frames.webp    two frames: the first is shown
  truncated.webp           lossless_24x16.webp cut half-way
  corrupt.webp             lossy_24x16.webp whose frame start code is broken
  huge_8193x4096.webp      lossless_24x16.webp whose header claims 8193 x 4096
  huge_canvas.webp         animated_2frames.webp whose canvas claims 10000 x 10000
"""

import io
import os
import struct
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
BACKGROUNDS = {"white": (255, 255, 255), "slate": (30, 60, 90)}


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(data)


def ppm(w, h, rgb):
    return b"P6\n%d %d\n255\n" % (w, h) + bytes(rgb)


def composite(rgba, bg):
    out = []
    for r, g, b, a in rgba:
        out += [(c * a + k * (255 - a) + 127) // 255 for c, k in zip((r, g, b), bg)]
    return out


def expected(folder, name, image, alpha):
    """PPM files of PIL's decode of the written file."""
    stem = name.rsplit(".", 1)[0]
    w, h = image.size
    if image.mode in ("I", "I;16", "I;16B"):
        rgb = []
        for v in image.getdata():
            rgb += [v >> 8] * 3
        write(folder, stem + ".ppm", ppm(w, h, rgb))
    elif alpha:
        rgba = list(image.convert("RGBA").getdata())
        for bg_name, bg in BACKGROUNDS.items():
            write(folder, "%s.%s.ppm" % (stem, bg_name), ppm(w, h, composite(rgba, bg)))
    else:
        rgb = []
        for p in image.convert("RGB").getdata():
            rgb += list(p)
        write(folder, stem + ".ppm", ppm(w, h, rgb))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, depth, colour_type, rows, interlace=0):
    """A PNG of raw sample rows (bytes each, filter type 0 added here)."""
    ihdr = struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_interlaced(w, h, pixels):
    """8-bit RGB, Adam7: each pass's reduced image, filter type 0 on every row."""
    raw = b""
    for x0, y0, dx, dy in ADAM7:
        xs = range(x0, w, dx)
        for y in range(y0, h, dy):
            if len(xs):
                raw += b"\x00" + b"".join(bytes(pixels[y * w + x]) for x in xs)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def colour_pattern(w, h, seed=0):
    image = Image.new("RGB", (w, h))
    image.putdata([((x * 255) // max(w - 1, 1), (y * 255) // max(h - 1, 1), ((x + y) * 37 + seed) % 256)
                   for y in range(h) for x in range(w)])
    return image


def rgba_pattern(w, h):
    image = Image.new("RGBA", (w, h))
    image.putdata([((x * 16) % 256, (y * 16) % 256, ((x + y) * 41) % 256, min(255, (y * w + x) * 255 // (w * h - 1)))
                   for y in range(h) for x in range(w)])
    return image


def save(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def add_png(name, data, alpha=False):
    write("png", name, data)
    expected("png", name, Image.open(io.BytesIO(data)), alpha)


def add_webp(name, data, alpha=False):
    write("webp", name, data)
    expected("webp", name, Image.open(io.BytesIO(data)), alpha)


def make_png():
    opaque = save(colour_pattern(24, 16), "PNG")
    add_png("opaque_24x16.png", opaque)
    grey = Image.new("L", (20, 12))
    grey.putdata([(x * 13 + y * 19) % 256 for y in range(12) for x in range(20)])
    add_png("grey_20x12.png", save(grey, "PNG"))
    palette = colour_pattern(16, 16).quantize(colors=16)
    add_png("palette_16x16.png", save(palette, "PNG"))
    trns = bytes([0, 128] + [255] * 14)
    add_png("palette_trns_16x16.png", save(palette, "PNG", transparency=trns), alpha=True)
    grey_alpha = Image.new("LA", (12, 10))
    grey_alpha.putdata([((x * 21) % 256, (y * 28) % 256) for y in range(10) for x in range(12)])
    add_png("grey_alpha_12x10.png", save(grey_alpha, "PNG"), alpha=True)
    rows = [b"".join(struct.pack(">HHH", x * 5000 + y, y * 8000 + 255, (x * y * 977) % 65536) for x in range(12))
            for y in range(8)]
    add_png("rgb16_12x8.png", png(12, 8, 16, 2, rows))
    rows = [b"".join(struct.pack(">H", (x * 6551 + y * 10007) % 65536) for x in range(10)) for y in range(6)]
    add_png("grey16_10x6.png", png(10, 6, 16, 0, rows))
    add_png("interlaced_33x17.png", png_interlaced(33, 17, list(colour_pattern(33, 17, 5).getdata())))
    add_png("transparent_16x16.png", save(rgba_pattern(16, 16), "PNG"), alpha=True)
    frames = [colour_pattern(20, 14, 0), colour_pattern(20, 14, 99)]
    add_png("apng_2frames.png", save(frames[0], "PNG", save_all=True, append_images=frames[1:], duration=100))
    write("png", "truncated.png", opaque[:len(opaque) // 2])
    idat = opaque.index(b"IDAT") + 4
    broken = bytearray(opaque)
    broken[idat + 10] ^= 0x55
    write("png", "corrupt_crc.png", bytes(broken))
    ihdr = struct.pack(">IIBBBBB", 8193, 4096, 8, 2, 0, 0, 0)
    write("png", "huge_8193x4096.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IEND", b""))
    write("png", "not_png.png", b"<html><body>Not found</body></html>\n")


def with_vp8l_size(data, w, h):
    """The lossless header (0x2F, then 14 bits width - 1, 14 bits height - 1, ...) rewritten."""
    at = data.index(b"VP8L") + 8
    assert data[at] == 0x2F
    bits = struct.unpack("<I", data[at + 1:at + 5])[0]
    bits = (bits & ~0x0FFFFFFF) | (w - 1) | ((h - 1) << 14)
    return data[:at + 1] + struct.pack("<I", bits) + data[at + 5:]


def with_canvas(data, w, h):
    """The VP8X chunk's canvas (24 bits width - 1, 24 bits height - 1) rewritten."""
    at = data.index(b"VP8X") + 8 + 4
    return data[:at] + struct.pack("<I", w - 1)[:3] + struct.pack("<I", h - 1)[:3] + data[at + 6:]


def make_webp():
    lossy = save(colour_pattern(24, 16), "WEBP", quality=80)
    add_webp("lossy_24x16.webp", lossy)
    lossless = save(colour_pattern(24, 16), "WEBP", lossless=True)
    add_webp("lossless_24x16.webp", lossless)
    add_webp("alpha_lossless_16x16.webp", save(rgba_pattern(16, 16), "WEBP", lossless=True), alpha=True)
    add_webp("alpha_lossy_16x16.webp", save(rgba_pattern(16, 16), "WEBP", quality=80), alpha=True)
    frames = [rgba_pattern(16, 16), colour_pattern(16, 16, 99).convert("RGBA")]
    animated = save(frames[0], "WEBP", save_all=True, append_images=frames[1:], duration=100, lossless=True)
    add_webp("animated_2frames.webp", animated, alpha=True)
    write("webp", "truncated.webp", lossless[:len(lossless) // 2])
    at = lossy.index(b"VP8 ") + 8 + 3
    assert lossy[at:at + 3] == b"\x9d\x01\x2a"
    write("webp", "corrupt.webp", lossy[:at] + b"\x00\x00\x00" + lossy[at + 3:])
    write("webp", "huge_8193x4096.webp", with_vp8l_size(lossless, 8193, 4096))
    write("webp", "huge_canvas.webp", with_canvas(animated, 10000, 10000))


make_png()
make_webp()

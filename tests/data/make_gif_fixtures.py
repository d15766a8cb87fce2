#!/usr/bin/python3
"""Writes the GIF decoder's fixture files into tests/data/gif/.

Well-formed pictures come from PIL; the structural cases (interlaced short images, local tables,
tiny sub-blocks, missing tables) and the malformed files are assembled byte by byte here.
The output is deterministic: run it again and the files do not change.
"""

import io
import os
import random
import struct

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gif")


# ---------------------------------------------------------------- byte-level GIF assembly

def lzw_encode(indices, min_code_size, clear_when_full=True):
    """A plain GIF LZW encoder: a clear code first, the end code last."""
    clear = 1 << min_code_size
    end = clear + 1
    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    size = min_code_size + 1
    out = []
    full = False

    def emit(code):
        out.append((code, size))

    emit(clear)
    prefix = ()
    for index in indices:
        candidate = prefix + (index,)
        if candidate in table:
            prefix = candidate
            continue
        emit(table[prefix])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        elif clear_when_full:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            size = min_code_size + 1
        prefix = (index,)
    if prefix:
        emit(table[prefix])
    emit(end)
    return pack_codes(out)


def pack_codes(codes_with_sizes):
    bits = 0
    nbits = 0
    data = bytearray()
    for code, size in codes_with_sizes:
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    return bytes(data)


def crafted_codes(min_code_size, codes):
    """Packs codes with the code size a decoder uses at each point (its next free code and limit)."""
    clear = 1 << min_code_size
    end = clear + 1
    next_free = clear + 2
    limit = 2 * clear
    size = min_code_size + 1
    first = True
    out = []
    for code in codes:
        out.append((code, size))
        if code == clear:
            next_free, limit, size, first = clear + 2, 2 * clear, min_code_size + 1, True
            continue
        if code == end:
            continue
        if first:
            first = False
            continue
        if next_free < 4096:
            next_free += 1
            if next_free >= limit and limit < 4096:
                limit *= 2
                size += 1
    return pack_codes(out)


def sub_blocks(data, size=255):
    out = bytearray()
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def table_bytes(colours, entries):
    flat = bytearray()
    for i in range(entries):
        flat += bytes(colours[i] if i < len(colours) else (0, 0, 0))
    return bytes(flat)


def size_exponent(entries):
    exponent = 0
    while (2 << exponent) < entries:
        exponent += 1
    return exponent


def build_gif(width, height, indices=None, *, global_colours=None, local_colours=None, version=b"89a",
              screen=None, aspect=0, interlaced=False, min_code_size=None, data=None, extensions=b"",
              offset=(0, 0), block_size=255, tail=b";"):
    out = bytearray(b"GIF" + version)
    sw, sh = screen or (width, height)
    packed = 0
    gtable = b""
    if global_colours is not None:
        exponent = size_exponent(len(global_colours))
        packed = 0x80 | 0x70 | exponent
        gtable = table_bytes(global_colours, 2 << exponent)
    out += struct.pack("<HHBBB", sw, sh, packed, 0, aspect) + gtable
    out += extensions
    ipacked = 0
    ltable = b""
    if local_colours is not None:
        exponent = size_exponent(len(local_colours))
        ipacked = 0x80 | exponent
        ltable = table_bytes(local_colours, 2 << exponent)
    if interlaced:
        ipacked |= 0x40
    out += b"," + struct.pack("<HHHHB", offset[0], offset[1], width, height, ipacked) + ltable
    if data is None:
        if min_code_size is None:
            colours = local_colours if local_colours is not None else global_colours
            min_code_size = max(2, size_exponent(len(colours or [0] * 256)) + 1)
        stream_order = interlace_order(height) if interlaced else range(height)
        ordered = [indices[r * width + c] for r in stream_order for c in range(width)]
        data = sub_blocks(lzw_encode(ordered, min_code_size), block_size)
    out += bytes([2 if min_code_size is None else min_code_size]) + data + tail
    return bytes(out)


def interlace_order(height):
    rows = []
    for start, step in ((0, 8), (4, 8), (2, 4), (1, 2)):
        rows += list(range(start, height, step))
    return rows


def palette(count, seed):
    rng = random.Random(seed)
    # No pure black, so that a pixel left unreached is told apart from a decoded one.
    return [(rng.randrange(1, 256), rng.randrange(1, 256), rng.randrange(1, 256)) for _ in range(count)]


def rechunk(gif_bytes, block_size):
    """The same picture with the image data cut into sub-blocks of block_size bytes."""
    pos, data_start = image_data_start(gif_bytes)
    payload = bytearray()
    p = data_start
    while gif_bytes[p] != 0:
        length = gif_bytes[p]
        payload += gif_bytes[p + 1:p + 1 + length]
        p += 1 + length
    return gif_bytes[:data_start] + sub_blocks(bytes(payload), block_size) + gif_bytes[p + 1:]


def image_data_start(gif_bytes):
    """Offsets of the first image descriptor's ',' and of its first data sub-block."""
    p = 13
    if gif_bytes[10] & 0x80:
        p += 3 * (2 << (gif_bytes[10] & 7))
    while gif_bytes[p] != 0x2C:
        if gif_bytes[p] == 0x21:
            p += 2
            while gif_bytes[p] != 0:
                p += 1 + gif_bytes[p]
            p += 1
        else:
            p += 1
    descriptor = p
    p += 10
    if gif_bytes[descriptor + 9] & 0x80:
        p += 3 * (2 << (gif_bytes[descriptor + 9] & 7))
    return descriptor, p + 1


# ---------------------------------------------------------------- PIL pictures

def photo(width, height, seed):
    rng = random.Random(seed)
    img = Image.new("RGB", (width, height))
    pixels = img.load()
    for y in range(height):
        for x in range(width):
            r = (x * 255 // max(1, width - 1) + rng.randrange(-20, 21)) % 256
            g = (y * 255 // max(1, height - 1) + rng.randrange(-20, 21)) % 256
            b = ((x + y) * 3 + rng.randrange(-30, 31)) % 256
            pixels[x, y] = (r, g, b)
    return img


def drawing(width, height, colours):
    img = Image.new("RGB", (width, height), (250, 250, 240))
    d = ImageDraw.Draw(img)
    for i in range(colours - 1):
        c = ((i * 53) % 256, (i * 97 + 40) % 256, (i * 151 + 80) % 256)
        d.rectangle([i * width // colours, (i * 7) % height, i * width // colours + width // 4,
                     (i * 7) % height + height // 3], fill=c)
    return img


def pil_gif(img, colours=256, **params):
    quantised = img.quantize(colors=colours, dither=Image.Dither.FLOYDSTEINBERG)
    buf = io.BytesIO()
    quantised.save(buf, "GIF", optimize=False, **params)
    return buf.getvalue()


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {}

    # Well-formed pictures from PIL.
    files["photo_256.gif"] = pil_gif(photo(64, 48, 1), interlace=False)
    files["photo_interlaced.gif"] = pil_gif(photo(40, 37, 2), interlace=True)
    files["photo_table_full.gif"] = pil_gif(photo(160, 120, 3), interlace=False)
    files["drawing_16.gif"] = pil_gif(drawing(50, 30, 16), colours=16, interlace=False)
    files["two_colours.gif"] = pil_gif(drawing(23, 11, 2), colours=2, interlace=False)
    files["one_pixel.gif"] = pil_gif(Image.new("RGB", (1, 1), (10, 200, 30)), colours=2)
    files["transparent.gif"] = pil_gif(drawing(20, 12, 8), colours=8, transparency=0, interlace=False)
    frames = [photo(24, 18, 10 + i).quantize(colors=64) for i in range(3)]
    buf = io.BytesIO()
    frames[0].save(buf, "GIF", save_all=True, append_images=frames[1:], duration=100, loop=0,
                   optimize=False, interlace=False)
    files["animated.gif"] = buf.getvalue()
    # Codes of 9 bits and more in one-byte sub-blocks: many a code spans three sub-blocks.
    files["tiny_sub_blocks.gif"] = rechunk(files["photo_256.gif"], 1)
    files["two_byte_sub_blocks.gif"] = rechunk(files["photo_interlaced.gif"], 2)
    files["aspect_49.gif"] = files["drawing_16.gif"][:12] + b"\x31" + files["drawing_16.gif"][13:]
    files["aspect_50.gif"] = files["drawing_16.gif"][:12] + b"\x32" + files["drawing_16.gif"][13:]

    # Structural cases assembled here.
    rows16 = palette(16, 20)
    files["interlaced_2_rows.gif"] = build_gif(3, 2, [0, 0, 0, 1, 1, 1], global_colours=rows16,
                                               interlaced=True)
    files["interlaced_16_rows.gif"] = build_gif(
        5, 16, [r for r in range(16) for _ in range(5)], global_colours=rows16, interlaced=True)
    files["interlaced_5_rows.gif"] = build_gif(
        4, 5, [r for r in range(5) for _ in range(4)], global_colours=rows16, interlaced=True)
    pic = [(x * y + x) % 8 for y in range(6) for x in range(9)]
    files["local_table_only.gif"] = build_gif(9, 6, pic, local_colours=palette(8, 21))
    files["local_over_global.gif"] = build_gif(9, 6, pic, global_colours=palette(8, 22),
                                               local_colours=palette(8, 23))
    files["global_table_8.gif"] = build_gif(9, 6, pic, global_colours=palette(8, 24))
    files["no_table.gif"] = build_gif(9, 6, pic, version=b"87a")
    files["no_table_16.gif"] = build_gif(16, 1, list(range(16)), min_code_size=4)
    files["first_frame_smaller.gif"] = build_gif(7, 5, [(i * 3) % 16 for i in range(35)],
                                                 global_colours=palette(16, 25), screen=(20, 20),
                                                 offset=(3, 2))
    rng = random.Random(26)
    noise = [rng.randrange(16) for _ in range(120 * 90)]
    # An encoder that keeps going with a full table instead of sending a clear code.
    files["deferred_clear.gif"] = build_gif(
        120, 90, None, global_colours=palette(16, 27), min_code_size=4,
        data=sub_blocks(lzw_encode(noise, 4, clear_when_full=False)))
    ext = b"!\xfe\x05hello\x00!\x01\x0c" + bytes(12) + b"\x00!\xf9\x04\x01\x00\x00\x03\x00"
    files["extensions.gif"] = build_gif(9, 6, pic, global_colours=palette(8, 24), extensions=ext)
    # Bytes between blocks that are neither "!" nor ",", the trailer among them, are passed over.
    files["stray_bytes.gif"] = build_gif(9, 6, pic, global_colours=palette(8, 24),
                                         extensions=b";\x00" + ext + b";x")

    # Malformed files, one for each failure text.
    good = files["global_table_8.gif"]
    files["empty.gif"] = b""
    files["short_magic.gif"] = b"GIF8"
    files["not_gif.gif"] = b"\x89PNG\r\n\x1a\n" + bytes(20)
    files["bad_version.gif"] = b"GIF88a" + good[6:]
    files["short_screen.gif"] = b"GIF89a\x01\x00\x01"
    files["short_global_table.gif"] = good[:13 + 3 * 5 + 2]
    files["trailer_only.gif"] = good[:13 + 3 * 8] + b";"
    files["truncated_extension.gif"] = good[:13 + 3 * 8] + b"!\xf9\x04\x01\x00"
    files["missing_extension_label.gif"] = good[:13 + 3 * 8] + b"!"
    files["short_descriptor.gif"] = good[:13 + 3 * 8] + b",\x00\x00\x00\x00\x09"
    files["zero_width.gif"] = build_gif(0, 6, [], global_colours=palette(8, 24), data=b"\x02\x00")
    files["zero_height.gif"] = build_gif(6, 0, [], global_colours=palette(8, 24), data=b"\x02\x00")
    huge = build_gif(1, 1, [0], global_colours=palette(2, 28))
    files["huge_30000.gif"] = huge.replace(b",\x00\x00\x00\x00\x01\x00\x01\x00", b",\x00\x00\x00\x00"
                                           + struct.pack("<HH", 30000, 30000))
    loc = files["local_table_only.gif"]
    descriptor, data_start = image_data_start(loc)
    files["short_local_table.gif"] = loc[:descriptor + 10 + 7]
    files["missing_code_size_local.gif"] = loc[:data_start - 1]
    descriptor, data_start = image_data_start(good)
    files["missing_code_size_global.gif"] = good[:data_start - 1]

    # Code streams that end the image early: successes with the pixels decoded so far.
    big = files["photo_table_full.gif"]
    descriptor, data_start = image_data_start(big)
    files["truncated_data.gif"] = big[:data_start + 256 * 10 + 100]
    files["truncated_at_block.gif"] = big[:data_start + 256 * 12]
    eight = palette(8, 29)
    files["early_end_code.gif"] = build_gif(4, 3, None, global_colours=eight, min_code_size=2,
                                            data=sub_blocks(crafted_codes(2, [4, 1, 2, 3, 5, 1, 1, 1])))
    files["no_end_code.gif"] = build_gif(4, 3, None, global_colours=eight, min_code_size=2,
                                         data=sub_blocks(crafted_codes(2, [4, 1, 2, 3, 0, 0, 0])))
    files["code_size_12.gif"] = build_gif(2, 2, None, global_colours=eight, min_code_size=12,
                                          data=sub_blocks(b"\x00\x10\x01\x02"))
    files["first_code_not_index.gif"] = build_gif(4, 1, None, global_colours=eight, min_code_size=2,
                                                  data=sub_blocks(crafted_codes(2, [4, 6, 1, 1, 5])))
    files["clear_after_clear.gif"] = build_gif(4, 1, None, global_colours=eight, min_code_size=2,
                                               data=sub_blocks(crafted_codes(2, [4, 1, 2, 4, 4, 3, 5])))
    files["self_reference.gif"] = build_gif(4, 2, None, global_colours=eight, min_code_size=2,
                                            data=sub_blocks(crafted_codes(2, [4, 1, 7, 7, 7, 1, 5])))
    files["prefix_loop.gif"] = build_gif(4, 2, None, global_colours=palette(16, 30), min_code_size=3,
                                         data=sub_blocks(crafted_codes(3, [8, 1, 12, 11, 0, 11, 1, 9])))
    files["index_above_255.gif"] = build_gif(2, 2, None, global_colours=palette(256, 31),
                                             min_code_size=9,
                                             data=sub_blocks(crafted_codes(9, [512, 5, 6, 300, 7, 513])))
    files["code_beyond_next_free.gif"] = build_gif(
        4, 2, None, global_colours=eight, min_code_size=2,
        data=sub_blocks(crafted_codes(2, [4, 1, 7, 0, 3, 5])))
    # Regular codes, a code beyond the next free one (strings by the tables from there), then a clear
    # code and regular codes again.
    files["beyond_next_free_then_clear.gif"] = build_gif(
        4, 4, None, global_colours=eight, min_code_size=2,
        data=sub_blocks(crafted_codes(2, [4, 1, 2, 6, 9, 7, 4, 3, 0, 6, 7, 5])))

    for name in sorted(os.listdir(OUT)):
        if name.endswith(".gif") and name not in files:
            os.remove(os.path.join(OUT, name))
    for name, content in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(content)


if __name__ == "__main__":
    main()

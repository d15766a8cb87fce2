#!/usr/bin/python3
"""Draws the program icon (a small collage of pictures laid edge to edge) and the
document icon (a page carrying such a collage) at every size the desktop asks for.

Deterministic: the same PIL gives the same files. Run from anywhere:
    /usr/bin/python3 res/make_icons.py
"""
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "icons")
SIZES = (16, 32, 48, 64, 128, 256)
MASTER = 1024  # drawn large, then scaled down for smooth edges


def gradient_tile(w, h, c0, c1, vertical=True):
    tile = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(tile)
    n = h if vertical else w
    for i in range(n):
        t = i / max(1, n - 1)
        c = tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))
        if vertical:
            d.line([(0, i), (w, i)], fill=c)
        else:
            d.line([(i, 0), (i, h)], fill=c)
    return tile


def sun_tile(w, h):
    tile = gradient_tile(w, h, (40, 120, 230), (150, 210, 255))
    d = ImageDraw.Draw(tile)
    r = min(w, h) // 4
    d.ellipse([w // 2 - r, h // 3 - r, w // 2 + r, h // 3 + r], fill=(255, 210, 40))
    d.polygon([(0, h), (w // 3, h * 2 // 3), (w * 2 // 3, h), (0, h)], fill=(30, 140, 60))
    d.polygon([(w // 3, h), (w * 3 // 4, h // 2), (w, h), (w // 3, h)], fill=(20, 100, 45))
    return tile


def stripe_tile(w, h, colours):
    tile = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(tile)
    band = max(1, w // len(colours))
    for i, c in enumerate(colours):
        d.rectangle([i * band, 0, (i + 1) * band if i < len(colours) - 1 else w, h], fill=c)
    return tile


def dots_tile(w, h, back, dot):
    tile = Image.new("RGB", (w, h), back)
    d = ImageDraw.Draw(tile)
    step = max(8, min(w, h) // 3)
    r = step // 3
    for y in range(step // 2, h, step):
        for x in range(step // 2, w, step):
            d.ellipse([x - r, y - r, x + r, y + r], fill=dot)
    return tile


def checker_tile(w, h, c0, c1):
    tile = Image.new("RGB", (w, h), c0)
    d = ImageDraw.Draw(tile)
    step = max(8, min(w, h) // 4)
    for y in range(0, h, step):
        for x in range(0, w, step):
            if (x // step + y // step) % 2:
                d.rectangle([x, y, x + step - 1, y + step - 1], fill=c1)
    return tile


def collage(size):
    """Pictures of different sizes, each laid against the edge of another."""
    canvas = Image.new("RGB", (size, size), (255, 255, 255))
    u = size // 16
    tiles = [
        ((1 * u, 1 * u), sun_tile(8 * u, 6 * u)),
        ((9 * u, 1 * u), stripe_tile(6 * u, 6 * u, [(230, 40, 60), (250, 150, 30), (250, 220, 40)])),
        ((1 * u, 7 * u), dots_tile(5 * u, 8 * u, (120, 40, 170), (250, 120, 200))),
        ((6 * u, 7 * u), checker_tile(5 * u, 4 * u, (20, 170, 170), (240, 250, 250))),
        ((11 * u, 7 * u), gradient_tile(4 * u, 8 * u, (250, 90, 20), (160, 20, 90), vertical=True)),
        ((6 * u, 11 * u), gradient_tile(5 * u, 4 * u, (60, 200, 90), (20, 80, 160), vertical=False)),
    ]
    for (x, y), tile in tiles:
        canvas.paste(tile, (x, y))
    return canvas


def rounded_mask(size, radius):
    mask = Image.new("L", (size, size), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size - 1, size - 1], radius=radius, fill=255)
    return mask


def program_icon():
    icon = Image.new("RGBA", (MASTER, MASTER), (0, 0, 0, 0))
    board = collage(MASTER)
    icon.paste(board, (0, 0), rounded_mask(MASTER, MASTER // 8))
    frame = ImageDraw.Draw(icon)
    frame.rounded_rectangle([0, 0, MASTER - 1, MASTER - 1], radius=MASTER // 8, outline=(40, 40, 60, 255),
                            width=MASTER // 40)
    return icon


def document_icon():
    icon = Image.new("RGBA", (MASTER, MASTER), (0, 0, 0, 0))
    d = ImageDraw.Draw(icon)
    left, top, right, bottom = MASTER // 8, MASTER // 32, MASTER * 7 // 8, MASTER - MASTER // 32
    fold = MASTER // 5
    page = [(left, top), (right - fold, top), (right, top + fold), (right, bottom), (left, bottom)]
    d.polygon(page, fill=(250, 250, 250, 255), outline=(60, 60, 80, 255))
    d.line(page + [page[0]], fill=(60, 60, 80, 255), width=MASTER // 48)
    d.polygon([(right - fold, top), (right - fold, top + fold), (right, top + fold)], fill=(200, 200, 215, 255),
              outline=(60, 60, 80, 255))
    inner = MASTER * 9 // 16
    art = collage(inner).resize((inner, inner), Image.LANCZOS)
    icon.paste(art, ((MASTER - inner) // 2, MASTER * 3 // 8))
    return icon


def save_sizes(master, stem):
    for size in SIZES:
        master.resize((size, size), Image.LANCZOS).save(os.path.join(OUT, f"{stem}-{size}.png"), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    save_sizes(program_icon(), "kelvane")
    save_sizes(document_icon(), "kelvane-document")


if __name__ == "__main__":
    main()

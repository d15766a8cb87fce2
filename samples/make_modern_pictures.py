#!/usr/bin/python3
"""Writes the WebP pictures of the modern sample site into samples/modern/. The site's server
(samples/modern_web_site.py) needs only the standard library, which has no WebP encoder, so these
few files are made once with PIL and kept:

  leaf.webp   160 x 120 lossy, opaque: a leaf-green gradient with rings
  dusk.webp   140 x 140 lossless with alpha: a sunset disc that fades out at its edge
  moth.webp   120 x 90 animated, two frames: the first frame is the one shown

Deterministic: the same PIL writes the same bytes.
    /usr/bin/python3 samples/make_modern_pictures.py
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "modern")


def leaf():
    img = Image.new("RGB", (160, 120))
    px = img.load()
    for y in range(120):
        for x in range(160):
            ring = int(24 * (1 + math.sin(math.hypot(x - 40, y - 90) / 7)))
            px[x, y] = (40 + x // 4 + ring // 2, 120 + y // 2, 50 + ring)
    return img


def dusk():
    img = Image.new("RGBA", (140, 140))
    px = img.load()
    for y in range(140):
        for x in range(140):
            d = math.hypot(x - 70, y - 70) / 70
            alpha = max(0, min(255, int(255 * (1.2 - d) / 0.4)))
            px[x, y] = (250, 120 + y // 2, 60 + x // 3, alpha)
    return img


def moth_frames():
    frames = []
    for shade in ((90, 70, 140), (200, 180, 60)):
        img = Image.new("RGB", (120, 90), shade)
        d = ImageDraw.Draw(img)
        d.ellipse([30, 20, 90, 70], fill=(240, 240, 230))
        d.polygon([(60, 10), (110, 45), (60, 80), (10, 45)], outline=(20, 20, 20))
        frames.append(img)
    return frames


def main():
    os.makedirs(OUT, exist_ok=True)
    leaf().save(os.path.join(OUT, "leaf.webp"), "WEBP", quality=80, method=6)
    dusk().save(os.path.join(OUT, "dusk.webp"), "WEBP", lossless=True, method=6)
    first, second = moth_frames()
    first.save(os.path.join(OUT, "moth.webp"), "WEBP", save_all=True, append_images=[second],
               duration=400, loop=0, quality=80, method=6)


if __name__ == "__main__":
    main()

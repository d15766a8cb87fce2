#!/usr/bin/python3
"""Builds samples/web/: a small web of linked HTML pages that show GIF and JPEG pictures, to
crawl from a server on this machine.

The pages are written for Kelvane's line-by-line link reader: one tag a line, attribute values
directly after "=", and picture suffixes .gif, .GIF, .jpg or .JPG. The web has relative and
root-relative links, fragments, parent steps, frames, a few dead links and a few links to
other sites. The pictures vary in size (24 to 400 pixels), kind (interlaced and plain GIFs,
GIFs with a transparent colour, an animated GIF, baseline, progressive, grayscale and CMYK
JPEGs) and content.

Deterministic: a fixed seed drives every choice, so the same PIL writes the same files.
    /usr/bin/python3 samples/make_sample_web.py
"""
import math
import os
import random
import shutil

from PIL import Image, ImageDraw, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
WEB = os.path.join(HERE, "web")

PALETTES = [
    [(230, 57, 70), (241, 250, 238), (168, 218, 220), (69, 123, 157), (29, 53, 87)],
    [(255, 190, 11), (251, 86, 7), (255, 0, 110), (131, 56, 236), (58, 134, 255)],
    [(38, 70, 83), (42, 157, 143), (233, 196, 106), (244, 162, 97), (231, 111, 81)],
    [(0, 48, 73), (214, 40, 40), (247, 127, 0), (252, 191, 73), (234, 226, 183)],
    [(112, 214, 255), (255, 112, 166), (255, 151, 112), (255, 214, 112), (233, 255, 112)],
    [(27, 153, 139), (45, 48, 71), (255, 253, 130), (255, 155, 113), (232, 72, 85)],
    [(93, 46, 140), (204, 41, 54), (255, 200, 87), (46, 196, 182), (241, 233, 218)],
    [(6, 214, 160), (17, 138, 178), (7, 59, 76), (255, 209, 102), (239, 71, 111)],
]

SECTIONS = {
    "gardens": "Gardens",
    "harbour": "Harbour",
    "workshop": "Workshop",
    "skyline": "Skyline",
    "textiles": "Textiles",
    "archive/1998": "Archive 1998",
    "archive/1999": "Archive 1999",
}
PAGES_PER_SECTION = 7

WORDS = ("quiet bright paper harbour window orange lantern garden river copper silver market "
         "evening morning postcard ribbon pattern mosaic tile glass stone pebble kite lamp "
         "bridge meadow circle square stripe wave spiral map weather cloud").split()


def lerp(c0, c1, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))


def linear(w, h, c0, c1, angle):
    """A two-colour gradient along one of four directions."""
    ramp = Image.linear_gradient("L").resize((w, h))
    if angle == 1:
        ramp = ramp.rotate(90, expand=True).resize((w, h))
    elif angle == 2:
        ramp = ImageOps.flip(ramp)
    elif angle == 3:
        ramp = ImageOps.mirror(ramp.rotate(90, expand=True).resize((w, h)))
    return ImageOps.colorize(ramp, c0, c1)


def radial(w, h, c0, c1):
    return ImageOps.colorize(Image.radial_gradient("L").resize((w, h)), c0, c1)


def mandel(w, h, rng, pal):
    cx, cy = rng.choice([(-0.75, 0.1), (-0.1, 0.65), (-1.25, 0.02), (0.28, 0.01)])
    span = rng.choice([0.6, 0.3, 0.15])
    extent = (cx - span, cy - span * h / w, cx + span, cy + span * h / w)
    grey = Image.effect_mandelbrot((w, h), extent, 60)
    return ImageOps.colorize(grey, pal[4], pal[1], mid=pal[2])


def shapes(w, h, rng, pal):
    img = linear(w, h, pal[0], pal[1], rng.randrange(4))
    d = ImageDraw.Draw(img)
    for _ in range(rng.randint(3, 9)):
        x0, y0 = rng.randrange(w), rng.randrange(h)
        r = rng.randint(max(3, min(w, h) // 10), max(4, min(w, h) // 3))
        colour = rng.choice(pal)
        kind = rng.randrange(3)
        if kind == 0:
            d.ellipse([x0 - r, y0 - r, x0 + r, y0 + r], fill=colour)
        elif kind == 1:
            d.rectangle([x0 - r, y0 - r // 2, x0 + r, y0 + r // 2], fill=colour)
        else:
            d.polygon([(x0, y0 - r), (x0 + r, y0 + r), (x0 - r, y0 + r)], fill=colour)
    return img


def mondrian(w, h, rng, pal):
    img = Image.new("RGB", (w, h), (245, 242, 230))
    d = ImageDraw.Draw(img)
    boxes = [(0, 0, w, h)]
    for _ in range(rng.randint(4, 9)):
        x0, y0, x1, y1 = boxes.pop(rng.randrange(len(boxes)))
        if x1 - x0 > y1 - y0 and x1 - x0 > 12:
            cut = rng.randint(x0 + (x1 - x0) // 4, x1 - (x1 - x0) // 4)
            boxes += [(x0, y0, cut, y1), (cut, y0, x1, y1)]
        elif y1 - y0 > 12:
            cut = rng.randint(y0 + (y1 - y0) // 4, y1 - (y1 - y0) // 4)
            boxes += [(x0, y0, x1, cut), (x0, cut, x1, y1)]
        else:
            boxes.append((x0, y0, x1, y1))
    line = max(1, min(w, h) // 40)
    for box in boxes:
        fill = rng.choice(pal) if rng.random() < 0.6 else (245, 242, 230)
        d.rectangle(box, fill=fill, outline=(20, 20, 20), width=line)
    return img


def rings(w, h, rng, pal):
    img = Image.new("RGB", (w, h), pal[0])
    d = ImageDraw.Draw(img)
    cx, cy = rng.randrange(w), rng.randrange(h)
    step = max(3, min(w, h) // rng.randint(6, 14))
    r = int((w * w + h * h) ** 0.5)
    i = 0
    while r > 0:
        d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=pal[i % len(pal)])
        r -= step
        i += 1
    return img


def stripes(w, h, rng, pal):
    img = Image.new("RGB", (w, h), pal[0])
    d = ImageDraw.Draw(img)
    band = max(2, rng.randint(w // 16 + 1, w // 5 + 2))
    for i, x in enumerate(range(-h, w + h, band)):
        d.polygon([(x, 0), (x + band, 0), (x + band + h // 2, h), (x + h // 2, h)], fill=pal[i % len(pal)])
    return img


def checker(w, h, rng, pal):
    img = Image.new("RGB", (w, h), pal[1])
    d = ImageDraw.Draw(img)
    step = max(3, min(w, h) // rng.randint(3, 8))
    for y in range(0, h, step):
        for x in range(0, w, step):
            if (x // step + y // step) % 2 == 0:
                d.rectangle([x, y, x + step - 1, y + step - 1], fill=pal[(x // step) % len(pal)])
    return img


def landscape(w, h, rng, pal):
    img = linear(w, h, pal[4], pal[2], 0)
    d = ImageDraw.Draw(img)
    r = max(3, min(w, h) // 7)
    sx, sy = rng.randint(r, w - r), rng.randint(r, h // 2)
    d.ellipse([sx - r, sy - r, sx + r, sy + r], fill=(255, 220, 90))
    for layer, colour in enumerate([pal[3], pal[0], (30, 40, 50)]):
        base = h * (5 + layer) // 9
        pts = [(0, h)]
        for x in range(0, w + 20, max(6, w // 8)):
            pts.append((x, base - rng.randint(0, h // 4)))
        pts.append((w, h))
        d.polygon(pts, fill=colour)
    return img


def spiral(w, h, rng, pal):
    img = radial(w, h, pal[1], pal[3])
    d = ImageDraw.Draw(img)
    cx, cy = w / 2, h / 2
    turns = rng.randint(3, 6)
    pts = []
    for i in range(turns * 60):
        a = i / 60 * 2 * math.pi
        rad = i / (turns * 60) * min(w, h) / 2
        pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
    d.line(pts, fill=pal[0], width=max(1, min(w, h) // 25))
    return img


PAINTERS = [shapes, mondrian, rings, stripes, checker, landscape, spiral, mandel]


def picture(rng, w, h):
    pal = rng.choice(PALETTES)
    return rng.choice(PAINTERS)(w, h, rng, pal)


def save_gif(img, path, interlace, transparent, rng):
    # Flat pictures keep small files: an adaptive palette without dithering.
    colours = rng.choice([16, 32, 64])
    p = img.convert("P", palette=Image.ADAPTIVE, colors=colours, dither=Image.NONE)
    options = {"interlace": interlace, "optimize": False}
    if transparent:
        options["transparency"] = 0
    p.save(path, "GIF", **options)


def save_animated(rng, w, h, path):
    pal = rng.choice(PALETTES)
    frames = []
    for i in range(8):
        img = Image.new("RGB", (w, h), pal[1])
        d = ImageDraw.Draw(img)
        r = w // 6 + i * w // 24
        d.ellipse([w // 2 - r, h // 2 - r, w // 2 + r, h // 2 + r], fill=pal[i % len(pal)])
        d.rectangle([0, h - h // 8, w * (i + 1) // 8, h], fill=pal[0])
        frames.append(img.convert("P", palette=Image.ADAPTIVE, colors=16, dither=Image.NONE))
    frames[0].save(path, "GIF", save_all=True, append_images=frames[1:], duration=150, loop=0, interlace=False)


def save_jpeg(img, path, kind, rng):
    quality = rng.choice([70, 78, 85])
    if kind == "grey":
        img.convert("L").save(path, "JPEG", quality=quality)
    elif kind == "progressive":
        img.save(path, "JPEG", quality=quality, progressive=True)
    elif kind == "cmyk":
        img.convert("CMYK").save(path, "JPEG", quality=quality)
    else:
        img.save(path, "JPEG", quality=quality)


def make_pictures(rng):
    """Writes the pictures; returns, for each section, the list of (path from web root, w, h)."""
    plan = {}
    # Each section gets its own folder of pictures, some pictures live beside the pages.
    kinds = (["gif-interlaced"] * 5 + ["gif-plain"] * 4 + ["gif-transparent"] * 3 + ["jpeg"] * 6 +
             ["jpeg-progressive"] * 3 + ["jpeg-grey"] * 2 + ["jpeg-cmyk"])
    sizes = [24, 32, 40, 48, 64, 80, 96, 120, 150, 180, 220, 260, 300, 340, 400]
    counter = 0
    for section in list(SECTIONS) + ["shared"]:
        entries = []
        count = 16 if section != "shared" else 10
        for i in range(count):
            kind = rng.choice(kinds)
            w = rng.choice(sizes)
            h = max(24, min(400, int(w * rng.choice([0.5, 0.75, 1.0, 1.0, 1.33, 1.6]))))
            if kind.startswith("gif") and w * h > 260 * 260:
                w, h = w * 2 // 3, h * 2 // 3
            folder = f"{section}/pictures" if i % 3 else section
            if section == "shared":
                folder = "images/shared"
            os.makedirs(os.path.join(WEB, folder), exist_ok=True)
            counter += 1
            stem = f"{rng.choice(WORDS)}-{counter:03d}"
            if kind.startswith("gif"):
                suffix = ".GIF" if counter % 7 == 0 else ".gif"
            else:
                suffix = ".JPG" if counter % 6 == 0 else ".jpg"
            rel = f"{folder}/{stem}{suffix}"
            img = picture(rng, w, h)
            path = os.path.join(WEB, rel)
            if kind == "gif-interlaced":
                save_gif(img, path, True, False, rng)
            elif kind == "gif-plain":
                save_gif(img, path, False, False, rng)
            elif kind == "gif-transparent":
                save_gif(img, path, rng.random() < 0.5, True, rng)
            else:
                save_jpeg(img, path, {"jpeg": "plain", "jpeg-progressive": "progressive", "jpeg-grey": "grey",
                                      "jpeg-cmyk": "cmyk"}[kind], rng)
            entries.append((rel, w, h))
        plan[section] = entries
    anim = "images/shared/spinner-anim.gif"
    save_animated(rng, 96, 96, os.path.join(WEB, anim))
    plan["shared"].append((anim, 96, 96))
    return plan


def relative(from_dir, target):
    """The path of target (from the web root) as seen from a page in from_dir."""
    return os.path.relpath(target, from_dir or ".").replace(os.sep, "/")


def sentence(rng):
    words = [rng.choice(WORDS) for _ in range(rng.randint(8, 16))]
    return " ".join(words).capitalize() + "."


def page_html(title, heading_id, body_lines):
    head = [
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">",
        "<HTML>",
        "<HEAD>",
        f"<TITLE>{title}</TITLE>",
        "</HEAD>",
        "<BODY BGCOLOR=\"#FFFFFF\">",
        f"<H1><A NAME=\"{heading_id}\">{title}</A></H1>",
    ]
    return "\n".join(head + body_lines + ["</BODY>", "</HTML>", ""])


def img_line(rng, src, w, h):
    alt = rng.choice(WORDS)
    if rng.random() < 0.3:
        return f"<img src=\"{src}\" width={w} height={h} alt=\"{alt}\">"
    if rng.random() < 0.2:
        return f"<IMG SRC={src} WIDTH={w} HEIGHT={h}>"
    return f"<IMG SRC=\"{src}\" WIDTH=\"{w}\" HEIGHT=\"{h}\" ALT=\"{alt}\">"


def link_line(rng, href, text):
    if rng.random() < 0.25:
        return f"<a href=\"{href}\">{text}</a><BR>"
    if rng.random() < 0.1:
        return f"<A HREF='{href}'>{text}</A><BR>"
    return f"<A HREF=\"{href}\">{text}</A><BR>"


def make_pages(rng, plan):
    sections = list(SECTIONS)
    pages = []  # (path from web root) of every page written
    all_pages = {s: [f"{s}/index.html"] + [f"{s}/page{i}.html" for i in range(1, PAGES_PER_SECTION)]
                 for s in sections}
    # Other sites on this machine's loopback addresses, where nothing listens: the crawl files
    # them as other hosts and fails fast, and never leaves the machine.
    outside = ["http://127.0.0.2/", "http://127.0.0.3/gallery.html", "http://localhost:9/pictures/index.html"]
    dead = ["missing.html", "/gone/away.html", "../nowhere/page.html", "old-page.html#top"]

    for s in sections:
        pictures = plan[s]
        shared = plan["shared"]
        seen = set()
        for n, page in enumerate(all_pages[s]):
            folder = os.path.dirname(page)
            title = f"{SECTIONS[s]} {'index' if n == 0 else n}"
            body = [f"<P>{sentence(rng)}</P>"]
            shown = rng.sample(pictures, k=min(len(pictures), rng.randint(3, 5)))
            if rng.random() < 0.5:
                shown.append(rng.choice(shared))
            if n == 0:
                shown = pictures[:6]
            if n == len(all_pages[s]) - 1:
                # The last page of a section shows whatever the others left out.
                shown += [p for p in pictures if p[0] not in seen and p not in shown]
            seen.update(p[0] for p in shown)
            for rel, w, h in shown:
                body.append(img_line(rng, relative(folder, rel), w, h))
                body.append(f"<P>{sentence(rng)}</P>")
            body.append("<H2>Elsewhere</H2>")
            # Neighbours in the section, relative.
            for other in rng.sample(all_pages[s], k=3):
                if other != page:
                    body.append(link_line(rng, relative(folder, other), os.path.basename(other)))
            # Another section, with parent steps.
            target = rng.choice(all_pages[rng.choice(sections)])
            body.append(link_line(rng, relative(folder, target), "Across the web"))
            # Root-relative, sometimes with a fragment.
            target = rng.choice(all_pages[rng.choice(sections)])
            frag = "#top" if rng.random() < 0.5 else ""
            body.append(link_line(rng, "/" + target + frag, "From the top"))
            body.append(link_line(rng, "/index.html#contents", "Home"))
            if n % 3 == 1:
                body.append(link_line(rng, rng.choice(dead), "An old page"))
            if n == 2:
                body.append(link_line(rng, rng.choice(outside), "Another site"))
            if n == 3:
                # A picture as a link target is never crawled as a page.
                rel = pictures[-1][0]
                body.append(link_line(rng, relative(folder, rel), "Full size"))
            write(page, page_html(title, "top", body))
            pages.append(page)

    # A frameset and its two frames.
    write("frames/index.html", "\n".join([
        "<HTML>", "<HEAD><TITLE>Frames</TITLE></HEAD>", "<FRAMESET COLS=\"30%,70%\">",
        "<FRAME SRC=\"menu.html\" NAME=\"menu\">", "<FRAME SRC=\"../gardens/page1.html\" NAME=\"main\">",
        "</FRAMESET>", "</HTML>", ""]))
    menu = []
    for s in sections:
        menu.append(link_line(rng, f"/{s}/index.html", SECTIONS[s]))
    menu.append(img_line(rng, "../" + plan["shared"][-1][0], 96, 96))
    write("frames/menu.html", page_html("Menu", "top", menu))
    pages += ["frames/index.html", "frames/menu.html"]

    # The home page: every section, the frames, the shared pictures.
    body = ["<P>A small web to wander: each section shows its own pictures.</P>", "<A NAME=\"contents\"></A>"]
    for s in sections:
        body.append(link_line(rng, f"{s}/index.html", SECTIONS[s]))
    body.append(link_line(rng, "frames/index.html", "The same in frames"))
    body.append(link_line(rng, "about.html#who", "About this web"))
    for rel, w, h in plan["shared"]:
        body.append(img_line(rng, rel, w, h))
    body.append(link_line(rng, outside[0], "Somewhere else"))
    write("index.html", page_html("Sample web", "top", body))
    write("about.html", page_html("About", "who", [
        f"<P>{sentence(rng)}</P>",
        link_line(rng, "index.html", "Back home"),
        link_line(rng, "archive/1998/index.html", "The archive"),
        img_line(rng, plan["shared"][0][0], plan["shared"][0][1], plan["shared"][0][2]),
    ]))
    pages += ["index.html", "about.html"]
    return pages


def write(rel, text):
    path = os.path.join(WEB, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main():
    if os.path.isdir(WEB):
        shutil.rmtree(WEB)
    os.makedirs(WEB)
    rng = random.Random(1998)
    plan = make_pictures(rng)
    pages = make_pages(rng, plan)
    pictures = sum(len(v) for v in plan.values())
    print(f"{len(pages)} pages, {pictures} pictures in {WEB}")


if __name__ == "__main__":
    main()

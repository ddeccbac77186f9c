#!/usr/bin/env python3
"""Draws the program's pictures into resources/images and resources/icons.

Run it by hand from anywhere with a Python 3 that has Pillow (Debian:
python3-pil) and the WenQuanYi Micro Hei font (fonts-wqy-microhei); commit what
it writes. The outputs are deterministic, so running it again without changes
to this script leaves the files as they are.

    images/imgzelkware.gif   180 x 80 GIF89a, the home-page picture
    images/winpanelimg1.bmp  185 x 26, 24 bits: white, shading to pale blue
    images/winpanelimg2.bmp  185 x 26, 24 bits: blue shading to lighter blue
    icons/zelksearch.png     256 x 256 program icon, plus -16, -32, -48 sizes,
    icons/zelksearch.svg     the same drawing as vector,
    icons/zelksearch.ico     the sizes in one Windows icon file.
"""

import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
IMAGES = os.path.join(HERE, "images")
ICONS = os.path.join(HERE, "icons")

MAGENTA = (255, 0, 255)

# The program's blues: the dark title bar runs from DEEP_BLUE to LIGHT_BLUE.
DEEP_BLUE = (5, 76, 184)
LIGHT_BLUE = (37, 91, 203)
PALE_BLUE = (198, 211, 247)
INK = (22, 46, 104)

CJK_FONT_CANDIDATES = [
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
    "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc",
]
LATIN_BOLD_CANDIDATES = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
]


def find_font(candidates):
    for path in candidates:
        if os.path.exists(path):
            return path
    sys.exit("no usable font among: " + ", ".join(candidates))


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


# --------------------------------------------------------------------------
# Title bitmaps of the collapsible panels


def mark_corners(img):
    """Magenta in three pixels at each top corner and in the bottom-left pixel.

    The panel takes the bottom-left colour as transparent, so the top corners
    of the title bar come out slightly rounded.
    """
    w, h = img.size
    for xy in [(0, 0), (1, 0), (0, 1),
               (w - 1, 0), (w - 2, 0), (w - 1, 1),
               (0, h - 1)]:
        img.putpixel(xy, MAGENTA)


def title_bitmap(colour_at):
    img = Image.new("RGB", (185, 26))
    for x in range(185):
        c = colour_at(x)
        for y in range(26):
            img.putpixel((x, y), c)
    mark_corners(img)
    return img


def winpanelimg1_colour(x):
    # White over the left half (x 0..91), then an even shade that reaches the
    # pale blue exactly at the last column.
    half = 92
    if x < half:
        return (255, 255, 255)
    return lerp((255, 255, 255), PALE_BLUE, (x - half + 1) / (184 - half + 1))


def winpanelimg2_colour(x):
    return lerp(DEEP_BLUE, LIGHT_BLUE, x / 184)


# --------------------------------------------------------------------------
# The mark: a rounded blue square carrying a white "Z" made of three bars.
# Coordinates are in a 100 x 100 box; draw_mark scales them.

MARK_RADIUS = 20
# The Z: top bar, diagonal, bottom bar (polygons in the 100 x 100 box).
Z_TOP = [(24, 22), (76, 22), (76, 35), (24, 35)]
Z_DIAGONAL = [(62, 35), (76, 35), (38, 65), (24, 65)]
Z_BOTTOM = [(24, 65), (76, 65), (76, 78), (24, 78)]


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    draw = ImageDraw.Draw(img)
    for y in range(h):
        draw.line([(0, y), (w, y)], fill=lerp(top, bottom, y / max(1, h - 1)))
    return img


def draw_mark(canvas, left, top, size):
    """Draws the mark, supersampled, onto an RGBA canvas."""
    s = 8
    big = size * s
    k = big / 100
    gradient = vertical_gradient((big, big), LIGHT_BLUE, DEEP_BLUE).convert("RGBA")
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, big - 1, big - 1],
                                           radius=MARK_RADIUS * k, fill=255)
    mark = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    mark.paste(gradient, (0, 0), mask)
    # A soft highlight over the upper half gives the square some depth.
    shine = Image.new("L", (big, big), 0)
    ImageDraw.Draw(shine).rounded_rectangle([0, 0, big - 1, big // 2],
                                            radius=MARK_RADIUS * k, fill=38)
    shine = Image.composite(shine, Image.new("L", (big, big), 0), mask)
    mark = Image.composite(Image.new("RGBA", (big, big), (255, 255, 255, 255)), mark, shine)
    draw = ImageDraw.Draw(mark)
    for poly in (Z_TOP, Z_DIAGONAL, Z_BOTTOM):
        draw.polygon([(x * k, y * k) for x, y in poly], fill=(255, 255, 255, 255))
    mark = mark.resize((size, size), Image.LANCZOS)
    canvas.alpha_composite(mark, (left, top))


# --------------------------------------------------------------------------
# Home-page picture: the mark beside "Zelk工作室" on a light card.


def imgzelkware():
    w, h = 180, 80
    s = 4
    cjk = find_font(CJK_FONT_CANDIDATES)
    latin = find_font(LATIN_BOLD_CANDIDATES)

    card = vertical_gradient((w * s, h * s), (255, 255, 255), (233, 239, 252)).convert("RGBA")
    draw = ImageDraw.Draw(card)
    draw.rectangle([0, 0, w * s - 1, h * s - 1], outline=(160, 178, 222), width=s)

    # Lettering, drawn large and reduced with the card for clean edges.
    name_font = ImageFont.truetype(cjk, 20 * s)
    sub_font = ImageFont.truetype(latin, 7 * s)
    x0 = 74 * s
    draw.text((x0, 20 * s), "Zelk工作室", font=name_font, fill=INK,
              stroke_width=max(1, s // 3), stroke_fill=INK)
    draw.line([(x0, 48 * s), (w * s - 10 * s, 48 * s)], fill=(120, 146, 212), width=s)
    draw.text((x0 + s, 53 * s), "Z E L K   S T U D I O", font=sub_font, fill=(90, 104, 140))

    card = card.resize((w, h), Image.LANCZOS)
    draw_mark(card, 12, 12, 56)

    # GIF keeps 256 colours at most: an adaptive palette, no dithering, so the
    # flat areas stay flat.
    return card.convert("RGB").quantize(colors=128, method=Image.MEDIANCUT, dither=Image.NONE)


# --------------------------------------------------------------------------
# Program icon: the mark with a magnifying glass over its lower right corner.

GLASS_CENTRE = (64, 62)
GLASS_RADIUS = 20
GLASS_RING = 7
HANDLE_FROM = (78, 77)
HANDLE_TO = (93, 93)
HANDLE_WIDTH = 11

# At 16 pixels the glass is drawn bigger and bolder, or its ring would blur
# into the square.
SMALL_GLASS = dict(centre=(68, 68), radius=23, ring=9, handle_from=(84, 84),
                   handle_to=(94, 94), handle_width=13, square=0.8)


def icon(size):
    s = 8
    big = size * s
    k = big / 100
    glass = SMALL_GLASS if size <= 16 else dict(
        centre=GLASS_CENTRE, radius=GLASS_RADIUS, ring=GLASS_RING, handle_from=HANDLE_FROM,
        handle_to=HANDLE_TO, handle_width=HANDLE_WIDTH, square=0.86)
    canvas = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    # The square leaves room for the glass's handle.
    mark_size = round(big * glass["square"])
    tmp = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw_mark(tmp, 0, 0, mark_size)
    canvas.alpha_composite(tmp)

    draw = ImageDraw.Draw(canvas)
    cx, cy = glass["centre"][0] * k, glass["centre"][1] * k
    r = glass["radius"] * k
    ring = glass["ring"] * k
    handle_from, handle_to = glass["handle_from"], glass["handle_to"]
    # Handle first, so the ring covers its end.
    draw.line([(handle_from[0] * k, handle_from[1] * k), (handle_to[0] * k, handle_to[1] * k)],
              fill=(48, 48, 56, 255), width=round(glass["handle_width"] * k))
    hx, hy = handle_to[0] * k, handle_to[1] * k
    hr = glass["handle_width"] * k / 2
    draw.ellipse([hx - hr, hy - hr, hx + hr, hy + hr], fill=(48, 48, 56, 255))
    # Lens: a pale translucent disc inside an amber ring with a dark outline.
    outline = ring * 0.25
    draw.ellipse([cx - r - outline, cy - r - outline, cx + r + outline, cy + r + outline],
                 fill=(30, 30, 40, 255))
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(255, 186, 40, 255))
    inner = r - ring
    draw.ellipse([cx - inner - outline, cy - inner - outline, cx + inner + outline, cy + inner + outline],
                 fill=(30, 30, 40, 255))
    draw.ellipse([cx - inner, cy - inner, cx + inner, cy + inner], fill=(222, 236, 255, 235))
    if size > 16:
        # Glint on the lens.
        g = inner * 0.55
        draw.arc([cx - g, cy - g, cx + g, cy + g], start=200, end=260, fill=(255, 255, 255, 255),
                 width=max(1, round(2.2 * k)))
    return canvas.resize((size, size), Image.LANCZOS)


def icon_svg():
    """The icon as SVG, from the same geometry (100 x 100 view box)."""
    def pts(poly):
        return " ".join(f"{x},{y}" for x, y in poly)
    m = 86 / 100  # the square's share of the icon, as in icon()

    def scaled(poly):
        return [(round(x * m, 2), round(y * m, 2)) for x, y in poly]
    cx, cy = GLASS_CENTRE
    r = GLASS_RADIUS
    inner = GLASS_RADIUS - GLASS_RING
    outline = GLASS_RING * 0.25
    hexc = "#%02x%02x%02x"
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 100 100">
  <defs>
    <linearGradient id="face" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="{hexc % LIGHT_BLUE}"/>
      <stop offset="1" stop-color="{hexc % DEEP_BLUE}"/>
    </linearGradient>
  </defs>
  <rect x="0" y="0" width="{86}" height="{86}" rx="{MARK_RADIUS * m:.2f}" fill="url(#face)"/>
  <g fill="#ffffff">
    <polygon points="{pts(scaled(Z_TOP))}"/>
    <polygon points="{pts(scaled(Z_DIAGONAL))}"/>
    <polygon points="{pts(scaled(Z_BOTTOM))}"/>
  </g>
  <line x1="{HANDLE_FROM[0]}" y1="{HANDLE_FROM[1]}" x2="{HANDLE_TO[0]}" y2="{HANDLE_TO[1]}"
        stroke="#303038" stroke-width="{HANDLE_WIDTH}" stroke-linecap="round"/>
  <circle cx="{cx}" cy="{cy}" r="{r + outline}" fill="#1e1e28"/>
  <circle cx="{cx}" cy="{cy}" r="{r}" fill="#ffba28"/>
  <circle cx="{cx}" cy="{cy}" r="{inner + outline}" fill="#1e1e28"/>
  <circle cx="{cx}" cy="{cy}" r="{inner}" fill="#deecff" fill-opacity="0.92"/>
</svg>
"""


def main():
    os.makedirs(IMAGES, exist_ok=True)
    os.makedirs(ICONS, exist_ok=True)

    title_bitmap(winpanelimg1_colour).save(os.path.join(IMAGES, "winpanelimg1.bmp"))
    title_bitmap(winpanelimg2_colour).save(os.path.join(IMAGES, "winpanelimg2.bmp"))
    # The comment block makes Pillow write the GIF89a header.
    imgzelkware().save(os.path.join(IMAGES, "imgzelkware.gif"), optimize=False,
                       comment=b"Zelk studio")

    sizes = [16, 32, 48, 256]
    drawn = {n: icon(n) for n in sizes}
    for n in sizes:
        name = "zelksearch.png" if n == 256 else f"zelksearch-{n}.png"
        drawn[n].save(os.path.join(ICONS, name), optimize=True)
    # The smaller drawings go in as they are, not reduced from the large one.
    drawn[256].save(os.path.join(ICONS, "zelksearch.ico"), sizes=[(n, n) for n in sizes],
                    append_images=[drawn[n] for n in sizes if n != 256])
    with open(os.path.join(ICONS, "zelksearch.svg"), "w", encoding="utf-8") as f:
        f.write(icon_svg())


if __name__ == "__main__":
    main()

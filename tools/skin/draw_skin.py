#!/usr/bin/env python3
"""Draws every picture of the skin: the main window's background and button looks, the slider thumb,
the about picture with its cover-up, the program icon and the desktop icons.

Run it from anywhere; it writes into src/platform/skin/ unless --out names another folder.
The output is deterministic: the same Pillow and FreeType give the same bytes.
"""

import argparse
import io
import math
import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_OUT = os.path.join(REPO, "src", "platform", "skin")
FONT_DIR = "/usr/share/fonts/truetype/dejavu"

MAIN_SIZE = (350, 289)
ABOUT_SIZE = (400, 300)
VERSION_TEXT = "Version 1.0.0"
COPYRIGHT_TEXT = "\u00a9 2026 Lumafort"
MAKER_ADDRESS = "www.lumafort.example"
DESKTOP_ICON_SIZES = (16, 32, 48, 64, 128, 256)
ICO_SIZES = (16, 32)

# Element places (left, top, width, height), as the window tables of the program give them.
BUTTONS = {
    "refresh": (40, 48, 47, 21),
    "accept": (87, 48, 47, 21),
    "about": (134, 48, 47, 21),
    "exit": (181, 48, 47, 21),
    "hide": (329, 24, 14, 14),
    "scroll_up": (307, 61, 15, 8),
    "scroll_down": (307, 136, 15, 8),
    "interval_up": (309, 232, 21, 12),
    "interval_down": (309, 244, 21, 13),
    "alt_port": (223, 267, 14, 14),
}
BUTTON_LABELS = {"refresh": "Refresh", "accept": "Accept", "about": "About", "exit": "Exit"}
SERVICE_LINK = (40, 6, 112, 40)
MAKER_LINK = (208, 14, 112, 32)
STATUS_AREA = (40, 70, 265, 64)
SLIDER_TRACK = (310, 72, 10, 62)
SLIDER_SIZE = 10
EDIT_FIELDS = {"Hostname": (179, 184, 118, 15), "Password": (179, 211, 118, 15),
               "Update": (179, 239, 118, 15)}
STATUS_LINE_LEFT = 46
STATUS_LINE_TOPS = (73, 87, 101, 115)
LABEL_LAST_UPDATE = (48, 153)
LABEL_TIME_TO_UPDATE = (204, 153)
ABOUT_SERVICE_LINK = (74, 22, 112, 42)
ABOUT_MAKER_LINK = (72, 152, 185, 57)
COVERUP = (98, 177, 134, 25)

# The palette: deep blue and teal on a light, cool neutral.
NAVY = (21, 45, 77)
NAVY_EDGE = (12, 29, 52)
NAVY_RAISED = (39, 69, 108)
NAVY_HOVER = (62, 98, 146)
BLUE = (30, 96, 170)
BLUE_EDGE = (20, 70, 130)
BLUE_HOVER = (56, 126, 202)
BLUE_HOVER_EDGE = (36, 98, 168)
BLUE_PRESSED = (17, 58, 108)
BLUE_PRESSED_SHADE = (11, 40, 78)
TEAL = (20, 170, 152)
TEAL_EDGE = (12, 128, 115)
TEAL_HOVER = (52, 196, 178)
TEAL_PRESSED = (10, 122, 109)
TEAL_LIGHT = (120, 222, 206)
BODY = (236, 240, 245)
CARD = (248, 250, 252)
WHITE = (255, 255, 255)
RULE = (203, 212, 223)
SHADOW = (222, 228, 235)
FIELD_EDGE = (170, 183, 198)
GROOVE = (224, 230, 237)
TEXT = (28, 40, 56)
MUTED = (98, 114, 134)
HEADER_MUTED = (160, 182, 209)
DISABLED_FILL = (178, 190, 205)
DISABLED_EDGE = (160, 173, 190)
DISABLED_TEXT = (236, 240, 245)
TINT = (226, 237, 250)
TINT_PRESSED = (203, 221, 243)

# Rows cut from each end of a rounded box, by radius, from the outer row inwards. The larger radii
# of the larger picture sets follow a circle in the same manner.
CORNER_INSETS = {0: [], 1: [1], 2: [2, 1], 3: [3, 1, 1], 4: [4, 2, 1, 1], 5: [5, 3, 2, 1, 1]}

# The picture sets by their scale in percent, and the scale as a fraction of the 96-DPI layout.
# The 100 % set lies in the skin folder itself, each larger one in a folder named by its percent.
SCALES = {100: (1, 1), 150: (3, 2), 200: (2, 1)}


def font(name, size):
    """A DejaVu face, laid out by FreeType alone so that the output does not depend on whether
    Pillow was built with a text shaping library."""
    path = os.path.join(FONT_DIR, name + ".ttf")
    if not os.path.exists(path):
        sys.exit("%s is missing: install Debian's fonts-dejavu-core" % path)
    return ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)


class Face:
    """A DejaVu face whose size is given in layout units; each scale gets it at its pixel size.
    `layout` is the face at 1x, whose measures place things in layout units."""

    def __init__(self, name, size):
        self.name, self.size, self.made = name, size, {}
        self.layout = self.at(Canvas.scaled_px(size, (1, 1)))

    def at(self, pixels):
        if pixels not in self.made:
            self.made[pixels] = font(self.name, pixels)
        return self.made[pixels]

    def on(self, canvas):
        return self.at(canvas.px(self.size))


class Canvas:
    """A picture drawn in layout units, the 96-DPI pixels of the window tables, at one scale.
    Every place maps to the pixel its scaled value rounds to, halves up, as the programs scale
    their elements; an edge between two places therefore lands where the program puts it, and
    a picture cut at an element's place has the size the program gives the element."""

    def __init__(self, img, scale=(1, 1)):
        self.img = img
        self.scale = scale

    @classmethod
    def new(cls, size, colour, scale=(1, 1)):
        width, height = (cls.scaled_px(v, scale) for v in size)
        return cls(Image.new("RGB", (width, height), colour), scale)

    @staticmethod
    def scaled_px(value, scale):
        num, den = scale
        return (2 * value * num + den) // (2 * den)

    def px(self, value):
        return self.scaled_px(value, self.scale)

    def unit_scale(self):
        return self.scale[0] == self.scale[1]

    def exact(self, value):
        """Whether a layout place falls on a pixel edge at this scale."""
        return value * self.scale[0] % self.scale[1] == 0

    def line_px(self):
        """The thickness of a one-unit line: whole pixels, so that every line of a kind is as
        thick as every other."""
        return max(1, self.scale[0] // self.scale[1])

    def rect(self, rect):
        x, y, w, h = rect
        left, top = self.px(x), self.px(y)
        return left, top, self.px(x + w) - left, self.px(y + h) - top

    def copy(self):
        return Canvas(self.img.copy(), self.scale)

    def crop(self, rect):
        x, y, w, h = self.rect(rect)
        return self.img.crop((x, y, x + w, y + h))


FONT_BUTTON = Face("DejaVuSansCondensed-Bold", 10)
FONT_CAPTION = Face("DejaVuSans-Bold", 9)
FONT_SMALL_CAPS = Face("DejaVuSans-Bold", 7)
FONT_SMALL = Face("DejaVuSans", 8)
FONT_CHECK_LABEL = Face("DejaVuSans", 9)
FONT_WORDMARK = Face("DejaVuSans-Bold", 15)
FONT_MAKER_MARK = Face("DejaVuSans-Bold", 13)
FONT_ABOUT_TITLE = Face("DejaVuSans-Bold", 15)
FONT_ABOUT_TEXT = Face("DejaVuSans", 10)
FONT_ABOUT_MAKER = Face("DejaVuSans-Bold", 20)
FONT_ABOUT_LINK = Face("DejaVuSans-Bold", 10)


# ---- drawing helpers: places in layout units, pixel-exact at every scale ----

def corner_insets(radius):
    if radius in CORNER_INSETS:
        return CORNER_INSETS[radius]
    return [math.ceil(radius - math.sqrt(radius * radius - (radius - row) ** 2))
            for row in range(radius)]


def box(c, rect, fill, edge=None, radius=0):
    """A filled box with rounded corners cut pixel by pixel, and a one-unit edge when given."""
    x, y, w, h = c.rect(rect)
    r = c.px(radius)
    if edge is not None:
        t = c.line_px()
        _rounded_rows(c.img, (x, y, w, h), edge, r)
        _rounded_rows(c.img, (x + t, y + t, w - 2 * t, h - 2 * t), fill, max(r - t, 0))
    else:
        _rounded_rows(c.img, (x, y, w, h), fill, r)


def _rounded_rows(img, rect, colour, radius):
    x, y, w, h = rect
    if w <= 0 or h <= 0:
        return
    draw = ImageDraw.Draw(img)
    insets = corner_insets(radius)
    for row in range(h):
        inset = 0
        if row < len(insets):
            inset = insets[row]
        elif h - 1 - row < len(insets):
            inset = insets[h - 1 - row]
        if w - 2 * inset > 0:
            draw.line([(x + inset, y + row), (x + w - 1 - inset, y + row)], fill=colour)


def hline(c, x0, x1, y, colour):
    """A one-unit line through the units x0 to x1."""
    draw, top = ImageDraw.Draw(c.img), c.px(y)
    for row in range(top, top + c.line_px()):
        draw.line([(c.px(x0), row), (c.px(x1 + 1) - 1, row)], fill=colour)


def vline(c, x, y0, y1, colour):
    draw, left = ImageDraw.Draw(c.img), c.px(x)
    for column in range(left, left + c.line_px()):
        draw.line([(column, c.px(y0)), (column, c.px(y1 + 1) - 1)], fill=colour)


def fill(c, x0, y0, x1, y1, colour):
    """Fills the units from (x0, y0) to (x1, y1), both included."""
    ImageDraw.Draw(c.img).rectangle([c.px(x0), c.px(y0), c.px(x1 + 1) - 1, c.px(y1 + 1) - 1],
                                    fill=colour)


def box_outline(c, rect, colour):
    x, y, w, h = c.rect(rect)
    ImageDraw.Draw(c.img).rectangle([x, y, x + w - 1, y + h - 1], outline=colour,
                                    width=c.line_px())


def cells(c, left, top, unit, spans, colour):
    """Pixel-art cells of `unit` layout units: spans of (first column, row, last column) from
    (left, top). Crisp where the cells fall on pixel edges; otherwise drawn smooth, so that no
    cell is thicker than its neighbours."""
    if all(c.exact(v) for v in (left, top, unit)):
        for first, row, last in spans:
            fill(c, left + first * unit, top + row * unit, left + (last + 1) * unit - 1,
                 top + (row + 1) * unit - 1, colour)
        return
    columns = max(last for _, _, last in spans) + 1
    rows = max(row for _, row, _ in spans) + 1

    def paint(draw, k):
        u = unit * k
        for first, row, last in spans:
            draw.rectangle([first * u, row * u, (last + 1) * u - 1, (row + 1) * u - 1],
                           fill=colour)
    smooth(c, (left, top, columns * unit, rows * unit), paint)


def text_width(fnt, s):
    return int(fnt.getlength(s))


def cap_top_offset(fnt):
    """Pixels from the drawing origin to the top of a capital letter, so texts align by their caps."""
    return fnt.getbbox("H")[1]


def cap_height(fnt):
    top, bottom = fnt.getbbox("H")[1], fnt.getbbox("H")[3]
    return bottom - top


# Edge coverage is rounded to this many steps, so that anti-aliased text and curves add few
# colours and every picture keeps to its 256-colour palette without loss.
COVERAGE_STEPS = 8


def coarse_coverage(mask):
    top = COVERAGE_STEPS - 1
    return mask.point(lambda v: (v * top + 127) // 255 * 255 // top)


def text_px(img, x, cap_y, s, fnt, colour):
    """Draws s with the top of its capitals at pixel row cap_y."""
    origin = (x, cap_y - cap_top_offset(fnt))
    left, top, right, bottom = ImageDraw.Draw(img).textbbox(origin, s, font=fnt)
    mask = Image.new("L", (right - left, bottom - top), 0)
    ImageDraw.Draw(mask).text((origin[0] - left, origin[1] - top), s, font=fnt, fill=255)
    img.paste(colour, (left, top, right, bottom), coarse_coverage(mask))


def text(c, x, cap_y, s, face, colour):
    """Draws s with the top of its capitals at cap_y."""
    text_px(c.img, c.px(x), c.px(cap_y), s, face.on(c), colour)


def centred_font(c, rect, s, face):
    """The face at this scale for s centred in rect, with its origin in pixels (the left edge and
    the top of its capitals). A larger set takes the face a pixel smaller where its ink would
    otherwise touch the rect's edges."""
    x, y, w, h = c.rect(rect)
    size = c.px(face.size)
    while True:
        fnt = face.at(size)
        width = text_width(fnt, s)
        if width > w - 2:
            raise ValueError("%r does not fit in %d pixels" % (s, w))
        left = x + (w - width + 1) // 2
        ink_left, _, ink_right, _ = fnt.getbbox(s)
        if c.unit_scale() or (left + ink_left > x and left + ink_right < x + w - 1):
            return fnt, left, y + (h - cap_height(fnt) + 1) // 2
        size -= 1


def text_centred(c, rect, s, face, colour, dy=0):
    fnt, x, y = centred_font(c, rect, s, face)
    text_px(c.img, x, y + c.px(dy), s, fnt, colour)


def triangle(c, cx, top, rows, colour, up=True):
    """A crisp triangle, 2*rows-1 units wide at its base, its apex centred on column cx."""
    if c.unit_scale():
        for i in range(rows):
            y = top + i if up else top + rows - 1 - i
            hline(c, cx - i, cx + i, y, colour)
        return

    def paint(draw, k):
        apex, base = (0, rows * k) if up else (rows * k, 0)
        draw.polygon([((rows - 1) * k, apex), (rows * k, apex), ((2 * rows - 1) * k, base),
                      (0, base)], fill=colour)
    smooth(c, (cx - rows + 1, top, 2 * rows - 1, rows), paint)


def smooth(c, rect, painter, scale=4):
    """Paints curves with anti-aliasing: painter draws on a transparent layer scale times larger,
    given the layer's pixels per layout unit."""
    x, y, w, h = c.rect(rect)
    num, den = c.scale
    layer = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    painter(ImageDraw.Draw(layer), scale * num // den)
    layer = layer.resize((w, h), Image.Resampling.BOX)
    c.img.paste(layer, (x, y), coarse_coverage(layer.getchannel("A")))


# ---- the logo: a tower with a lit door, on a rounded blue square ----

# The tower on a 16-pixel grid: rows of (first column, last column) runs.
TOWER_RUNS = [
    (3, [(4, 5), (7, 8), (10, 11)]),
    (4, [(4, 5), (7, 8), (10, 11)]),
    (5, [(4, 11)]),
    (6, [(4, 11)]),
] + [(row, [(5, 10)]) for row in range(7, 14)]
DOOR_RUNS = [(row, [(7, 8)]) for row in range(10, 14)]
# The same tower traced as one outline, clockwise from the top-left merlon, for vector graphics.
TOWER_OUTLINE = "M4 3H6V5H7V3H9V5H10V3H12V7H11V14H5V7H4Z"


def draw_tower(c, left, top, scale, body=WHITE, door=TEAL):
    """The tower at scale units per grid cell; from 2 on, the door's top corners are rounded."""
    for runs, colour in ((TOWER_RUNS, body), (DOOR_RUNS, door)):
        cells(c, left, top, scale, [(first, row, last) for row, spans in runs
                                    for first, last in spans], colour)
    if scale >= 2:
        for x in (left + 7 * scale, left + 9 * scale - 1):
            fill(c, x, top + 10 * scale, x, top + 10 * scale, body)


LOGO_TOP = (46, 124, 204)
LOGO_BOTTOM = (22, 74, 140)
LOGO_CORNER_RATIO = 0.2  # corner radius to edge length, as app icons have it


def vertical_gradient(size, top, bottom):
    img = Image.new("RGBA", (size, size))
    draw = ImageDraw.Draw(img)
    for y in range(size):
        t = y / (size - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        draw.line([(0, y), (size - 1, y)], fill=colour + (255,))
    return img


def logo(size):
    """The product logo as an RGBA picture of size x size pixels (a multiple of 16)."""
    scale = size // 16
    shape = Image.new("L", (size, size), 0)
    if size <= 32:  # small sizes are drawn pixel by pixel, with crisp corners
        box(Canvas(shape), (0, 0, size, size), 255, radius=2 if size == 16 else 4)
        flat = BLUE + (255,) if size == 16 else None
    else:
        k = 4
        big = Image.new("L", (size * k, size * k), 0)
        ImageDraw.Draw(big).rounded_rectangle([0, 0, size * k - 1, size * k - 1],
                                              radius=size * k * LOGO_CORNER_RATIO, fill=255)
        shape = big.resize((size, size), Image.Resampling.BOX)
        flat = None
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    colour = (Image.new("RGBA", (size, size), flat) if flat
              else vertical_gradient(size, LOGO_TOP, LOGO_BOTTOM))
    img.paste(colour, (0, 0), shape)
    if size <= 32:
        draw_tower(Canvas(img), 0, 0, scale, WHITE + (255,), TEAL_LIGHT + (255,))
        return img
    draw_tower(Canvas(img), 0, 0, scale, WHITE + (255,), WHITE + (255,))

    def paint_door(draw, k):
        u = scale * k
        draw.rectangle([7 * u, 11 * u, 9 * u - 1, 14 * u - 1], fill=TEAL_LIGHT)
        draw.ellipse([7 * u, 10 * u, 9 * u - 1, 12 * u - 1], fill=TEAL_LIGHT)
    smooth(Canvas(img), (0, 0, size, size), paint_door)
    return img


def logo_of_any_size(size):
    """The logo at a size that need not be a multiple of 16: drawn at twice that and halved."""
    if size % 16 == 0:
        return logo(size)
    return logo(2 * size).resize((size, size), Image.Resampling.BOX)


# ---- the tray's three looks: the logo with a state mark in its lower right corner ----

TRAY_LOOKS = {
    # name: (fill, edge, glyph rows on the mark's 5 x 5 inside)
    "registered": ((40, 167, 69), (22, 110, 44),
                   [".....", "....W", "...W.", "W.W..", ".W..."]),
    "updating": ((238, 162, 24), (168, 108, 8),
                 [".....", ".....", "W.W.W", ".....", "....."]),
    "failing": ((214, 48, 49), (140, 22, 24),
                ["..W..", "..W..", "..W..", ".....", "..W.."]),
}
# The mark on the 16-pixel grid: a disc of 7 x 7 cells whose outer cells are its edge.
MARK_DISC = ["..XXX..", ".XXXXX.", "XXXXXXX", "XXXXXXX", "XXXXXXX", ".XXXXX.", "..XXX.."]
MARK_LEFT = 9
MARK_TOP = 9


def tray_look(size, look):
    """The tray icon in one of its looks, size x size pixels (16 or 32): crisp cells, as the
    small logo is drawn, so that the mark stays legible at 16 pixels and at 200 %."""
    fill, edge, glyph = TRAY_LOOKS[look]
    scale = size // 16
    img = logo(size)
    draw = ImageDraw.Draw(img)

    def cell(col, row, colour):
        x, y = (MARK_LEFT + col) * scale, (MARK_TOP + row) * scale
        draw.rectangle([x, y, x + scale - 1, y + scale - 1], fill=colour + (255,))

    n = len(MARK_DISC)
    for row in range(n):
        for col in range(n):
            if MARK_DISC[row][col] != "X":
                continue
            inside = (0 < row < n - 1 and 0 < col < n - 1 and MARK_DISC[row - 1][col] == "X"
                      and MARK_DISC[row + 1][col] == "X" and MARK_DISC[row][col - 1] == "X"
                      and MARK_DISC[row][col + 1] == "X")
            cell(col, row, fill if inside else edge)
    for row, line in enumerate(glyph):
        for col, c in enumerate(line):
            if c == "W":
                cell(col + 1, row + 1, WHITE)
    return img


def tray_attention(size):
    """The tray icon registered, with a warning: the amber mark with the exclamation of the failing
    look, so that it reads "it works, but look at this" beside the green, amber and red looks."""
    img = tray_look(size, "updating")
    fill = TRAY_LOOKS["updating"][0]
    glyph = TRAY_LOOKS["failing"][2]
    scale = size // 16
    draw = ImageDraw.Draw(img)
    for row, line in enumerate(glyph):
        for col, c in enumerate(line):
            x, y = (MARK_LEFT + col + 1) * scale, (MARK_TOP + row + 1) * scale
            colour = WHITE if c == "W" else fill
            draw.rectangle([x, y, x + scale - 1, y + scale - 1], fill=colour + (255,))
    return img


def logo_svg():
    """The logo as scalable vector graphics, on the same 16-unit grid as the bitmaps."""
    def hexcolour(c):
        return "#%02x%02x%02x" % c
    return "\n".join([
        '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 16 16">',
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">',
        '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/>'
        % (hexcolour(LOGO_TOP), hexcolour(LOGO_BOTTOM)),
        '</linearGradient></defs>',
        '<rect width="16" height="16" rx="%g" fill="url(#sky)"/>' % (16 * LOGO_CORNER_RATIO),
        '<path d="%s" fill="%s"/>' % (TOWER_OUTLINE, hexcolour(WHITE)),
        '<path d="M7 14V11a1 1 0 0 1 2 0V14z" fill="%s"/>' % hexcolour(TEAL_LIGHT),
        "</svg>",
    ]) + "\n"



def service_mark(c, left, top, diameter):
    """The service's mark: a teal globe ring with one meridian and the equator."""
    def paint(draw, k):
        d = diameter * k
        ring = max(2, int(2 * k))
        draw.ellipse([0, 0, d - 1, d - 1], outline=TEAL_LIGHT, width=ring)
        draw.ellipse([d * 0.28, 0, d * 0.72 - 1, d - 1], outline=TEAL_LIGHT, width=k + k // 2)
        draw.line([(0, d // 2), (d - 1, d // 2)], fill=TEAL_LIGHT, width=k + k // 2)
    smooth(c, (left, top, diameter, diameter), paint)


# ---- the main window ----

# Small glyphs before the fields' captions: a screen for the host, a padlock, a clock.
FIELD_GLYPHS = {
    "Hostname": ["XXXXXXXXX",
                 "X.......X",
                 "X.......X",
                 "X.......X",
                 "X.......X",
                 "XXXXXXXXX",
                 "....X....",
                 "..XXXXX.."],
    "Password": ["...XXX...",
                 "..X...X..",
                 "..X...X..",
                 ".XXXXXXX.",
                 ".XXXXXXX.",
                 ".XXX.XXX.",
                 ".XXX.XXX.",
                 ".XXXXXXX."],
    "Update": ["..XXXXX..",
               ".X.....X.",
               "X...X...X",
               "X...X...X",
               "X...XXX.X",
               "X.......X",
               "X.......X",
               ".X.....X.",
               "..XXXXX.."],
}


def glyph(c, x, y, rows, colour):
    spans = [(dx, dy, dx) for dy, row in enumerate(rows) for dx, cell in enumerate(row)
             if cell == "X"]
    cells(c, x, y, 1, spans, colour)


def draw_push_button(c, name, state):
    """The four push buttons; state is rest, over, on or disabled."""
    x, y, w, h = BUTTONS[name]
    shape = (x + 1, y, w - 2, h)
    fill_colour, edge, label, dy = {
        "rest": (BLUE, BLUE_EDGE, WHITE, 0),
        "over": (BLUE_HOVER, BLUE_HOVER_EDGE, WHITE, 0),
        "on": (BLUE_PRESSED, BLUE_PRESSED_SHADE, WHITE, 1),
        "disabled": (DISABLED_FILL, DISABLED_EDGE, DISABLED_TEXT, 0),
    }[state]
    box(c, shape, fill_colour, edge, radius=3)
    if state == "on":  # an inset shadow along the top instead of the raised bottom edge
        hline(c, x + 3, x + w - 4, y + 1, BLUE_PRESSED_SHADE)
    else:
        hline(c, x + 3, x + w - 4, y + h - 2, edge)
    text_centred(c, (x, y, w, h - 1), BUTTON_LABELS[name], FONT_BUTTON, label, dy)


def draw_hide_button(c, state):
    x, y, w, h = BUTTONS["hide"]
    colour = {"rest": NAVY_RAISED, "over": NAVY_HOVER, "on": TEAL_PRESSED}[state]
    box(c, (x, y, w, h), colour, radius=3)
    d = 1 if state == "on" else 0
    fill(c, x + 4, y + 6 + d, x + 9, y + 7 + d, WHITE)


def draw_scroll_button(c, name, state):
    x, y, w, h = BUTTONS[name]
    arrow = MUTED
    if state == "over":
        box(c, (x, y, w, h), WHITE, radius=2)
        arrow = BLUE
    elif state == "on":
        box(c, (x, y, w, h), BLUE, radius=2)
        arrow = WHITE
    triangle(c, x + w // 2, y + 2, 4, arrow, name == "scroll_up")


def draw_scrollbar(c):
    x, y = BUTTONS["scroll_up"][0] - 1, BUTTONS["scroll_up"][1] - 2
    bottom = BUTTONS["scroll_down"][1] + BUTTONS["scroll_down"][3] + 1
    box(c, (x, y, 17, bottom - y + 1), GROOVE, RULE, radius=3)
    tx, ty, tw, th = SLIDER_TRACK
    cx = tx + tw // 2
    fill(c, cx - 1, ty + 2, cx, ty + th - 3, RULE)
    for name in ("scroll_up", "scroll_down"):
        draw_scroll_button(c, name, "rest")


def draw_slider_thumb(scale=(1, 1)):
    c = Canvas.new((SLIDER_SIZE, SLIDER_SIZE), GROOVE, scale)
    box(c, (0, 0, SLIDER_SIZE, SLIDER_SIZE), BLUE, BLUE_EDGE, radius=2)
    for row in (3, 5):
        hline(c, 3, 6, row + (1 if row == 5 else 0), BLUE_HOVER)
    return c


def draw_interval_button(c, name, state):
    """One half of the interval spinner; the halves share the spinner's frame."""
    x, y, w, h = BUTTONS[name]
    up = name == "interval_up"
    colour, arrow = {"rest": (WHITE, MUTED), "over": (TINT, BLUE), "on": (BLUE, WHITE)}[state]
    if up:
        inner = (x + 1, y + 1, w - 2, h - 1)
        box(c, inner, colour, radius=2)
        fill(c, x + 1, y + h - 3, x + w - 2, y + h - 1, colour)
    else:
        inner = (x + 1, y + 1, w - 2, h - 2)
        box(c, inner, colour, radius=2)
        fill(c, x + 1, y + 1, x + w - 2, y + 3, colour)
    top = y + (h - 4) // 2 + (1 if up else 0)
    triangle(c, x + w // 2, top, 4, arrow, up)


def draw_spinner(c):
    ux, uy, uw, uh = BUTTONS["interval_up"]
    dh = BUTTONS["interval_down"][3]
    box(c, (ux, uy, uw, uh + dh), WHITE, FIELD_EDGE, radius=3)
    for name in ("interval_up", "interval_down"):
        draw_interval_button(c, name, "rest")
    hline(c, ux + 1, ux + uw - 2, BUTTONS["interval_down"][1], RULE)


# The check box's tick: columns of two units each, as (column, lower row).
TICK = [(3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)]


def draw_tick(c, x, y):
    if c.unit_scale():
        cells(c, x, y, 1, [(px, py - 1, px) for px, py in TICK] +
              [(px, py, px) for px, py in TICK], WHITE)
        return

    def paint(draw, k):  # the same tick as one stroke through the columns' middles
        draw.line([(3.5 * k, 7 * k), (5.5 * k, 9 * k), (10.5 * k, 4 * k)], fill=WHITE,
                  width=2 * k, joint="curve")
    smooth(c, (x, y, 14, 14), paint)


def draw_check_box(c, checked, state):
    x, y, w, h = BUTTONS["alt_port"]
    if checked:
        colour = {"rest": TEAL, "over": TEAL_HOVER, "on": TEAL_PRESSED}[state]
        box(c, (x, y, w, h), colour, TEAL_EDGE if state != "over" else TEAL, radius=2)
        draw_tick(c, x, y)
    else:
        colour, edge = {"rest": (WHITE, FIELD_EDGE), "over": (TINT, BLUE_HOVER_EDGE),
                        "on": (TINT_PRESSED, BLUE)}[state]
        box(c, (x, y, w, h), colour, edge, radius=2)


def draw_service_link(c, left, mark_top, diameter, wordmark_face, sub_colour):
    """The service's globe and name in its link area; the program makes the area a link."""
    service_mark(c, left + 2, mark_top, diameter)
    tx = left + diameter + 8
    text(c, tx, mark_top + 1, "nodara", wordmark_face, WHITE)
    text(c, tx + 1, mark_top + cap_height(wordmark_face.layout) + 7, "dynamic DNS", FONT_SMALL,
         sub_colour)


def draw_maker_link(c):
    x, y = MAKER_LINK[:2]
    draw_tower(c, x + 2 - 8, y - 5, 2)  # the tower's grid has blank margins
    tx = x + 30
    text(c, tx, y + 3, "Lumafort", FONT_MAKER_MARK, WHITE)
    text(c, tx + 1, y + 18, "Dynamic DNS", FONT_SMALL, TEAL_LIGHT)


RAIL_WIDTH = 24  # the navy band down the left edge, under the header


def card(c, rect, colour):
    """A panel with a soft one-unit shadow under its bottom edge."""
    x, y, w, h = rect
    hline(c, x + 2, x + w - 3, y + h, SHADOW)
    box(c, rect, colour, RULE, radius=3)


def draw_background(scale=(1, 1)):
    w, h = MAIN_SIZE
    c = Canvas.new(MAIN_SIZE, BODY, scale)
    header_bottom = 40
    fill(c, 0, 0, w - 1, header_bottom, NAVY)
    fill(c, 0, header_bottom, RAIL_WIDTH - 1, h - 1, NAVY)
    hline(c, RAIL_WIDTH - 1, w - 1, header_bottom + 1, TEAL)
    vline(c, RAIL_WIDTH - 1, header_bottom + 1, h - 1, TEAL)
    draw_tower(c, (RAIL_WIDTH - 16) // 2, h - 24, 1, NAVY_RAISED, NAVY_HOVER)
    draw_service_link(c, SERVICE_LINK[0], 9, 24, FONT_WORDMARK, HEADER_MUTED)
    draw_maker_link(c)
    draw_hide_button(c, "rest")

    for name in BUTTON_LABELS:
        draw_push_button(c, name, "rest")

    sx, sy, sw, sh = STATUS_AREA
    card(c, (sx, sy, sw, sh), WHITE)
    draw_scrollbar(c)

    for (lx, ly), caption in ((LABEL_LAST_UPDATE, "LAST UPDATE"),
                              (LABEL_TIME_TO_UPDATE, "NEXT UPDATE")):
        text(c, lx, ly - 9, caption, FONT_SMALL_CAPS, MUTED)

    card_top = 175
    card(c, (sx, card_top, w - sx - 13, h - card_top - 5), CARD)
    for caption, (fx, fy, fw, fh) in EDIT_FIELDS.items():
        box(c, (fx - 1, fy - 1, fw + 2, fh + 2), WHITE, FIELD_EDGE)
        hline(c, fx, fx + fw - 1, fy - 1, MUTED)  # an inset look: darker along the top
        rows = FIELD_GLYPHS[caption]
        glyph(c, sx + 10, fy + (fh - len(rows) + 1) // 2, rows, BLUE)
        text(c, sx + 25, fy + (fh - cap_height(FONT_CAPTION.layout) + 1) // 2, caption,
             FONT_CAPTION, TEXT)
    draw_spinner(c)
    cx, cy, cw, ch = BUTTONS["alt_port"]
    draw_check_box(c, False, "rest")
    text(c, cx + cw + 6, cy + (ch - cap_height(FONT_CHECK_LABEL.layout) + 1) // 2,
         "Alternate port", FONT_CHECK_LABEL, TEXT)

    box_outline(c, (0, 0, w, h), NAVY_EDGE)
    return c


def button_pictures(background):
    """Every button look as a picture of its button's exact size, drawn over the background."""
    looks = {}

    def look(name, painter, rect):
        canvas = background.copy()
        painter(canvas)
        looks[name] = canvas.crop(rect)

    for name in BUTTON_LABELS:
        for state in ("over", "on"):
            look("%s_%s" % (name, state), lambda c, n=name, s=state: draw_push_button(c, n, s),
                 BUTTONS[name])
    look("accept_disabled", lambda c: draw_push_button(c, "accept", "disabled"), BUTTONS["accept"])
    for state in ("over", "on"):
        look("hide_" + state, lambda c, s=state: draw_hide_button(c, s), BUTTONS["hide"])
        for name in ("scroll_up", "scroll_down"):
            look("%s_%s" % (name, state), lambda c, n=name, s=state: draw_scroll_button(c, n, s),
                 BUTTONS[name])
        for name in ("interval_up", "interval_down"):
            look("%s_%s" % (name, state),
                 lambda c, n=name, s=state: draw_interval_button(c, n, s), BUTTONS[name])
        look("alt_port_" + state, lambda c, s=state: draw_check_box(c, False, s),
             BUTTONS["alt_port"])
        look("alt_port_checked_" + state, lambda c, s=state: draw_check_box(c, True, s),
             BUTTONS["alt_port"])
    look("alt_port_checked", lambda c: draw_check_box(c, True, "rest"), BUTTONS["alt_port"])
    return looks


# ---- the about window ----

def draw_about(with_address, scale=(1, 1)):
    """The about picture; without the address it shows the tagline that the cover-up carries."""
    w, h = ABOUT_SIZE
    c = Canvas.new(ABOUT_SIZE, BODY, scale)
    band_bottom, footer_top = 85, 272
    fill(c, 0, 0, w - 1, band_bottom, NAVY)
    hline(c, 0, w - 1, band_bottom + 1, TEAL)
    draw_tower(c, 300, 18, 4, NAVY_RAISED, NAVY_HOVER)  # a quiet watermark in the band
    sx, sy = ABOUT_SERVICE_LINK[:2]
    text(c, sx + 2, sy - 10, "A CLIENT FOR", FONT_SMALL_CAPS, HEADER_MUTED)
    draw_service_link(c, sx, sy + 6, 30, FONT_ABOUT_TITLE, HEADER_MUTED)

    icon = logo_of_any_size(c.px(48))
    c.img.paste(icon, (c.px(14), c.px(100)), icon)
    text(c, 72, 104, "Lumafort Dynamic DNS Service", FONT_ABOUT_TITLE, TEXT)
    text(c, 72, 126, VERSION_TEXT, FONT_ABOUT_TEXT, MUTED)

    mx, my, mw, mh = ABOUT_MAKER_LINK
    box(c, (mx, my, mw, mh), WHITE, RULE, radius=3)
    tower_width, gap = 16, 8
    group = tower_width + gap + text_width(FONT_ABOUT_MAKER.layout, "Lumafort")
    gx = mx + (mw - group) // 2
    draw_tower(c, gx - 8, my - 3, 2, BLUE, TEAL)  # the tower's grid has blank margins
    text(c, gx + tower_width + gap, my + 6, "Lumafort", FONT_ABOUT_MAKER, NAVY)
    if with_address:
        text_centred(c, COVERUP, MAKER_ADDRESS, FONT_ABOUT_LINK, BLUE)
        # The underline, under the address as drawn at this scale.
        fnt, ux, _ = centred_font(c, COVERUP, MAKER_ADDRESS, FONT_ABOUT_LINK)
        tw = text_width(fnt, MAKER_ADDRESS)
        cy, ch = COVERUP[1], COVERUP[3]
        underline_y = c.px(cy + ch // 2 + 6)
        ImageDraw.Draw(c.img).rectangle([ux, underline_y, ux + tw - 1,
                                         underline_y + c.line_px() - 1], fill=BLUE)
    else:
        text_centred(c, COVERUP, "Dynamic DNS Service", FONT_ABOUT_TEXT, MUTED)

    text(c, 72, 226, "Keeps your host name pointed at this machine.", FONT_ABOUT_TEXT, MUTED)
    fill(c, 0, footer_top, w - 1, h - 1, NAVY)
    hline(c, 0, w - 1, footer_top, TEAL)
    text(c, 72, footer_top + 10, COPYRIGHT_TEXT, FONT_ABOUT_TEXT, HEADER_MUTED)
    box_outline(c, (0, 0, w, h), NAVY_EDGE)
    return c


# ---- file formats ----

def palette_of(img):
    """Maps an RGB picture to at most 256 colours: exactly when it has that few, else by merging
    each rarest colour into its nearest more common one. Deterministic by construction."""
    counts = {}
    for colour in img.getdata():
        counts[colour] = counts.get(colour, 0) + 1
    order = sorted(counts, key=lambda c: (-counts[c], c))
    keep, mapping = order[:256], {}
    for colour in order[256:]:
        mapping[colour] = min(keep, key=lambda k: sum((a - b) ** 2 for a, b in zip(colour, k)))
    palette = sorted(keep)
    index = {c: i for i, c in enumerate(palette)}
    pixels = [index[mapping.get(c, c)] for c in img.getdata()]
    return palette, pixels


def rows_bottom_up(pixels, width, height, bits):
    """Pixel rows bottom first, each padded to a multiple of 4 bytes, as BMP and ICO keep them."""
    stride = ((width * bits + 31) // 32) * 4
    out = bytearray()
    for row in range(height - 1, -1, -1):
        line = pixels[row * width:(row + 1) * width]
        if bits == 8:
            data = bytes(line)
        else:
            data = bytearray((width + 7) // 8)
            for i, bit in enumerate(line):
                if bit:
                    data[i // 8] |= 0x80 >> (i % 8)
            data = bytes(data)
        out += data + bytes(stride - len(data))
    return bytes(out)


def info_header(width, height, image_bytes, colours):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, image_bytes, 2835, 2835,
                       colours, 0)


def bmp_bytes(img):
    palette, pixels = palette_of(img.convert("RGB"))
    width, height = img.size
    data = rows_bottom_up(pixels, width, height, 8)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    return head + info_header(width, height, len(data), len(palette)) + table + data


def ico_entry(img):
    """One icon image: a 256-colour picture plus its 1-bit transparency mask, BMP-style."""
    size = img.size[0]
    rgba = img.convert("RGBA")
    opaque = [a >= 128 for *_, a in rgba.getdata()]
    rgb = Image.new("RGB", img.size, (0, 0, 0))
    rgb.paste(rgba.convert("RGB"), mask=Image.frombytes("L", img.size,
                                                         bytes(255 if o else 0 for o in opaque)))
    palette, pixels = palette_of(rgb)
    palette = palette + [(0, 0, 0)] * (256 - len(palette))
    colour_rows = rows_bottom_up(pixels, size, size, 8)
    mask_rows = rows_bottom_up([0 if o else 1 for o in opaque], size, size, 1)
    table = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    header = info_header(size, size * 2, len(colour_rows) + len(mask_rows), 256)
    return header + table + colour_rows + mask_rows


def ico_bytes(images):
    entries = [ico_entry(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for img, data in zip(images, entries):
        size = img.size[0]
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(data), offset)
        offset += len(data)
    return out + b"".join(entries)


def png_bytes(img):
    buffer = io.BytesIO()
    img.save(buffer, "PNG", optimize=False, compress_level=9)
    return buffer.getvalue()


# ---- output ----

def window_pictures(scale):
    """The main window's and the about window's pictures at one scale, by file name."""
    files = {}
    background = draw_background(scale)
    files["background.bmp"] = bmp_bytes(background.img)
    for name, picture in button_pictures(background).items():
        files[name + ".bmp"] = bmp_bytes(picture)
    files["slider.bmp"] = bmp_bytes(draw_slider_thumb(scale).img)
    files["about.bmp"] = bmp_bytes(draw_about(True, scale).img)
    files["coverup.bmp"] = bmp_bytes(draw_about(False, scale).crop(COVERUP))
    return files


def all_pictures():
    """Every output file, by its path under the skin folder, as bytes."""
    files = {}
    for percent, scale in SCALES.items():
        folder = "" if percent == 100 else "%d/" % percent
        for name, data in window_pictures(scale).items():
            files[folder + name] = data
    files["icon.ico"] = ico_bytes([logo(size) for size in ICO_SIZES])
    for look in TRAY_LOOKS:
        files["tray_%s.ico" % look] = ico_bytes([tray_look(size, look) for size in ICO_SIZES])
    files["tray_attention.ico"] = ico_bytes([tray_attention(size) for size in ICO_SIZES])
    for size in DESKTOP_ICON_SIZES:
        path = "icons/%dx%d/apps/lumafort-dns.png" % (size, size)
        files[path] = png_bytes(logo(size))
    files["icons/scalable/apps/lumafort-dns.svg"] = logo_svg().encode()
    return files


SAMPLE_FACE = Face("DejaVuSansCondensed", 11)  # stands in for the program's 8-point window font
SAMPLE_STATUS = ["Lumafort Dynamic DNS Service has been started.",
                 "DNS msg sent at: 12/12/2026 16:40:02",
                 "DNS msg ack received at: 12/12/2026 16:40:02",
                 "Hostname myhost.nodara.example has been registered"]


def with_sample_texts(c):
    """The window as a user sees it, with texts where the program writes them."""
    draw, fnt = ImageDraw.Draw(c.img), SAMPLE_FACE.on(c)
    places = [((STATUS_LINE_LEFT, top), line) for top, line in zip(STATUS_LINE_TOPS, SAMPLE_STATUS)]
    places += [(LABEL_LAST_UPDATE, "12/12/2026 16:40:02"), (LABEL_TIME_TO_UPDATE, "0:14:58 to go")]
    places += [((x + 2, y + 1), value) for (x, y, _, _), value in
               zip(EDIT_FIELDS.values(), ("myhost.nodara.example", "********", "every 15 minutes"))]
    for (x, y), line in places:
        draw.text((c.px(x), c.px(y)), line, font=fnt, fill=(0, 0, 0))
    return c


def preview(path, percent=100):
    """A review sheet of one picture set, enlarged: the window at rest; the same with texts and a
    few hover and pressed looks pasted into their places; the about window and the splash."""
    scale = SCALES[percent]
    background = draw_background(scale)
    looks = button_pictures(background)
    in_use = background.copy()
    for name, button in (("refresh_over", "refresh"), ("accept_disabled", "accept"),
                         ("about_on", "about"), ("scroll_up_over", "scroll_up"),
                         ("interval_up_on", "interval_up"), ("hide_over", "hide"),
                         ("alt_port_checked", "alt_port")):
        in_use.img.paste(looks[name], in_use.rect(BUTTONS[button])[:2])
    thumb_place = in_use.rect((SLIDER_TRACK[0], SLIDER_TRACK[1] + 20, 0, 0))[:2]
    in_use.img.paste(draw_slider_thumb(scale).img, thumb_place)
    with_sample_texts(in_use)
    about = draw_about(True, scale)
    splash = about.copy()
    splash.img.paste(draw_about(False, scale).crop(COVERUP), splash.rect(COVERUP)[:2])
    gap = 10
    main_w, main_h = background.img.size
    about_w, about_h = about.img.size
    sheet = Image.new("RGB", (2 * about_w + gap, main_h + about_h + gap), (90, 90, 90))
    sheet.paste(background.img, (0, 0))
    sheet.paste(in_use.img, (about_w + gap, 0))
    sheet.paste(about.img, (0, main_h + gap))
    sheet.paste(splash.img, (about_w + gap, main_h + gap))
    zoom = 3 if percent == 100 else 2
    sheet.resize((sheet.width * zoom, sheet.height * zoom), Image.Resampling.NEAREST).save(path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder to write the pictures into")
    parser.add_argument("--preview", help="also write an enlarged review sheet to this PNG file")
    parser.add_argument("--preview-scale", type=int, choices=sorted(SCALES), default=100,
                        help="the picture set the review sheet shows, in percent")
    args = parser.parse_args(argv)
    for path, data in sorted(all_pictures().items()):
        full = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data)
    if args.preview:
        preview(args.preview, args.preview_scale)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

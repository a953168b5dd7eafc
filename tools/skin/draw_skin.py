#!/usr/bin/env python3
"""Draws every picture of the skin: the main window's background and button looks, the slider thumb,
the about picture with its cover-up, the program icon and the desktop icons.

Run it from anywhere; it writes into src/platform/skin/ unless --out names another folder.
The output is deterministic: the same Pillow and FreeType give the same bytes.
"""

import argparse
import io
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

# Rows cut from each end of a rounded box, by radius, from the outer row inwards.
CORNER_INSETS = {0: [], 1: [1], 2: [2, 1], 3: [3, 1, 1], 4: [4, 2, 1, 1], 5: [5, 3, 2, 1, 1]}


def font(name, size):
    """A DejaVu face, laid out by FreeType alone so that the output does not depend on whether
    Pillow was built with a text shaping library."""
    path = os.path.join(FONT_DIR, name + ".ttf")
    if not os.path.exists(path):
        sys.exit("%s is missing: install Debian's fonts-dejavu-core" % path)
    return ImageFont.truetype(path, size, layout_engine=ImageFont.Layout.BASIC)


FONT_BUTTON = font("DejaVuSansCondensed-Bold", 10)
FONT_CAPTION = font("DejaVuSans-Bold", 9)
FONT_SMALL_CAPS = font("DejaVuSans-Bold", 7)
FONT_SMALL = font("DejaVuSans", 8)
FONT_CHECK_LABEL = font("DejaVuSans", 9)
FONT_WORDMARK = font("DejaVuSans-Bold", 15)
FONT_MAKER_MARK = font("DejaVuSans-Bold", 13)
FONT_ABOUT_TITLE = font("DejaVuSans-Bold", 15)
FONT_ABOUT_TEXT = font("DejaVuSans", 10)
FONT_ABOUT_MAKER = font("DejaVuSans-Bold", 20)
FONT_ABOUT_LINK = font("DejaVuSans-Bold", 10)


# ---- drawing helpers, all pixel-exact at 1x ----

def box(img, rect, fill, edge=None, radius=0):
    """A filled box with rounded corners cut pixel by pixel, and a 1-pixel edge when given."""
    x, y, w, h = rect
    if edge is not None:
        _rounded_rows(img, (x, y, w, h), edge, radius)
        _rounded_rows(img, (x + 1, y + 1, w - 2, h - 2), fill, max(radius - 1, 0))
    else:
        _rounded_rows(img, rect, fill, radius)


def _rounded_rows(img, rect, colour, radius):
    x, y, w, h = rect
    if w <= 0 or h <= 0:
        return
    draw = ImageDraw.Draw(img)
    insets = CORNER_INSETS[radius]
    for row in range(h):
        inset = 0
        if row < len(insets):
            inset = insets[row]
        elif h - 1 - row < len(insets):
            inset = insets[h - 1 - row]
        if w - 2 * inset > 0:
            draw.line([(x + inset, y + row), (x + w - 1 - inset, y + row)], fill=colour)


def hline(img, x0, x1, y, colour):
    ImageDraw.Draw(img).line([(x0, y), (x1, y)], fill=colour)


def vline(img, x, y0, y1, colour):
    ImageDraw.Draw(img).line([(x, y0), (x, y1)], fill=colour)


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


def text(img, x, cap_y, s, fnt, colour):
    """Draws s with the top of its capitals at cap_y."""
    origin = (x, cap_y - cap_top_offset(fnt))
    left, top, right, bottom = ImageDraw.Draw(img).textbbox(origin, s, font=fnt)
    mask = Image.new("L", (right - left, bottom - top), 0)
    ImageDraw.Draw(mask).text((origin[0] - left, origin[1] - top), s, font=fnt, fill=255)
    img.paste(colour, (left, top, right, bottom), coarse_coverage(mask))


def text_centred(img, rect, s, fnt, colour, dy=0):
    x, y, w, h = rect
    if text_width(fnt, s) > w - 2:
        raise ValueError("%r does not fit in %d pixels" % (s, w))
    tx = x + (w - text_width(fnt, s) + 1) // 2
    ty = y + (h - cap_height(fnt) + 1) // 2 + dy
    text(img, tx, ty, s, fnt, colour)


def triangle(img, cx, top, rows, colour, up=True):
    """A crisp triangle, 2*rows-1 pixels wide at its base, its apex centred on column cx."""
    for i in range(rows):
        y = top + i if up else top + rows - 1 - i
        hline(img, cx - i, cx + i, y, colour)


def smooth(img, rect, painter, scale=4):
    """Paints curves with anti-aliasing: painter draws on a transparent layer scale times larger."""
    x, y, w, h = rect
    layer = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    painter(ImageDraw.Draw(layer), scale)
    layer = layer.resize((w, h), Image.Resampling.BOX)
    img.paste(layer, (x, y), coarse_coverage(layer.getchannel("A")))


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


def draw_tower(img, left, top, scale, body=WHITE, door=TEAL):
    """The tower at scale pixels per grid unit; from 2 on, the door's top corners are rounded."""
    draw = ImageDraw.Draw(img)
    for runs, colour in ((TOWER_RUNS, body), (DOOR_RUNS, door)):
        for row, spans in runs:
            for first, last in spans:
                draw.rectangle([left + first * scale, top + row * scale,
                                left + (last + 1) * scale - 1, top + (row + 1) * scale - 1],
                               fill=colour)
    if scale >= 2:
        for px in (left + 7 * scale, left + 9 * scale - 1):
            draw.point((px, top + 10 * scale), fill=body)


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
        box(shape, (0, 0, size, size), 255, radius=2 if size == 16 else 4)
        fill = BLUE + (255,) if size == 16 else None
    else:
        k = 4
        big = Image.new("L", (size * k, size * k), 0)
        ImageDraw.Draw(big).rounded_rectangle([0, 0, size * k - 1, size * k - 1],
                                              radius=size * k * LOGO_CORNER_RATIO, fill=255)
        shape = big.resize((size, size), Image.Resampling.BOX)
        fill = None
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    colour = (Image.new("RGBA", (size, size), fill) if fill
              else vertical_gradient(size, LOGO_TOP, LOGO_BOTTOM))
    img.paste(colour, (0, 0), shape)
    if size <= 32:
        draw_tower(img, 0, 0, scale, WHITE + (255,), TEAL_LIGHT + (255,))
        return img
    draw_tower(img, 0, 0, scale, WHITE + (255,), WHITE + (255,))

    def paint_door(draw, k):
        u = scale * k
        draw.rectangle([7 * u, 11 * u, 9 * u - 1, 14 * u - 1], fill=TEAL_LIGHT)
        draw.ellipse([7 * u, 10 * u, 9 * u - 1, 12 * u - 1], fill=TEAL_LIGHT)
    smooth(img, (0, 0, size, size), paint_door)
    return img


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


def service_mark(img, left, top, diameter):
    """The service's mark: a teal globe ring with one meridian and the equator."""
    def paint(draw, k):
        d = diameter * k
        ring = max(2, int(2 * k))
        draw.ellipse([0, 0, d - 1, d - 1], outline=TEAL_LIGHT, width=ring)
        draw.ellipse([d * 0.28, 0, d * 0.72 - 1, d - 1], outline=TEAL_LIGHT, width=k + k // 2)
        draw.line([(0, d // 2), (d - 1, d // 2)], fill=TEAL_LIGHT, width=k + k // 2)
    smooth(img, (left, top, diameter, diameter), paint)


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


def glyph(img, x, y, rows, colour):
    draw = ImageDraw.Draw(img)
    for dy, row in enumerate(rows):
        for dx, cell in enumerate(row):
            if cell == "X":
                draw.point((x + dx, y + dy), fill=colour)


def draw_push_button(img, name, state):
    """The four push buttons; state is rest, over, on or disabled."""
    x, y, w, h = BUTTONS[name]
    shape = (x + 1, y, w - 2, h)
    fill, edge, label, dy = {
        "rest": (BLUE, BLUE_EDGE, WHITE, 0),
        "over": (BLUE_HOVER, BLUE_HOVER_EDGE, WHITE, 0),
        "on": (BLUE_PRESSED, BLUE_PRESSED_SHADE, WHITE, 1),
        "disabled": (DISABLED_FILL, DISABLED_EDGE, DISABLED_TEXT, 0),
    }[state]
    box(img, shape, fill, edge, radius=3)
    if state == "on":  # an inset shadow along the top instead of the raised bottom edge
        hline(img, x + 3, x + w - 4, y + 1, BLUE_PRESSED_SHADE)
    else:
        hline(img, x + 3, x + w - 4, y + h - 2, edge)
    text_centred(img, (x, y, w, h - 1), BUTTON_LABELS[name], FONT_BUTTON, label, dy)


def draw_hide_button(img, state):
    x, y, w, h = BUTTONS["hide"]
    fill = {"rest": NAVY_RAISED, "over": NAVY_HOVER, "on": TEAL_PRESSED}[state]
    box(img, (x, y, w, h), fill, radius=3)
    d = 1 if state == "on" else 0
    ImageDraw.Draw(img).rectangle([x + 4, y + 6 + d, x + 9, y + 7 + d], fill=WHITE)


def draw_scroll_button(img, name, state):
    x, y, w, h = BUTTONS[name]
    arrow = MUTED
    if state == "over":
        box(img, (x, y, w, h), WHITE, radius=2)
        arrow = BLUE
    elif state == "on":
        box(img, (x, y, w, h), BLUE, radius=2)
        arrow = WHITE
    triangle(img, x + w // 2, y + 2, 4, arrow, name == "scroll_up")


def draw_scrollbar(img):
    x, y = BUTTONS["scroll_up"][0] - 1, BUTTONS["scroll_up"][1] - 2
    bottom = BUTTONS["scroll_down"][1] + BUTTONS["scroll_down"][3] + 1
    box(img, (x, y, 17, bottom - y + 1), GROOVE, RULE, radius=3)
    tx, ty, tw, th = SLIDER_TRACK
    cx = tx + tw // 2
    ImageDraw.Draw(img).rectangle([cx - 1, ty + 2, cx, ty + th - 3], fill=RULE)
    for name in ("scroll_up", "scroll_down"):
        draw_scroll_button(img, name, "rest")


def draw_slider_thumb():
    img = Image.new("RGB", (SLIDER_SIZE, SLIDER_SIZE), GROOVE)
    box(img, (0, 0, SLIDER_SIZE, SLIDER_SIZE), BLUE, BLUE_EDGE, radius=2)
    for row in (3, 5):
        hline(img, 3, 6, row + (1 if row == 5 else 0), BLUE_HOVER)
    return img


def draw_interval_button(img, name, state):
    """One half of the interval spinner; the halves share the spinner's frame."""
    x, y, w, h = BUTTONS[name]
    up = name == "interval_up"
    fill, arrow = {"rest": (WHITE, MUTED), "over": (TINT, BLUE), "on": (BLUE, WHITE)}[state]
    if up:
        inner = (x + 1, y + 1, w - 2, h - 1)
        box(img, inner, fill, radius=2)
        ImageDraw.Draw(img).rectangle([x + 1, y + h - 3, x + w - 2, y + h - 1], fill=fill)
    else:
        inner = (x + 1, y + 1, w - 2, h - 2)
        box(img, inner, fill, radius=2)
        ImageDraw.Draw(img).rectangle([x + 1, y + 1, x + w - 2, y + 3], fill=fill)
    top = y + (h - 4) // 2 + (1 if up else 0)
    triangle(img, x + w // 2, top, 4, arrow, up)


def draw_spinner(img):
    ux, uy, uw, uh = BUTTONS["interval_up"]
    dh = BUTTONS["interval_down"][3]
    box(img, (ux, uy, uw, uh + dh), WHITE, FIELD_EDGE, radius=3)
    for name in ("interval_up", "interval_down"):
        draw_interval_button(img, name, "rest")
    hline(img, ux + 1, ux + uw - 2, BUTTONS["interval_down"][1], RULE)


def draw_check_box(img, checked, state):
    x, y, w, h = BUTTONS["alt_port"]
    if checked:
        fill = {"rest": TEAL, "over": TEAL_HOVER, "on": TEAL_PRESSED}[state]
        box(img, (x, y, w, h), fill, TEAL_EDGE if state != "over" else TEAL, radius=2)
        draw = ImageDraw.Draw(img)
        tick = [(3, 7), (4, 8), (5, 9), (6, 8), (7, 7), (8, 6), (9, 5), (10, 4)]
        for px, py in tick:
            draw.rectangle([x + px, y + py - 1, x + px, y + py], fill=WHITE)
    else:
        fill, edge = {"rest": (WHITE, FIELD_EDGE), "over": (TINT, BLUE_HOVER_EDGE),
                      "on": (TINT_PRESSED, BLUE)}[state]
        box(img, (x, y, w, h), fill, edge, radius=2)


def draw_service_link(img, left, mark_top, diameter, wordmark_font, sub_colour):
    """The service's globe and name in its link area; the program makes the area a link."""
    service_mark(img, left + 2, mark_top, diameter)
    tx = left + diameter + 8
    text(img, tx, mark_top + 1, "nodara", wordmark_font, WHITE)
    text(img, tx + 1, mark_top + cap_height(wordmark_font) + 7, "dynamic DNS", FONT_SMALL,
         sub_colour)


def draw_maker_link(img):
    x, y = MAKER_LINK[:2]
    draw_tower(img, x + 2 - 8, y - 5, 2)  # the tower's grid has blank margins
    tx = x + 30
    text(img, tx, y + 3, "Lumafort", FONT_MAKER_MARK, WHITE)
    text(img, tx + 1, y + 18, "Dynamic DNS", FONT_SMALL, TEAL_LIGHT)


RAIL_WIDTH = 24  # the navy band down the left edge, under the header


def card(img, rect, fill):
    """A panel with a soft one-pixel shadow under its bottom edge."""
    x, y, w, h = rect
    hline(img, x + 2, x + w - 3, y + h, SHADOW)
    box(img, rect, fill, RULE, radius=3)


def draw_background():
    w, h = MAIN_SIZE
    img = Image.new("RGB", MAIN_SIZE, BODY)
    draw = ImageDraw.Draw(img)
    header_bottom = 40
    draw.rectangle([0, 0, w - 1, header_bottom], fill=NAVY)
    draw.rectangle([0, header_bottom, RAIL_WIDTH - 1, h - 1], fill=NAVY)
    hline(img, RAIL_WIDTH - 1, w - 1, header_bottom + 1, TEAL)
    vline(img, RAIL_WIDTH - 1, header_bottom + 1, h - 1, TEAL)
    draw_tower(img, (RAIL_WIDTH - 16) // 2, h - 24, 1, NAVY_RAISED, NAVY_HOVER)
    draw_service_link(img, SERVICE_LINK[0], 9, 24, FONT_WORDMARK, HEADER_MUTED)
    draw_maker_link(img)
    draw_hide_button(img, "rest")

    for name in BUTTON_LABELS:
        draw_push_button(img, name, "rest")

    sx, sy, sw, sh = STATUS_AREA
    card(img, (sx, sy, sw, sh), WHITE)
    draw_scrollbar(img)

    for (lx, ly), caption in ((LABEL_LAST_UPDATE, "LAST UPDATE"),
                              (LABEL_TIME_TO_UPDATE, "NEXT UPDATE")):
        text(img, lx, ly - 9, caption, FONT_SMALL_CAPS, MUTED)

    card_top = 175
    card(img, (sx, card_top, w - sx - 13, h - card_top - 5), CARD)
    for caption, (fx, fy, fw, fh) in EDIT_FIELDS.items():
        box(img, (fx - 1, fy - 1, fw + 2, fh + 2), WHITE, FIELD_EDGE)
        hline(img, fx, fx + fw - 1, fy - 1, MUTED)  # an inset look: darker along the top
        rows = FIELD_GLYPHS[caption]
        glyph(img, sx + 10, fy + (fh - len(rows) + 1) // 2, rows, BLUE)
        text(img, sx + 25, fy + (fh - cap_height(FONT_CAPTION) + 1) // 2, caption, FONT_CAPTION,
             TEXT)
    draw_spinner(img)
    cx, cy, cw, ch = BUTTONS["alt_port"]
    draw_check_box(img, False, "rest")
    text(img, cx + cw + 6, cy + (ch - cap_height(FONT_CHECK_LABEL) + 1) // 2, "Alternate port",
         FONT_CHECK_LABEL, TEXT)

    box_outline(img, (0, 0, w, h), NAVY_EDGE)
    return img


def box_outline(img, rect, colour):
    x, y, w, h = rect
    ImageDraw.Draw(img).rectangle([x, y, x + w - 1, y + h - 1], outline=colour)


def crop(img, rect):
    x, y, w, h = rect
    return img.crop((x, y, x + w, y + h))


def button_pictures(background):
    """Every button look as a picture of its button's exact size, drawn over the background."""
    looks = {}

    def look(name, painter, rect):
        canvas = background.copy()
        painter(canvas)
        looks[name] = crop(canvas, rect)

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

def draw_about(with_address):
    """The about picture; without the address it shows the tagline that the cover-up carries."""
    w, h = ABOUT_SIZE
    img = Image.new("RGB", ABOUT_SIZE, BODY)
    draw = ImageDraw.Draw(img)
    band_bottom, footer_top = 85, 272
    draw.rectangle([0, 0, w - 1, band_bottom], fill=NAVY)
    hline(img, 0, w - 1, band_bottom + 1, TEAL)
    draw_tower(img, 300, 18, 4, NAVY_RAISED, NAVY_HOVER)  # a quiet watermark in the band
    sx, sy = ABOUT_SERVICE_LINK[:2]
    text(img, sx + 2, sy - 10, "A CLIENT FOR", FONT_SMALL_CAPS, HEADER_MUTED)
    draw_service_link(img, sx, sy + 6, 30, FONT_ABOUT_TITLE, HEADER_MUTED)

    icon = logo(48)
    img.paste(icon, (14, 100), icon)
    text(img, 72, 104, "Lumafort Dynamic DNS Service", FONT_ABOUT_TITLE, TEXT)
    text(img, 72, 126, VERSION_TEXT, FONT_ABOUT_TEXT, MUTED)

    mx, my, mw, mh = ABOUT_MAKER_LINK
    box(img, (mx, my, mw, mh), WHITE, RULE, radius=3)
    tower_width, gap = 16, 8
    group = tower_width + gap + text_width(FONT_ABOUT_MAKER, "Lumafort")
    gx = mx + (mw - group) // 2
    draw_tower(img, gx - 8, my - 3, 2, BLUE, TEAL)  # the tower's grid has blank margins
    text(img, gx + tower_width + gap, my + 6, "Lumafort", FONT_ABOUT_MAKER, NAVY)
    cx, cy, cw, ch = COVERUP
    if with_address:
        text_centred(img, (cx, cy, cw, ch), MAKER_ADDRESS, FONT_ABOUT_LINK, BLUE)
        tw = text_width(FONT_ABOUT_LINK, MAKER_ADDRESS)
        ux = cx + (cw - tw + 1) // 2
        hline(img, ux, ux + tw - 1, cy + ch // 2 + 6, BLUE)
    else:
        text_centred(img, (cx, cy, cw, ch), "Dynamic DNS Service", FONT_ABOUT_TEXT, MUTED)

    text(img, 72, 226, "Keeps your host name pointed at this machine.", FONT_ABOUT_TEXT, MUTED)
    draw.rectangle([0, footer_top, w - 1, h - 1], fill=NAVY)
    hline(img, 0, w - 1, footer_top, TEAL)
    text(img, 72, footer_top + 10, COPYRIGHT_TEXT, FONT_ABOUT_TEXT, HEADER_MUTED)
    box_outline(img, (0, 0, w, h), NAVY_EDGE)
    return img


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

def all_pictures():
    """Every output file, by its path under the skin folder, as bytes."""
    files = {}
    background = draw_background()
    files["background.bmp"] = bmp_bytes(background)
    for name, picture in button_pictures(background).items():
        files[name + ".bmp"] = bmp_bytes(picture)
    files["slider.bmp"] = bmp_bytes(draw_slider_thumb())
    files["about.bmp"] = bmp_bytes(draw_about(True))
    files["coverup.bmp"] = bmp_bytes(crop(draw_about(False), COVERUP))
    files["icon.ico"] = ico_bytes([logo(size) for size in ICO_SIZES])
    for look in TRAY_LOOKS:
        files["tray_%s.ico" % look] = ico_bytes([tray_look(size, look) for size in ICO_SIZES])
    files["tray_attention.ico"] = ico_bytes([tray_attention(size) for size in ICO_SIZES])
    for size in DESKTOP_ICON_SIZES:
        path = "icons/%dx%d/apps/lumafort-dns.png" % (size, size)
        files[path] = png_bytes(logo(size))
    files["icons/scalable/apps/lumafort-dns.svg"] = logo_svg().encode()
    return files


SAMPLE_FONT = font("DejaVuSansCondensed", 11)  # stands in for the program's 8-point window font
SAMPLE_STATUS = ["Lumafort Dynamic DNS Service has been started.",
                 "DNS msg sent at: 12/12/2026 16:40:02",
                 "DNS msg ack received at: 12/12/2026 16:40:02",
                 "Hostname myhost.nodara.example has been registered"]


def with_sample_texts(img):
    """The window as a user sees it, with texts where the program writes them."""
    for top, line in zip(STATUS_LINE_TOPS, SAMPLE_STATUS):
        ImageDraw.Draw(img).text((STATUS_LINE_LEFT, top), line, font=SAMPLE_FONT, fill=(0, 0, 0))
    for (x, y), label in ((LABEL_LAST_UPDATE, "12/12/2026 16:40:02"),
                          (LABEL_TIME_TO_UPDATE, "0:14:58 to go")):
        ImageDraw.Draw(img).text((x, y), label, font=SAMPLE_FONT, fill=(0, 0, 0))
    for (x, y, _, _), value in zip(EDIT_FIELDS.values(),
                                   ("myhost.nodara.example", "********", "every 15 minutes")):
        ImageDraw.Draw(img).text((x + 2, y + 1), value, font=SAMPLE_FONT, fill=(0, 0, 0))
    return img


def preview(path):
    """A review sheet at 3x: the window at rest; the same with texts and a few hover and pressed
    looks pasted into their places; the about window and the splash."""
    background = draw_background()
    looks = button_pictures(background)
    in_use = background.copy()
    for name, button in (("refresh_over", "refresh"), ("accept_disabled", "accept"),
                         ("about_on", "about"), ("scroll_up_over", "scroll_up"),
                         ("interval_up_on", "interval_up"), ("hide_over", "hide"),
                         ("alt_port_checked", "alt_port")):
        in_use.paste(looks[name], BUTTONS[button][:2])
    in_use.paste(draw_slider_thumb(), (SLIDER_TRACK[0], SLIDER_TRACK[1] + 20))
    with_sample_texts(in_use)
    about = draw_about(True)
    splash = about.copy()
    splash.paste(crop(draw_about(False), COVERUP), COVERUP[:2])
    gap = 10
    sheet = Image.new("RGB", (2 * ABOUT_SIZE[0] + gap, MAIN_SIZE[1] + ABOUT_SIZE[1] + gap),
                      (90, 90, 90))
    sheet.paste(background, (0, 0))
    sheet.paste(in_use, (ABOUT_SIZE[0] + gap, 0))
    sheet.paste(about, (0, MAIN_SIZE[1] + gap))
    sheet.paste(splash, (ABOUT_SIZE[0] + gap, MAIN_SIZE[1] + gap))
    sheet.resize((sheet.width * 3, sheet.height * 3), Image.Resampling.NEAREST).save(path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=DEFAULT_OUT, help="folder to write the pictures into")
    parser.add_argument("--preview", help="also write a 3x review sheet to this PNG file")
    args = parser.parse_args(argv)
    for path, data in sorted(all_pictures().items()):
        full = os.path.join(args.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as out:
            out.write(data)
    if args.preview:
        preview(args.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

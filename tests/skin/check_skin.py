#!/usr/bin/env python3
"""Checks the committed skin: every picture the window tables name exists in each picture set (1x,
1.5x, 2x) with its element's size at that scale, 8 bits per pixel and a palette of at most 256
colours; the icon and the tray's three looks each hold 16x16 and 32x32 256-colour BMP-style
images; and the drawing script reproduces every committed file byte for byte."""

import importlib.util
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
from xml.etree import ElementTree

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SKIN = os.path.join(REPO, "src", "platform", "skin")
LAYOUT = os.path.join(REPO, "src", "ui", "window_layout.h")
SCRIPT = os.path.join(REPO, "tools", "skin", "draw_skin.py")
ABOUT_SIZE = (400, 300)
# The picture sets: their folders under the skin and their scales as fractions of the layout.
SCALES = {"": (1, 1), "150": (3, 2), "200": (2, 1)}
DESKTOP_ICON_SIZES = (16, 32, 48, 64, 128, 256)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def layout_source():
    with open(LAYOUT, encoding="utf-8") as f:
        return f.read()


def snake(camel):
    return re.sub(r"(?<!^)([A-Z])", r"_\1", camel).lower()


def px(value, scale):
    """A layout place in pixels at a scale: rounded half up, as the programs scale elements."""
    num, den = scale
    return (2 * value * num + den) // (2 * den)


def scaled_rect(rect, scale):
    left, top, width, height = rect
    x, y = px(left, scale), px(top, scale)
    return x, y, px(left + width, scale) - x, px(top + height, scale) - y


def button_rects(source):
    """Button picture prefix (refresh, scroll_up, ...) to the button's place and size."""
    found = re.findall(
        r'"Image_(\w+)Button",\s*\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\}', source)
    return {snake(name): tuple(int(v) for v in rect) for name, *rect in found}


def picture_names(source):
    body = re.search(r"PictureName\(Picture picture\).*?\{(.*?)\};", source, re.S).group(1)
    return re.findall(r'"(\w+)"', body)


def expected_sizes(scale=(1, 1)):
    """Every .bmp of a picture set and its size, as the window tables give them at its scale."""
    source = layout_source()
    buttons = button_rects(source)

    def constant(name):
        return int(re.search(r"%s = (\d+);" % name, source).group(1))

    def size(rect):
        return scaled_rect(rect, scale)[2:]

    coverup = re.search(r"kAboutCoverupRect = \{(\d+), (\d+), (\d+), (\d+)\}", source)
    slider = constant("kSliderSizePx")
    sizes = {
        "background": size((0, 0, constant("kMainClientWidthPx"),
                            constant("kMainClientHeightPx"))),
        "slider": size((0, 0, slider, slider)),
        "about": size((0, 0) + ABOUT_SIZE),
        "coverup": size(tuple(int(v) for v in coverup.groups())),
    }
    for name in picture_names(source):
        owner = max((b for b in buttons if name.startswith(b + "_")), key=len)
        sizes[name] = size(buttons[owner])
    return sizes


def bmp_facts(data):
    """Width, height, bits per pixel, compression, palette length and pixel indices of a BMP."""
    magic, file_size, _, _, offset = struct.unpack_from("<2sIHHI", data, 0)
    (header_size, width, height, planes, bits, compression, _, _, _, used,
     _) = struct.unpack_from("<IiiHHIIiiII", data, 14)
    assert magic == b"BM" and header_size == 40 and planes == 1, "not a BITMAPINFOHEADER bitmap"
    assert file_size == len(data), "file size field %d, file %d" % (file_size, len(data))
    colours = used or (1 << bits if bits <= 8 else 0)
    assert offset == 14 + 40 + 4 * colours, "pixel data does not follow the palette"
    stride = (abs(width) * bits + 31) // 32 * 4
    assert len(data) - offset == stride * abs(height), "pixel data has the wrong length"
    pixels = bytearray()
    for row in range(abs(height)):
        start = offset + row * stride
        pixels += data[start:start + abs(width)]
    return width, height, bits, compression, colours, pixels


class Bitmap:
    """An 8-bit bitmap's colours, read by row and column from the top-left corner."""

    def __init__(self, path):
        data = read(path)
        self.width, self.height, _, _, colours, pixels = bmp_facts(data)
        table = data[54:54 + 4 * colours]
        palette = [tuple(table[i + 2 - c] for c in range(3)) for i in range(0, len(table), 4)]
        self.rows = [[palette[i] for i in pixels[r * self.width:(r + 1) * self.width]]
                     for r in range(self.height)][::-1]

    def area(self, left, top, width, height):
        return [row[left:left + width] for row in self.rows[top:top + height]]


def contrast(first, second):
    """The contrast ratio of two colours, from their relative luminance (WCAG 2)."""
    def luminance(colour):
        def channel(value):
            value /= 255
            return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4
        r, g, b = (channel(v) for v in colour)
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    lighter, darker = sorted((luminance(first), luminance(second)), reverse=True)
    return (lighter + 0.05) / (darker + 0.05)


def rects(source, pattern):
    return [tuple(int(v) for v in m) for m in re.findall(
        pattern + r",\s*\{\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)\s*\}", source)]


class PictureTest(unittest.TestCase):
    def test_every_bitmap_has_its_elements_size_and_a_256_colour_palette(self):
        self.assertIn("alt_port_checked_on", expected_sizes())
        self.assertEqual(expected_sizes()["interval_down_on"], (21, 13))
        # The window at 150 % and 200 %, and a button whose edges fall between pixels at 150 %.
        self.assertEqual(expected_sizes((3, 2))["background"], (525, 434))
        self.assertEqual(expected_sizes((2, 1))["background"], (700, 578))
        self.assertEqual(expected_sizes((3, 2))["accept_on"], (70, 32))
        for folder, scale in SCALES.items():
            for name, (width, height) in sorted(expected_sizes(scale).items()):
                with self.subTest(folder=folder, picture=name):
                    data = read(os.path.join(SKIN, folder, name + ".bmp"))
                    w, h, bits, compression, colours, pixels = bmp_facts(data)
                    self.assertEqual((w, h), (width, height))
                    self.assertEqual((bits, compression), (8, 0))
                    self.assertLessEqual(colours, 256)
                    self.assertLess(max(pixels), colours, "a pixel points past the palette")

    def test_no_stray_bitmaps(self):
        for folder in SCALES:
            with self.subTest(folder=folder):
                names = {f[:-4] for f in os.listdir(os.path.join(SKIN, folder))
                         if f.endswith(".bmp")}
                self.assertEqual(names, set(expected_sizes()))

    def test_icon_holds_16_and_32_pixel_256_colour_bitmap_images(self):
        for name in ("icon", "tray_registered", "tray_updating", "tray_failing",
                     "tray_attention"):
            with self.subTest(name):
                self.check_icon(read(os.path.join(SKIN, name + ".ico")))

    def check_icon(self, data):
        reserved, kind, count = struct.unpack_from("<HHH", data, 0)
        self.assertEqual((reserved, kind), (0, 1))
        found = set()
        for i in range(count):
            w, h, palette, _, planes, bits, length, offset = struct.unpack_from(
                "<BBBBHHII", data, 6 + 16 * i)
            image = data[offset:offset + length]
            self.assertEqual(len(image), length, "entry runs past the end of the file")
            self.assertNotEqual(image[:4], b"\x89PNG", "PNG entries do not load everywhere")
            header = struct.unpack_from("<IiiHHI", image, 0)
            self.assertEqual(header, (40, w, 2 * h, 1, 8, 0))
            stride, mask_stride = (w + 3) // 4 * 4, (w + 31) // 32 * 4
            self.assertEqual(length, 40 + 4 * 256 + (stride + mask_stride) * h)
            self.assertEqual((palette, planes, bits), (0, 1, 8))
            found.add((w, h))
        self.assertEqual(found, {(16, 16), (32, 32)})

    def test_desktop_icons_have_their_folders_size(self):
        for size in DESKTOP_ICON_SIZES:
            with self.subTest(size=size):
                path = os.path.join(SKIN, "icons", "%dx%d" % (size, size), "apps",
                                    "lumafort-dns.png")
                data = read(path)
                self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(struct.unpack_from(">II", data, 16), (size, size))
        svg = ElementTree.fromstring(read(os.path.join(SKIN, "icons", "scalable", "apps",
                                                       "lumafort-dns.svg")))
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        self.assertEqual(svg.get("viewBox"), "0 0 16 16")


class LookTest(unittest.TestCase):
    """The program draws texts and edit controls over the background, and swaps button looks, in
    every picture set."""

    @classmethod
    def setUpClass(cls):
        cls.source = layout_source()
        cls.backgrounds = {folder: Bitmap(os.path.join(SKIN, folder, "background.bmp"))
                           for folder in SCALES}

    def colours_in(self, folder, rect):
        area = self.backgrounds[folder].area(*scaled_rect(rect, SCALES[folder]))
        return {colour for row in area for colour in row}

    def test_edit_field_places_are_pure_white(self):
        fields = rects(self.source, r'"Edit_\w+"')
        self.assertEqual(len(fields), 3)
        for folder in SCALES:
            for rect in fields:
                with self.subTest(folder=folder, field=rect):
                    self.assertEqual(self.colours_in(folder, rect), {(255, 255, 255)})

    def test_places_of_drawn_texts_are_plain(self):
        line_left = int(re.search(r"kStatusLineLeftPx = (\d+);", self.source).group(1))
        tops = [int(t) for t in re.search(r"kStatusLineTopsPx = \{([\d, ]+)\}",
                                          self.source).group(1).split(",")]
        height = int(re.search(r"kStatusLineHeightPx = (\d+);", self.source).group(1))
        places = [(line_left, top, 250, height) for top in tops]
        # The two labels size themselves to their text: a time stamp, and "h:mm:ss to go".
        label_widths = {"Label_LastUpdateTime": 140, "Label_TimeToUpdate": 90}
        for name, width in label_widths.items():
            left, top = re.search(r'"%s", (\d+), (\d+),' % name, self.source).groups()
            places.append((int(left), int(top), width, 13))
        for folder in SCALES:
            for rect in places:
                with self.subTest(folder=folder, place=rect):
                    self.assertEqual(len(self.colours_in(folder, rect)), 1,
                                     "decoration under the text")

    def test_program_texts_contrast_with_their_places(self):
        # The program writes its texts in one colour whatever the user's scheme; each place it
        # writes to keeps a contrast of at least 4.5 to 1 with it.
        with open(os.path.join(REPO, "src", "ui", "skin_colours.h"), encoding="utf-8") as f:
            rgb = int(re.search(r"kSkinTextRgb = 0x([0-9A-Fa-f]{6});", f.read()).group(1), 16)
        text = (rgb >> 16, (rgb >> 8) & 255, rgb & 255)
        line_left = int(re.search(r"kStatusLineLeftPx = (\d+);", self.source).group(1))
        places = rects(self.source, r'"Edit_\w+"') + [(line_left, 73, 250, 13)]
        for folder in SCALES:
            for rect in places:
                with self.subTest(folder=folder, place=rect):
                    for colour in self.colours_in(folder, rect):
                        self.assertGreaterEqual(contrast(colour, text), 4.5)

    def test_every_look_changes_its_button(self):
        buttons = button_rects(self.source)
        for folder, scale in SCALES.items():
            for name in picture_names(self.source):
                owner = max((b for b in buttons if name.startswith(b + "_")), key=len)
                with self.subTest(folder=folder, picture=name):
                    look = Bitmap(os.path.join(SKIN, folder, name + ".bmp"))
                    resting = self.backgrounds[folder].area(*scaled_rect(buttons[owner], scale))
                    self.assertNotEqual(look.rows, resting)

    def test_cover_up_blends_into_the_about_picture(self):
        place = tuple(int(v) for v in re.search(
            r"kAboutCoverupRect = \{(\d+), (\d+), (\d+), (\d+)\}", self.source).groups())
        for folder, scale in SCALES.items():
            with self.subTest(folder=folder):
                left, top, width, height = scaled_rect(place, scale)
                cover = Bitmap(os.path.join(SKIN, folder, "coverup.bmp")).rows
                under = Bitmap(os.path.join(SKIN, folder, "about.bmp")).area(left, top, width,
                                                                              height)
                self.assertNotEqual(cover, under, "the cover-up hides nothing")
                ring = [(0, x) for x in range(width)] + [(height - 1, x) for x in range(width)]
                ring += [(y, 0) for y in range(height)] + [(y, width - 1) for y in range(height)]
                for y, x in ring:
                    self.assertEqual(cover[y][x], under[y][x],
                                     "seam at %d, %d" % (left + x, top + y))

    def test_larger_sets_are_drawn_anew_not_enlarged(self):
        # Enlarging the 1x background by whole pixels would give the 2x one: it must differ in
        # most of the places where the texts and curves lie.
        one, two = self.backgrounds[""], self.backgrounds["200"]
        differing = sum(1 for y in range(two.height) for x in range(two.width)
                        if two.rows[y][x] != one.rows[y // 2][x // 2])
        self.assertGreater(differing, two.width * two.height // 50)


class ReproductionTest(unittest.TestCase):
    def test_script_reproduces_every_committed_file(self):
        if importlib.util.find_spec("PIL") is None:
            self.skipTest("Pillow (Debian package python3-pil) is missing: the committed pictures "
                          "were not compared with the drawing script's output")
        with tempfile.TemporaryDirectory() as out:
            subprocess.run([sys.executable, SCRIPT, "--out", out], check=True)
            drawn, committed = files_under(out), files_under(SKIN)
            self.assertEqual(sorted(drawn), sorted(committed))
            for path in sorted(drawn):
                with self.subTest(file=path):
                    self.assertTrue(read(os.path.join(out, path)) ==
                                    read(os.path.join(SKIN, path)),
                                    "run tools/skin/draw_skin.py and commit its output")


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
    return found


if __name__ == "__main__":
    unittest.main()

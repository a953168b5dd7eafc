#!/usr/bin/env python3
"""The windowed scenarios of lumafort-dns.exe under wine in a virtual X display.

The program (its copy built for the update server on loopback) runs against the reference update
server of the CTest fixture. The scenarios drive it by real input (xdotool at the elements'
places) and by the window messages the shell sends (the tray icon's callback, close and session
end), and read back what a user sees: windows and their places through window-probe.exe, the
fields' and status lines' texts, screenshots of the display, the registry and the server's log.
Every wait is a bound on a condition, never a fixed pause.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from wine_session import ProbeProcess, VirtualDisplay, start_own_session, wait_until  # noqa: E402

ARGS = None
TITLE = "Lumafort Dynamic DNS Service"
STARTED = TITLE + " has been started."
PROMPT = "Please set initial settings, and click accept to save."
HOST = "home.lumafort.example"
PASSWORD = "correct-horse-battery"
WAIT_S = 40.0

# Element places in the main window's client area, as the element table gives them.
BUTTONS = {
    "refresh": (40, 48, 47, 21),
    "accept": (87, 48, 47, 21),
    "about": (134, 48, 47, 21),
    "exit": (181, 48, 47, 21),
    "hide": (329, 24, 14, 14),
    "scroll_up": (307, 61, 15, 8),
}
FIELDS = {"hostname": (179, 184, 118, 15), "password": (179, 211, 118, 15)}
ABOUT_SERVICE_LINK = (74, 22, 112, 42)
ABOUT_OK = (163, 304, 75, 25)
SPLASH_MAKER_LINK_SPOT = (80, 160)  # in the maker's link area, beside the cover-up
BACKGROUND_SPOT = (20, 270)  # plain background, away from every element
LAST_UPDATE_LABEL_SPOT = (54, 159)  # in Label_LastUpdateTime, whatever its text
TIME_TO_UPDATE_LABEL_SPOT = (208, 159)  # in Label_TimeToUpdate

WM_CLOSE = 16
WM_QUERYENDSESSION = 17
WM_ENDSESSION = 22
TRAY_CALLBACK = 1125
WM_LBUTTONDBLCLK = 515
WM_RBUTTONDOWN = 516
WM_COMMAND = 0x111
WM_KEYDOWN = 0x100
WM_CHAR = 0x102
VK_ESCAPE = 0x1B
WM_TIMECHANGE = 0x1E
WM_TIMER = 0x113
WM_LBUTTONDOWN = 0x201
WM_LBUTTONUP = 0x202
WM_POWERBROADCAST = 0x218
PBT_APMSUSPEND = 0x4
PBT_APMRESUMEAUTOMATIC = 0x12
ADDRESS_CHANGED = 0x8000 + 2  # WM_APP + 2, posted by the program's address-change watch



def centre(rect):
    left, top, width, height = rect
    return left + width // 2, top + height // 2


def probe_text(text):
    """A text as the probe writes it, with \\, \t, \r and \n read back."""
    escapes = {"\\": "\\", "t": "\t", "r": "\r", "n": "\n"}
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in escapes:
            out.append(escapes[text[i + 1]])
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Window:
    def __init__(self, fields):
        self.handle = int(fields[0])
        self.visible = fields[1] == "1"
        self.enabled = fields[2] == "1"
        self.style = int(fields[3])
        self.ex_style = int(fields[4])
        self.left, self.top, self.right, self.bottom = (int(v) for v in fields[5:9])
        self.client_width, self.client_height = int(fields[9]), int(fields[10])
        self.title = probe_text(fields[11]) if len(fields) > 11 else ""

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top


class Child:
    def __init__(self, fields):
        self.class_name = fields[0]
        self.visible = fields[1] == "1"
        self.rect = tuple(int(v) for v in fields[2:6])
        self.text = probe_text(fields[6]) if len(fields) > 6 else ""


class Probe(ProbeProcess):
    """window-probe.exe, one process for the whole run, asked one command at a time."""

    def __init__(self):
        super().__init__(ARGS.wine_run, ARGS.probe)

    def top(self, class_name):
        return [Window(fields) for fields in self.ask("top", class_name)]

    def visible(self, class_name):
        return [w for w in self.top(class_name) if w.visible]

    def tray_tooltips(self):
        """The shell's tooltips of tray icons: (kind, visible, icon rect, text) each."""
        return [(f[0], f[1] == "1", tuple(int(v) for v in f[2:6]), probe_text(f[6]))
                for f in self.ask("tray-tooltips")]

    def children(self, window):
        return [Child(fields) for fields in self.ask("children", window.handle)]

    def post(self, window, message, w_param=0, l_param=0):
        return self.ask("post", window.handle, message, w_param, l_param)

    def send(self, window, message, w_param=0, l_param=0):
        answer = self.ask("send", window.handle, message, w_param, l_param)
        return int(answer[0][1])

    def has_tray_icon(self, window):
        return self.ask("tray", window.handle)[0][0] == "1"

    def registry(self):
        return {f[0]: (int(f[1]), bytes.fromhex(f[2])) for f in self.ask("registry")}



class Program:
    """One started lumafort-dns-test.exe."""

    def __init__(self, *parameters, ports=None, environment=None, wine_debug=None):
        ports = ports or read_server_ports()
        env = dict(os.environ, LUMAFORT_TEST_UPDATE_PORT=str(ports[0]),
                   LUMAFORT_TEST_ALT_PORT=str(ports[1]), **(environment or {}))
        command = [ARGS.wine_run, ARGS.program, *parameters]
        if wine_debug is not None:
            # wine-run silences wine's own traces; this run reads some of them.
            env.update(WINEDEBUG=wine_debug, WINEDLLOVERRIDES="mscoree,mshtml=")
            command = ["wine", ARGS.program, *parameters]
        self.output = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, env=env, stdout=self.output,
                                        stderr=subprocess.STDOUT)

    def output_text(self):
        self.output.seek(0)
        return self.output.read().decode("latin-1")

    def exit_code(self, timeout=WAIT_S):
        return self.process.wait(timeout=timeout)

    def running(self):
        return self.process.poll() is None

    def stop(self):
        if self.running():
            self.process.kill()
            self.process.wait(timeout=30)


def read_server_ports():
    with open(os.path.join(ARGS.server_dir, "ports"), encoding="ascii") as ports:
        found = [int(line.split()[-1]) for line in ports if line.startswith("listening on")]
    if len(found) != 2:
        raise AssertionError("the update server fixture gave no ports")
    return found


def server_log():
    with open(os.path.join(ARGS.server_dir, "log"), encoding="latin-1") as log:
        return log.read()


def xdotool(*words):
    subprocess.run(["xdotool", *[str(w) for w in words]], check=True)


DOUBLE_CLICK_S = 0.6  # longer than the double-click time: the next click is one of its own
last_click = {"at": None, "time": 0.0}


def click_at(window, point, button=1):
    """A click as a user makes it; a second click on the same spot comes only after the
    double-click time, since two in a row would make a double-click."""
    at = (window.left + point[0], window.top + point[1])
    if last_click["at"] == at:
        time.sleep(max(0.0, last_click["time"] + DOUBLE_CLICK_S - time.monotonic()))
    xdotool("mousemove", at[0], at[1], "click", button)
    last_click.update(at=at, time=time.monotonic())


def focus_x_window_under_pointer():
    """Gives the X window under the pointer the keyboard, as a window manager does on a click:
    there is none, and wine has given the focus to its own tray window."""
    location = subprocess.run(["xdotool", "getmouselocation", "--shell"], check=True,
                              stdout=subprocess.PIPE, encoding="ascii").stdout
    window = dict(line.split("=", 1) for line in location.split())["WINDOW"]
    xdotool("windowfocus", "--sync", window)


def move_to(window, point):
    xdotool("mousemove", window.left + point[0], window.top + point[1])


def screenshot(window, name):
    """The display's pixels under `window`, saved as `name` among the screenshots."""
    whole = os.path.join(ARGS.screenshots, "display.png")
    subprocess.run(["import", "-window", "root", whole], check=True)
    shot = Image.open(whole).convert("RGB").crop(
        (window.left, window.top, window.right, window.bottom))
    shot.save(os.path.join(ARGS.screenshots, name))
    return shot


def skin_pixel(picture, point):
    return Image.open(os.path.join(ARGS.skin, picture + ".bmp")).convert("RGB").getpixel(point)


def button_look(button, picture):
    """The pixel at a button's centre, in window coordinates, and its colour in `picture`."""
    left, top, width, height = BUTTONS[button]
    x, y = width // 2, height // 2
    expected = skin_pixel(picture, (left + x, top + y) if picture == "background" else (x, y))
    return (left + x, top + y), expected


def screenshot_showing(window, name, looks):
    """A screenshot of `window` once each (point, colour) of `looks` shows: a window that has
    just changed may not have reached the display yet."""
    def taken():
        shot = screenshot(window, name)
        return shot if all(shot.getpixel(point) == colour for point, colour in looks) else None

    def seen():
        shot = screenshot(window, name)
        return ", ".join("%s is %s, not %s" % (point, shot.getpixel(point), colour)
                         for point, colour in looks)

    return wait_until(taken, "the looks of " + name, seen)


def x_window_mapped(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return found.stdout.strip() != b""


class Scenario(unittest.TestCase):
    probe = None
    program = None

    @classmethod
    def tearDownClass(cls):
        if cls.program is not None:
            cls.program.stop()

    def describe(self):
        """What is on the screen, for a failure's message."""
        shown = {name: [(w.title, w.visible) for w in self.probe.top(name)]
                 for name in ("TMainAppForm", "TAboutForm", "#32770")}
        state = "runs" if self.program.running() else "ended with %d" % self.program.exit_code()
        return "the program %s, saying %r; windows %r" % (state, self.program.output_text(), shown)

    def main_window(self):
        windows = self.probe.top("TMainAppForm")
        self.assertEqual(len(windows), 1)
        return windows[0]

    def status_lines(self):
        lines = [c for c in self.probe.children(self.main_window()) if c.class_name == "TLabel"]
        return [c.text for c in lines if c.rect[0] == 46]

    def status_text(self):
        """The four visible status lines as one text: continuation lines begin with a blank."""
        return "".join(self.status_lines())

    def press_scroll(self, button):
        left, top, width, height = self.element_rect(button)
        point = (left + width // 2) | ((top + height // 2) << 16)
        main = self.main_window()
        self.probe.post(main, 0x201, 1, point)  # WM_LBUTTONDOWN
        self.probe.post(main, 0x202, 0, point)  # WM_LBUTTONUP

    def scrolled(self, button, lines):
        """Presses an arrow of the status box (by its window messages, so that it works while
        the window is hidden too); the visible lines after it, or None when they stay."""
        self.press_scroll(button)
        try:
            return wait_until(lambda: self.status_lines() != lines and self.status_lines(),
                              "the status box to scroll", timeout=1.5)
        except AssertionError:
            return None

    def logged_messages(self):
        """Every message in the status box, read by scrolling from its first line to its last,
        its time stamps normalised."""
        lines = self.status_lines()
        while True:
            higher = self.scrolled("Image_ScrollUpButton", lines)
            if higher is None:
                break
            lines = higher
        display = [lines[0]]
        while any(lines[1:]):
            lower = self.scrolled("Image_ScrollDownButton", lines)
            if lower is None:
                display.extend(line for line in lines[1:] if line)
                break
            lines = lower
            display.append(lines[0])
        messages = []
        for line in display:
            if line.startswith(" ") and messages:
                messages[-1] += line
            else:
                messages.append(line)
        if messages == [""]:
            return []
        return [normalise_time_stamp(message) for message in messages]

    def element_rect(self, name):
        found = self.probe.ask("element", name)
        self.assertTrue(found and found[0][0] != "menu", "no element " + name)
        return tuple(int(v) for v in found[0])

    def field_texts(self):
        return [c.text for c in self.probe.children(self.main_window()) if c.class_name == "Edit"]

    def type_into(self, field, index, text):
        """Clicks into the field, selects its text and types over it; true once it shows.
        Keys typed while the X server has just moved its input focus can be lost, so a caller
        may try again."""
        click_at(self.main_window(), centre(FIELDS[field]))
        focus_x_window_under_pointer()
        xdotool("key", "End", "shift+Home", "BackSpace")
        xdotool("type", "--delay", 30, text)
        xdotool("key", "Home")
        try:
            return wait_until(lambda: self.field_texts()[index] == text, "the text", timeout=3)
        except AssertionError:
            return False

    def console_hosts(self):
        """The console windows' processes of the session: one for each console program that a
        program of the session started."""
        return int(self.probe.ask("processes", "conhost.exe")[0][0])

    def focused_text(self):
        focus = self.probe.ask("focus", self.main_window().handle)
        return probe_text(focus[0][1]) if focus and len(focus[0]) > 1 else None

    def open_tray_menu(self):
        """Opens the tray menu as a right press on the icon does; it opens at the pointer.
        A menu closed by the last key may still show for a moment under load: the key for the
        new one would go to it and be lost, so the new one is asked for once it has gone."""
        def menus():
            return [m for m in self.probe.visible("#32768") if m.height > 0]
        wait_until(lambda: not menus(), "the last menu to close")
        self.probe.post(self.main_window(), TRAY_CALLBACK, 0, WM_RBUTTONDOWN)
        return wait_until(menus, "the tray menu")[0]

    def press_in_menu(self, menu, key):
        """A key pressed while the menu tracks: its access key chooses an item."""
        if key == "Escape":
            self.probe.post(menu, WM_KEYDOWN, VK_ESCAPE, 0)
        else:
            self.probe.post(menu, WM_CHAR, ord(key), 0)


class ProgramFile(Scenario):
    """lumafort-dns.exe as it ships: one file, at most 1 MB, needing only the system's DLLs."""

    SYSTEM_DLLS = {"advapi32.dll", "bcrypt.dll", "comctl32.dll", "gdi32.dll", "iphlpapi.dll",
                   "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll",
                   "shell32.dll", "snmpapi.dll", "user32.dll", "wininet.dll", "ws2_32.dll"}

    def headers(self):
        return subprocess.run([ARGS.objdump, "-x", ARGS.release_program], check=True,
                              stdout=subprocess.PIPE, encoding="latin-1").stdout

    def test_small_stripped_gui_program_of_system_dlls(self):
        self.assertLessEqual(os.path.getsize(ARGS.release_program), 1024 * 1024)
        headers = self.headers()
        self.assertIn("(Windows GUI)", headers)
        dlls = {line.split(":", 1)[1].strip().lower() for line in headers.splitlines()
                if "DLL Name:" in line}
        self.assertTrue(dlls <= self.SYSTEM_DLLS, dlls - self.SYSTEM_DLLS)
        self.assertNotIn(".debug_", headers)
        self.assertIn("no symbols", headers.split("SYMBOL TABLE:")[-1])

    def test_version_block(self):
        block = dict(self.probe.ask("version", to_wine_path(ARGS.release_program)))
        version = ARGS.version + ".0"
        self.assertEqual(block.get("FileVersion"), version)
        self.assertEqual(block.get("ProductVersion"), version)
        self.assertEqual(block.get("StringCompanyName"), "Lumafort")
        self.assertEqual(block.get("StringProductName"), TITLE)
        self.assertIn("Lumafort", block.get("StringLegalCopyright", ""))


class NormalStart(Scenario):
    """A start without stored settings: splash, settings, updates, about, tray and Exit."""

    @classmethod
    def setUpClass(cls):
        cls.probe.ask("clear-registry")
        cls.program = Program()

    def test_01_window_and_splash_show_centred(self):
        splash = wait_until(lambda: self.probe.visible("TAboutForm"), "the splash",
                            self.describe)[0]
        screenshot_showing(splash, "windows-splash.png",
                           [((40, 250), skin_pixel("about", (40, 250))),
                            ((98 + 67, 177 + 12), skin_pixel("coverup", (67, 12)))])
        self.assertEqual((splash.client_width, splash.client_height), (400, 300))
        self.assertEqual((splash.width, splash.height), (400, 300), "the splash has no frame")
        # The splash's links are off: a click on the maker's link opens nothing (the about
        # window's scenario below finds no such address opened).
        click_at(splash, SPLASH_MAKER_LINK_SPOT)
        self.assertTrue(splash.ex_style & 0x8, "the splash stays on top")
        main = wait_until(lambda: self.probe.visible("TMainAppForm"), "the main window")[0]
        self.assertEqual((main.width, main.height), (350, 289))
        self.assertEqual((main.client_width, main.client_height), (350, 289))
        self.assertEqual((main.left, main.top), ((1024 - 350) // 2, (768 - 289) // 2))
        self.assertEqual(main.title, TITLE)

    def test_02_splash_closes_by_itself(self):
        wait_until(lambda: not self.probe.visible("TAboutForm"), "the splash to close")
        self.assertEqual(self.probe.top("TAboutForm"), [], "the splash window is destroyed")
        self.assertTrue(self.main_window().enabled)

    def test_03_status_shows_start_and_prompt(self):
        wait_until(lambda: PROMPT in self.status_text(), "the prompt")
        self.assertEqual(self.field_texts(),
                         ["yourname.nodara.example", "password", "every 15 minutes"])
        # The first message has scrolled out of view: the arrow brings it back.
        main = self.main_window()

        def scrolled_to_start():
            click_at(main, centre(BUTTONS["scroll_up"]))
            return self.status_text().startswith(STARTED)

        wait_until(scrolled_to_start, "the start message")
        labels = [c for c in self.probe.children(main) if c.class_name == "TLabel"]
        self.assertIn("No update sent.", [c.text for c in labels])
        self.assertEqual(self.focused_text(), "yourname.nodara.example")

    def test_04_accept_stores_the_settings(self):
        main = self.main_window()
        for index, (field, text) in enumerate((("hostname", HOST), ("password", PASSWORD))):
            wait_until(lambda: self.type_into(field, index, text), "the typed " + field,
                       lambda: "the fields hold %r" % self.field_texts(), timeout=10)
        click_at(main, centre(BUTTONS["accept"]))
        stored = wait_until(lambda: self.probe.registry(), "the stored settings")
        self.assertEqual(stored["Hostname"], (1, HOST.encode() + b"\0"))
        self.assertEqual(stored["UseAltPort"], (4, b"\0\0\0\0"))
        self.assertEqual(stored["Password"][0], 3)
        self.assertEqual(len(stored["Password"][1]) % 8, 0)
        self.assertEqual(stored["Key"][0], 3)
        self.assertEqual(stored["UpdateInterval"][0], 3)
        self.assertNotIn(PASSWORD.encode(), stored["Password"][1])
        wait_until(lambda: "Settings successfully saved to registry." in self.status_text(),
                   "the saved message")
        move_to(main, BACKGROUND_SPOT)
        screenshot_showing(main, "main-accepted.png", [button_look("accept", "accept_disabled")])

    def test_05_refresh_gets_the_acknowledgement(self):
        main = self.main_window()
        click_at(main, centre(BUTTONS["refresh"]))
        registered = "Hostname %s has been registered with IP address 127.0.0.1" % HOST
        text = wait_until(lambda: registered in self.status_text() and self.status_text(),
                          "the registration line")
        self.assertTrue(text.startswith("DNS msg ack received at: "), text)
        self.assertIn("GET /auth.php?u=%s&p=$1$" % HOST, server_log())

    def test_06_buttons_show_hover_and_resting_looks(self):
        main = self.main_window()
        move_to(main, BACKGROUND_SPOT)
        screenshot_showing(main, "windows-main.png",
                           [button_look(b, "background") for b in ("refresh", "about", "hide")])
        move_to(main, centre(BUTTONS["refresh"]))
        screenshot_showing(main, "main-hover.png", [button_look("refresh", "refresh_over"),
                                                    button_look("about", "background")])
        move_to(main, BACKGROUND_SPOT)

    def test_07_dragging_by_the_background(self):
        main = self.main_window()
        move_to(main, BACKGROUND_SPOT)
        # The first move of the first drag only arms dragging; the queue may merge the moves
        # that follow it into it, so the first drag is a short one of its own.
        xdotool("mousedown", 1, "mousemove_relative", 5, 0, "mouseup", 1)
        xdotool("mousedown", 1)
        for _ in range(3):
            xdotool("mousemove_relative", "--", -100, 0)
        xdotool("mouseup", 1)
        moved = wait_until(lambda: self.main_window().left == main.left - 300 and
                           self.main_window(), "the window to follow the pointer",
                           lambda: "the window is at %d" % self.main_window().left)
        self.assertEqual(moved.top, main.top)
        # A press on the status box, or on the last-update or countdown label, starts no drag.
        for spot in ((100, 100), LAST_UPDATE_LABEL_SPOT, TIME_TO_UPDATE_LABEL_SPOT):
            move_to(moved, spot)
            xdotool("mousedown", 1, "mousemove_relative", 30, 30, "mouseup", 1)
            self.assertEqual((self.main_window().left, self.main_window().top),
                             (moved.left, moved.top), "pressed at %s" % (spot,))

    def test_08_about_window_from_the_button(self):
        main = self.main_window()
        click_at(main, centre(BUTTONS["about"]))
        about = wait_until(lambda: self.probe.visible("TAboutForm"), "the about window")[0]
        self.assertEqual(about.title, "About Lumafort")
        self.assertEqual((about.client_width, about.client_height), (400, 331))
        self.assertGreater(about.height, 331, "the about window has a title bar")
        self.assertFalse(about.style & 0x80000, "the about window has no system menu")
        self.assertTrue(about.ex_style & 0x8, "the about window stays on top")
        self.assertFalse(self.main_window().enabled, "the main window takes no input")
        buttons = [c for c in self.probe.children(about) if c.class_name == "Button"]
        self.assertEqual([(b.text, b.rect) for b in buttons], [("OK", (163, 304, 75, 25))])
        # The about button stays pressed while the window is open.
        screenshot_showing(main, "main-about-pressed.png", [button_look("about", "about_on")])
        frame_x = (about.width - 400) // 2
        frame_y = about.height - 331 - frame_x
        screenshot_showing(about, "windows-about.png",
                           [((frame_x + 40, frame_y + 250), skin_pixel("about", (40, 250)))])

        client = (about.left + frame_x, about.top + frame_y)
        consoles = self.console_hosts()
        xdotool("mousemove", client[0] + centre(ABOUT_SERVICE_LINK)[0],
                client[1] + centre(ABOUT_SERVICE_LINK)[1], "click", 1)
        wait_until(lambda: "http://www.nodara.example" in read_opened_urls(),
                   "the service's web site to be opened")
        self.assertTrue(self.probe.visible("TAboutForm"), "a link leaves the window open")
        self.assertNotIn("www.lumafort.example", read_opened_urls(), "the splash's link is off")
        # The test's handler of the address is a console program: its console window comes up
        # after the address is recorded and takes the foreground for a moment, and a click in
        # that moment is lost. The click waits until that console has gone.
        wait_until(lambda: self.console_hosts() == consoles and
                   not self.probe.visible("WineConsoleClass"), "the handler's console to go",
                   lambda: "%d console hosts, %d before" % (self.console_hosts(), consoles))
        xdotool("mousemove", client[0] + centre(ABOUT_OK)[0], client[1] + centre(ABOUT_OK)[1],
                "click", 1)
        wait_until(lambda: not self.probe.top("TAboutForm"), "the about window to close",
                   self.describe)
        self.assertTrue(self.main_window().enabled)
        move_to(main, BACKGROUND_SPOT)
        screenshot_showing(main, "main-after-about.png", [button_look("about", "background")])

    def test_09_a_second_start_leaves_one_instance(self):
        second = Program()
        self.assertEqual(second.exit_code(), 0)
        self.assertEqual(len(self.probe.top("TMainAppForm")), 1)
        self.assertTrue(self.program.running())

    def test_10_hide_and_open_from_the_tray(self):
        main = self.main_window()
        shown_menu = self.open_tray_menu()
        self.press_in_menu(shown_menu, "Escape")
        wait_until(lambda: not self.probe.visible("#32768"), "the menu to close")
        click_at(main, centre(BUTTONS["hide"]))
        wait_until(lambda: not self.main_window().visible, "the window to hide")
        hidden_menu = self.open_tray_menu()
        self.assertLess(hidden_menu.height, shown_menu.height, "no Hide item while hidden")
        self.press_in_menu(hidden_menu, "o")
        wait_until(lambda: self.main_window().visible, "Open from the tray menu")
        self.press_in_menu(self.open_tray_menu(), "h")
        wait_until(lambda: not self.main_window().visible, "Hide from the tray menu")
        self.probe.post(self.main_window(), TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK)
        wait_until(lambda: self.main_window().visible, "a double-click on the icon")

    def test_11_a_close_request_only_hides(self):
        self.probe.post(self.main_window(), WM_CLOSE)
        wait_until(lambda: not self.main_window().visible, "the close request to hide")
        self.assertTrue(self.program.running())
        self.assertTrue(self.probe.has_tray_icon(self.main_window()))

    def test_12_exit_from_the_tray_menu(self):
        self.assertTrue(self.probe.has_tray_icon(self.main_window()))
        self.press_in_menu(self.open_tray_menu(), "e")
        self.assertEqual(self.program.exit_code(), 0)
        wait_until(lambda: not x_window_mapped("Wine System Tray"), "the icon to go")


class KeyboardOnly(Scenario):
    """A first start used with the keyboard alone: the settings typed and stored, the interval
    changed, an update asked for, the status box's menu, the tray menu from the keyboard, and
    Exit. The X input focus is given to the window once, as a window manager gives it to a
    window that comes up; after that only keys are pressed."""

    @classmethod
    def setUpClass(cls):
        cls.probe.ask("clear-registry")
        cls.program = Program()

    def keys(self, *names):
        xdotool("key", "--delay", 80, *names)

    def give_x_focus(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % TITLE],
                               check=True, stdout=subprocess.PIPE, encoding="ascii").stdout
        xdotool("windowfocus", "--sync", found.split()[0])

    def focus_mark_on(self, name):
        """A screenshot once the drawn focus mark runs along the top edge of element `name`."""
        left, top, width, _ = self.element_rect(name)
        main = self.main_window()
        marks = {(12, 29, 52), (255, 255, 255)}

        def marked():
            shot = screenshot(main, "keyboard-focus.png")
            return shot if all(shot.getpixel((x, top)) in marks
                               for x in range(left + 1, left + width - 1)) else None

        return wait_until(marked, "the focus mark on " + name)

    def test_1_settings_stored_with_keys(self):
        wait_until(lambda: self.probe.top("TMainAppForm") and PROMPT in self.status_text(),
                   "the prompt", self.describe)
        wait_until(lambda: not self.probe.visible("TAboutForm"), "the splash to close")
        self.give_x_focus()
        wait_until(lambda: self.focused_text() == "yourname.nodara.example", "the host name field")
        self.keys("End", "shift+Home", "BackSpace")
        xdotool("type", "--delay", 30, HOST)
        self.keys("Tab")
        wait_until(lambda: self.focused_text() == "password", "the password field")
        xdotool("type", "--delay", 30, PASSWORD)
        self.keys("Tab", "Up")
        wait_until(lambda: self.field_texts()[2] == "every 30 minutes", "the longer interval",
                   lambda: "the fields hold %r" % self.field_texts())
        # The interval's arrows, the alternative-port box and Refresh come before Accept.
        self.keys("Tab", "Tab", "Tab", "Tab", "Tab")
        self.focus_mark_on("Image_AcceptButton")
        self.keys("space")
        stored = wait_until(lambda: self.probe.registry(), "the stored settings")
        self.assertEqual(stored["Hostname"], (1, HOST.encode() + b"\0"))
        self.assertEqual(stored["UpdateInterval"][0], 3)

    def test_2_refresh_with_space(self):
        before = server_log().count("GET /auth.php?u=%s&" % HOST)
        self.keys("shift+Tab")
        self.focus_mark_on("Image_RefreshButton")
        self.keys("space")
        wait_until(lambda: server_log().count("GET /auth.php?u=%s&" % HOST) == before + 1,
                   "the update")
        registered = "Hostname %s has been registered with IP address 127.0.0.1" % HOST
        wait_until(lambda: registered in self.status_text(), "the registration line")

        # The stored interval is in force: the countdown starts from 30 minutes.
        def countdown():
            return [c.text for c in self.probe.children(self.main_window())
                    if c.class_name == "TLabel" and c.rect[0] == 204][0]

        wait_until(lambda: countdown().startswith("0:29:"), "the countdown from 30 minutes",
                   lambda: "it shows %r" % countdown())

    def test_3_status_menu_from_the_menu_key(self):
        # Accept (unavailable now), About and Exit lie between Refresh and the status box.
        self.keys("Tab", "Tab", "Tab")
        self.focus_mark_on("Image_StatusArea")
        self.keys("shift+F10")
        menu = wait_until(lambda: [m for m in self.probe.visible("#32768") if m.height > 0],
                          "the status box's menu")[0]
        status = self.element_rect("Image_StatusArea")
        main = self.main_window()
        self.assertEqual((menu.left, menu.top),
                         (main.left + status[0], main.top + status[1] + status[3]))
        self.keys("Escape")
        wait_until(lambda: not [m for m in self.probe.visible("#32768") if m.height > 0],
                   "the menu to close")

    def test_4_tray_menu_from_the_keyboard_opens_at_the_icon(self):
        """The shell reports the keyboard's menu request as a right press, with the pointer
        elsewhere: the menu opens at the icon, not at the pointer."""
        place = self.probe.ask("tray-rect", self.main_window().handle)[0]
        if place[0] != "rect":
            self.skipTest("the shell does not tell where the icon lies (Shell_NotifyIconGetRect "
                          "gives %s, as wine's does): the menu opens at the pointer" % place[1])
        icon = tuple(int(v) for v in place[1:5])
        xdotool("mousemove", icon[2] + 200, icon[3] + 100)
        menu = self.open_tray_menu()
        self.assertLessEqual(abs(menu.left - icon[0]), 40, (menu.left, icon))
        self.press_in_menu(menu, "Escape")

    def test_5_down_accept_and_exit(self):
        """Down takes the interval back to the 15 minutes the later scenarios expect; Exit."""
        self.give_x_focus()
        # Back from the status box: Exit, About, Refresh (Accept is unavailable), the check box
        # and the two arrows lie between it and the interval's box.
        self.keys(*["shift+Tab"] * 7)
        wait_until(lambda: self.focused_text() == "every 30 minutes", "the interval's box",
                   lambda: "the focus is on %r" % self.focused_text())
        self.keys("Down")
        wait_until(lambda: self.field_texts()[2] == "every 15 minutes", "the shorter interval")
        self.keys("Tab", "Tab", "Tab", "Tab", "Tab")
        self.focus_mark_on("Image_AcceptButton")
        self.keys("space")
        wait_until(lambda: "Settings successfully saved to registry." in self.status_text(),
                   "the saved message")
        self.keys("Tab", "Tab")
        self.focus_mark_on("Image_ExitButton")
        self.keys("space")
        self.assertEqual(self.program.exit_code(), 0)


class ScreenReader(Scenario):
    """The window as an MSAA client (a screen reader) walks it: every element with its role, name,
    state and default action; a hit test; the default action of Refresh; the new status message
    announced. Settings are stored above."""

    BUTTONS = ["Send a DNS ping update now", "Accept changes", "About Lumafort", "Exit application",
               "Hide window", "Scroll the status messages up", "Scroll the status messages down",
               "Increase interval by 15 minutes", "Decrease interval by 15 minutes"]
    ROLE_LINK, ROLE_STATIC_TEXT, ROLE_TEXT, ROLE_PUSH_BUTTON, ROLE_CHECK_BOX = (
        "30", "41", "42", "43", "44")
    UNAVAILABLE = 0x1
    CHECKED = 0x10
    READONLY = 0x40
    PROTECTED = 0x20000000

    @classmethod
    def setUpClass(cls):
        cls.program = Program()

    @classmethod
    def tearDownClass(cls):
        if cls.program.running():
            cls.probe.post(cls.probe.top("TMainAppForm")[0], WM_ENDSESSION, 1, 0)
            cls.program.exit_code()
        super().tearDownClass()

    def tree(self):
        return [dict(zip(("role", "role_text", "name", "value", "state", "action", "left", "top", "width",
                          "height"), line)) for line in self.probe.ask("msaa", self.main_window().handle)]

    def test_1_every_element(self):
        wait_until(lambda: self.probe.top("TMainAppForm") and
                   "DNS msg ack received at: " in self.status_text(), "the start-up update",
                   self.describe)
        wait_until(lambda: not self.probe.visible("TAboutForm"), "the splash to close")
        tree = self.tree()
        print("\n".join("\t".join(e.values()) for e in tree), file=sys.stderr)
        by_name = {e["name"]: e for e in tree}
        for name in self.BUTTONS:
            self.assertEqual((by_name[name]["role"], by_name[name]["action"]),
                             (self.ROLE_PUSH_BUTTON, "Press"), name)
        self.assertTrue(int(by_name["Accept changes"]["state"], 16) & self.UNAVAILABLE,
                        "nothing to accept: unavailable")
        self.assertFalse(int(by_name["Send a DNS ping update now"]["state"], 16) & self.UNAVAILABLE)
        port = by_name["Alternate port"]
        self.assertEqual((port["role"], port["action"]), (self.ROLE_CHECK_BOX, "Check"))
        self.assertFalse(int(port["state"], 16) & self.CHECKED)
        self.assertEqual(by_name["Hostname"]["role"], self.ROLE_TEXT)
        self.assertEqual(by_name["Hostname"]["value"], HOST)
        self.assertTrue(int(by_name["Password"]["state"], 16) & self.PROTECTED)
        self.assertNotIn(PASSWORD, by_name["Password"]["value"])
        self.assertRegex(by_name["Update"]["value"], r"^every [0-9]+ minutes$")
        links = [e for e in tree if e["role"] == self.ROLE_LINK]
        self.assertEqual(len(links), 2)
        self.assertTrue(all(e["action"] == "Jump" and "." in e["name"] for e in links), links)
        status = by_name["Status messages"]
        self.assertIn("Hostname %s has been" % HOST, status["value"].replace("\\n", ""))
        labels = [e for e in tree if e["role"] == self.ROLE_STATIC_TEXT and
                  e["name"].endswith("to go")]
        self.assertEqual(len(labels), 1, tree)
        # Each element where the window shows it.
        main = self.main_window()
        refresh = by_name["Send a DNS ping update now"]
        self.assertEqual((int(refresh["left"]) - main.left, int(refresh["top"]) - main.top,
                          int(refresh["width"]), int(refresh["height"])), BUTTONS["refresh"])

    def test_2_fields_named_by_their_words(self):
        fields = self.probe.ask("msaa-fields", self.main_window().handle)
        self.assertEqual([(f[0], f[2]) for f in fields], [(self.ROLE_TEXT, "Hostname"),
                                                          (self.ROLE_TEXT, "Password"),
                                                          (self.ROLE_TEXT, "Update")])

    def test_3_hit_test(self):
        main = self.main_window()
        for button, name in (("accept", "Accept changes"), ("hide", "Hide window")):
            x, y = centre(BUTTONS[button])
            hit = self.probe.ask("msaa-hit", main.left + x, main.top + y)
            self.assertEqual((hit[0][0], hit[0][2]), (self.ROLE_PUSH_BUTTON, name))

    def test_4_refresh_by_its_default_action_is_announced(self):
        before = server_log().count("GET /auth.php?u=%s&" % HOST)
        answer = self.probe.ask("msaa-do", self.main_window().handle,
                                "Send a DNS ping update now", int(WAIT_S))
        self.assertEqual(answer[0], ["did", "0"])
        wait_until(lambda: server_log().count("GET /auth.php?u=%s&" % HOST) == before + 1,
                   "the update")
        registered = "Hostname %s has been registered with IP address 127.0.0.1" % HOST
        wait_until(lambda: registered in self.status_text(), "the registration line")
        events = [e[0] for e in answer[1:]]
        self.assertIn("live-region-changed", events, answer)
        self.assertIn("value-change", events, answer)

    def test_5_about_window(self):
        self.probe.ask("msaa-do", self.main_window().handle, "About Lumafort", 0)
        about = wait_until(lambda: self.probe.visible("TAboutForm"), "the about window")[0]
        tree = [dict(zip(("role", "role_text", "name", "value", "state", "action"), line))
                for line in self.probe.ask("msaa", about.handle)]
        print("\n".join("\t".join(e.values()) for e in tree), file=sys.stderr)
        self.assertEqual([(e["role"], e["name"]) for e in tree],
                         [(self.ROLE_STATIC_TEXT, "%s, version %s" % (TITLE, ARGS.version)),
                          (self.ROLE_LINK, "www.nodara.example"),
                          (self.ROLE_LINK, "www.lumafort.example"),
                          (self.ROLE_PUSH_BUTTON, "OK")])
        self.assertEqual([e["action"] for e in tree], ["", "Jump", "Jump", "Press"])
        self.assertEqual(self.probe.ask("msaa-do", about.handle, "OK", 0)[0], ["did", "0"])
        wait_until(lambda: not self.probe.top("TAboutForm"), "the about window to close")


class PrefixCopy:
    """A copy of the test prefix with some user settings changed, and a session of its own in it:
    a probe and the program. Settings of the display (resolution, colours) are read when a
    session starts, so they cannot change under the shared session."""

    def __init__(self, name, settings):
        self.prefix = os.path.join(ARGS.work, name)
        shutil.copytree(os.environ["WINEPREFIX"], self.prefix, symlinks=True)
        self.environment = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all")
        for key, value, kind, data in settings:
            subprocess.run(["wine", "reg", "add", key, "/v", value, "/t", kind, "/d", data, "/f"],
                           env=self.environment, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.environment, check=False, timeout=120)
        self.saved = os.environ["WINEPREFIX"]
        os.environ["WINEPREFIX"] = self.prefix
        self.probe = Probe()
        self.program = Program(environment={"WINEPREFIX": self.prefix})

    def close(self):
        self.program.stop()
        self.probe.close()
        os.environ["WINEPREFIX"] = self.saved
        subprocess.run(["wineserver", "-k"], env=self.environment, check=False)
        shutil.rmtree(self.prefix, ignore_errors=True)


class HighDpi(Scenario):
    """The program on screens of 144 and 192 DPI (wine's LogPixels): the window and the splash take
    the scaled sizes, drawn from the skin's picture set of that scale, not a pixel-doubled 100 %
    picture."""

    SCALES = {144: (150, "150"), 192: (200, "200")}
    # A part of the header with the skin's drawing and no text of the program's.
    HEADER = (48, 6, 160, 46)

    def run_at(self, dpi):
        scale, folder = self.SCALES[dpi]
        session = PrefixCopy("dpi-prefix", [("HKCU\\Control Panel\\Desktop", "LogPixels",
                                             "REG_DWORD", str(dpi))])
        probe = session.probe
        try:
            splash = wait_until(lambda: [w for w in probe.top("TAboutForm") if w.visible],
                                "the splash")[0]
            self.assertEqual((splash.client_width, splash.client_height),
                             (400 * scale // 100, 300 * scale // 100))
            screenshot(splash, "windows-splash-%d.png" % scale)
            main = wait_until(lambda: [w for w in probe.top("TMainAppForm") if w.visible]
                              and not [w for w in probe.top("TAboutForm") if w.visible]
                              and probe.top("TMainAppForm"), "the main window")[0]
            expected = (350 * scale // 100, 289 * scale // 100)
            self.assertLessEqual(abs(main.client_width - expected[0]), 1, main.client_width)
            self.assertLessEqual(abs(main.client_height - expected[1]), 1, main.client_height)
            wait_until(lambda: any(PROMPT[:20] in c.text or c.text.startswith("DNS msg")
                                   for c in probe.children(main)), "the status messages")
            shot = screenshot(main, "main-%d.png" % scale)
            left, top, right, bottom = (v * scale // 100 for v in self.HEADER)
            region = shot.crop((left, top, right, bottom))
            drawn = Image.open(os.path.join(ARGS.skin, folder, "background.bmp")).convert("RGB")
            self.assertEqual(list(region.getdata()),
                             list(drawn.crop((left, top, right, bottom)).getdata()),
                             "the header is the %d %% set's own picture" % scale)
            doubled = Image.open(os.path.join(ARGS.skin, "background.bmp")).convert("RGB").resize(
                (expected[0], expected[1]), Image.NEAREST)
            self.assertNotEqual(list(region.getdata()),
                                list(doubled.crop((left, top, right, bottom)).getdata()))
            probe.post(main, WM_ENDSESSION, 1, 0)
            self.assertEqual(session.program.exit_code(), 0)
        finally:
            session.close()

    def test_1_at_144_dpi(self):
        self.run_at(144)

    def test_2_at_192_dpi(self):
        self.run_at(192)


class DarkColours(Scenario):
    """White text on black as the system's colours (a dark or high-contrast scheme): the fields'
    and the status box's text still stand out from what is beneath them."""

    COLOURS = [("HKCU\\Control Panel\\Colors", "Window", "REG_SZ", "0 0 0"),
               ("HKCU\\Control Panel\\Colors", "WindowText", "REG_SZ", "255 255 255")]

    @staticmethod
    def contrast(shot, rect):
        """The lightness of the lightest and the darkest pixel in a rectangle of the window."""
        left, top, width, height = rect
        lightness = [sum(p) // 3 for p in shot.crop((left + 2, top + 2, left + width - 2,
                                                      top + height - 2)).getdata()]
        return max(lightness), min(lightness)

    def test_field_and_status_text_contrast(self):
        session = PrefixCopy("colours-prefix", self.COLOURS)
        probe = session.probe
        try:
            main = wait_until(lambda: [w for w in probe.top("TMainAppForm") if w.visible],
                              "the main window")[0]
            # The splash shows from a moment after the window until after the first messages.
            wait_until(lambda: any(PROMPT[:20] in c.text or c.text.startswith("DNS msg")
                                   for c in probe.children(main)), "the status messages")
            wait_until(lambda: not [w for w in probe.top("TAboutForm") if w.visible],
                       "the splash to close")
            shot = screenshot(main, "main-dark-colours.png")
            for name, rect in (("the host name field", FIELDS["hostname"]),
                               ("the first status line", (46, 73, 250, 13))):
                lightest, darkest = self.contrast(shot, rect)
                self.assertGreater(lightest - darkest, 150, name)
            probe.post(main, WM_ENDSESSION, 1, 0)
            self.assertEqual(session.program.exit_code(), 0)
        finally:
            session.close()


class StartHidden(Scenario):
    """A start with /h and stored settings: only the icon, the update, then the session ends."""

    @classmethod
    def setUpClass(cls):
        cls.program = Program("x", "/h")

    def test_1_no_window_and_no_splash(self):
        def updated():
            windows = self.probe.top("TMainAppForm")
            self.assertFalse(any(w.visible for w in windows), "no window shows")
            self.assertFalse(self.probe.visible("TAboutForm"), "no splash shows")
            return windows and "DNS msg ack received at: " in self.status_text()

        # The stored password decrypted: the server acknowledged it.
        wait_until(updated, "the start-up update with the stored settings")
        self.assertTrue(self.probe.has_tray_icon(self.main_window()))

    def test_2_about_from_the_tray_while_hidden(self):
        self.press_in_menu(self.open_tray_menu(), "a")
        about = wait_until(lambda: self.probe.visible("TAboutForm"), "the about window")[0]
        self.assertEqual(((about.left + about.right) // 2, (about.top + about.bottom) // 2),
                         (1024 // 2, 768 // 2), "centred on the screen")
        self.assertTrue(about.ex_style & 0x8, "on top of other windows")
        self.assertFalse(self.main_window().visible)
        self.probe.post(about, WM_COMMAND, 1, 0)
        wait_until(lambda: not self.probe.top("TAboutForm"), "the about window to close")

    def test_3_session_end_hides_and_exits(self):
        main = self.main_window()
        self.assertEqual(self.probe.send(main, WM_QUERYENDSESSION), 1)
        self.assertFalse(self.main_window().visible)
        self.probe.post(main, WM_ENDSESSION, 1, 0)
        self.assertEqual(self.program.exit_code(), 0)


class NetworkEvents(Scenario):
    """Updates the system asks for: a network change (the message the address-change watch posts
    from the system's thread), a resume and a clock set, each sent to the running program as the
    system sends it, with the settings stored above. The watch registered, or said clearly that
    it could not, and the program went on; a second change within the minute waits."""

    NETWORK = "Network change detected; updating."
    RESUMED = "Resumed from sleep; updating."
    WATCH_FAILED = re.compile(r"Cannot watch for network changes \(error [0-9]+\); "
                              r"updates come on the interval only\.$")
    # Far longer than the quiet period the program waits for (2 s, twice that under wine), far
    # shorter than the minute between event-driven updates.
    HELD_BACK_S = 12.0

    def tearDown(self):
        if self.program is not None and self.program.running():
            self.probe.post(self.main_window(), WM_ENDSESSION, 1, 0)
            self.assertEqual(self.program.exit_code(), 0)
        type(self).program = None

    def updates(self):
        return server_log().count("GET /auth.php?u=%s&" % HOST)

    def start(self, environment=None):
        before = self.updates()
        type(self).program = Program("/h", environment=environment)
        wait_until(lambda: self.updates() == before + 1, "the start-up update", self.describe)
        wait_until(lambda: "DNS msg ack received at: " in self.status_text(),
                   "the start-up acknowledgement", self.describe)

    def expect_update(self, cause, message, w_param=0):
        """Sends the message; the cause, then an acknowledged update, follow."""
        before = self.updates()
        self.probe.post(self.main_window(), message, w_param, 0)
        wait_until(lambda: self.updates() == before + 1, "the update after " + cause,
                   self.describe)
        tail = [cause, "DNS msg sent at: <time>", "DNS msg ack received at: <time>",
                "Hostname %s has been registered with IP address 127.0.0.1" % HOST]
        wait_until(lambda: self.logged_messages()[-4:] == tail, "the status messages",
                   lambda: "logged %r" % self.logged_messages())

    def expect_no_update_for(self, seconds):
        before = self.updates()
        with self.assertRaises(AssertionError):
            wait_until(lambda: self.updates() != before, "an update", timeout=seconds)

    def test_1_network_change_then_one_within_the_minute(self):
        self.start()
        messages = self.logged_messages()
        self.assertEqual(messages[0], STARTED)
        failed = [m for m in messages if m.startswith("Cannot watch")]
        if failed:
            self.assertEqual(len(failed), 1, messages)
            self.assertRegex(messages[1], self.WATCH_FAILED)
        self.expect_update(self.NETWORK, ADDRESS_CHANGED)
        self.probe.post(self.main_window(), ADDRESS_CHANGED)
        self.expect_no_update_for(self.HELD_BACK_S)
        self.assertEqual(self.logged_messages().count(self.NETWORK), 1)

    def test_2_resume(self):
        self.start()
        self.probe.post(self.main_window(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0)
        self.expect_update(self.RESUMED, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC)

    def test_3_clock_set_past_the_due_time(self):
        """The clock set forward past the due time: told of it, the program updates before it
        answers, without waiting for the countdown's next tick. Its wall clock is libfaketime's,
        moved by a file; its elapsed-time clock stays the system's."""
        library = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
        if not library:
            self.skipTest("libfaketime is not installed (scripts/setup installs it)")
        offset = os.path.join(ARGS.work, "clock-offset")
        with open(offset, "w", encoding="ascii") as clock:
            clock.write("+0\n")
        self.start({"LD_PRELOAD": library[0], "FAKETIME_TIMESTAMP_FILE": offset,
                     "FAKETIME_NO_CACHE": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1"})
        before = self.updates()
        # Past the 15 minutes of the stored interval.
        with open(offset, "w", encoding="ascii") as clock:
            clock.write("+20m\n")
        self.probe.send(self.main_window(), WM_TIMECHANGE)
        self.assertEqual(self.updates(), before + 1, "the update ran inside the message")
        wait_until(lambda: self.logged_messages()[-1].startswith("Hostname %s has been " % HOST),
                   "the registration line", lambda: "logged %r" % self.logged_messages())


class HiddenSleeps(Scenario):
    """Started hidden with stored settings, the program wakes for its countdown when the update is
    due, at most once a minute, not every second; opened, it ticks every second again. wine's
    message trace counts the countdown timer's deliveries, as the program's thread takes them."""

    # The countdown's timer: the third of the window's timers, numbered from 1.
    COUNTDOWN_DELIVERY = re.compile(r"peek_message got type \d+ msg 113 \(WM_TIMER\) "
                                    r"hwnd \w+ wp 3 ")
    MEASURED_S = 60.0

    @classmethod
    def setUpClass(cls):
        cls.program = Program("/h", wine_debug="+msg")

    @classmethod
    def tearDownClass(cls):
        if cls.program.running():
            cls.probe.post(cls.probe.top("TMainAppForm")[0], WM_ENDSESSION, 1, 0)
            cls.program.exit_code()
        super().tearDownClass()

    def deliveries(self):
        return len(self.COUNTDOWN_DELIVERY.findall(self.program.output_text()))

    def test_1_hidden_wakes_at_most_once_a_minute(self):
        wait_until(lambda: self.probe.top("TMainAppForm")
                   and "DNS msg ack received at: " in self.status_text(),
                   "the start-up update", self.describe)
        before = self.deliveries()
        # A measurement over a fixed span, not a wait for a state.
        time.sleep(self.MEASURED_S)
        woken = self.deliveries() - before
        print("countdown deliveries over %d s hidden: %d" % (self.MEASURED_S, woken),
              file=sys.stderr)
        self.assertLessEqual(woken, 2)
        self.assertFalse(self.main_window().visible)

    def test_2_shown_ticks_every_second(self):
        main = self.main_window()
        self.probe.post(main, TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK)
        wait_until(lambda: self.main_window().visible, "the window to open")
        before = self.deliveries()
        wait_until(lambda: self.deliveries() >= before + 3, "three ticks of the shown countdown",
                   lambda: "%d ticks" % (self.deliveries() - before), timeout=20)


class NestedCycles(Scenario):
    """A cycle changes the tray icon at its start and at its end: a send to the shell's process,
    during which the window takes the messages sent to it. The probe stands in for the shell's
    notification area and, at the icon change that starts a refresh's cycle, sends the window
    every message that can lead to a cycle: a refresh click, a clock change, a network report
    (WM_APP + 2), the countdown's and the update-soon timer's ticks. None may start a second
    cycle inside the first: one challenge reaches the server, and the status box shows one
    cycle's lines."""

    CYCLE = ["DNS msg sent at: <time>", "DNS msg ack received at: <time>",
             "Hostname %s has been registered with IP address 127.0.0.1" % HOST]
    UPDATE_TIME_TIMER = 3
    UPDATE_SOON_TIMER = 4

    def tearDown(self):
        self.probe.ask("fake-tray-end")
        if self.program is not None and self.program.running():
            self.probe.post(self.main_window(), WM_ENDSESSION, 1, 0)
            self.assertEqual(self.program.exit_code(), 0)
        type(self).program = None

    def challenges(self):
        return server_log().count("GET /challenge.php?u=%s " % HOST)

    def test_no_second_cycle_inside_the_first(self):
        before = self.challenges()
        type(self).program = Program("/h")
        wait_until(lambda: self.challenges() == before + 1, "the start-up update", self.describe)
        wait_until(lambda: self.logged_messages()[-3:] == self.CYCLE,
                   "the start-up acknowledgement", lambda: "logged %r" % self.logged_messages())
        main = self.main_window()
        left, top = centre(BUTTONS["refresh"])
        point = left | (top << 16)
        sent = [(WM_LBUTTONDOWN, 1, point), (WM_LBUTTONUP, 0, point), (WM_TIMECHANGE, 0, 0),
                (ADDRESS_CHANGED, 0, 0), (WM_TIMER, self.UPDATE_TIME_TIMER, 0),
                (WM_TIMER, self.UPDATE_SOON_TIMER, 0)]
        self.assertEqual(self.probe.ask("fake-tray", main.handle,
                                        ";".join("%d,%d,%d" % m for m in sent)), [["1"]])
        logged_before = len(self.logged_messages())
        before = self.challenges()
        self.press_refresh(main, point)

        def delivered():
            changes, messages = (int(v) for v in self.probe.ask("fake-tray-state")[0])
            return changes >= 1 and messages == len(sent)
        wait_until(delivered, "the messages sent inside the cycle",
                   lambda: repr(self.probe.ask("fake-tray-state")))
        wait_until(lambda: self.CYCLE[-1] in self.logged_messages()[logged_before:],
                   "the refresh's registration line",
                   lambda: "logged %r" % self.logged_messages())
        self.probe.ask("fake-tray-end")
        logged = self.logged_messages()[logged_before:]
        # A network report that came during the cycle may bring an update of its own once the
        # cycle is over, announced by its cause.
        own = logged[:logged.index(NetworkEvents.NETWORK)] if NetworkEvents.NETWORK in logged \
            else logged
        self.assertEqual(own, self.CYCLE, logged)
        self.assertEqual(self.challenges(), before + 1 + logged.count(NetworkEvents.NETWORK))

    def press_refresh(self, main, point):
        """The refresh button pressed by its window messages, posted as a click is."""
        self.probe.post(main, WM_LBUTTONDOWN, 1, point)
        self.probe.post(main, WM_LBUTTONUP, 0, point)


class RealDesktop(Scenario):
    """What a real desktop brings that the scenarios above do not: a character outside the ANSI
    code page (1252 in the prefix) typed into a field, and the session's end arriving while the
    question about pending edits is open. (An icon left behind by a window destroyed without
    Exit cannot be seen here: wine's shell drops such icons by itself.)"""

    REFUSED = ("The username or password contains a character that this computer's character "
               "set cannot store. Type it without that character and accept again.")
    # Not in code page 1252. The probe reads the field through that code page, where wine's best
    # fit makes it an L: the look-alike the program once stored without a word.
    L_STROKE = 0x141
    E_ACUTE = 0xE9  # in it, as the byte 0xE9
    BACKSPACE = 8

    @classmethod
    def setUpClass(cls):
        cls.program = Program("/h")

    def type_wide(self, code, expected):
        """Types into the host name field; true once it shows. Under wine the first character
        posted to a window just opened was seen to be lost, so it is typed again until it shows."""
        def typed():
            answer = self.probe.ask("char-wide", self.main_window().handle, 0, code)
            self.assertEqual(answer[0][0], "1")
            try:
                return wait_until(lambda: self.field_texts()[0] == expected, "the text",
                                  timeout=3)
            except AssertionError:
                return False
        wait_until(typed, "the typed character", lambda: "the fields hold %r" % (
            self.field_texts(),), timeout=20)

    def accept(self):
        click_at(self.main_window(), centre(BUTTONS["accept"]))

    def test_1_a_character_outside_the_code_page_is_refused(self):
        wait_until(lambda: self.probe.top("TMainAppForm"), "the window", self.describe)
        self.probe.post(self.main_window(), TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK)
        wait_until(lambda: self.main_window().visible, "the window to open")
        stored = self.probe.registry()
        self.assertEqual(stored["Hostname"], (1, HOST.encode() + b"\0"))
        self.type_wide(self.L_STROKE, HOST + "L")
        self.accept()
        box = wait_until(lambda: self.probe.visible("#32770"), "the refusal", self.describe)[0]
        self.assertEqual(box.title, "Character not supported")
        self.assertIn(self.REFUSED, [c.text for c in self.probe.children(box)])
        self.probe.post(box, WM_COMMAND, 1, 0)
        wait_until(lambda: not self.probe.visible("#32770"), "the refusal to close")
        self.assertEqual(self.probe.registry(), stored)

        # A character the code page holds is stored as its byte there, as before.
        self.type_wide(self.BACKSPACE, HOST)
        self.type_wide(self.E_ACUTE, HOST + "\xe9")
        self.accept()
        wait_until(lambda: self.probe.registry()["Hostname"] == (1, HOST.encode() + b"\xe9\0"),
                   "the stored name", lambda: repr(self.probe.registry()["Hostname"]))
        self.type_wide(self.BACKSPACE, HOST)
        self.accept()
        wait_until(lambda: self.probe.registry()["Hostname"] == stored["Hostname"],
                   "the name stored again")

    def test_2_the_session_ends_during_the_question_without_a_second_one(self):
        self.type_wide(self.L_STROKE, HOST + "L")
        main = self.main_window()
        # Posted, as the answer would keep the probe waiting while the question is open.
        self.probe.post(main, WM_QUERYENDSESSION)
        box = wait_until(lambda: self.probe.visible("#32770"), "the question", self.describe)[0]
        self.assertEqual(box.title, "Changes not accepted")
        self.probe.post(main, WM_ENDSESSION, 1, 0)
        self.assertEqual(self.program.exit_code(), 0)
        wait_until(lambda: not x_window_mapped("Wine System Tray"), "the icon to go")


class OwnServer:
    """The reference update server on free loopback ports of its own (or on `ports`, those of
    one stopped before), which a test may stop."""

    def __init__(self, *options, ports=(0, 0)):
        self.process = subprocess.Popen(
            [ARGS.server_program, "--port", str(ports[0]), "--alt-port", str(ports[1]),
             "--lifetime-s", "300", "--accounts", ARGS.accounts, *options],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, encoding="ascii")
        self.ports = [int(self.process.stdout.readline().split()[-1]) for _ in range(2)]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=30)


# The state marks' colours, as tools/skin/draw_skin.py paints them.
MARK_REGISTERED = (40, 167, 69)
MARK_FAILING = (214, 48, 49)
MARK_ATTENTION = (238, 162, 24)
# Where trayer, started by the tray scenarios, shows the icons: the screen's top right corner.
TRAYER_RECT = (1024 - 120, 0, 1024, 24)


class TrayState(Scenario):
    """A start with /h and stored settings, docked in a notification area (trayer): the tray
    icon's tip and look follow the updates, and two failures in a row show one balloon."""

    TIP_TITLE = TITLE + "\n"

    @classmethod
    def setUpClass(cls):
        cls.trayer = subprocess.Popen(
            ["trayer", "--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
             "120", "--height", "24", "--transparent", "false"], stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "trayer"],
                       stdout=subprocess.DEVNULL, timeout=30, check=True)
        cls.server = OwnServer()
        cls.program = Program("/h", ports=cls.server.ports)

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        cls.server.stop()
        cls.trayer.terminate()
        cls.trayer.wait(timeout=30)

    def tip(self):
        tips = [t for t in self.probe.tray_tooltips() if t[0] == "tip" and
                t[3].startswith(self.TIP_TITLE)]
        return tips[0] if tips else None

    def balloons(self):
        return [t for t in self.probe.tray_tooltips() if t[0] == "balloon" and t[1]]

    def tip_saying(self, start, contains=""):
        def found():
            tip = self.tip()
            line = tip[3][len(self.TIP_TITLE):] if tip else ""
            return tip if line.startswith(start) and contains in line else None
        return wait_until(found, "the tip " + repr(start), lambda: "tips %r" % (
            self.probe.tray_tooltips(),))

    @staticmethod
    def shows(shot, colour):
        return any(sum(abs(a - b) for a, b in zip(pixel, colour)) < 40
                   for pixel in shot.getdata())

    def icon_shows(self, mark, name):
        """A screenshot of the notification area shows the icon with the state mark's colour."""
        def shown():
            whole = os.path.join(ARGS.screenshots, "display.png")
            subprocess.run(["import", "-window", "root", whole], check=True)
            shot = Image.open(whole).convert("RGB").crop(TRAYER_RECT)
            return shot if self.shows(shot, mark) else None
        shot = wait_until(shown, "the icon's mark %r" % (mark,))
        shot.save(os.path.join(ARGS.screenshots, name))
        return shot

    def refresh_from_the_tray(self):
        self.press_in_menu(self.open_tray_menu(), "r")

    def test_1_registered(self):
        tip = self.tip_saying("Registered 127.0.0.1 at ")
        self.assertLessEqual(len(tip[3]), 127)
        self.assertFalse(self.shows(self.icon_shows(MARK_REGISTERED, "tray-registered.png"),
                                    MARK_FAILING))

    def test_1w_a_warning_shows_the_attention_look_and_is_told_once(self):
        """A server that registers a shared address: the amber look, the warning in the tip and
        one balloon."""
        ports = self.server.ports
        self.server.stop()
        type(self).server = OwnServer("--register-as", "100.64.7.7", ports=ports)
        self.refresh_from_the_tray()
        tip = self.tip_saying("Warning: ", "100.64.7.7")
        self.assertLessEqual(len(tip[3]), 127)
        self.assertFalse(self.shows(self.icon_shows(MARK_ATTENTION, "tray-attention.png"),
                                    MARK_REGISTERED))
        balloon = wait_until(self.balloons, "the warning's balloon")[0]
        self.assertTrue(balloon[3].startswith("Warning: "), balloon[3])
        self.assertIn("100.64.7.7", balloon[3])
        balloon_window = [w for w in self.probe.visible("tooltips_class32")
                          if w.style & 0x40][0]
        screenshot(balloon_window, "windows-warning-balloon.png")
        wait_until(lambda: not self.balloons(), "the balloon to go", timeout=60)
        # The same warning again is not told again.
        self.refresh_from_the_tray()
        self.press_in_menu(self.open_tray_menu(), "Escape")
        self.tip_saying("Warning: ", "100.64.7.7")
        self.assertEqual(self.balloons(), [], "a balloon for a warning already told")

    def test_2_failing_is_announced_once_after_two_failures(self):
        self.server.stop()
        self.refresh_from_the_tray()
        self.tip_saying("Update failed at ", ": Error occurred while sending challenge: 12029")
        self.assertFalse(self.shows(self.icon_shows(MARK_FAILING, "tray-failing.png"),
                                    MARK_REGISTERED))
        # The menu's round trip: the refresh and whatever it showed are done.
        self.press_in_menu(self.open_tray_menu(), "Escape")
        self.assertEqual(self.balloons(), [], "a balloon after one failure")

        self.refresh_from_the_tray()
        balloon = wait_until(self.balloons, "the balloon")[0]
        # Its title (the program's title) shows in the screenshot; wine gives it no other way.
        self.assertTrue(balloon[3].startswith("Update failed at "), balloon[3])
        self.assertIn("(failing since ", balloon[3])
        self.assertTrue(balloon[3].endswith(": Error occurred while sending challenge: 12029"),
                        balloon[3])
        balloon_window = [w for w in self.probe.visible("tooltips_class32")
                          if w.style & 0x40][0]
        screenshot(balloon_window, "windows-balloon.png")

        # The shell takes the balloon down after its time; a third failure shows none.
        wait_until(lambda: not self.balloons(), "the balloon to go", timeout=60)
        self.refresh_from_the_tray()
        self.press_in_menu(self.open_tray_menu(), "Escape")
        self.tip_saying("Update failed at ", "(failing since ")
        self.assertEqual(self.balloons(), [], "a balloon after the third failure")

    def test_3_a_restarted_shell_gets_the_icon_as_it_looks(self):
        self.assertEqual(self.probe.ask("shell-restarted", self.main_window().handle)[0][0], "1")
        self.tip_saying("Update failed at ", "(failing since ")
        self.icon_shows(MARK_FAILING, "tray-failing-again.png")

    def test_4_exit_deletes_the_icon(self):
        main = self.main_window()
        self.probe.post(main, WM_ENDSESSION, 1, 0)
        self.assertEqual(self.program.exit_code(), 0)
        self.assertIsNone(self.tip())


class BrokenSettings(Scenario):
    """A stored value of the wrong type: the start-up update's error shows in the error box, and
    the program goes on."""

    @classmethod
    def setUpClass(cls):
        cls.probe.ask("clear-registry")
        cls.probe.ask("store-dword", "Hostname", 1)
        cls.program = Program("/h")

    def test_error_box_and_the_program_goes_on(self):
        box = wait_until(lambda: self.probe.visible("#32770"), "the error box")[0]
        self.assertEqual(box.title, TITLE)
        texts = [c.text for c in self.probe.children(box) if c.class_name == "Static"]
        # The text ends in a quote, whose code lies below the full stop's: no full stop.
        self.assertIn("Invalid data type for 'Hostname'", texts)
        self.probe.post(box, WM_COMMAND, 1, 0)
        wait_until(lambda: not self.probe.visible("#32770"), "the error box to close")
        self.probe.post(self.main_window(), TRAY_CALLBACK, 0, WM_LBUTTONDBLCLK)
        wait_until(lambda: self.main_window().visible, "the window to open")
        self.assertTrue(self.program.running())
        self.assertTrue(self.status_text().startswith(STARTED), self.status_text())
        self.probe.ask("clear-registry")
        self.probe.post(self.main_window(), WM_ENDSESSION, 1, 0)
        self.assertEqual(self.program.exit_code(), 0)


class SharedScenarios(Scenario):
    """The window scenarios of tests/scenarios, which every window program plays alike: the same
    status messages in the same order and the same stored settings."""

    BOX_ANSWERS = {"OK": 1, "Yes": 6, "No": 7}

    def play(self, path):
        self.expected = []
        self.verified = 0
        with open(path, encoding="utf-8") as scenario:
            lines = [(number, line.rstrip("\n")) for number, line in enumerate(scenario, 1)]
        for number, line in lines:
            if not line.strip() or line.startswith("#"):
                continue
            verb, _, rest = line.partition(" ")
            if verb == "message":
                self.expected.append(unescape(rest))
                continue
            try:
                self.check_messages()
                getattr(self, "step_" + verb.replace("-", "_"))(rest)
            except AssertionError as failure:
                raise AssertionError("%s:%d: %s: %s" % (os.path.basename(path), number, line,
                                                         failure)) from None
        if self.program is not None and self.program.running():
            self.check_messages()

    def tearDown(self):
        if self.program is not None:
            self.program.stop()
            type(self).program = None

    # Messages

    def check_messages(self):
        """Before a step: the messages logged so far are exactly those expected so far."""
        if self.verified == len(self.expected):
            return
        wait_until(lambda: self.logged_messages() == self.expected, "the status messages",
                   lambda: "logged %r, expected %r" % (self.logged_messages(), self.expected))
        self.verified = len(self.expected)

    # Steps

    def step_start(self, rest):
        self.probe.ask("clear-registry")
        type(self).program = Program(*rest.split())
        if "/h" in rest.split() or "-h" in rest.split():
            wait_until(lambda: self.probe.top("TMainAppForm"), "the main window")
            return
        wait_until(lambda: self.probe.visible("TAboutForm"), "the splash")
        wait_until(lambda: not self.probe.top("TAboutForm"), "the splash to close by itself")

    def step_click(self, name):
        click_at(self.main_window(), centre(self.element_rect(name)))

    def select_field(self, name):
        click_at(self.main_window(), centre(self.element_rect(name)))
        focus_x_window_under_pointer()
        xdotool("key", "End", "shift+Home", "BackSpace")

    def field_text(self, name):
        index = ["Edit_Username", "Edit_Password", "Edit_UpdateInterval"].index(name)
        return self.field_texts()[index]

    def step_erase(self, name):
        def erased():
            self.select_field(name)
            return self.field_text(name) == ""

        wait_until(erased, "the erased " + name)

    def step_type(self, rest):
        name, _, text = rest.partition(" ")

        def typed():
            self.select_field(name)
            xdotool("type", "--delay", 30, text)
            xdotool("key", "Home")
            try:
                return wait_until(lambda: self.field_text(name) == text, "the text", timeout=3)
            except AssertionError:
                return False

        wait_until(typed, "the typed " + name, lambda: repr(self.field_texts()), timeout=15)

    def step_tray(self, name):
        found = self.probe.ask("element", name)
        self.assertTrue(found and found[0][0] == "menu", "no tray menu item " + name)
        self.press_in_menu(self.open_tray_menu(), found[0][1])

    def step_box(self, rest):
        answer, _, announced = rest.partition(" ")
        caption, _, text = (part.strip() for part in announced.partition("|"))
        box = wait_until(lambda: self.probe.visible("#32770"), "the message box " + caption)[0]
        self.assertEqual(box.title, caption)
        texts = [c.text for c in self.probe.children(box) if c.class_name == "Static"]
        self.assertIn(unescape(text), [t.replace("\r\n", "\n") for t in texts])
        self.probe.post(box, WM_COMMAND, self.BOX_ANSWERS[answer], 0)
        wait_until(lambda: not [w for w in self.probe.top("#32770") if w.handle == box.handle],
                   "the message box to close")

    def step_expect_shown(self, rest):
        shown = rest.strip() == "yes"
        wait_until(lambda: self.main_window().visible == shown, "the window shown: " + rest)

    def step_expect_field(self, rest):
        name, _, text = rest.partition(" ")
        wait_until(lambda: self.field_text(name) == unescape(text), name + " to hold " + text,
                   lambda: "it holds %r" % self.field_text(name))

    def step_stored(self, rest):
        name, kind, *pairs = rest.split()
        wanted = (REGISTRY_TYPES[kind], bytes.fromhex("".join(pairs)))
        wait_until(lambda: self.probe.registry().get(name) == wanted, "the stored " + name,
                   lambda: "it is %r" % (self.probe.registry().get(name),))

    def step_stored_length(self, rest):
        name, kind, length = rest.split()
        wait_until(lambda: self.probe.registry().get(name, (0, b""))[0] == REGISTRY_TYPES[kind]
                   and len(self.probe.registry()[name][1]) == int(length), "the stored " + name)

    def step_expect_ended(self, _):
        self.assertEqual(self.program.exit_code(), 0)


REGISTRY_TYPES = {"REG_SZ": 1, "REG_BINARY": 3, "REG_DWORD": 4}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text) and text[i + 1] in "n\\":
            out.append("\n" if text[i + 1] == "n" else "\\")
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def normalise_time_stamp(message):
    cuts = [message.find(marker) + len(marker) for marker in ("at: ", "Time: ")
            if marker in message]
    return message[:min(cuts)] + "<time>" if cuts else message


def add_shared_scenarios():
    """One test per scenario file; none while the folder holds none."""
    folder = ARGS.scenarios
    names = sorted(f for f in os.listdir(folder) if f.endswith(".scenario")) \
        if os.path.isdir(folder) else []
    for name in names:
        path = os.path.join(folder, name)
        setattr(SharedScenarios, "test_" + name[:-len(".scenario")],
                lambda self, path=path: self.play(path))
    return bool(names)


def read_opened_urls():
    try:
        with open(ARGS.url_record, encoding="latin-1") as record:
            return record.read()
    except FileNotFoundError:
        return ""





def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("program", "release-program", "objdump", "version", "probe", "wine-run",
                 "server-dir", "server-program", "accounts", "skin", "screenshots", "scenarios"):
        parser.add_argument("--" + name, required=True)
    arguments, rest = parser.parse_known_args()
    return arguments, rest


def to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    global ARGS
    ARGS, rest = parse_arguments()
    os.makedirs(ARGS.screenshots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumafort-windowed-")
    ARGS.work = work
    ARGS.url_record = os.path.join(work, "opened-urls")
    display = VirtualDisplay()
    start_own_session()
    probe = Probe()
    Scenario.probe = probe
    try:
        # The session's desktop (wine's explorer, with its tray) starts with the first program
        # that asks for a window.
        wait_until(lambda: probe.top("Shell_TrayWnd"), "wine's desktop", timeout=60)
        probe.ask("frames-by-wine")
        probe.ask("url-handler", to_wine_path(ARGS.url_record))
        suite = unittest.TestSuite()
        loader = unittest.TestLoader()
        loader.sortTestMethodsUsing = lambda a, b: (a > b) - (a < b)
        cases = [ProgramFile, NormalStart, KeyboardOnly, ScreenReader, HighDpi, DarkColours,
                 StartHidden, NetworkEvents, HiddenSleeps, NestedCycles,
                 RealDesktop, TrayState, BrokenSettings]
        # While working on a few of them: LUMAFORT_WINDOWED_CASES="NormalStart HiddenSleeps".
        chosen = os.environ.get("LUMAFORT_WINDOWED_CASES", "").split()
        if chosen:
            cases = [case for case in cases if case.__name__ in chosen]
        if add_shared_scenarios():
            cases.append(SharedScenarios)
        for case in cases:
            suite.addTests(loader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2, failfast=True).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        # The prefix is shared with the other Windows tests: no settings stay behind.
        probe.ask("clear-registry")
        probe.ask("remove-url-handler")
        probe.close()
        display.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())

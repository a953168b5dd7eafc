#!/usr/bin/env python3
"""The Windows installer of lumafort-dns.exe under wine, in a prefix of its own.

Silent installs with each log-on choice, read back from wine's file system and its real registry
(reg.exe); the installed program's first start, its requests seen by a proxy on loopback; the
installed program started hidden, then the silent uninstaller as Add/Remove
Programs runs it (its QuietUninstallString): the program must end cleanly, everything installed
must go, and the stored settings must stay. The settings key's ACL is read back as wine stores
it (wine enforces no ACL, but keeps and returns what was set). The log-on page is gone through as with the keyboard,
by the window messages the keys make. Every wait is a bound on a condition.
"""

import argparse
import os
import re
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from wine_session import ProbeProcess, VirtualDisplay, wait_until  # noqa: E402

ARGS = None
WAIT_S = 60.0
RUN_KEY = r"Software\Microsoft\Windows\CurrentVersion\Run"
UNINSTALL_KEYS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SETTINGS_KEY = r"HKLM\Software\Lumafort\Dynamic DNS Service"
SETTINGS_VIEW = "/reg:32"  # the program keeps its settings in the 32-bit registry view
STORED_HOSTNAME = "home.lumafort.example"
WM_COMMAND = 0x111
WM_SYSCHAR = 0x106
ALT_DOWN = 1 << 29  # a character's context code: typed with Alt held
IDOK = 1  # the wizard's default button: Next, Install, Close
WM_LBUTTONDOWN = 0x201
WM_LBUTTONUP = 0x202
WM_ENDSESSION = 0x16
STATUS_LINE_LEFT = 46  # the status box's lines in the main window's client area
REFRESH_POINT = (40 + 23) | ((48 + 10) << 16)  # Image_RefreshButton's centre, as an lParam
STARTED = "Lumafort Dynamic DNS Service has been started."
DEFAULTS_USED = "Registry values were not present, using defaults."
FIRST_RUN_PROMPT = "Please set initial settings, and click accept to save."
EMPTY_HOST = re.compile(r"/challenge\.php\?u=(?:[& ]|$)")
SETTINGS_PATH = r"SOFTWARE\Lumafort\Dynamic DNS Service"
SETTINGS_PARENT = r"SOFTWARE\Lumafort"
SYSTEM_SID = "S-1-5-18"
ADMINISTRATORS_SID = "S-1-5-32-544"
USERS_SID = "S-1-5-32-545"
ACCESS_ALLOWED = 0
THIS_KEY_ONLY = 0  # no inheritance flag: the ACE is the key's own, subkeys get nothing from it
KEY_ALL_ACCESS = 0xF003F
KEY_READ = 0x20019
KEY_SET_VALUE = 0x2
USERS_STORE = KEY_READ | KEY_SET_VALUE
# The same in SDDL: owner Administrators, a DACL of SYSTEM's and the Administrators' full control
# and the Users' access. wine keeps no SE_DACL_PROTECTED, so it writes no "P" after "D:", which
# Windows does.
SETTINGS_KEY_SDDL = "O:BAD:(A;;KA;;;SY)(A;;KA;;;BA)(A;;%s;;;BU)"
USERS_SDDL = {KEY_READ: "KR", USERS_STORE: "CCDCSWRPRC"}
# Any right to change a key: set value, create subkey, create link, DELETE, WRITE_DAC,
# WRITE_OWNER, GENERIC_ALL, GENERIC_WRITE.
ANY_WRITE = 0x2 | 0x4 | 0x20 | 0x10000 | 0x40000 | 0x80000 | 0x10000000 | 0x40000000



def wine(*words, check=True):
    """Runs a console program; its output goes through a file, since a pipe would stay open
    for as long as the console host wine starts beside the program lives on."""
    with tempfile.TemporaryFile() as output:
        result = subprocess.run([ARGS.wine_run, *words], stdout=output,
                                stderr=subprocess.DEVNULL, check=check, timeout=WAIT_S)
        output.seek(0)
        result.stdout = output.read().decode("utf-8", errors="replace")
    return result


def registry_values(key, *view):
    """The values of a key as reg.exe lists them, {name: (type, data)}; None without the key."""
    listed = wine("reg", "query", key, *view, check=False)
    if listed.returncode != 0:
        return None
    values = {}
    for line in listed.stdout.splitlines():
        found = re.match(r"^    (.*?)    (REG_\w+)    ?(.*?)\r?$", line)
        if found:
            values[found.group(1)] = (found.group(2), found.group(3))
    return values


def run_value(hive):
    values = registry_values(hive + "\\" + RUN_KEY) or {}
    return values.get(ARGS.product_name)


def program_files():
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", "Program Files", ARGS.product_name)


def shortcut():
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", "ProgramData", "Microsoft",
                        "Windows", "Start Menu", "Programs", ARGS.product_name + ".lnk")


def windows_program_path():
    return "C:\\Program Files\\" + ARGS.product_name + "\\lumafort-dns.exe"


def uninstall_key():
    return UNINSTALL_KEYS + "\\" + ARGS.product_name


def install(*switches):
    return subprocess.run([ARGS.wine_run, ARGS.installer, *switches], timeout=WAIT_S).returncode


def uninstall_as_add_remove_programs_does(folder=None):
    """Runs the registered quiet uninstall command. The uninstaller copies itself to TEMP and
    the started one returns at once; the copy removes the program's folder last."""
    folder = folder or program_files()
    command = registry_values(uninstall_key())["QuietUninstallString"][1]
    subprocess.run([ARGS.wine_run, *shlex.split(command)], check=True, timeout=WAIT_S)
    wait_until(lambda: not os.path.exists(folder), "the uninstaller to finish",
               lambda: "left: %r" % os.listdir(folder))


def forget_earlier_runs():
    """The prefix as a machine without the program: an earlier failed run may have left it."""
    for hive in ("HKCU", "HKLM"):
        if run_value(hive) is not None:
            wine("reg", "delete", hive + "\\" + RUN_KEY, "/v", ARGS.product_name, "/f")
    if registry_values(uninstall_key()) is not None:
        wine("reg", "delete", uninstall_key(), "/f")
    if registry_values(SETTINGS_KEY, SETTINGS_VIEW) is not None:
        wine("reg", "delete", SETTINGS_KEY, SETTINGS_VIEW, "/f")
    shutil.rmtree(program_files(), ignore_errors=True)
    if os.path.exists(shortcut()):
        os.remove(shortcut())


class Probe(ProbeProcess):
    """window-probe.exe of the windowed scenarios, one command at a time."""

    def __init__(self):
        super().__init__(ARGS.wine_run, ARGS.probe)

    def main_windows(self):
        return [int(fields[0]) for fields in self.ask("top", "TMainAppForm")]

    def visible_top(self, class_name, title):
        """Visible top-level windows of the class and title (NSIS ends its caption in a blank)."""
        return [int(f[0]) for f in self.ask("top", class_name)
                if f[1] == "1" and f[11].strip() == title]

    def visible_texts(self, window):
        return [f[6] for f in self.ask("children", window) if f[1] == "1" and len(f) > 6]

    def post(self, window, message, w_param, l_param):
        self.ask("post", window, message, w_param, l_param)

    def visible_windows(self, class_name):
        return [int(f[0]) for f in self.ask("top", class_name) if f[1] == "1"]

    def status_text(self, window):
        """The status box's four lines, the labels at its left edge, as one text: a line that
        continues a message begins with a blank."""
        return "".join(f[6] for f in self.ask("children", window)
                       if f[0] == "TLabel" and f[2] == str(STATUS_LINE_LEFT) and len(f) > 6)

    def has_tray_icon(self, handle):
        return self.ask("tray", handle)[0][0] == "1"

    def aces(self, view, path):
        """The key's DACL as (type, flags, mask, SID) tuples; None without the key."""
        answer = self.ask("security", view, path)
        if not answer:
            return None
        return [(int(f[1]), int(f[2]), int(f[3], 16), f[4]) for f in answer if f[0] == "ace"]

    def security(self, view, path, part):
        return [f[1] for f in self.ask("security", view, path) if f[0] == part]


def settings_key_security():
    probe = Probe()
    try:
        return (probe.aces("32", SETTINGS_PATH), probe.aces("64", SETTINGS_PATH),
                probe.aces("32", SETTINGS_PARENT), probe.security("32", SETTINGS_PATH, "owner"),
                probe.security("32", SETTINGS_PATH, "sddl"))
    finally:
        probe.close()


def settings_key_dacl(users_access):
    """The ACL the installer gives the settings key, with the Users' access given."""
    return [(ACCESS_ALLOWED, THIS_KEY_ONLY, KEY_ALL_ACCESS, SYSTEM_SID),
            (ACCESS_ALLOWED, THIS_KEY_ONLY, KEY_ALL_ACCESS, ADMINISTRATORS_SID),
            (ACCESS_ALLOWED, THIS_KEY_ONLY, users_access, USERS_SID)]


class SettingsKeyChecks:
    """What every installation leaves on the settings key and above it."""

    def assert_settings_key(self, users_access):
        key, key_64, parent, owner, sddl = settings_key_security()
        self.assertEqual(key, settings_key_dacl(users_access))
        self.assertEqual(owner, [ADMINISTRATORS_SID])
        self.assertEqual(sddl, [SETTINGS_KEY_SDDL % USERS_SDDL[users_access]])
        self.assertIsNone(key_64, "the key belongs in the 32-bit view only")
        # Nothing above the key lets Users change anything.
        self.assertEqual([ace for ace in parent if ace[3] == USERS_SID and ace[2] & ANY_WRITE],
                         [])


class RecordingProxy:
    """A web proxy on loopback that records each request line and answers 503: the installed
    program sends to the update server of the release, and wine's WinInet takes its proxy from
    http_proxy, so every request it makes is seen here."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.lines = []
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(WAIT_S)
                request = b""
                while b"\r\n\r\n" not in request:
                    chunk = connection.recv(4096)
                    if not chunk:
                        break
                    request += chunk
                self.lines.append(request.split(b"\r\n", 1)[0].decode("latin-1"))
                connection.sendall(b"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                   b"Connection: close\r\n\r\n")

    def close(self):
        self.listener.close()


class FirstStartAfterInstalling(unittest.TestCase):
    """/S /RUNAT=none on a machine that never had the program, then the installed program
    started once: the first-run path, with its two lines and no error box, although the
    installer has made the settings key ready. A refresh then sends no empty host name."""

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()
        cls.install_result = install("/S", "/RUNAT=none")

    def test_first_run_lines_and_no_empty_host_name(self):
        self.assertEqual(self.install_result, 0)
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW), {},
                         "the installer leaves the key made ready, without values")
        proxy = RecordingProxy()
        environment = dict(os.environ, http_proxy="http://127.0.0.1:%d" % proxy.port)
        program = subprocess.Popen([ARGS.wine_run, windows_program_path()], env=environment)
        probe = Probe()
        try:
            window = wait_until(probe.main_windows, "the program's window")[0]

            def settled():
                return (probe.visible_top("#32770", ARGS.product_name)
                        or probe.status_text(window).endswith(FIRST_RUN_PROMPT))

            wait_until(settled, "the first-run prompt or an error box",
                       lambda: repr(probe.status_text(window)))
            boxes = probe.visible_top("#32770", ARGS.product_name)
            self.assertEqual([probe.visible_texts(box) for box in boxes], [],
                             "an error box instead of the first run; the status box says %r"
                             % probe.status_text(window))
            self.assertTrue(probe.status_text(window).endswith(DEFAULTS_USED + FIRST_RUN_PROMPT),
                            probe.status_text(window))
            wait_until(lambda: not probe.visible_windows("TAboutForm"), "the splash to close")
            screenshot_of(probe, window, "installed-first-run.png")
            probe.post(window, WM_LBUTTONDOWN, 1, REFRESH_POINT)
            probe.post(window, WM_LBUTTONUP, 0, REFRESH_POINT)
            wait_until(lambda: not probe.status_text(window).endswith(FIRST_RUN_PROMPT),
                       "the refreshed update's outcome", lambda: repr(probe.status_text(window)))
            wait_until(lambda: proxy.lines, "the refresh's request", lambda: repr(proxy.lines))
            self.assertEqual([line for line in proxy.lines if EMPTY_HOST.search(line)], [],
                             "requests: %r" % proxy.lines)
            probe.post(window, WM_ENDSESSION, 1, 0)
            self.assertEqual(program.wait(timeout=WAIT_S), 0)
        finally:
            if program.poll() is None:
                program.kill()
            probe.close()
            proxy.close()
        uninstall_as_add_remove_programs_does()


class SilentInstallForTheUser(unittest.TestCase, SettingsKeyChecks):
    """/S /RUNAT=user, the installed program started, then the silent uninstaller."""

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()
        wine("reg", "add", SETTINGS_KEY, "/v", "Hostname", "/t", "REG_SZ", "/d",
             STORED_HOSTNAME, SETTINGS_VIEW, "/f")
        cls.install_result = install("/S", "/RUNAT=user")

    def test_1_installs_the_program_and_its_uninstaller(self):
        self.assertEqual(self.install_result, 0)
        with open(ARGS.program, "rb") as built, \
                open(os.path.join(program_files(), "lumafort-dns.exe"), "rb") as installed:
            self.assertEqual(installed.read(), built.read())
        self.assertTrue(os.path.isfile(os.path.join(program_files(), "uninstall.exe")))

    def test_2_start_menu_shortcut_to_the_program(self):
        with open(shortcut(), "rb") as link:
            target = link.read()
        self.assertTrue(windows_program_path().encode("utf-16-le") in target
                        or windows_program_path().encode("latin-1") in target, target)

    def test_2b_every_user_may_store_settings(self):
        self.assert_settings_key(USERS_STORE)
        # Preparing the key keeps what it held.
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW),
                         {"Hostname": ("REG_SZ", STORED_HOSTNAME)})

    def test_3_starts_hidden_when_the_user_logs_on(self):
        self.assertEqual(run_value("HKCU"), ("REG_SZ", '"%s" /h' % windows_program_path()))
        self.assertIsNone(run_value("HKLM"))

    def test_4_registered_in_add_remove_programs(self):
        values = registry_values(uninstall_key())
        folder = "C:\\Program Files\\" + ARGS.product_name
        uninstaller = '"%s\\uninstall.exe"' % folder
        expected = {
            "DisplayName": ("REG_SZ", ARGS.product_name),
            "DisplayIcon": ("REG_SZ", windows_program_path() + ",0"),
            "DisplayVersion": ("REG_SZ", ARGS.version),
            "InstallLocation": ("REG_SZ", folder),
            "Publisher": ("REG_SZ", ARGS.publisher),
            "UninstallString": ("REG_SZ", uninstaller),
            "QuietUninstallString": ("REG_SZ", uninstaller + " /S"),
            "NoModify": ("REG_DWORD", "0x1"),
            "NoRepair": ("REG_DWORD", "0x1"),
        }
        for name, value in expected.items():
            self.assertEqual(values.get(name), value, name)
        installed_bytes = sum(os.path.getsize(os.path.join(program_files(), name))
                              for name in os.listdir(program_files()))
        self.assertEqual(values.get("EstimatedSize"),
                         ("REG_DWORD", hex(installed_bytes // 1024)))

    def test_5_uninstall_ends_the_program_and_keeps_the_settings(self):
        program = subprocess.Popen([ARGS.wine_run, windows_program_path(), "/h"])
        probe = Probe()
        try:
            window = wait_until(probe.main_windows, "the program's window")[0]
            wait_until(lambda: probe.has_tray_icon(window), "the program's tray icon")
            uninstall_as_add_remove_programs_does()
            # It ended by its own Exit: exit code 0, and its tray icon deleted.
            self.assertEqual(program.wait(timeout=WAIT_S), 0)
            self.assertFalse(probe.has_tray_icon(window))
        finally:
            if program.poll() is None:
                program.kill()
            probe.close()
        self.assertFalse(os.path.exists(shortcut()))
        self.assertIsNone(run_value("HKCU"))
        self.assertIsNone(run_value("HKLM"))
        self.assertIsNone(registry_values(uninstall_key()))
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW),
                         {"Hostname": ("REG_SZ", STORED_HOSTNAME)})
        self.assert_settings_key(USERS_STORE)


class UsersCanStoreSwitch(unittest.TestCase, SettingsKeyChecks):
    """/USERSCANSTORE=0 keeps storing to administrators; installing again without it gives it
    back to every user; another value is refused."""

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()

    def test_1_administrators_only(self):
        self.assertEqual(install("/S", "/RUNAT=none", "/USERSCANSTORE=0"), 0)
        self.assert_settings_key(KEY_READ)

    def test_2_every_user_again(self):
        self.assertEqual(install("/S", "/RUNAT=none", "/USERSCANSTORE=1"), 0)
        self.assert_settings_key(USERS_STORE)

    def test_3_an_unknown_value_is_refused(self):
        self.assertEqual(install("/S", "/RUNAT=none", "/USERSCANSTORE=yes"), 2)
        self.assert_settings_key(USERS_STORE)
        # The program's own step refuses other words with ERROR_INVALID_PARAMETER.
        for words in (["everyone"], [], ["users", "administrators"]):
            step = subprocess.run([ARGS.wine_run, windows_program_path(),
                                   "--prepare-settings-key", *words], timeout=WAIT_S)
            self.assertEqual(step.returncode, 87, words)
        self.assert_settings_key(USERS_STORE)

    def test_4_uninstall(self):
        uninstall_as_add_remove_programs_does()
        self.assert_settings_key(USERS_STORE)


class InstallFolder(unittest.TestCase):
    """Only a folder inside Program Files, which only administrators may change: the elevated
    installer, the service and every user run the programs from there. Another folder is refused
    with exit code 2 before anything is installed. The folder is given as an earlier installation
    leaves it, as the uninstall entry's InstallLocation (which an installation over it takes as
    its folder): /D= takes no quotes, and wine quotes an argument with blanks."""

    REFUSED = [
        "C:\\Lumafort",
        "C:\\Program Files\\..\\Lumafort",
        "C:\\Program Files",
        "C:\\Program Files Lumafort",
        "C:\\users\\Public\\Program Files\\Lumafort",
        "C:\\Program Files (x86)\\Lumafort",  # the 64-bit programs belong in the 64-bit folder
    ]

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()
        # What an installer that took these folders left there.
        for folder in cls.REFUSED:
            for name in ("lumafort-dns.exe", "uninstall.exe"):
                path = os.path.join(cls.unix_path(folder), name)
                if os.path.exists(path):
                    os.remove(path)

    def install_where_installed_before(self, folder):
        wine("reg", "add", uninstall_key(), "/v", "InstallLocation", "/t", "REG_SZ", "/d", folder,
             "/f")
        return install("/S", "/RUNAT=none")

    @staticmethod
    def unix_path(folder):
        return os.path.join(os.environ["WINEPREFIX"], "drive_c",
                            *folder[len("C:\\"):].split("\\"))

    def test_1_a_folder_outside_program_files_is_refused(self):
        for folder in self.REFUSED:
            with self.subTest(folder=folder):
                self.assertEqual(self.install_where_installed_before(folder), 2)
                self.assertFalse(os.path.exists(os.path.join(self.unix_path(folder),
                                                             "lumafort-dns.exe")))
                self.assertEqual(registry_values(uninstall_key()),
                                 {"InstallLocation": ("REG_SZ", folder)})
                wine("reg", "delete", uninstall_key(), "/f")

    def test_2_another_folder_inside_program_files_is_taken(self):
        # Written in other case than Windows writes it: folders are compared as Windows does.
        self.assertEqual(
            self.install_where_installed_before("C:\\PROGRAM FILES\\Lumafort Elsewhere"), 0)
        folder = self.unix_path("C:\\Program Files\\Lumafort Elsewhere")
        self.assertTrue(os.path.isfile(os.path.join(folder, "lumafort-dns.exe")))
        uninstall_as_add_remove_programs_does(folder)


class SettingsKeyAsALink(unittest.TestCase):
    """A settings key that is a registry link to another key: the installer's step refuses it
    (the error number of a name that cannot be resolved) and changes neither the link nor the
    key it points to; the installation fails."""

    ELSEWHERE = r"HKLM\Software\Lumafort\Elsewhere"
    ELSEWHERE_PATH = r"SOFTWARE\Lumafort\Elsewhere"
    ELSEWHERE_FULL_NAME = r"\Registry\Machine\Software\Wow6432Node\Lumafort\Elsewhere"
    # ERROR_CANT_RESOLVE_FILENAME (1921), of which a Linux exit status keeps the low byte.
    LINK_REFUSED = 1921 & 0xFF

    def setUp(self):
        forget_earlier_runs()
        wine("reg", "add", self.ELSEWHERE, "/v", "Hostname", "/t", "REG_SZ", "/d",
             STORED_HOSTNAME, SETTINGS_VIEW, "/f")
        self.probe = Probe()

    def tearDown(self):
        self.probe.ask("unlink-settings-key")
        self.probe.close()
        wine("reg", "delete", self.ELSEWHERE, SETTINGS_VIEW, "/f")
        if registry_values(uninstall_key()) is not None:
            uninstall_as_add_remove_programs_does()

    def test_the_link_is_refused_and_left_alone(self):
        self.assertEqual(self.probe.ask("link-settings-key", self.ELSEWHERE_FULL_NAME), [["ok"]])
        # The link leads where it says: a reader that follows it sees the other key's values.
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW),
                         {"Hostname": ("REG_SZ", STORED_HOSTNAME)})
        elsewhere_before = self.probe.ask("security", "32", self.ELSEWHERE_PATH)
        self.assertEqual(install("/S", "/RUNAT=none"), 2)
        step = subprocess.run([ARGS.wine_run, windows_program_path(), "--prepare-settings-key",
                               "users"], timeout=WAIT_S)
        self.assertEqual(step.returncode, self.LINK_REFUSED)
        self.assertEqual(self.probe.ask("security", "32", self.ELSEWHERE_PATH), elsewhere_before)
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW),
                         {"Hostname": ("REG_SZ", STORED_HOSTNAME)})


class LibraryPlantedInTheInstallFolder(unittest.TestCase):
    """The installer's elevated step runs from its own copy in $PLUGINSDIR: a library that lies in
    the install folder under the name of one the program imports is not loaded by it."""

    def marker(self):
        return os.path.join(os.environ["WINEPREFIX"], "drive_c", "planted-library-loaded")

    def setUp(self):
        forget_earlier_runs()
        self.assertEqual(install("/S", "/RUNAT=none"), 0)
        self.planted = os.path.join(program_files(), "snmpapi.dll")
        shutil.copyfile(ARGS.planted_library, self.planted)
        if os.path.exists(self.marker()):
            os.remove(self.marker())

    def tearDown(self):
        os.remove(self.planted)
        uninstall_as_add_remove_programs_does()

    def test_installing_again_loads_nothing_from_the_install_folder(self):
        self.assertEqual(install("/S", "/RUNAT=none"), 0)
        self.assertFalse(os.path.exists(self.marker()))


class LogOnChoices(unittest.TestCase):
    """Each silent choice, installed over the one before: only its own Run value is there."""

    CHOICES = [
        (["/RUNAT=machine"], "HKLM"),
        ([], "HKCU"),  # without the switch: for the installing user, as the page suggests
        (["/RUNAT=none"], None),
    ]

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()

    def run_values(self):
        return run_value("HKCU"), run_value("HKLM")

    def test_1_each_choice_replaces_the_one_before(self):
        started = ("REG_SZ", '"%s" /h' % windows_program_path())
        for switches, hive in self.CHOICES:
            with self.subTest(switches=switches):
                self.assertEqual(install("/S", *switches), 0)
                self.assertEqual(self.run_values(), tuple(
                    started if place == hive else None for place in ("HKCU", "HKLM")))

    def test_2_an_unknown_place_is_refused(self):
        self.assertEqual(install("/S", "/RUNAT=everywhere"), 2)
        self.assertEqual(self.run_values(), (None, None))

    def test_3_installing_again_ends_the_running_program(self):
        program = subprocess.Popen([ARGS.wine_run, windows_program_path(), "/h"])
        probe = Probe()
        try:
            wait_until(probe.main_windows, "the program's window")
            self.assertEqual(install("/S", "/RUNAT=none"), 0)
            self.assertEqual(program.wait(timeout=WAIT_S), 0)
        finally:
            if program.poll() is None:
                program.kill()
            probe.close()

    def test_4_uninstall(self):
        uninstall_as_add_remove_programs_does()
        self.assertIsNone(registry_values(uninstall_key()))


class ChoiceOnThePage(unittest.TestCase):
    """The installer's pages as a keyboard user goes through them: Enter on the folder page,
    Alt+A on the log-on page for every user, Enter to install and to close."""

    def test_every_user_chosen_on_the_page(self):
        forget_earlier_runs()
        installer = subprocess.Popen([ARGS.wine_run, ARGS.installer])
        probe = Probe()
        try:
            title = ARGS.product_name + " Setup"
            window = wait_until(lambda: probe.visible_top("#32770", title), "the installer")[0]
            probe.post(window, WM_COMMAND, IDOK, 0)
            wait_until(lambda: "Start at log-on" in probe.visible_texts(window), "the log-on page",
                       lambda: repr(probe.visible_texts(window)))
            probe.post(window, WM_SYSCHAR, ord("a"), ALT_DOWN)
            screenshot("installer-log-on-page.png")
            probe.post(window, WM_COMMAND, IDOK, 0)
            wait_until(lambda: "Installation Complete" in probe.visible_texts(window),
                       "the installation", lambda: repr(probe.visible_texts(window)))
            probe.post(window, WM_COMMAND, IDOK, 0)
            self.assertEqual(installer.wait(timeout=WAIT_S), 0)
        finally:
            if installer.poll() is None:
                installer.kill()
            probe.close()
        started = ("REG_SZ", '"%s" /h' % windows_program_path())
        self.assertEqual((run_value("HKCU"), run_value("HKLM")), (None, started))
        uninstall_as_add_remove_programs_does()


SERVICE = "LumafortDns"
SERVICE_KEY = "HKLM\\System\\CurrentControlSet\\Services\\" + SERVICE
EVENT_SOURCE_KEY = r"HKLM\System\CurrentControlSet\Services\EventLog\Application"
SERVICE_RUNNING = 4


def service_state():
    """The state number sc query shows, or None when there is no such service."""
    found = re.search(r"STATE\s*:\s*(\d+)", wine("sc", "query", SERVICE, check=False).stdout)
    return int(found.group(1)) if found else None


def event_source_key():
    return EVENT_SOURCE_KEY + "\\" + ARGS.product_name


class ServiceChoice(unittest.TestCase, SettingsKeyChecks):
    """/S /RUNAT=service: both programs, the service registered and running with its event source
    and recovery actions, no Run value, the settings (the machine-wide service's account) stored
    by administrators only unless /USERSCANSTORE=1 says otherwise; installed again over the running service, it runs again;
    the window program refuses to start beside it; uninstalled, the service and its event source
    are gone and the settings stay. wine ends its services once no other program of the session
    runs, so a console host waits beside them."""

    @classmethod
    def setUpClass(cls):
        forget_earlier_runs()
        wine("net", "stop", SERVICE, check=False)
        wine("sc", "delete", SERVICE, check=False)
        wine("reg", "add", SETTINGS_KEY, "/v", "Hostname", "/t", "REG_SZ", "/d",
             STORED_HOSTNAME, SETTINGS_VIEW, "/f")
        cls.holder = subprocess.Popen([ARGS.wine_run, "cmd"], stdin=subprocess.PIPE,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        cls.install_result = install("/S", "/RUNAT=service")

    @classmethod
    def tearDownClass(cls):
        cls.holder.stdin.close()
        cls.holder.wait(timeout=WAIT_S)

    def test_1_installs_registers_and_starts_the_service(self):
        self.assertEqual(self.install_result, 0)
        self.assertTrue(os.path.isfile(os.path.join(program_files(), "lumafort-dns.exe")))
        service_program = os.path.join(program_files(), "lumafort-dnsd.exe")
        self.assertTrue(os.path.isfile(service_program))
        self.assertEqual(service_state(), SERVICE_RUNNING)
        values = registry_values(SERVICE_KEY)
        self.assertEqual(values["ImagePath"][1],
                         '"C:\\Program Files\\%s\\lumafort-dnsd.exe"' % ARGS.product_name)
        self.assertEqual(values["ObjectName"][1], "NT AUTHORITY\\LocalService")
        self.assertEqual(values["DisplayName"][1], ARGS.product_name)
        self.assertIn("Description", values)
        source = registry_values(event_source_key())
        self.assertEqual(source["EventMessageFile"][1],
                         "C:\\Program Files\\%s\\lumafort-dnsd.exe" % ARGS.product_name)
        self.assertEqual(source["TypesSupported"], ("REG_DWORD", "0x7"))
        self.assertEqual((run_value("HKCU"), run_value("HKLM")), (None, None))
        self.assert_settings_key(KEY_READ)

    def test_2_installing_again_restarts_the_running_service(self):
        self.assertEqual(install("/S", "/RUNAT=service", "/USERSCANSTORE=1"), 0)
        self.assertEqual(service_state(), SERVICE_RUNNING)
        self.assert_settings_key(USERS_STORE)

    def test_3_the_window_program_refuses_beside_it(self):
        program = subprocess.Popen([ARGS.wine_run, windows_program_path()])
        probe = Probe()
        try:
            box = wait_until(lambda: probe.visible_top("#32770", ARGS.product_name),
                             "the box about the running service")[0]
            self.assertTrue(any("services.msc" in text for text in probe.visible_texts(box)))
            self.assertEqual(probe.main_windows(), [])
            probe.post(box, WM_COMMAND, IDOK, 0)
            self.assertEqual(program.wait(timeout=WAIT_S), 0)
        finally:
            if program.poll() is None:
                program.kill()
            probe.close()

    def test_4_uninstall_removes_the_service_and_keeps_the_settings(self):
        uninstall_as_add_remove_programs_does()
        self.assertIsNone(service_state())
        self.assertIsNone(registry_values(SERVICE_KEY))
        self.assertIsNone(registry_values(event_source_key()))
        self.assertEqual(registry_values(SETTINGS_KEY, SETTINGS_VIEW),
                         {"Hostname": ("REG_SZ", STORED_HOSTNAME)})


def screenshot_of(probe, window, name):
    """The display's pixels under the top-level window."""
    fields = [f for f in probe.ask("top", "TMainAppForm") if int(f[0]) == window][0]
    left, top, right, bottom = (int(v) for v in fields[5:9])
    os.makedirs(ARGS.screenshots, exist_ok=True)
    subprocess.run(["import", "-window", "root", "-crop",
                    "%dx%d+%d+%d" % (right - left, bottom - top, left, top), "+repage",
                    os.path.join(ARGS.screenshots, name)], check=True, timeout=WAIT_S)


def screenshot(name):
    os.makedirs(ARGS.screenshots, exist_ok=True)
    subprocess.run(["import", "-window", "root", os.path.join(ARGS.screenshots, name)],
                   check=True, timeout=WAIT_S)





def ensure_prefix():
    """This test's own prefix: installs must not reach the other tests' machine."""
    if not os.path.isfile(os.path.join(os.environ["WINEPREFIX"], "system.reg")):
        subprocess.run([ARGS.prefix_init], check=True, timeout=300)


def stop_prefix():
    """Ends what still runs in this test's prefix (its desktop, an uninstaller's last steps)."""
    subprocess.run(["wineserver", "-k"], check=False, timeout=WAIT_S)


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("installer", "program", "probe", "planted-library", "wine-run", "prefix-init", "product-name",
                 "publisher", "version", "screenshots"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


def main():
    global ARGS
    ARGS = parse_arguments()
    ensure_prefix()
    display = VirtualDisplay()
    try:
        suite = unittest.TestSuite()
        loader = unittest.TestLoader()
        for case in (FirstStartAfterInstalling, SilentInstallForTheUser, UsersCanStoreSwitch,
                     InstallFolder, SettingsKeyAsALink, LibraryPlantedInTheInstallFolder,
                     LogOnChoices,
                     ChoiceOnThePage, ServiceChoice):
            suite.addTests(loader.loadTestsFromTestCase(case))
        result = unittest.TextTestRunner(verbosity=2, failfast=True).run(suite)
        return 0 if result.wasSuccessful() else 1
    finally:
        stop_prefix()
        display.stop()


if __name__ == "__main__":
    sys.exit(main())

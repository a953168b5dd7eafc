#!/usr/bin/env python3
"""lumafort-dnsd.exe under wine's service control manager.

Its loopback copy is given settings with --configure (and, once, by the window program),
registered with sc.exe, started, queried, stopped while it sleeps and while an update hangs on a
server that never answers, and deleted; the reference update server of the fixture acknowledges
its update. wine's event log keeps nothing, so the copy writes its events to a file. The window program's loopback copy,
started while the service runs, must say so in one box and end. Every wait is a bound on a
condition; the stop figures are printed.

wine ends its services once no other program of the session runs, so a console host waits beside
them for as long as the scenarios run.
"""

import argparse
import calendar
import http.server
import glob
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "windowed"))
from wine_session import ProbeProcess, VirtualDisplay, start_own_session, wait_until  # noqa: E402
import windowed_scenarios as windowed  # noqa: E402

ARGS = None
WAIT_S = 60.0
SERVICE = "LumafortDns"
HOST = "home.lumafort.example"
PASSWORD = "correct-horse-battery"
STOP_LIMIT_S = 2.0
MAX_PROGRAM_BYTES = 1024 * 1024
SYSTEM_DLLS = {"advapi32.dll", "bcrypt.dll", "iphlpapi.dll", "kernel32.dll", "msvcrt.dll",
               "snmpapi.dll", "user32.dll", "wininet.dll", "ws2_32.dll"}
EXIT_ALREADY_RUNNING = 3
EXIT_USAGE = 64
SERVICE_CONTROL_PARAMCHANGE = 6
SETTINGS_LOADED = "Settings successfully loaded from registry."
WM_COMMAND = 0x111
IDOK = 1
MARKER = "Global\\LumafortDns_Service"
# What a squatter would give: everyone everything.
SQUATTER_SECURITY = "D:(A;;GA;;;WD)"


def wine(*words, stdin_text=None, check=False):
    """Runs a console program; its output goes through a file, since a pipe would stay open for
    as long as the console host wine starts beside the program lives on."""
    with tempfile.TemporaryFile() as output:
        result = subprocess.run([ARGS.wine_run, *words], stdout=output, stderr=subprocess.STDOUT,
                                input=stdin_text.encode() if stdin_text is not None else None,
                                check=check, timeout=WAIT_S)
        output.seek(0)
        result.stdout = output.read().decode("utf-8", errors="replace")
    return result


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def server_ports():
    with open(os.path.join(ARGS.server_dir, "ports"), encoding="ascii") as ports:
        found = [int(line.split()[-1]) for line in ports if line.startswith("listening on")]
    if len(found) != 2:
        raise AssertionError("the update server fixture gave no ports")
    return found


def server_log():
    with open(os.path.join(ARGS.server_dir, "log"), encoding="latin-1") as log:
        return log.read()


def service_state():
    """The state number sc query shows, or None when there is no such service."""
    found = re.search(r"STATE\s*:\s*(\d+)", wine("sc", "query", SERVICE).stdout)
    return int(found.group(1)) if found else None


RUNNING = 4
STOPPED = 1
RECORD_FOLDER = os.path.join("Lumafort", "Dynamic DNS Service", "state.json")
EXIT_OK = 0
EXIT_CRITICAL = 2


def service_record_file():
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", "ProgramData", RECORD_FOLDER)


def user_record_file():
    found = glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData",
                                   "Local", RECORD_FOLDER))
    return found[0] if found else os.devnull


def fresh_record(path, since, state="registered"):
    """The state record at `path` once it is in `state` with an acknowledgement from `since` (UTC
    seconds) on; None before."""
    try:
        with open(path, encoding="utf-8") as text:
            record = json.load(text)
    except (OSError, ValueError):
        return None
    acknowledged = record.get("last_acknowledgement")
    if record.get("state") != state or acknowledged is None:
        return None
    at = calendar.timegm(time.strptime(acknowledged, "%Y-%m-%dT%H:%M:%SZ"))
    return record if at >= since - 1 else None


EVENTS = None  # the file the service copy writes its events to


def events():
    """The service's events so far, as (kind, text) pairs."""
    if not os.path.exists(EVENTS):
        return []
    with open(EVENTS, encoding="latin-1") as lines:
        return [tuple(line.rstrip("\n").split("\t", 1)) for line in lines]


def acknowledged_after(count):
    return any(kind == "information" and text.startswith("DNS msg ack received at: ")
               for kind, text in events()[count:])


def create_service(ports):
    command = '"%s" --ports %d,%d --events "%s"' % (windows_path(ARGS.service_program), *ports,
                                                    windows_path(EVENTS))
    created = wine("sc", "create", SERVICE, "binPath=", command, "start=", "demand",
                   "DisplayName=", "Lumafort Dynamic DNS Service")
    if created.returncode != 0:
        raise AssertionError("sc create failed: " + created.stdout)


def remove_service():
    if service_state() is None:
        return
    wine("sc", "stop", SERVICE)
    wait_until(lambda: service_state() in (STOPPED, None), "the service to stop")
    wine("sc", "delete", SERVICE)


def timed_stop():
    """Stops the service and returns the seconds from sending the stop control until the service
    reported STOPPED, timed by the probe inside the wine session."""
    probe = ProbeProcess(ARGS.wine_run, ARGS.probe)
    try:
        answer = probe.ask("stop-service", SERVICE)[0]
    finally:
        probe.close()
    if answer[0] != "stopped":
        raise AssertionError("the stop control failed: error " + answer[1])
    return int(answer[1]) / 1000.0


class StuckServer:
    """Accepts connections on loopback and never answers them."""

    def __init__(self):
        self.socket = socket.socket()
        self.socket.bind(("127.0.0.1", 0))
        self.socket.listen(8)
        self.port = self.socket.getsockname()[1]
        self.accepted = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.accepted.append(self.socket.accept()[0])
            except OSError:
                return

    def close(self):
        self.socket.close()
        for connection in self.accepted:
            connection.close()


class HeartbeatServer:
    """An HTTP server on loopback that answers 200 to every GET and keeps the paths asked for."""

    def __init__(self):
        paths = self.paths = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                paths.append(self.path)
                self.send_response(200)
                self.send_header("Content-Length", "2")
                self.end_headers()
                self.wfile.write(b"OK")

            def log_message(self, *_):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.url = "http://127.0.0.1:%d/ping/abc" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        remove_service()
        configured = wine(ARGS.service_program, "--ports", "%d,%d" % tuple(server_ports()),
                          "--configure", "--hostname", HOST, "--password-stdin",
                          "--interval", "15", stdin_text=PASSWORD + "\n")
        if configured.returncode != 0:
            raise AssertionError("--configure failed: " + configured.stdout)

    def tearDown(self):
        remove_service()

    def test_a_small_console_program_of_system_dlls(self):
        self.assertLessEqual(os.path.getsize(ARGS.release_service), MAX_PROGRAM_BYTES)
        headers = subprocess.run([ARGS.objdump, "-p", ARGS.release_service], check=True,
                                 capture_output=True, text=True).stdout
        self.assertRegex(headers, r"Subsystem\s+00000003")
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertLessEqual(dlls, SYSTEM_DLLS)

    def test_b_command_line_refusals_store_nothing(self):
        for arguments in (["--configure", "--hostname", "other.example"],
                          ["--configure", "--hostname", "other.example", "--password-stdin",
                           "--interval", "7"],
                          ["--once", "--show"], ["--nonsense"]):
            with self.subTest(arguments=arguments):
                result = wine(ARGS.service_program, "--ports", "1,2", *arguments,
                              stdin_text="x\n")
                self.assertEqual(result.returncode, EXIT_USAGE, result.stdout)
        # Every exit status the program can end with is in its help.
        usage = wine(ARGS.service_program, "--ports", "1,2", "--help")
        self.assertEqual(usage.returncode, 0, usage.stdout)
        for status in ("0 success", "1 update", "2 no settings", "3 the service", "4 the stored",
                       "64 command line"):
            self.assertIn(status, " ".join(usage.stdout.split()))
        shown = wine(ARGS.service_program, "--ports", "1,2", "--show")
        self.assertEqual(shown.returncode, 0, shown.stdout)
        self.assertIn("Hostname: " + HOST, shown.stdout)
        self.assertIn("Update interval: 15 minutes", shown.stdout)
        # The network-updates switch alone: no password is read, the record stays.
        for switch in ("off", "on"):
            alone = wine(ARGS.service_program, "--ports", "1,2", "--configure",
                         "--network-updates", switch, stdin_text="")
            self.assertEqual(alone.returncode, 0, alone.stdout)
            shown = wine(ARGS.service_program, "--ports", "1,2", "--show")
            self.assertIn("Update on network change: " + switch, shown.stdout)
            self.assertIn("Hostname: " + HOST, shown.stdout)

    def test_c_started_service_updates_refuses_others_and_stops(self):
        log_before = len(server_log())
        events_before = len(events())
        started = time.time()
        create_service(server_ports())
        self.assertEqual(wine("sc", "start", SERVICE).returncode, 0)
        wait_until(lambda: service_state() == RUNNING, "the service to run")
        wait_until(lambda: acknowledged_after(events_before), "the acknowledgement",
                   state=lambda: repr(events()[events_before:]))
        self.assertIn("GET /auth.php?u=%s&p=$1$" % HOST, server_log()[log_before:])
        self.assertIn(("information", "Lumafort Dynamic DNS Service has been started."),
                      events()[events_before:])
        # The state record, and --status reading it as a monitoring check would.
        record = wait_until(lambda: fresh_record(service_record_file(), started),
                            "the service's state record")
        self.assertEqual((record["writer"], record["program"], record["registered_address"]),
                         ("service", "lumafort-dnsd", "127.0.0.1"))
        status = wine(ARGS.service_program, "--ports", "1,2", "--status")
        self.assertEqual(status.returncode, EXIT_OK, status.stdout)
        self.assertTrue(status.stdout.startswith("LUMAFORT DNS OK - registered 127.0.0.1 at "),
                        status.stdout)

        # Settings stored while it runs take effect at the parameter-change control.
        loads_before = events().count(("information", SETTINGS_LOADED))
        configured = wine(ARGS.service_program, "--ports", "1,2", "--configure", "--hostname",
                          HOST, "--password-stdin", "--interval", "30", stdin_text=PASSWORD + "\n")
        self.assertEqual(configured.returncode, 0, configured.stdout)
        probe = ProbeProcess(ARGS.wine_run, ARGS.probe)
        try:
            self.assertEqual(probe.ask("control-service", SERVICE, SERVICE_CONTROL_PARAMCHANGE),
                             [["ok"]])
        finally:
            probe.close()
        wait_until(lambda: events().count(("information", SETTINGS_LOADED)) > loads_before,
                   "the settings read again", state=lambda: repr(events()))

        once = wine(ARGS.service_program, "--ports", "1,2", "--once")
        self.assertEqual(once.returncode, EXIT_ALREADY_RUNNING, once.stdout)
        self.assertIn("service runs", once.stdout)
        foreground = wine(ARGS.service_program, "--ports", "1,2", "--foreground")
        self.assertEqual(foreground.returncode, EXIT_ALREADY_RUNNING, foreground.stdout)

        self.window_program_refuses()

        seconds = timed_stop()
        print("stop while idle: %.2f s" % seconds, file=sys.stderr)
        self.assertLess(seconds, STOP_LIMIT_S)
        self.assertEqual(service_state(), STOPPED)
        status = wine(ARGS.service_program, "--ports", "1,2", "--status")
        self.assertEqual(status.returncode, EXIT_CRITICAL, status.stdout)
        self.assertIn(" is not running; last: registered 127.0.0.1", status.stdout)
        self.assertEqual(wine("sc", "delete", SERVICE).returncode, 0)
        self.assertNotEqual(wine("sc", "query", SERVICE).returncode, 0)
        self.assertIsNone(service_state())

    def window_program_refuses(self):
        env = dict(os.environ, LUMAFORT_TEST_UPDATE_PORT="1", LUMAFORT_TEST_ALT_PORT="2")
        program = subprocess.Popen([ARGS.wine_run, ARGS.window_program], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        probe = ProbeProcess(ARGS.wine_run, ARGS.probe)
        try:
            def service_box():
                for fields in probe.ask("top", "#32770"):
                    if fields[1] == "1" and fields[-1] == "Lumafort Dynamic DNS Service":
                        return fields[0]
                return None
            box = wait_until(service_box, "the box about the running service")
            texts = " ".join(f[-1] for f in probe.ask("children", box))
            self.assertIn("services.msc", texts)
            self.assertEqual(probe.ask("top", "TMainAppForm"), [])
            probe.ask("post", box, WM_COMMAND, IDOK, 0)
            self.assertEqual(program.wait(timeout=WAIT_S), 0)
        finally:
            probe.close()
            if program.poll() is None:
                program.kill()

    def test_e_uses_the_settings_the_window_program_stored(self):
        store_settings_through_the_window()
        shown = wine(ARGS.service_program, "--ports", "1,2", "--show")
        self.assertIn("Hostname: " + HOST, shown.stdout)
        events_before = len(events())
        create_service(server_ports())
        self.assertEqual(wine("sc", "start", SERVICE).returncode, 0)
        wait_until(lambda: acknowledged_after(events_before), "the acknowledgement",
                   state=lambda: repr(events()[events_before:]))

    def test_d_stop_during_a_stuck_update(self):
        stuck = StuckServer()
        try:
            create_service([stuck.port, stuck.port])
            self.assertEqual(wine("sc", "start", SERVICE).returncode, 0)
            wait_until(lambda: stuck.accepted, "the service's request at the silent server")
            self.assertEqual(service_state(), RUNNING)
            seconds = timed_stop()
            print("stop during a stuck update: %.2f s" % seconds, file=sys.stderr)
            self.assertLess(seconds, STOP_LIMIT_S)
        finally:
            stuck.close()


    def test_f_the_window_program_keeps_its_record(self):
        windowed.ARGS = argparse.Namespace(program=ARGS.window_program, probe=ARGS.probe,
                                           wine_run=ARGS.wine_run, server_dir=ARGS.server_dir)
        started = time.time()
        program = windowed.Program("/h")
        try:
            record = wait_until(lambda: fresh_record(user_record_file(), started),
                                "the window program's state record",
                                state=lambda: program.output_text())
            self.assertEqual((record["writer"], record["program"]), ("window", "lumafort-dns"))
            status = wine(ARGS.service_program, "--ports", "1,2", "--status", "--user")
            self.assertEqual(status.returncode, EXIT_OK, status.stdout)
        finally:
            program.stop()
        status = wine(ARGS.service_program, "--ports", "1,2", "--status", "--user", "--json")
        self.assertEqual(status.returncode, EXIT_CRITICAL, status.stdout)
        self.assertEqual(json.loads(status.stdout)["verdict"], "CRITICAL")


    def test_g_once_pings_the_heartbeat_through_wininet(self):
        heartbeat = HeartbeatServer()
        try:
            ports = "%d,%d" % tuple(server_ports())
            configured = wine(ARGS.service_program, "--ports", ports, "--configure",
                              "--heartbeat-url", heartbeat.url)
            self.assertEqual(configured.returncode, 0, configured.stdout)
            once = wine(ARGS.service_program, "--ports", ports, "--once")
            self.assertEqual(once.returncode, 0, once.stdout)
            self.assertEqual(heartbeat.paths, ["/ping/abc"])
            self.assertNotIn("heartbeat", once.stdout)
            status = wine(ARGS.service_program, "--ports", "1,2", "--status", "--user")
            self.assertEqual(status.returncode, EXIT_OK, status.stdout)
        finally:
            wine(ARGS.service_program, "--ports", "1,2", "--configure", "--heartbeat-url", "")
            heartbeat.close()


class SquattedMarkerTest(unittest.TestCase):
    """Any user may create the service's mark first. The name alone must not make the clients
    refuse, nor keep the service from starting: the service control manager says whether the
    service runs. wine gives every object of the session the same owner, so the squatter here
    owns its object as the service would; the rule that counts an owner is the system's, a
    service account's or the administrators'."""

    def setUp(self):
        remove_service()
        self.probe = ProbeProcess(ARGS.wine_run, ARGS.probe)
        self.addCleanup(self.probe.close)
        self.assertEqual(self.probe.ask("squat", MARKER, SQUATTER_SECURITY), [["1"]])

    def tearDown(self):
        remove_service()

    def test_squatter_changes_nothing(self):
        log_before = len(server_log())
        once = wine(ARGS.service_program, "--ports", "%d,%d" % tuple(server_ports()), "--once")
        self.assertEqual(once.returncode, 0, once.stdout)
        self.assertIn("GET /auth.php?u=%s&p=$1$" % HOST, server_log()[log_before:])

        window = windowed_program_starts()
        self.assertTrue(window, "the window program refused beside the squatter")

        events_before = len(events())
        create_service(server_ports())
        self.assertEqual(wine("sc", "start", SERVICE).returncode, 0)
        wait_until(lambda: acknowledged_after(events_before), "the acknowledgement",
                   state=lambda: repr((service_state(), events()[events_before:])))
        self.assertEqual(service_state(), RUNNING)
        # The running service is found through the manager, with its mark taken.
        once = wine(ARGS.service_program, "--ports", "1,2", "--once")
        self.assertEqual(once.returncode, EXIT_ALREADY_RUNNING, once.stdout)


def windowed_program_starts():
    """Starts the window program's loopback copy: True once its main window is there, False when
    it ends first; it is ended either way."""
    windowed.ARGS = argparse.Namespace(program=ARGS.window_program, probe=ARGS.probe,
                                       wine_run=ARGS.wine_run, server_dir=ARGS.server_dir)
    program = windowed.Program("/h", ports=[1, 2])
    probe = ProbeProcess(ARGS.wine_run, ARGS.probe)
    try:
        wait_until(lambda: probe.ask("top", "TMainAppForm") or not program.running(),
                   "the main window or the program's end")
        return bool(probe.ask("top", "TMainAppForm"))
    finally:
        program.stop()
        probe.close()


def store_settings_through_the_window():
    """The window program's loopback copy, started without settings: the host name and password
    typed into its fields and accepted, as the windowed scenarios do, then the program ended."""
    windowed.ARGS = argparse.Namespace(program=ARGS.window_program, probe=ARGS.probe,
                                       wine_run=ARGS.wine_run, server_dir=ARGS.server_dir)
    window = windowed.Scenario("describe")
    window.probe = windowed.Probe()
    window.probe.ask("clear-registry")
    window.program = windowed.Program()
    try:
        wait_until(lambda: window.probe.visible("TMainAppForm"), "the main window")
        wait_until(lambda: not window.probe.visible("TAboutForm"), "the splash to close")
        for index, (field, text) in enumerate((("hostname", HOST), ("password", PASSWORD))):
            wait_until(lambda: window.type_into(field, index, text), "the typed " + field,
                       timeout=10)
        windowed.click_at(window.main_window(), windowed.centre(windowed.BUTTONS["accept"]))
        wait_until(lambda: "Settings successfully saved to registry." in window.status_text(),
                   "the saved message")
    finally:
        window.program.stop()
        window.probe.close()


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("service-program", "release-service", "window-program", "probe", "objdump",
                 "wine-run", "server-dir"):
        parser.add_argument("--" + name, required=True)
    return parser.parse_args()


def main():
    global ARGS, EVENTS
    ARGS = parse_arguments()
    EVENTS = os.path.join(tempfile.mkdtemp(prefix="service-events-"), "events.txt")
    display = VirtualDisplay()
    start_own_session()
    # Keeps the session, and with it wine's services, alive between the sc calls.
    holder = subprocess.Popen([ARGS.wine_run, "cmd"], stdin=subprocess.PIPE,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    finally:
        holder.stdin.close()
        holder.wait(timeout=WAIT_S)
        display.stop()
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

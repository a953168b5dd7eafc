"""What the wine test drivers share: bounded waits, a wine session of the test's own, a virtual X
display when none is given, and window-probe.exe asked one command at a time."""

import os
import subprocess
import time


def wait_until(condition, what, state=None, timeout=60.0):
    """Polls `condition` until it gives a true value, and returns that value. `state` says what
    was seen instead, when the wait times out."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            seen = "; " + state() if state is not None else ""
            raise AssertionError("timed out waiting for " + what + seen)
        time.sleep(0.1)


EARLIER_SESSION_BOUND_S = 120.0


def start_own_session():
    """Waits until the wine session that an earlier test started in this prefix has ended. A
    session's desktop takes its X display from the program that starts the session, and a
    program without one (a console test) gives it none: the windows of every later program of
    that session then never show. Call before this test's first wine program, with the display
    set, and run the test alone (RUN_SERIAL), so that no other test starts the session first."""
    try:
        subprocess.run(["wineserver", "-w"], check=False, timeout=EARLIER_SESSION_BOUND_S)
    except subprocess.TimeoutExpired:
        raise RuntimeError("the wine session of an earlier test in %s did not end" %
                           os.environ.get("WINEPREFIX", "the prefix")) from None


class VirtualDisplay:
    """Xvfb on a free display number, when no display is given."""

    def __init__(self):
        self.process = None
        if os.environ.get("DISPLAY"):
            return
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        os.environ["DISPLAY"] = ":" + number

    def stop(self):
        if self.process is not None:
            self.process.terminate()
            self.process.wait(timeout=30)


class ProbeProcess:
    """One window-probe.exe under wine; each question is a line of tab-separated words, each
    answer the lines up to "end", split at the tabs."""

    def __init__(self, wine_run, probe):
        self.process = subprocess.Popen([wine_run, probe], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, encoding="latin-1", bufsize=1)

    def ask(self, *words):
        self.process.stdin.write("\t".join(str(w) for w in words) + "\n")
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if line == "":
                raise AssertionError("the probe ended")
            line = line.rstrip("\r\n")
            if line == "end":
                return [entry.split("\t") for entry in lines]
            lines.append(line)

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=60)

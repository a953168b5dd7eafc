"""The Windows service program's address family under wine, in the private network namespace that
in_private_netns.sh made for it (root only): a veth pair to a second namespace holding the
reference update server on 198.51.100.1 and 2001:db8:1::1, port 80; the client's end with
198.51.100.5, a stable IPv6 address 2001:db8:1::5 and a temporary one that the kernel makes beside
it; a private /etc/hosts naming the update host with both server addresses. wine runs in a prefix
of its own, made here, so that its network information comes from this namespace.

For each "AddressFamily" value it runs lumafort-dnsd.exe --once and reads the source address the
server logged; a server that registers a shared address makes the service warn, and --show tell
it; last, it takes the client's IPv6 addresses away and expects the no-route line."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PARSER = argparse.ArgumentParser()
PARSER.add_argument("--dnsd", required=True)
PARSER.add_argument("--test-program", required=True)
PARSER.add_argument("--prefix-init", required=True)
PARSER.add_argument("--update-host", required=True)
PARSER.add_argument("--server-program", required=True)
PARSER.add_argument("--accounts", required=True)
ARGS, REST = PARSER.parse_known_args()

SETTINGS_KEY = r"HKLM\SOFTWARE\Lumafort\Dynamic DNS Service"
HOST = "home.lumafort.example"
PASSWORD = "correct-horse-battery"
CLIENT_IPV4 = "198.51.100.5"
STABLE_IPV6 = "2001:db8:1::5"
SERVER_IPV4 = "198.51.100.1"
SERVER_IPV6 = "2001:db8:1::1"
SHARED_ADDRESS = "100.64.7.7"
WORK = tempfile.mkdtemp(prefix="route-family-")
SERVER_LOG = os.path.join(WORK, "server.log")
ENV = dict(os.environ, WINEPREFIX=os.path.join(WORK, "prefix"), WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=")
# A wine program's run, the first one of the prefix included, on a loaded machine.
WINE_BOUND_S = 180


def run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True)


def ip(*arguments):
    return run("ip", *arguments).stdout


def wine(*arguments, stdin_text=None, env=None):
    return subprocess.run(["wine", *arguments], input=stdin_text, capture_output=True, text=True,
                          env=env or ENV, timeout=WINE_BOUND_S)


def wait_for(condition, what, bound_s=30):
    deadline = time.monotonic() + bound_s
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("not within %d s: %s" % (bound_s, what))


def temporary_ipv6():
    """The kernel-made temporary address of the client's end, once its duplicate detection is
    over."""
    for line in ip("-6", "-o", "addr", "show", "dev", "cli0", "temporary").splitlines():
        if "tentative" not in line:
            return line.split()[3].split("/")[0]
    return None


def make_network():
    run("mount", "-t", "tmpfs", "tmpfs", "/run/netns")
    ip("netns", "add", "srv")
    ip("link", "add", "cli0", "type", "veth", "peer", "name", "srv0")
    ip("link", "set", "srv0", "netns", "srv")
    for name, value in (("accept_dad", "0"), ("use_tempaddr", "2")):
        with open("/proc/sys/net/ipv6/conf/cli0/" + name, "w", encoding="ascii") as f:
            f.write(value)
    ip("addr", "add", CLIENT_IPV4 + "/24", "dev", "cli0")
    ip("link", "set", "cli0", "up")
    ip("-6", "addr", "add", STABLE_IPV6 + "/64", "dev", "cli0", "mngtmpaddr", "nodad")
    run("ip", "netns", "exec", "srv", "sh", "-ec",
        "ip link set lo up; ip addr add %s/24 dev srv0; ip -6 addr add %s/64 dev srv0 nodad;"
        " ip link set srv0 up" % (SERVER_IPV4, SERVER_IPV6))
    hosts = os.path.join(WORK, "hosts")
    with open(hosts, "w", encoding="ascii") as f:
        f.write("127.0.0.1 localhost\n::1 localhost\n%s %s\n%s %s\n"
                % (SERVER_IPV4, ARGS.update_host, SERVER_IPV6, ARGS.update_host))
    run("mount", "--bind", hosts, "/etc/hosts")
    return wait_for(temporary_ipv6, "a temporary IPv6 address on cli0")


class Server:
    """The reference update server in the server's namespace, on port 80 of both its addresses;
    its log (one line per request: the peer address and the request line) goes to SERVER_LOG."""

    def __init__(self, *options):
        self.log = open(SERVER_LOG, "a", encoding="latin-1")
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", "srv", ARGS.server_program, "--address", SERVER_IPV4,
             "--address", SERVER_IPV6, "--port", "80", "--accounts", ARGS.accounts,
             "--lifetime-s", "600", *options],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("listening on 80"):
            self.stop()
            raise AssertionError("the update server did not start: %r" % line)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.process.stdout.close()
        self.log.close()


def requests_logged():
    """(peer, page) of each request the server logged."""
    with open(SERVER_LOG, encoding="latin-1") as f:
        lines = [line.split() for line in f if '"GET ' in line]
    return [(words[0], words[2].split("?")[0]) for words in lines]


class RouteFamilyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = make_network()
        cls.server = Server()
        subprocess.run([ARGS.prefix_init], env=ENV, check=True, timeout=WINE_BOUND_S * 2)
        configured = wine(ARGS.dnsd, "--configure", "--hostname", HOST, "--password-stdin",
                          stdin_text=PASSWORD + "\n")
        if configured.returncode != 0:
            raise AssertionError("--configure failed: " + configured.stdout + configured.stderr)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=ENV, check=False)
        cls.server.stop()
        shutil.rmtree(WORK, ignore_errors=True)

    def store_family(self, family):
        stored = wine("reg", "add", SETTINGS_KEY, "/v", "AddressFamily", "/t", "REG_DWORD",
                      "/d", str(family), "/f", "/reg:32")
        self.assertEqual(stored.returncode, 0, stored.stdout + stored.stderr)

    def update_with_family(self, family):
        self.store_family(family)
        before = len(requests_logged())
        once = wine(ARGS.dnsd, "--once")
        seen = requests_logged()[before:]
        print("AddressFamily=%d: server saw %s" % (family, seen))
        print("  client said: %s" % once.stdout.strip().replace("\n", " | "))
        return once, seen

    def test_a_family_4_leaves_by_ipv4(self):
        once, seen = self.update_with_family(4)
        self.assertEqual(once.returncode, 0, once.stdout)
        self.assertEqual(seen, [(CLIENT_IPV4, "/challenge.php"), (CLIENT_IPV4, "/auth.php")])
        self.assertIn("has been registered with IP address " + CLIENT_IPV4, once.stdout)
        self.assertNotIn("Warning: ", once.stdout)

    def test_b_family_6_leaves_by_ipv6_from_the_systems_choice_of_source(self):
        once, seen = self.update_with_family(6)
        self.assertEqual(once.returncode, 0, once.stdout)
        # WinInet cannot ask for the stable source, so the kernel's choice under use_tempaddr=2,
        # the temporary address, is what the server registers. Windows marks such an address
        # (IpSuffixOriginRandom) and the client warns; wine 8 does not mark it, so no warning
        # follows here.
        self.assertEqual(seen, [(self.temporary, "/challenge.php"),
                                (self.temporary, "/auth.php")])
        self.assertIn("has been registered with IP address " + self.temporary, once.stdout)
        self.assertNotIn("Warning: ", once.stdout)

    def test_c_automatic_is_wines_own_lookup(self):
        once, seen = self.update_with_family(0)
        self.assertEqual(once.returncode, 0, once.stdout)
        # wine's WinInet asks for an IPv4 address first and takes IPv6 only when there is none.
        self.assertEqual([peer for peer, _ in seen], [CLIENT_IPV4, CLIENT_IPV4])

    def test_d_route_readers_see_the_namespace(self):
        env = dict(ENV, LUMAFORT_TEST_STABLE_IPV6=STABLE_IPV6,
                   LUMAFORT_TEST_TEMPORARY_IPV6=self.temporary,
                   LUMAFORT_TEST_SERVER_IPV6=SERVER_IPV6)
        result = wine(ARGS.test_program, "--gtest_filter=IpHelperRoute.*", env=env)
        print(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("SKIPPED", result.stdout)

    def test_e_a_shared_address_is_warned_about_and_shown(self):
        type(self).server.stop()
        type(self).server = Server("--register-as", SHARED_ADDRESS)
        self.store_family(4)
        registered = "Hostname %s has been registered with IP address %s" % (HOST, SHARED_ADDRESS)
        service = subprocess.Popen(["wine", ARGS.dnsd, "--foreground"], env=ENV, text=True,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = []
        try:
            deadline = time.monotonic() + WINE_BOUND_S
            while not any(line.startswith("Warning: ") for line in lines):
                self.assertLess(time.monotonic(), deadline, lines)
                line = service.stdout.readline()
                self.assertTrue(line, lines)
                lines.append(line.rstrip("\r\n"))
            print("  service said: %s" % " | ".join(lines))
            warning = lines[-1]
            self.assertIn(SHARED_ADDRESS, warning)
            self.assertEqual(lines[-2], registered)
            # The service stores the warning once the state follows the line, a moment later.
            shown = wait_for(lambda: (lambda r: r if "Last warning: Warning: " in r.stdout
                                      else None)(wine(ARGS.dnsd, "--show")),
                             "--show naming the warning", bound_s=WINE_BOUND_S)
        finally:
            service.kill()
            service.wait(timeout=30)
            service.stdout.close()
        print("  --show said: %s" % shown.stdout.strip().replace("\n", " | "))
        self.assertIn("Address family: ipv4\n", shown.stdout)
        self.assertIn("Last warning: " + warning + "\n", shown.stdout)

    def test_f_no_ipv6_route_is_said(self):
        ip("-6", "addr", "flush", "dev", "cli0")
        once, seen = self.update_with_family(6)
        self.assertEqual(seen, [])
        self.assertIn("No IPv6 route to the update server.", once.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *REST])

"""The Windows service program's address family under wine, in the private network namespace that
in_private_netns.sh made for it (root only): a veth pair to a second namespace holding an update
server on 198.51.100.1 and 2001:db8:1::1, port 80; the client's end with 198.51.100.5, a stable
IPv6 address 2001:db8:1::5 and a temporary one that the kernel makes beside it; a private
/etc/hosts naming the update host with both server addresses. wine runs in a prefix of its own,
made here, so that its network information comes from this namespace.

For each "AddressFamily" value it runs lumafort-dnsd.exe --once and reads the source address the
server saw; then it takes the client's IPv6 addresses away and expects the no-route line."""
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
ARGS, REST = PARSER.parse_known_args()

SETTINGS_KEY = r"HKLM\SOFTWARE\Lumafort\Dynamic DNS Service"
CLIENT_IPV4 = "198.51.100.5"
STABLE_IPV6 = "2001:db8:1::5"
SERVER_IPV4 = "198.51.100.1"
SERVER_IPV6 = "2001:db8:1::1"
WORK = tempfile.mkdtemp(prefix="route-family-")
SERVER_LOG = os.path.join(WORK, "peers.log")
# While it exists, the server registers the address this file holds instead of the peer's.
REGISTER_AS = os.path.join(WORK, "register-as")
ENV = dict(os.environ, WINEPREFIX=os.path.join(WORK, "prefix"), WINEDEBUG="-all",
           WINEDLLOVERRIDES="mscoree,mshtml=")
# A wine program's run, the first one of the prefix included, on a loaded machine.
WINE_BOUND_S = 180


def run(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, text=True, **options)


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


def server_lines():
    if not os.path.exists(SERVER_LOG):
        return []
    with open(SERVER_LOG, encoding="ascii") as f:
        return f.read().splitlines()


class RouteFamilyTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temporary = make_network()
        cls.server = subprocess.Popen(
            ["ip", "netns", "exec", "srv", sys.executable,
             os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer_echo_server.py"),
             SERVER_LOG, REGISTER_AS])
        subprocess.run([ARGS.prefix_init], env=ENV, check=True, timeout=WINE_BOUND_S * 2)
        configured = wine(ARGS.dnsd, "--configure", "--hostname", "host.example",
                          "--password-stdin", stdin_text="secret\n")
        if configured.returncode != 0:
            raise AssertionError("--configure failed: " + configured.stdout + configured.stderr)

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=ENV, check=False)
        cls.server.terminate()
        cls.server.wait(timeout=30)
        shutil.rmtree(WORK, ignore_errors=True)

    def update_with_family(self, family):
        stored = wine("reg", "add", SETTINGS_KEY, "/v", "AddressFamily", "/t", "REG_DWORD",
                      "/d", str(family), "/f", "/reg:32")
        self.assertEqual(stored.returncode, 0, stored.stdout + stored.stderr)
        before = len(server_lines())
        once = wine(ARGS.dnsd, "--once")
        seen = server_lines()[before:]
        print("AddressFamily=%d: server saw %s" % (family, seen))
        print("  client said: %s" % once.stdout.strip().replace("\n", " | "))
        return once, seen

    def test_a_family_4_leaves_by_ipv4(self):
        once, seen = self.update_with_family(4)
        self.assertEqual(once.returncode, 0, once.stdout)
        self.assertEqual([line.split() for line in seen],
                         [[CLIENT_IPV4, ARGS.update_host, "/challenge.php"],
                          [CLIENT_IPV4, ARGS.update_host, "/auth.php"]])
        self.assertNotIn("Warning: ", once.stdout)

    def test_b_family_6_leaves_by_ipv6_from_the_systems_choice_of_source(self):
        once, seen = self.update_with_family(6)
        self.assertEqual(once.returncode, 0, once.stdout)
        self.assertEqual(len(seen), 2, seen)
        peers = {line.split()[0] for line in seen}
        self.assertEqual(len(peers), 1, seen)
        (peer,) = peers
        self.assertTrue(all(line.split()[1] == ARGS.update_host for line in seen), seen)
        # WinInet cannot ask for the stable source, so the kernel's choice under use_tempaddr=2,
        # the temporary address, is what the server registers. Windows marks such an address
        # (IpSuffixOriginRandom) and the client warns; wine 8 does not mark it, so no warning
        # follows here.
        self.assertEqual(peer, self.temporary)
        self.assertNotIn("Warning: ", once.stdout)

    def test_c_automatic_is_wines_own_lookup(self):
        once, seen = self.update_with_family(0)
        self.assertEqual(once.returncode, 0, once.stdout)
        # wine's WinInet asks for an IPv4 address first and takes IPv6 only when there is none.
        self.assertEqual([line.split()[0] for line in seen], [CLIENT_IPV4, CLIENT_IPV4])

    def test_d_route_readers_see_the_namespace(self):
        env = dict(ENV, LUMAFORT_TEST_STABLE_IPV6=STABLE_IPV6,
                   LUMAFORT_TEST_TEMPORARY_IPV6=self.temporary,
                   LUMAFORT_TEST_SERVER_IPV6=SERVER_IPV6)
        result = wine(ARGS.test_program, "--gtest_filter=IpHelperRoute.*", env=env)
        print(result.stdout)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertNotIn("SKIPPED", result.stdout)

    def test_e_a_shared_address_is_warned_about(self):
        with open(REGISTER_AS, "w", encoding="ascii") as f:
            f.write("100.64.7.7")
        try:
            once, seen = self.update_with_family(4)
        finally:
            os.remove(REGISTER_AS)
        self.assertEqual(len(seen), 2, seen)
        lines = once.stdout.splitlines()
        self.assertIn("Hostname host.example has been registered with IP address 100.64.7.7",
                      lines)
        warnings = [line for line in lines if line.startswith("Warning: ")]
        self.assertEqual(len(warnings), 1, once.stdout)
        self.assertIn("100.64.7.7", warnings[0])
        self.assertGreater(lines.index(warnings[0]), lines.index(
            "Hostname host.example has been registered with IP address 100.64.7.7"))

    def test_f_no_ipv6_route_is_said(self):
        ip("-6", "addr", "flush", "dev", "cli0")
        once, seen = self.update_with_family(6)
        self.assertEqual(seen, [])
        self.assertIn("No IPv6 route to the update server.", once.stdout)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v", *REST])

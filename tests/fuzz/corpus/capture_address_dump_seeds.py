#!/usr/bin/env python3
"""Writes the seeds of the address_dump target: replies the kernel really sends to an address dump.

Run as root; it makes a private network namespace of its own, so the machine's network is left
alone. In it, a veth link gets a stable IPv6 address and a temporary one the kernel makes (one
still tentative, one usable), and a tun link a point-to-point IPv4 address.
"""
import os
import socket
import struct
import subprocess
import sys
import time

RTM_GETADDR, NLM_F_REQUEST, NLM_F_DUMP = 22, 0x1, 0x300
TARGET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "address_dump")

SETUP = [
    "ip link set lo up",
    "ip link add c0 type veth peer name s0",
    "sysctl -q -w net.ipv6.conf.c0.use_tempaddr=2",
    "ip link set s0 up",
    "ip link set c0 up",
    "ip addr add 198.51.100.2/24 dev c0",
    "ip -6 addr add 2001:db8:1::5/64 dev c0 mngtmpaddr",
    "ip tuntap add dev tun7 mode tun",
    "ip addr add 10.8.0.6 peer 10.8.0.1 dev tun7",
]


def dump():
    """The reply to one address dump, its datagrams joined."""
    sock = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, socket.NETLINK_ROUTE)
    request = struct.pack("=IHHII", 16 + 8, RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, 1, 0)
    sock.send(request + struct.pack("=BBBBI", socket.AF_UNSPEC, 0, 0, 0, 0))
    sock.settimeout(0.5)
    datagrams = []
    try:
        while True:
            datagrams.append(sock.recv(65536))
    except socket.timeout:
        return b"".join(datagrams)


def main():
    if "--in-namespace" not in sys.argv:
        os.execvp("unshare", ["unshare", "-n", sys.executable, __file__, "--in-namespace"])
    os.makedirs(TARGET, exist_ok=True)
    for command in SETUP:
        subprocess.run(command.split(), check=True)
    with open(os.path.join(TARGET, "tentative_addresses"), "wb") as seed:
        seed.write(dump())
    # Duplicate detection takes about a second per address.
    time.sleep(3)
    with open(os.path.join(TARGET, "temporary_and_tunnel"), "wb") as seed:
        seed.write(dump())


if __name__ == "__main__":
    main()

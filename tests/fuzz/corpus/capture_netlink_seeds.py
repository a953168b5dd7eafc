#!/usr/bin/env python3
"""Writes the seeds of the netlink_message target: datagrams the kernel really sends.

Run as root; it makes a private network namespace of its own, so the machine's network is left
alone. In it, a socket on the address and route groups of IPv4 and IPv6 records what the kernel
says while addresses and routes come and go, and the reply to an address dump.
"""
import os
import socket
import struct
import subprocess
import sys

RTMGRP_IPV4_IFADDR, RTMGRP_IPV4_ROUTE = 0x10, 0x40
RTMGRP_IPV6_IFADDR, RTMGRP_IPV6_ROUTE = 0x100, 0x400
RTM_GETADDR, NLM_F_REQUEST, NLM_F_DUMP = 22, 0x1, 0x300
TARGET = os.path.join(os.path.dirname(os.path.abspath(__file__)), "netlink_message")

STEPS = [
    ("link_up", "ip link set lo up"),
    ("ipv4_address_added", "ip addr add 192.0.2.10/24 dev lo"),
    ("ipv6_address_added", "ip -6 addr add 2001:db8::10/64 dev lo nodad"),
    ("ipv4_default_route", "ip route add default via 192.0.2.1"),
    ("ipv6_route", "ip -6 route add 2001:db8:1::/48 dev lo"),
    ("ipv4_address_removed", "ip addr del 192.0.2.10/24 dev lo"),
]


def drain(sock):
    datagrams = []
    sock.settimeout(0.5)
    try:
        while True:
            datagrams.append(sock.recv(65536))
    except socket.timeout:
        return datagrams


def main():
    if "--in-namespace" not in sys.argv:
        os.execvp("unshare", ["unshare", "-n", sys.executable, __file__, "--in-namespace"])
    os.makedirs(TARGET, exist_ok=True)
    sock = socket.socket(socket.AF_NETLINK, socket.SOCK_RAW, socket.NETLINK_ROUTE)
    sock.bind((0, RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE))
    for name, command in STEPS:
        subprocess.run(command.split(), check=True)
        # What one step brought, its datagrams joined: the filter reads a burst alike.
        with open(os.path.join(TARGET, name), "wb") as seed:
            seed.write(b"".join(drain(sock)))
    request = struct.pack("=IHHII", 16 + 8, RTM_GETADDR, NLM_F_REQUEST | NLM_F_DUMP, 1, 0)
    sock.send(request + struct.pack("=BBBBI", socket.AF_UNSPEC, 0, 0, 0, 0))
    with open(os.path.join(TARGET, "address_dump"), "wb") as seed:
        seed.write(drain(sock)[0])


if __name__ == "__main__":
    main()

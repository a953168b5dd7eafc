#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets that read their input through FuzzedDataProvider.

Such a target takes numbers from the end of the input and strings and bytes from its front; the
Seed class below lays values out the same way, so that each seed is a meaningful case (a real
reply of the update server, the settings as the client stores them) rather than random bytes.
Run it from this folder with the replies recorded from tools/update-server
(server_replies.json); the raw-text seeds (registry files, objects, command lines) are kept as
files beside it.
"""
import os
import struct


class Seed:
    def __init__(self):
        self.front = bytearray()
        self.back = bytearray()  # in the order the target takes the bytes

    def integer(self, value, low, high):
        span = high - low
        offset = value - low
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        self.back += offset.to_bytes(count, "big") if count else b""
        return self

    def boolean(self, value):
        return self.integer(1 if value else 0, 0, 255)

    def u8(self, value):
        return self.integer(value, 0, 255)

    def u32(self, value):
        return self.integer(value, 0, 2**32 - 1)

    def i64(self, value):
        return self.integer(value, -(2**63), 2**63 - 1)

    def string(self, text):
        self.front += text.replace(b"\\", b"\\\\") + b"\\ "
        return self

    def raw(self, data):
        self.front += data
        return self

    def data(self):
        return bytes(self.front) + bytes(reversed(self.back))


def write(target, name, seed):
    os.makedirs(target, exist_ok=True)
    with open(os.path.join(target, name), "wb") as f:
        f.write(seed.data() if isinstance(seed, Seed) else seed)


CHALLENGE, AUTHORIZATION, SERVER_FORM, TRANSPORT = 0, 1, 3, 0xF0


def exchange(mode, host, response, body, transport=None):
    seed = Seed().u8(mode).string(host)
    if transport is not None:
        seed.u32(transport)
    return seed.string(response).raw(body)


def exchange_reply_seeds(replies):
    host = b"home.lumafort.example"
    write("exchange_reply", "challenge", exchange(CHALLENGE, host, b"", replies["challenge"]))
    write("exchange_reply", "challenge_unknown_host",
          exchange(CHALLENGE, b"nobody.example", b"", replies["challenge_error"]))
    write("exchange_reply", "challenge_crlf", exchange(CHALLENGE, host, b"", b"AbCd./12\r\nzZ09xy.w\r\n"))
    response = b"$1$" + replies["salt2"] + b"$" + b"x" * 22
    write("exchange_reply", "auth_ack", exchange(AUTHORIZATION, host, response, replies["ack"]))
    write("exchange_reply", "auth_nak", exchange(AUTHORIZATION, host, b"wrong", replies["nak"]))
    write("exchange_reply", "not_found",
          exchange(CHALLENGE | TRANSPORT, host, b"", b"", transport=404))
    seed = Seed().u8(SERVER_FORM).string(host)
    for salt in (b"Ab3./xYz", b"Q9w8E7r6"):
        seed.integer(len(salt), 0, 8)
        alphabet = b"./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
        for c in salt:
            seed.integer(alphabet.index(c), 0, 63)
    seed.u8(127).u8(9).string(host)
    write("exchange_reply", "server_form", seed)


def settings_store_seeds():
    address = bytes([0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E])

    def with_address(seed):
        for byte in address:
            seed.u8(byte)
        return seed

    round_trip = with_address(Seed()).boolean(True)
    round_trip.string(b"home.lumafort.example").string(b"correct-horse-battery")
    round_trip.i64(4 * 9_000_000_000).boolean(True)
    for byte in range(16):
        round_trip.u8(0x10 * byte % 256)
    write("settings_store", "round_trip", round_trip)

    # A load of the five values as the client stores them (types and sizes right, bytes random).
    load = with_address(Seed()).boolean(False).boolean(True)
    sizes = {"Hostname": (1, 22), "Password": (3, 24), "Key": (3, 16), "UpdateInterval": (3, 8),
             "UseAltPort": (4, 4)}
    data = {"Hostname": b"home.lumafort.example\0",
            "Password": bytes(range(24)),
            "Key": bytes(range(100, 116)),
            "UpdateInterval": struct.pack("<d", -109205 - 1 / 24),  # one hour
            "UseAltPort": b"\1\0\0\0"}
    types = [0, 1, 2, 3, 4, 5, 6, 7, 11]
    for name in ("Hostname", "Password", "Key", "UpdateInterval", "UseAltPort"):
        kind, size = sizes[name]
        load.boolean(True).boolean(True).integer(types.index(kind), 0, len(types) - 1)
        load.boolean(False).integer(size, 0, 300).raw(data[name])
    load.integer(7, 0, 7)
    write("settings_store", "stored_values", load)


def status_wrap_seeds():
    def font(seed, arbitrary):
        seed.integer(0 if arbitrary else 1, 0, 3).u32(12345).integer(11, 1, 300)
        for c in range(256):
            seed.integer(6 if c >= 0x20 else 0, 0, 11)
        return seed

    messages = [b"Lumafort Dynamic DNS Service has been started.",
                b"Settings successfully loaded from registry.",
                b"DNS msg sent at: 12/13/26 2:45:20 am",
                b"Hostname home.lumafort.example has been registered with IP address 192.0.2.7",
                b"x" * 120, b"", b"a " * 70]
    seed = font(Seed(), False).boolean(True)
    for message in messages:
        seed.string(message)
    write("status_wrap", "messages", seed)
    seed = font(Seed(), True).boolean(False)
    for message in messages:
        seed.string(message)
    write("status_wrap", "messages_arbitrary_widths", seed)


def time_stamp_seeds():
    def stamp(name, time, pattern, date_sep, time_sep, twenty_four, zero, am, pm, before):
        seed = Seed()
        for value, low, high in zip(time, (1601, 1, 1, 0, 0, 0), (30827, 12, 31, 23, 59, 59)):
            seed.integer(value, low, high)
        seed.string(pattern).string(date_sep).string(time_sep).boolean(twenty_four)
        seed.boolean(zero).string(am).string(pm).boolean(before)
        seed.string(b"d").string(b"de").string(b"MM")
        write("time_stamp", name, seed)

    stamp("us", (2026, 12, 13, 14, 5, 9), b"M/d/yy", b"/", b":", False, False, b"AM", b"PM", False)
    stamp("german", (2026, 1, 2, 9, 0, 0), b"dd.MM.yyyy", b".", b":", True, True, b"", b"", False)
    stamp("korean", (2026, 7, 4, 23, 59, 59), b"yyyy'\xb3\xe2' M'\xbf\xf9' d'\xc0\xcf'", b"-",
          b":", False, False, b"\xbf\xc0\xc0\xfc", b"\xbf\xc0\xc8\xc4", True)
    stamp("midnight", (2026, 3, 1, 0, 0, 0), b"yyyy/MM/dd", b"-", b".", True, True, b"", b"", False)


def md5_crypt_seeds():
    alphabet = b"./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    for name, salt, password in (("password", b"saltsalt", b"password"),
                                 ("empty", b"", b""),
                                 ("response", b"Q9w8E7r6", b"$1$Ab3./xYz$qjXMvbEw8oaL.CzflDtaK/")):
        seed = Seed().integer(len(salt), 0, 8)
        for c in salt:
            seed.integer(alphabet.index(c), 0, 63)
        write("md5_crypt_vs_libcrypt", name, seed.raw(password))


def blowfish_seeds():
    # The published vectors' keys, and a 16-byte data key as the settings use.
    for name, key, block in (("zero_key", bytes(8), bytes(8)),
                             ("data_key", bytes.fromhex("0123456789abcdeffedcba9876543210"),
                              b"password"),
                             ("long_key", bytes(range(56)), bytes.fromhex("fedcba9876543210"))):
        write("blowfish_vs_openssl", name, Seed().integer(len(key), 1, 56).raw(key + block))


if __name__ == "__main__":
    import json
    import sys
    with open(sys.argv[1] if len(sys.argv) > 1 else "server_replies.json") as f:
        replies = {k: v.encode("latin-1") for k, v in json.load(f).items()}
    exchange_reply_seeds(replies)
    settings_store_seeds()
    status_wrap_seeds()
    time_stamp_seeds()
    md5_crypt_seeds()
    blowfish_seeds()

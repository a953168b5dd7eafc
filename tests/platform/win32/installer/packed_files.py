#!/usr/bin/env python3
"""What the installer packs, read with 7-Zip (an unpacker that is not NSIS): every program that
ships, byte for byte as built, and no file with a stored time (which would make two builds of the
same sources differ by when they were made)."""

import argparse
import os
import subprocess
import sys
import tempfile
import unittest

ARGS = None


def listing():
    """The packed entries, {path: {field: value}}, from 7z's technical listing."""
    text = subprocess.run(["7z", "l", "-slt", ARGS.installer], check=True,
                          stdout=subprocess.PIPE, encoding="utf-8").stdout
    entries = {}
    # The archive's own block comes first, the entries' after a line of dashes.
    for block in text.split("\n----------\n", 1)[1].split("\n\n"):
        fields = dict(line.split(" = ", 1) for line in block.splitlines() if " = " in line)
        if "Path" in fields:
            entries[fields["Path"]] = fields
    return entries


class PackedFiles(unittest.TestCase):
    def test_no_packed_file_keeps_a_time(self):
        entries = listing()
        self.assertIn("lumafort-dnsd.exe", entries)
        self.assertEqual({path: fields["Modified"] for path, fields in entries.items()
                          if fields.get("Modified")}, {})

    def test_the_programs_as_built(self):
        expected = {"lumafort-dns.exe": ARGS.program, "lumafort-dnsd.exe": ARGS.service_program,
                    # the copy that the elevated settings-key step runs from
                    "$PLUGINSDIR/lumafort-dns.exe": ARGS.program}
        with tempfile.TemporaryDirectory() as unpacked:
            subprocess.run(["7z", "x", "-o" + unpacked, ARGS.installer], check=True,
                           stdout=subprocess.DEVNULL)
            for packed, built in expected.items():
                with self.subTest(packed=packed), open(os.path.join(unpacked, packed), "rb") as a, \
                        open(built, "rb") as b:
                    self.assertEqual(a.read(), b.read())


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("installer", "program", "service-program"):
        parser.add_argument("--" + name, required=True)
    ARGS = parser.parse_args()
    suite = unittest.TestLoader().loadTestsFromTestCase(PackedFiles)
    return 0 if unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

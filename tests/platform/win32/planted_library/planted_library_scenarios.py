#!/usr/bin/env python3
"""Libraries planted beside the shipped programs never load.

Every system library that the loader does not know (KnownDLLs) is looked for in the program's own
folder first when it is in the import table. For each shipped program, a copy goes into a folder
of its own with a stand-in for each such library beside it (built here, exporting the functions
the program takes from it, and writing a marker file when loaded); the program then runs the
commands that need those libraries, and must work as it does elsewhere and load none of them.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
RUN_TIMEOUT_S = 120
# The loader's KnownDLLs of Windows 10 and 11 that the programs import: always from System32.
KNOWN_DLLS = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
              "oleaut32.dll", "shell32.dll", "user32.dll", "ws2_32.dll"}
# The system libraries the programs use that are not known to the loader.
PLANTED = ("wininet.dll", "iphlpapi.dll", "snmpapi.dll", "bcrypt.dll", "comctl32.dll",
           "inetmib1.dll", "oleacc.dll")


def imports(program):
    """The import table: {library (lower case): [function names]}."""
    headers = subprocess.run([ARGS.objdump, "-p", program], check=True, capture_output=True,
                             text=True).stdout
    table = {}
    library = None
    for line in headers.splitlines():
        found = re.match(r"\s*DLL Name: (\S+)", line)
        if found:
            library = found.group(1).lower()
            table[library] = []
            continue
        entry = re.match(r"\s*[0-9a-f]+\s+\d+\s+([A-Za-z_]\w*)$", line)
        if library is not None and entry:
            table[library].append(entry.group(1))
    return table


def delay_imports():
    """The functions the programs take from the delay-loaded libraries, from their .def files."""
    table = {}
    for name in os.listdir(ARGS.delay_imports):
        with open(os.path.join(ARGS.delay_imports, name), encoding="ascii") as definitions:
            lines = [line.strip() for line in definitions if line.strip()]
        library = lines[0].split()[1].strip('"').lower()
        table[library] = lines[2:]
    return table


def build_stub(folder, library, functions):
    definitions = os.path.join(folder, library + ".def")
    with open(definitions, "w", encoding="ascii") as out:
        out.write("EXPORTS\n")
        for function in sorted(set(functions)):
            out.write("%s=PlantedStub\n" % function)
        out.write("PlantedStub\n")
    subprocess.run([ARGS.compiler, "-shared", "-o", os.path.join(folder, library), ARGS.stub,
                    definitions], check=True)
    os.remove(definitions)


class PlantedLibraryTest(unittest.TestCase):
    def planted_folder(self, program):
        folder = tempfile.mkdtemp(prefix="planted-")
        self.addCleanup(shutil.rmtree, folder, True)
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy(program, copy)
        functions = delay_imports()
        for library, names in imports(program).items():
            functions.setdefault(library, []).extend(names)
        for library in PLANTED:
            build_stub(folder, library, functions.get(library, []))
        return copy, os.path.join(folder, "loaded.txt")

    def run_planted(self, program, *arguments):
        copy, marker = self.planted_folder(program)
        env = dict(os.environ, LUMAFORT_PLANTED_MARKER="Z:" + marker.replace("/", "\\"))
        with tempfile.TemporaryFile() as output:
            result = subprocess.run([ARGS.wine_run, copy, *arguments], stdout=output,
                                    stderr=subprocess.STDOUT, env=env, timeout=RUN_TIMEOUT_S)
            output.seek(0)
            text = output.read().decode("utf-8", errors="replace")
        loaded = open(marker, encoding="latin-1").read() if os.path.exists(marker) else ""
        self.assertEqual(loaded, "", "planted libraries loaded: " + loaded)
        return result.returncode, text

    def test_only_known_libraries_in_the_import_tables(self):
        for program in (ARGS.window_program, ARGS.service_program):
            with self.subTest(program=os.path.basename(program)):
                self.assertLessEqual(set(imports(program)), KNOWN_DLLS)

    def test_service_program_loads_none(self):
        code, text = self.run_planted(ARGS.service_program, "--version")
        self.assertEqual(code, 0, text)
        self.assertIn("lumafort-dnsd ", text)
        # Reading the stored settings reads the adapter, so the network libraries load. The
        # prefix's store may hold anything the other tests left: any of the ordinary endings.
        code, text = self.run_planted(ARGS.service_program, "--show")
        self.assertIn(code, (0, 1, 2), text)

    def test_window_program_loads_none_in_the_installers_step(self):
        code, text = self.run_planted(ARGS.window_program, "--prepare-settings-key", "users")
        self.assertEqual(code, 0, text)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    for name in ("window-program", "service-program", "compiler", "stub", "objdump",
                 "delay-imports", "wine-run"):
        parser.add_argument("--" + name, required=True)
    ARGS = parser.parse_args()
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

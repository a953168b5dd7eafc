#!/usr/bin/env python3
"""Checks the core's layout: a folder of the core includes only folders below it
(app -> ui -> protocol -> settings -> adapter), never the platform bodies or an OS or toolkit
header, and every member of the main window's model lives in ui/."""
import pathlib
import re
import sys

ORDER = ["adapter", "settings", "protocol", "ui", "app"]
OS_HEADERS = re.compile(r"^(windows\.h|wininet\.h|bcrypt\.h|unistd\.h|pwd\.h|fcntl\.h|termios\.h"
                        r"|sys/.*|netinet/.*|arpa/.*|linux/.*|curl/.*|Q[A-Za-z]+.*|qt.*)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def problems(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or path.relative_to(src).parts[0] not in ORDER:
            continue
        folder = path.relative_to(src).parts[0]
        text = path.read_text(encoding="latin-1")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            where = f"{path.relative_to(src)}:{number}"
            kind, header = match.groups()
            top = header.split("/")[0]
            if kind == '"' and top == "platform":
                found.append(f"{where}: includes the platform body {header}")
            elif kind == '"' and top in ORDER and ORDER.index(top) > ORDER.index(folder):
                found.append(f"{where}: {folder}/ includes {header}, a folder above it")
            elif kind == "<" and OS_HEADERS.match(header):
                found.append(f"{where}: includes the OS or toolkit header {header}")
        if folder != "ui" and re.search(r"\bTMainAppForm::", text):
            found.append(f"{path.relative_to(src)}: defines members of TMainAppForm outside ui/")
    return found


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    found = problems(src)
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

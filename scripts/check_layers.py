#!/usr/bin/env python3
"""Fails when an #include crosses the engine layer's folders the wrong way.

Each folder of src/platform/ listed below may include only the folders it stands on (and its
own); the engine layer includes nothing of the game. Prints every include that breaks a rule,
with its file and line, and exits 1 if there is one.
"""
import pathlib
import re
import sys

# The folders a folder of src/platform/ may include besides itself. Folders not listed here
# have no rule of their own beyond the engine layer's.
STANDS_ON = {
    "base": set(),
    "reflection": {"base"},
    "config": {"base", "reflection"},
    "store": {"base", "reflection"},
    # The engine makes its settings and its progress store (services) from its options.
    "engine": {"base", "reflection", "config", "store"},
    "physics": {"base", "reflection", "engine", "config", "assets", "graphics"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(include):
    parts = include.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "platform" else None


def main():
    root = pathlib.Path(__file__).resolve().parent.parent / "src" / "platform"
    problems = []
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.relative_to(root).parts[0]
        allowed = STANDS_ON.get(folder)
        for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            include = match.group(1)
            where = f"{path.relative_to(root.parent.parent)}:{number}"
            if not include.startswith("platform/"):
                problems.append(f'{where}: the engine layer includes game code "{include}"')
                continue
            target = folder_of(include)
            if allowed is not None and target != folder and target not in allowed:
                problems.append(
                    f'{where}: {folder}/ includes "{include}"; it stands only on '
                    + (", ".join(f"{f}/" for f in sorted(allowed)) or "nothing"))
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

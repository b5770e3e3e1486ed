#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
"""Writes the code that the README and the API reference's pages show into CMake
projects, so that it is built against the installed package exactly as shown.

Taken are the C++ programs (a block with main(), built with the CMake lines of the block
that follows it), the C++ translation units (a block that starts with an #include), and
the CMake lines that find the package (with an empty program for each target they name).
What is neither, such as a few statements out of a larger program, is an illustration
and is left out. Each piece becomes a project in a directory of OUT_DIR named after where
it came from (README_93 for line 93 of README.md); one line per piece is printed, its
directory's name and its origin.

Usage: documented-code.py SOURCE_DIR OUT_DIR
"""

import re
import sys
from pathlib import Path
from textwrap import dedent

FENCE = re.compile(r"^```(\w*)\n(.*?)^```$", re.M | re.S)
QDOC_BLOCK = re.compile(r"\\(?:bad)?code\n(.*?)\\endcode", re.S)
TARGET = re.compile(r"\btarget_\w+\(\s*([A-Za-z_][\w-]*)")


def markdown_blocks(path):
    """(line, language, text) of each fenced block."""
    text = path.read_text(encoding="utf-8")
    for match in FENCE.finditer(text):
        yield text.count("\n", 0, match.start()) + 1, match.group(1), match.group(2)


def qdoc_blocks(path):
    text = path.read_text(encoding="utf-8")
    for match in QDOC_BLOCK.finditer(text):
        code = dedent(match.group(1))
        language = "cmake" if "find_package(" in code else "cpp"
        yield text.count("\n", 0, match.start()) + 1, language, code


def pieces(source_dir):
    """(origin, kind, code, cmake lines) of each piece to build."""
    documents = [(source_dir / "README.md", markdown_blocks)]
    documents += [(path, qdoc_blocks) for path in sorted((source_dir / "docs/src").glob("*.qdoc"))]
    for path, read in documents:
        blocks = list(read(path))
        attached = set()
        for index, (line, language, code) in enumerate(blocks):
            origin = f"{path.relative_to(source_dir)}:{line}"
            if language == "cpp" and re.search(r"\bint main\(", code):
                following = blocks[index + 1] if index + 1 < len(blocks) else None
                if not following or following[1] != "cmake" or "find_package(Mirelo" not in following[2]:
                    sys.exit(f"{origin}: a program without the CMake lines that build it after it")
                attached.add(index + 1)
                yield origin, "program", code, following[2]
            elif language == "cpp" and code.lstrip().startswith("#include"):
                yield origin, "unit", code, None
            elif language == "cmake" and "find_package(Mirelo" in code and index not in attached:
                yield origin, "cmake", None, code


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source_dir, out_dir = Path(sys.argv[1]), Path(sys.argv[2])
    for origin, kind, code, cmake in pieces(source_dir):
        path, line = origin.rsplit(":", 1)
        name = f"{Path(path).stem}_{line}"
        lines = [f"# The {kind} at {origin}.", "cmake_minimum_required(VERSION 3.22)",
                 f"project({name} LANGUAGES CXX)", "set(CMAKE_CXX_STANDARD 17)"]
        if kind == "unit":
            lines += ["add_library(unit OBJECT main.cpp)", "find_package(Mirelo REQUIRED COMPONENTS Core)",
                      "target_link_libraries(unit PRIVATE Mirelo::Core)"]
        else:
            targets = dict.fromkeys(TARGET.findall(cmake))
            if not targets:
                sys.exit(f"{origin}: CMake lines that name no target")
            lines += [f"add_executable({target} main.cpp)" for target in targets]
            lines.append(cmake)
        directory = out_dir / name
        directory.mkdir(parents=True, exist_ok=True)
        (directory / "main.cpp").write_text(code if code else "int main()\n{\n}\n", encoding="utf-8")
        (directory / "CMakeLists.txt").write_text("\n".join(lines) + "\n", encoding="utf-8")
        print(name, origin)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
"""Reports every public API element that the reference leaves undocumented.

qdoc writes only documented elements into its index file. This compares that index with
what the public headers declare (the exported classes' public and protected functions,
properties, enumerations and signals) and with the QML types the plugin registers (their
properties, invokable methods, slots, and the signals that are not a property's change
signal). Each element that is missing is printed as a qdoc-style warning.

Usage: check-coverage.py SOURCE_DIR INDEX_FILE
"""

import re
import sys
import xml.etree.ElementTree as ElementTree
from pathlib import Path

PUBLIC_HEADER_GLOBS = ["core/*.h", "widgets/*.h"]
QML_HEADER_GLOBS = ["qml/*.h"]
PLUGIN_SOURCE = "qml/qmlplugin.cpp"
NAMESPACE = "Vantora"
QML_MODULE = "org.nordra.mirelo"


class ClassDecl:
    def __init__(self, name, path, line, exported):
        self.name = name
        self.path = path
        self.line = line
        self.exported = exported
        self.bases = []
        self.functions = {}   # name -> line, public and protected
        self.properties = {}  # name -> (line, notify signal)
        self.enums = {}
        self.signals = {}
        self.invokables = {}  # Q_INVOKABLE methods and public slots


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def statements(text):
    """Yields (line number, statement) with statements joined across lines."""
    pending, start = "", 0
    for number, raw in enumerate(text.split("\n"), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if not pending:
            start = number
        pending = (pending + " " + line).strip()
        ends = pending.endswith((";", "{", "}", ":")) or re.fullmatch(r"Q_[A-Z_]+(\(.*\))?", pending)
        if pending.startswith("Q_PROPERTY(") and pending.count("(") > pending.count(")"):
            ends = False
        if ends:
            yield start, pending
            pending = ""


def function_name(statement):
    match = re.search(r"(operator\s*[^\s(]+|~?[A-Za-z_]\w*)\s*\(", statement)
    return match.group(1).replace(" ", "") if match else None


def parse_header(path):
    classes, current, access, depth = [], None, None, 0
    for line, statement in statements(strip_comments(path.read_text())):
        if current is None:
            match = re.match(r"class\s+(MIRELO\w+_EXPORT\s+)?(\w+)\s*(?::\s*(.*))?\{$", statement)
            if match:
                current = ClassDecl(match.group(2), path, line, bool(match.group(1)))
                current.bases = [b.split()[-1].split("::")[-1] for b in (match.group(3) or "").split(",") if b]
                access, depth = "private", 1
            continue
        if statement.startswith("};") and depth == 1:
            classes.append(current)
            current = None
            continue
        depth += statement.count("{") - statement.count("}")
        section = re.fullmatch(r"(public|protected|private)(\s+Q_SLOTS)?:|Q_SIGNALS:", statement)
        if section:
            if statement == "Q_SIGNALS:":
                access = "signals"
            else:
                access = section.group(1) + (" slots" if section.group(2) else "")
            continue
        if statement.startswith("Q_PROPERTY("):
            words = statement[len("Q_PROPERTY("):].split()
            name = words[words.index("READ") - 1] if "READ" in words else words[1]
            notify = words[words.index("NOTIFY") + 1].rstrip(")") if "NOTIFY" in words else None
            current.properties[name.lstrip("*")] = (line, notify)
            continue
        enum = re.match(r"enum\s+(?:class\s+)?(\w+)", statement)
        if enum and access in ("public", "protected"):
            current.enums[enum.group(1)] = line
            continue
        if "(" not in statement or re.match(r"(Q_[A-Z_]+|friend|using|typedef)\b", statement):
            continue
        name = function_name(statement)
        if not name or access is None or access.startswith("private"):
            continue
        if access == "signals":
            current.signals[name] = line
        if access == "public slots" or statement.startswith("Q_INVOKABLE"):
            current.invokables[name] = line
        current.functions[name] = line
    return classes


def warn(path, line, text):
    print(f"{path}:{line}: (qdoc) warning: {text}")


def main(source_dir, index_file):
    root = Path(source_dir)
    index = ElementTree.parse(index_file).getroot()
    documented = {}
    for node in index.iter():
        fullname = node.get("fullname")
        if fullname and node.get("documented") == "true":
            documented.setdefault(fullname, set()).add(node.tag)
            # A property's documentation covers its access functions.
            if node.tag == "property":
                scope = fullname.rsplit("::", 1)[0]
                for accessor in node:
                    if accessor.tag in ("getter", "setter", "resetter"):
                        documented.setdefault(f"{scope}::{accessor.get('name')}", set()).add("function")

    missing = 0

    def require(fullname, path, line, what):
        nonlocal missing
        if fullname not in documented:
            warn(path, line, f"No documentation for {what} '{fullname}'")
            missing += 1

    def parsed(globs):
        found = {}
        for pattern in globs:
            for path in sorted(root.glob(pattern)):
                if not path.name.endswith("_p.h"):
                    for decl in parse_header(path):
                        found[decl.name] = decl
        return found

    public = parsed(PUBLIC_HEADER_GLOBS)
    for decl in public.values():
        if not decl.exported:
            continue
        qualified = f"{NAMESPACE}::{decl.name}"
        require(qualified, decl.path, decl.line, "class")
        for name, line in decl.functions.items():
            require(f"{qualified}::{name}", decl.path, line, "function")
        for name, (line, _) in decl.properties.items():
            require(f"{qualified}::{name}", decl.path, line, "property")
        for name, line in decl.enums.items():
            require(f"{qualified}::{name}", decl.path, line, "enum")

    known = dict(public)
    known.update(parsed(QML_HEADER_GLOBS))
    plugin = root / PLUGIN_SOURCE
    for number, text in enumerate(plugin.read_text().split("\n"), 1):
        match = re.search(r"qmlRegister\w*Type<([^>]+)>\(\s*uri\s*,\s*\d+\s*,\s*\d+\s*,\s*\"(\w+)\"", text)
        if not match:
            continue
        qml_name = match.group(2)
        qualified = f"{QML_MODULE}.{qml_name}"
        require(qualified, plugin, number, "QML type")
        for cpp in (c.strip().split("::")[-1] for c in match.group(1).split(",")):
            decl = known.get(cpp)
            if decl is None:
                continue
            notify = {n for _, n in decl.properties.values() if n}
            for name, (line, _) in decl.properties.items():
                require(f"{qualified}.{name}", decl.path, line, "QML property")
            for name, line in decl.invokables.items():
                require(f"{qualified}.{name}", decl.path, line, "QML method")
            for name, line in decl.signals.items():
                if name not in notify:
                    require(f"{qualified}.{name}", decl.path, line, "QML signal")
    return missing


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

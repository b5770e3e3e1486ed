#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Mirelo developers
# SPDX-License-Identifier: MIT
"""Reports every link of the generated reference that leads nowhere.

Reads each HTML page of HTML_DIR and checks its links and images within the reference:
the file a link names must exist, and so must the anchor (an element's id, or an <a>'s
name) that follows its '#', on the page it names or on its own. Links to other sites
and to Qt's own reference are not followed. Each dead one is printed as a qdoc-style
warning, so that the docs target counts it.

Usage: check-links.py HTML_DIR
"""

import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.anchors = set()
        self.links = []  # (line, attribute, target)

    def handle_starttag(self, tag, attrs):
        attributes = dict(attrs)
        if attributes.get("id"):
            self.anchors.add(attributes["id"])
        if tag == "a" and attributes.get("name"):
            self.anchors.add(attributes["name"])
        for attribute in ("href", "src"):
            target = attributes.get(attribute)
            if target is not None and tag in ("a", "img", "link", "script"):
                self.links.append((self.getpos()[0], attribute, target))


def read(path):
    page = Page()
    page.feed(path.read_text(encoding="utf-8"))
    return page


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    root = Path(sys.argv[1]).resolve()
    pages = {path: read(path) for path in sorted(root.rglob("*.html"))}
    for path, page in pages.items():
        for line, attribute, target in page.links:
            parts = urlsplit(target)
            if parts.scheme or parts.netloc:
                continue
            file = (path.parent / unquote(parts.path)).resolve() if parts.path else path
            if not file.is_relative_to(root):
                continue
            problem = None
            if not file.exists():
                problem = f"names a missing file: {target}"
            elif parts.fragment and file.suffix == ".html":
                anchors = pages[file].anchors if file in pages else read(file).anchors
                if unquote(parts.fragment) not in anchors:
                    problem = f"names a missing anchor: {target}"
            if problem:
                print(f"{path.relative_to(root)}:{line}: warning: the {attribute} {problem}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

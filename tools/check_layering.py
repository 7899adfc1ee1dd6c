#!/usr/bin/env python3
"""Checks that no include runs back up the library's layering.

A header H is implemented by H's own .cpp and, for a public header, by every
source that includes it. Such a source may include internal headers (in
tamro/src) only when none of them reaches H again through internal headers:
an internal header includes the public value headers it needs, never the
header whose implementation includes it. The one exception is a public
header's own same-named source (tamro/readline_buffer.h's
readline_buffer.cpp): the public face stands at the bottom, and its source
works over the internal storage that holds it.

usage: check_layering.py [TAMRO_DIR]    (default: tamro/ beside tools/)
Prints each include chain that runs back and exits 1, or exits 0.
"""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def includes(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return [os.path.basename(m.group(1)) for m in map(INCLUDE.match, f) if m]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "tamro")
    src = os.path.join(root, "src")
    pub = os.path.join(root, "include", "tamro")
    internal = {n: includes(os.path.join(src, n)) for n in os.listdir(src) if n.endswith(".h")}
    sources = {n: includes(os.path.join(src, n)) for n in os.listdir(src) if n.endswith(".cpp")}
    public = {n for n in os.listdir(pub) if n.endswith(".h")}

    def chain_to(start, target):
        """The chain of internal headers from `start` that includes `target`, or None."""
        seen, todo = {start}, [[start]]
        while todo:
            path = todo.pop()
            for g in internal.get(path[-1], []):
                if g == target:
                    return path + [g]
                if g in internal and g not in seen:
                    seen.add(g)
                    todo.append(path + [g])
        return None

    faults = []
    for header in sorted(set(internal) | public):
        own = header[:-2] + ".cpp"
        impls = {own} if own in sources else set()
        if header in public:
            impls |= {c for c, inc in sources.items() if header in inc}
        for impl in sorted(impls):
            if header in public and impl == own:
                continue
            for first in sources[impl]:
                if first in internal and first != header:
                    chain = chain_to(first, header)
                    if chain:
                        faults.append(f"{header}: {impl} -> " + " -> ".join(chain))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Bytes tamro-repl writes for a paste and for Home, on a pseudo-terminal.

Runs tamro-repl (short drawing on, a view that fits the terminal) under
`strace -e trace=write` on an 80-column pty, and prints, per scenario, the
writes and bytes of the drawing, beside the bytes of the prompt and the
final view (what the row shows at the end):
  paste 200   200 ASCII characters in one write to the pty: at most twice
              the bytes of the prompt and the final view
  Home        Home on a 40-character line that fits: backspaces only

usage: repl_bytes.py path/to/tamro-repl
"""
import shutil
import sys

import traced
from traced import writes_in

COLUMNS = 80
HOME, ENTER = b"\x1b[H", b"\r"
def session(repl, phases):
    """Runs tamro-repl once; each phase is bytes sent in one write. Returns
    the writes made during each phase."""
    strace = ["-e", "trace=write", "-s", "65536", "-xx"]
    finish = b"\x05\x15quit\r"  # Ctrl+E and Ctrl+U empty the line, then the word that ends the loop
    per_phase, _, _ = traced.run(repl, strace, [([keys], 0) for keys in phases], writes_in, writes_in, finish,
                                 columns=COLUMNS, name="tamro-repl")
    return per_phase


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not shutil.which("strace"):
        sys.exit("strace is not installed (Debian: apt-get install strace)")
    repl = sys.argv[1]
    view = COLUMNS - 2 - 1  # a fitted view: the terminal less the prompt and the last column
    print(f"{'scenario':<34} {'writes':>6} {'bytes':>6}   goal")

    paste = bytes(ord("a") + i % 26 for i in range(200))
    (w,) = session(repl, [paste])
    total = sum(map(len, w))
    final = 2 + view - 1  # "> " and the view's characters
    print(f"{'paste 200 ASCII in one write':<34} {len(w):>6} {total:>6}   "
          f"at most 2 x {final} (prompt and final view) = {2 * final}: {'met' if total <= 2 * final else 'NOT MET'}")

    line = bytes(ord("a") + i % 26 for i in range(40))
    _, w = session(repl, [line, HOME])
    drawn = b"".join(w)
    only = drawn == b"\b" * 40
    print(f"{'Home on a 40-character line':<34} {len(w):>6} {len(drawn):>6}   "
          f"backspaces only (40): {'met' if only else 'NOT MET'}")


if __name__ == "__main__":
    main()

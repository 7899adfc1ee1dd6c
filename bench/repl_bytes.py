#!/usr/bin/env python3
"""Bytes tamro-repl writes for a paste and for Home, on a pseudo-terminal.

Runs tamro-repl (short drawing on, a view that fits the terminal) under
`strace -e trace=write` on an 80-column pty, and prints, per scenario, the
writes and bytes of the drawing, beside the bytes of the prompt and the
final view (what the row shows at the end):
  paste 200   200 ASCII characters in one write to the pty: at most twice
              the bytes of the prompt and the final view
  Home        Home on a 40-character line that fits: backspaces only
  bracketed   a bracketed paste of 200, 4,000 and 60,000 characters, and
              Left followed by 200 characters, each in one write
  typed       200 characters typed one at a time, then Left and Right over
              them: bytes per key (jump scrolling: at most 5)
With GNU Readline's readline-typing as a second argument, the same runs of
it beside (bracketed paste on for the paste rows).

usage: repl_bytes.py path/to/tamro-repl [path/to/readline-typing]
"""
import os
import shutil
import sys
import tempfile

import traced
from traced import writes_in

COLUMNS = 80
HOME, ENTER = b"\x1b[H", b"\r"
LEFT, RIGHT = b"\x1b[D", b"\x1b[C"
PASTE_START, PASTE_END = b"\x1b[200~", b"\x1b[201~"


def session(repl, phases, pause=None):
    """Runs tamro-repl once; each phase is bytes sent in one write (with
    `pause`, a list of keys sent one at a time, that long apart). Returns
    the writes made during each phase."""
    strace = ["-e", "trace=write", "-s", "65536", "-xx"]
    finish = b"\x05\x15\x04"  # Ctrl+E and Ctrl+U empty the line, Ctrl+D on it ends the loop
    sent = [(keys, pause) if pause else ([keys], 0) for keys in phases]
    per_phase, _, _ = traced.run(repl, strace, sent, writes_in, writes_in, finish, columns=COLUMNS,
                                 name=os.path.basename(repl))
    return per_phase


def letters(n):
    return bytes(ord("a") + i % 26 for i in range(n))


def bursts(program, bracketed):
    """Writes and bytes of each burst, one program run each."""
    rows = []
    for n in (200, 4000, 60000):
        # A long burst takes the program a while under strace: its writes
        # are gathered over empty phases after it.
        burst = PASTE_START + letters(n) + PASTE_END if bracketed else letters(n)
        w = sum(session(program, [burst] + [b""] * (n // 2000 + 1)), [])
        rows.append((f"{'bracketed ' if bracketed else ''}paste {n}", len(w), sum(map(len, w))))
    (w,) = session(program, [LEFT + letters(200)])
    rows.append(("Left and 200 characters", len(w), sum(map(len, w))))
    return rows


def typed(program):
    """Bytes per key typing 200 characters, then Left and Right over them."""
    keys = [bytes([c]) for c in letters(200)]
    per_phase = session(program, [keys, [LEFT] * 200, [RIGHT] * 200], pause=0.005)
    return [(name, sum(map(len, w)) / 200) for name, w in zip(("type 200", "Left x200", "Right x200"), per_phase)]


def main():
    if len(sys.argv) not in (2, 3):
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

    readline = sys.argv[2] if len(sys.argv) > 2 else None
    if readline:
        # Readline writes bracketed paste's mode with each line only when on.
        os.environ["INPUTRC"] = os.path.join(tempfile.mkdtemp(), "inputrc")
        with open(os.environ["INPUTRC"], "w") as f:
            f.write("set enable-bracketed-paste on\n")
    print()
    print(f"{'burst, one write to the pty':<34} {'writes':>6} {'bytes':>8}" + ("  GNU Readline" if readline else ""))
    theirs = bursts(readline, True) if readline else []
    for i, (name, writes, total) in enumerate(bursts(repl, True) + bursts(repl, False)[:1]):
        peer = f"  {theirs[i][1]} writes, {theirs[i][2]} B" if i < len(theirs) else ""
        print(f"{name:<34} {writes:>6} {total:>8}{peer}")
    print()
    print(f"{'keys one at a time':<34} {'B/key':>6}" + ("  GNU Readline" if readline else ""))
    theirs = typed(readline) if readline else []
    for i, (name, per_key) in enumerate(typed(repl)):
        peer = f"  {theirs[i][1]:.1f}" if i < len(theirs) else ""
        print(f"{name:<34} {per_key:>6.1f}{peer}   at most 5: {'met' if per_key <= 5 else 'NOT MET'}")


if __name__ == "__main__":
    main()

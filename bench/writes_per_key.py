#!/usr/bin/env python3
"""Console writes per key of tamro-demo on a pseudo-terminal.

Runs the demo under `strace -e trace=write` with its standard input and
output on a pty, sends keys to the pty and prints, per scenario, the write
calls per key and the bytes written per key:
  typing   keys sent one at a time with pauses: one write per key, and at the
           end of the line exactly the new character's bytes
  pasting  many keys in one write to the pty: at most two writes for the
           whole paste, the first key (read after a wait, so taken to be
           typed alone) and the rest, drawn together since they were there
  editing  Left/Right/Home/End/Backspace/Delete sent one at a time

usage: writes_per_key.py path/to/tamro-demo
"""
import shutil
import sys

import traced
from traced import writes_in

PAUSE = 0.03  # between keys typed one at a time
LEFT, RIGHT, HOME, END = b"\x1b[D", b"\x1b[C", b"\x1b[H", b"\x1b[F"
BACKSPACE, DELETE, ENTER = b"\x7f", b"\x1b[3~", b"\r"
WIDE = "\u4e00".encode()  # a width-2 character, three bytes of UTF-8

def session(demo, phases):
    """Runs the demo once. `phases` is a list of (keys, pause between keys);
    each key is the bytes sent in one write to the pty. Returns the demo's
    writes made during each phase."""
    strace = ["-e", "trace=write", "-s", "65536", "-xx"]
    per_phase, status, _ = traced.run(demo, strace, phases, writes_in, writes_in, ENTER, name="tamro-demo")
    if status != 0:
        sys.exit(f"tamro-demo (under strace) exited with {status}")
    return per_phase


def report(name, keys, writes, goal):
    bytes_total = sum(len(w) for w in writes)
    print(f"{name:<40} {len(keys):>5} {len(writes):>7} {len(writes) / len(keys):>10.2f} "
          f"{bytes_total / len(keys):>10.1f}   {goal}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    demo = sys.argv[1]
    for tool in ("strace",):
        if not shutil.which(tool):
            sys.exit(f"{tool} is not installed (Debian: apt-get install {tool})")

    print(f"{'scenario':<40} {'keys':>5} {'writes':>7} {'writes/key':>10} {'bytes/key':>10}   goal")

    ascii40 = [bytes([ord("a") + i % 26]) for i in range(40)]
    ascii100 = [bytes([ord("a") + i % 26]) for i in range(100)]
    wide25 = [WIDE] * 25

    # Typing, one key at a time.
    (w,) = session(demo, [(ascii40, PAUSE)])
    exact = sum(1 for k, out in zip(ascii40, w) if out == k)
    report("type 40 ASCII (within the view)", ascii40, w,
           f"1 write/key, each the character alone: {exact}/{len(ascii40)} {'met' if exact == 40 == len(w) else 'NOT MET'}")
    (w,) = session(demo, [(wide25, PAUSE)])
    exact = sum(1 for k, out in zip(wide25, w) if out == k)
    report("type 25 width-2 (within the view)", wide25, w,
           f"1 write/key, each the character alone: {exact}/{len(wide25)} {'met' if exact == 25 == len(w) else 'NOT MET'}")
    (w,) = session(demo, [(ascii100, PAUSE)])
    report("type 100 ASCII (view scrolls after 59)", ascii100, w,
           f"1 write/key: {'met' if len(w) == 100 else 'NOT MET'}")

    # Typing clusters: a flag (two code points) sent in one write, as a
    # terminal sends what one key makes.
    flags = ["\U0001F1EB\U0001F1F7".encode()] * 10
    (w,) = session(demo, [(flags, PAUSE)])
    report("type 10 flags (two code points each)", flags, w,
           f"1 write/key: {'met' if len(w) == len(flags) else 'NOT MET'}")

    # Pasting: all keys in one write to the pty.
    for n in (50, 200):
        keys = [bytes([ord("a") + i % 26]) for i in range(n)]
        (w,) = session(demo, [([b"".join(keys)], 0)])
        report(f"paste {n} ASCII in one write", keys, w,
               f"at most 2 writes for the paste: {'met' if len(w) <= 2 else 'NOT MET'}")

    # Editing a 30-character line, then one 100 long, key by key.
    for n in (30, 100):
        line = b"".join(bytes([ord("a") + i % 26]) for i in range(n))
        edits = [LEFT] * 10 + [RIGHT] * 5 + [HOME] + [RIGHT] * 5 + [DELETE] * 3 + [END] + [BACKSPACE] * 5 + [HOME, END]
        _, w = session(demo, [([line], 0), (edits, 2 * PAUSE)])
        report(f"edit a {n}-character line", edits, w,
               f"1 write/key: {'met' if len(w) == len(edits) else 'NOT MET'}")


if __name__ == "__main__":
    main()

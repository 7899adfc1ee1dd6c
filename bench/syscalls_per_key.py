#!/usr/bin/env python3
"""System calls per key of tamro-demo on a pseudo-terminal.

Runs the demo under `strace -f` with its standard input and output on a pty,
sends keys to the pty one at a time (each in a write of its own, with a pause,
as a person types) or all at once (a paste), and prints per scenario the
system calls made per key, by name, from the first byte of the phase to the
drawing of its last key. A final `strace -c -f` summary of one whole session
of typed keys is printed too, for the totals as strace counts them.

usage: syscalls_per_key.py path/to/tamro-demo
"""
import collections
import shutil
import sys

import traced
from traced import calls_in

PAUSE = 0.03  # between keys typed one at a time
LEFT, ENTER = b"\x1b[D", b"\r"
WIDE = "\u4e00".encode()  # three bytes of UTF-8


def run(demo, strace_args, phases):
    """Runs the demo under strace once. `phases` is a list of (keys, pause
    between keys). Returns the trace file's calls made during each phase, and
    the text strace wrote to its output file at the end."""
    counting = "-c" in strace_args  # a summary at the end, no trace
    per_phase, _, text = traced.run(demo, strace_args, phases, lambda t: [] if counting else calls_in(t),
                                    lambda t: counting or "write" in calls_in(t), ENTER, name="tamro-demo")
    return per_phase, text


def report(name, keys, calls, goal):
    by_name = collections.Counter(calls)
    names = ", ".join(f"{n} {c / len(keys):.2f}" for n, c in sorted(by_name.items()))
    print(f"{name:<34} {len(keys):>5} {len(calls) / len(keys):>9.2f}   {names}")
    print(f"{'':<34} {'':>5} {'':>9}   goal: {goal}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    demo = sys.argv[1]
    if not shutil.which("strace"):
        sys.exit("strace is not installed (Debian: apt-get install strace)")

    print(f"{'scenario':<34} {'keys':>5} {'calls/key':>9}   by name, per key")
    ascii40 = [bytes([ord("a") + i % 26]) for i in range(40)]
    wide25 = [WIDE] * 25

    (calls,), _ = run(demo, [], [(ascii40, PAUSE)])
    report("type 40 ASCII, one at a time", ascii40, calls, "2 per key")
    (calls,), _ = run(demo, [], [(wide25, PAUSE)])
    report("type 25 CJK, one at a time", wide25, calls, "at most 3 per key")
    lefts = [LEFT] * 20
    _, calls = run(demo, [], [([b"x" * 30], 0), (lefts, 2 * PAUSE)])[0]
    report("Left 20 times, one at a time", lefts, calls, "at most 4 per key")
    paste = [bytes([ord("a") + i % 26]) for i in range(200)]
    (calls,), _ = run(demo, [], [([b"".join(paste)], 0)])
    writes = calls.count("write")
    print(f"{'paste 200 ASCII in one write':<34} {1:>5} {len(calls):>9}   "
          f"{', '.join(f'{n} {c}' for n, c in sorted(collections.Counter(calls).items()))}")
    print(f"{'':<34} {'':>5} {'':>9}   goal: at most 2 writes ({writes})")

    print()
    print("strace -c -f of a whole session: prompt, 40 ASCII keys typed, Enter")
    _, summary = run(demo, ["-c"], [(ascii40, PAUSE)])
    print(summary.rstrip())


if __name__ == "__main__":
    main()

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
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

PAUSE = 0.03  # between keys typed one at a time
SETTLE = 0.3  # for the demo to catch up before a phase is counted
START = 10.0  # at most this long for strace and the demo to write the prompt
LEFT, ENTER = b"\x1b[D", b"\r"
WIDE = "\u4e00".encode()  # three bytes of UTF-8

CALL = re.compile(r"^\d+\s+(\w+)\(")


def calls_in(trace):
    """The names of the system calls in the trace so far, in order."""
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="latin-1") as f:
        return [m.group(1) for m in map(CALL.match, f) if m]


def drain(master):
    try:
        while os.read(master, 4096):
            pass
    except OSError:
        pass


def run(demo, strace_args, phases):
    """Runs the demo under strace once. `phases` is a list of (keys, pause
    between keys). Returns the trace file's calls made during each phase, and
    the text strace wrote to its output file at the end."""
    master, slave = pty.openpty()
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        proc = subprocess.Popen(["strace", "-f", "-qq", "-e", "signal=none", *strace_args, "-o", trace, demo],
                                stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        threading.Thread(target=drain, args=(master,), daemon=True).start()
        deadline = time.monotonic() + START
        # The prompt's write shows that the demo reads keys (or, with -c, wait).
        while "-c" not in strace_args and "write" not in calls_in(trace):
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                sys.exit("tamro-demo under strace wrote no prompt")
            time.sleep(0.05)
        time.sleep(3 * SETTLE if "-c" in strace_args else SETTLE)
        seen = len(calls_in(trace))
        per_phase = []
        for keys, pause in phases:
            for k in keys:
                os.write(master, k)
                if pause:
                    time.sleep(pause)
            time.sleep(SETTLE)
            now = calls_in(trace)
            per_phase.append(now[seen:])
            seen = len(now)
        os.write(master, ENTER)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            sys.exit("tamro-demo did not end its line")
        os.close(master)
        with open(trace, encoding="latin-1") as f:
            text = f.read()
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

#!/usr/bin/env python3
"""System calls per key of Feed, and rt_sigaction calls per line.

Runs tamro-bench-feed (an editor over descriptors read with StartLine and
Feed in a poll loop) under `strace -f` on a pseudo-terminal and on a Unix
socket, enters a first line, types 40 ASCII keys one at a time, and prints the calls made per
key, by name, the program's own poll included. Then runs the line readers
given (tamro-bench-typing readline, readline-typing: GNU Readline) on a
pseudo-terminal, enters lines of two keys, and prints the rt_sigaction
calls each line after the first makes.

A program given with --feed-peer (readline-callback: GNU Readline's
callback interface in a poll loop) is counted beside tamro-bench-feed.

usage: feed_syscalls.py path/to/tamro-bench-feed [--feed-peer PROGRAM] [LINE_READER [ARG]]...
   e.g. feed_syscalls.py build-bench/bench/tamro-bench-feed --feed-peer build-bench/bench/readline-callback \\
          "build-bench/bench/tamro-bench-typing readline" build-bench/bench/readline-typing
"""
import collections
import os
import pty
import shlex
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

from traced import calls_in

PAUSE = 0.03
SETTLE = 0.3


def traced(command, over, phases, finish, strace_args=()):
    """`command` under strace, its standard input and output on a pty or a
    socket (`over`). Each phase is a list of keys sent a write each, PAUSE
    apart; returns the calls made during each phase."""
    if over == "pty":
        ours, theirs = pty.openpty()
    else:
        a, b = socket.socketpair()
        ours, theirs = os.dup(a.fileno()), os.dup(b.fileno())
        a.close()
        b.close()
    env = dict(os.environ, INPUTRC="/dev/null")
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        proc = subprocess.Popen(["strace", "-f", "-qq", "-e", "signal=none", *strace_args, "-o", trace, *command],
                                stdin=theirs, stdout=theirs, stderr=subprocess.DEVNULL, start_new_session=True,
                                env=env)
        os.close(theirs)

        def drain():
            try:
                while os.read(ours, 4096):
                    pass
            except OSError:
                pass

        threading.Thread(target=drain, daemon=True).start()
        deadline = time.monotonic() + 10
        while "write" not in calls_in(trace) and "sendto" not in calls_in(trace):
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                sys.exit(f"{command[0]} under strace wrote no prompt")
            time.sleep(0.05)
        time.sleep(SETTLE)
        seen = len(calls_in(trace))
        per_phase = []
        for keys in phases:
            for k in keys:
                os.write(ours, k)
                time.sleep(PAUSE)
            time.sleep(SETTLE)
            now = calls_in(trace)
            per_phase.append(now[seen:])
            seen = len(now)
        os.write(ours, finish)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
        os.close(ours)
        return per_phase


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    if not shutil.which("strace"):
        sys.exit("strace is not installed (Debian: apt-get install strace)")
    feed = sys.argv[1]
    args = sys.argv[2:]
    peers = []
    while len(args) >= 2 and args[0] == "--feed-peer":
        peers.append(args[1])
        args = args[2:]
    keys = [bytes([ord("a") + i % 26]) for i in range(40)]
    print(f"{'Feed, 40 ASCII typed one at a time':<40} {'calls/key':>9}   by name, per key")
    for program in [feed, *peers]:
        for over in ("pty", "socket"):
            # A first line entered, so that the keys counted are those of a
            # line after the first, as a server's are.
            _, calls = traced([program], over, [[b"x", b"\r"], keys], b"\r\x04")
            by_name = collections.Counter(calls)
            names = ", ".join(f"{n} {c / len(keys):.2f}" for n, c in sorted(by_name.items()))
            label = f"  {os.path.basename(program)} on a {over}"
            print(f"{label:<40} {len(calls) / len(keys):>9.2f}   {names}")
    print(f"{'Feed, a paste of 200 ASCII in one write':<40} {'calls':>9}")
    for over in ("pty", "socket"):
        _, calls = traced([feed], over, [[b"x", b"\r"], [b"a" * 200]], b"\r\x04")
        by_name = ", ".join(f"{n} {c}" for n, c in sorted(collections.Counter(calls).items()))
        print(f"{'  on a ' + over:<40} {len(calls):>9}   {by_name}")
    lines = [bytes([c]) for c in b"abcdefg\r"] * 5
    print(f"{'Feed, 5 lines of 7 ASCII and Enter':<40}")
    for over in ("pty", "socket"):
        _, calls = traced([feed], over, [[b"x", b"\r"], lines], b"\x04")
        by_name = collections.Counter(calls)
        names = ", ".join(f"{n} {c / len(lines):.2f}" for n, c in sorted(by_name.items()))
        print(f"{'  on a ' + over:<40} {len(calls) / len(lines):>9.2f}   {names}")

    print()
    print(f"{'rt_sigaction per line (lines of 2 keys)':<40} {'after the first':>15}")
    for reader in args:
        lines = [[b"a", b"b", b"\r"] for _ in range(6)]
        per_line = traced(shlex.split(reader), "pty", lines, b"\x04", ["-e", "trace=rt_sigaction,write"])
        counts = [p.count("rt_sigaction") for p in per_line]
        # The first line begins before the first phase: each phase holds
        # one line's end and the next one's start.
        print(f"{'  ' + os.path.basename(shlex.split(reader)[0]):<40} {sum(counts[1:]) / len(counts[1:]):>15.1f}")

if __name__ == "__main__":
    main()

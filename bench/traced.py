"""A program run under strace on a pseudo-terminal, keys sent to it in
phases: what the benchmark scripts that count writes and system calls share.
"""
import fcntl
import os
import pty
import re
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

SETTLE = 0.3  # for the program to catch up before a phase is counted
START = 10.0  # at most this long for strace and the program to write the prompt

WRITE = re.compile(rb'^\d+\s+write\(1, "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, \d+\)\s+=\s+(-?\d+)')
CALL = re.compile(r"^\d+\s+(\w+)\(")


def writes_in(trace):
    """The payloads of the writes to standard output so far (none while
    strace has not yet made its trace file), from a trace made with -xx."""
    if not os.path.exists(trace):
        return []
    with open(trace, "rb") as f:
        return [bytes.fromhex(m.group(1).decode().replace("\\x", "")) for m in map(WRITE.match, f) if m]


def calls_in(trace):
    """The names of the system calls in the trace so far, in order."""
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="latin-1") as f:
        return [m.group(1) for m in map(CALL.match, f) if m]


def run(program, strace_args, phases, events, started, finish, columns=None, name=None):
    """Runs `program` under `strace -f -qq -e signal=none strace_args` once,
    on a pty (`columns` wide when given). `phases` is a list of (keys, pause
    between keys), each key sent in a write of its own; `events(trace)` is
    what the trace holds so far, and `started(trace)` says the program is
    reading keys. `finish` is sent at the end to make the program exit.
    Returns the events of each phase, the program's exit status and the
    trace's text."""
    name = name or os.path.basename(program)
    master, slave = pty.openpty()
    if columns:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        proc = subprocess.Popen(["strace", "-f", "-qq", "-e", "signal=none", *strace_args, "-o", trace, program],
                                stdin=slave, stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)

        def drain():
            try:
                while os.read(master, 4096):
                    pass
            except OSError:
                pass

        threading.Thread(target=drain, daemon=True).start()
        deadline = time.monotonic() + START
        while not started(trace):
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                sys.exit(f"{name} under strace wrote no prompt")
            time.sleep(0.05)
        time.sleep(SETTLE)
        seen = len(events(trace))
        per_phase = []
        for keys, pause in phases:
            for k in keys:
                os.write(master, k)
                if pause:
                    time.sleep(pause)
            time.sleep(SETTLE)
            now = events(trace)
            per_phase.append(now[seen:])
            seen = len(now)
        os.write(master, finish)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            sys.exit(f"{name} did not end its line")
        os.close(master)
        with open(trace, encoding="latin-1") as f:
            text = f.read()
        return per_phase, proc.returncode, text

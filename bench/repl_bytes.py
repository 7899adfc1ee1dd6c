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
import fcntl
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

SETTLE = 0.3
START = 10.0
COLUMNS = 80
HOME, ENTER = b"\x1b[H", b"\r"
WRITE = re.compile(rb'^\d+\s+write\(1, "((?:\\x[0-9a-f]{2})*)"(?:\.\.\.)?, \d+\)\s+=\s+(-?\d+)')


def writes_in(trace):
    if not os.path.exists(trace):
        return []
    with open(trace, "rb") as f:
        return [bytes.fromhex(m.group(1).decode().replace("\\x", "")) for m in map(WRITE.match, f) if m]


def session(repl, phases):
    """Runs tamro-repl once; each phase is bytes sent in one write. Returns
    the writes made during each phase."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, COLUMNS, 0, 0))
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "trace")
        proc = subprocess.Popen(
            ["strace", "-f", "-qq", "-e", "trace=write", "-e", "signal=none", "-s", "65536", "-xx", "-o", trace, repl],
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
        while not writes_in(trace):
            if time.monotonic() > deadline or proc.poll() is not None:
                proc.kill()
                sys.exit("tamro-repl under strace wrote no prompt")
            time.sleep(0.05)
        time.sleep(SETTLE)
        seen = len(writes_in(trace))
        per_phase = []
        for keys in phases:
            os.write(master, keys)
            time.sleep(SETTLE)
            now = writes_in(trace)
            per_phase.append(now[seen:])
            seen = len(now)
        os.write(master, b"\x15quit\r")  # Ctrl+U, then the word that ends the loop
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
        os.close(master)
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

#!/usr/bin/env python3
"""Two tamro-repl processes on one --history file, taking turns line by
line: every line each accepts is in the file, and in the next run's history,
in the order they were accepted.

Usage: repl_shared_history_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

REPL = ""  # set from the command line
TIMEOUT = 60  # seconds, for each reply and each whole run
UP = b"\x1b[A"
LINES = 500  # each process's


class Repl:
    """A tamro-repl with its input and output through pipes."""

    def __init__(self, history):
        self.p = subprocess.Popen([REPL, "--plain", "--history", history], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.out = b""

    def accept(self, line):
        """Types `line` and Enter, and waits for its echo: the line is then in the history."""
        self.p.stdin.write(line + b"\r")
        self.p.stdin.flush()
        echo = b"=> " + line + b"\n"
        end = time.monotonic() + TIMEOUT
        while echo not in self.out:
            left = end - time.monotonic()
            if left <= 0 or not select.select([self.p.stdout], [], [], left)[0]:
                raise AssertionError(f"no echo of {line!r}; output ends {self.out[-80:]!r}")
            chunk = os.read(self.p.stdout.fileno(), 65536)
            if not chunk:
                raise AssertionError(f"tamro-repl ended before echoing {line!r}")
            self.out += chunk
        self.out = self.out[self.out.index(echo) + len(echo):]

    def finish(self):
        self.p.stdin.close()
        self.p.stdout.read()
        self.p.stdout.close()
        return self.p.wait(TIMEOUT)


class SharedHistoryFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-shared-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.file = os.path.join(self.dir, "history")

    def recalled(self, ups):
        """The line a new run on a copy of the file recalls with `ups` presses of Up."""
        copy = os.path.join(self.dir, "copy")
        shutil.copyfile(self.file, copy)
        r = subprocess.run([REPL, "--plain", "--history", copy], input=UP * ups + b"\r", capture_output=True, timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0)
        return r.stdout.split(b"\n")[-3]

    def test_two_processes_taking_turns_lose_no_line(self):
        a, b = Repl(self.file), Repl(self.file)
        accepted = []
        try:
            for i in range(LINES):
                for name, repl in ((b"a", a), (b"b", b)):
                    line = b"%s %d" % (name, i)
                    repl.accept(line)
                    accepted.append(line)
        finally:
            self.assertEqual((a.finish(), b.finish()), (0, 0))
        with open(self.file, "rb") as f:
            self.assertEqual(f.read().split(b"\n"), accepted + [b""])
        self.assertEqual(sorted(os.listdir(self.dir)), ["history"])  # no temporary file left
        # The next run's history holds all of them, the default capacity's
        # worth: Up from the newest back to the oldest, where it stays.
        for ups in (1, 2, 2 * LINES - 1, 2 * LINES, 2 * LINES + 5):
            self.assertEqual(self.recalled(ups), b"=> " + accepted[max(0, len(accepted) - ups)], ups)

    def test_a_line_that_starts_with_a_space_is_not_kept(self):
        a = Repl(self.file)
        for line in (b"kept", b" not kept"):
            a.accept(line)
        self.assertEqual(a.finish(), 0)
        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b"kept\n")


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_shared_history_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

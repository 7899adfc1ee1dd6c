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


def as_user():
    """The command prefix that runs a program as a user whom file modes bind:
    none for a user other than root, else setpriv as nobody (None when
    setpriv is missing)."""
    if os.geteuid() != 0:
        return []
    setpriv = shutil.which("setpriv")
    return [setpriv, "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if setpriv else None


class HistoryFileFailures(unittest.TestCase):
    """A history file that cannot be written is reported once for each kind
    of failure, saying what still works, and a file that cannot be loaded is
    left as it is."""

    def setUp(self):
        self.prefix = as_user()
        if self.prefix is None:
            self.skipTest("running as root without setpriv: file modes do not bind")
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-failing-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        os.chmod(self.dir, 0o755)
        self.file = os.path.join(self.dir, "history")

    def own(self, path):
        """`path` belongs to the user the program runs as."""
        if self.prefix:
            shutil.chown(path, "nobody", "nogroup")

    def directory_writable(self, writable):
        """Whether the program may create files in the file's directory."""
        if self.prefix:
            shutil.chown(self.dir, *(("nobody", "nogroup") if writable else ("root", "root")))
        else:
            os.chmod(self.dir, 0o755 if writable else 0o555)

    def run_repl(self, history):
        """Three lines entered with `history` as the file: its standard error."""
        r = subprocess.run(self.prefix + [REPL, "--plain", "--history", history], input=b"a\rb\rc\r",
                           capture_output=True, timeout=TIMEOUT)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.count(b"=> "), 3)
        return r.stderr.decode()

    def contents(self):
        with open(self.file, "rb") as f:
            return f.read()

    def test_each_failure_is_reported_once_with_what_still_works(self):
        # (the case, the file's mode, whether its directory can be written,
        # the failure reported, what still works, the file after)
        cases = [
            ("read-only file", 0o444, True, "cannot open", "lines are not appended to it", b"one\n"),
            ("directory that cannot be written", 0o644, False, "cannot create a file beside",
             "each line is still appended to it", b"one\na\nb\nc\n"),
        ]
        for name, mode, writable, cause, works, after in cases:
            with self.subTest(name):
                self.directory_writable(True)
                with open(self.file, "wb") as f:
                    f.write(b"one\n")
                os.chmod(self.file, mode)
                self.own(self.file)
                self.directory_writable(writable)
                err = self.run_repl(self.file)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertRegex(err, f"^tamro-repl: history: {cause} .*history: .*; .*{works}")
                self.assertEqual(self.contents(), after)
                self.directory_writable(True)
                os.remove(self.file)

    def test_a_directory_is_reported_once_and_nothing_is_written(self):
        os.mkdir(self.file)
        err = self.run_repl(self.file)
        self.assertEqual(err.count("\n"), 1, err)
        self.assertIn("is not a regular file; lines are kept in this session's history only", err)
        self.assertEqual(os.listdir(self.file), [])
        self.assertEqual(sorted(os.listdir(self.dir)), ["history"])


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_shared_history_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

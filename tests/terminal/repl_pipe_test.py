#!/usr/bin/env python3
"""tamro-repl with its input from a pipe: the exact bytes it writes, how it
ends, and its history file.

Usage: repl_pipe_test.py PATH-TO-tamro-repl [--no-permissions] [unittest arguments]
(--no-permissions: the program does not run on POSIX, so file modes are not checked)
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

REPL = ""  # set from the command line
CHECK_MODE = True
TIMEOUT = 60  # seconds; generous for a program run under an emulator
UP = b"\x1b[A"


def run(stdin, args=()):
    return subprocess.run([REPL, "--plain", *args], input=stdin, capture_output=True, timeout=TIMEOUT)


class ReplWithPipedInput(unittest.TestCase):
    def test_output_bytes(self):
        cases = [
            ("two lines", b"one\rtwo\r", b"> one\n=> one\n> two\n=> two\n> \n"),
            ("empty input", b"", b"> \n"),
            ("a last line without Enter", b"abc", b"> abc\n=> abc\n> \n"),
            ("quit", b"quit\rmore\r", b"> quit\n"),
            ("Ctrl+C drops the line", b"ab\x03cd\r", b"> ab\n> cd\n=> cd\n> \n"),
            ("Ctrl+D on an empty line ends", b"\x04more\r", b"> \n"),
            ("Ctrl+D on a line deletes", b"ab\x1b[D\x04\r", b"> ab\b \b\n=> a\n> \n"),
            ("Up recalls the line before", b"one\r" + UP + b"\r", b"> one\n=> one\n> one\n=> one\n> \n"),
            ("an empty line is not echoed into the history", b"\r" + UP + b"\r", b"> \n=> \n> \n=> \n> \n"),
            ("Tab completes the one match", b"hi\t\r", b"> hi\b\bhistory\n=> history\n> \n"),
            ("a second Tab lists", b"hel\t\t\r", b"> hel\x07\nhello  help\n> hel\n=> hel\n> \n"),
            ("Ctrl+W kills, Ctrl+Y yanks", b"a b\x17\x19\x19\r", b"> a b\b \bbb\n=> a bb\n> \n"),
            ("Alt+B and Alt+D", b"one two\x1bb\x1bd\r", b"> one two\b\b\b   \b\b\b\n=> one \n> \n"),
        ]
        for name, stdin, stdout in cases:
            with self.subTest(name):
                r = run(stdin)
                self.assertEqual(r.stdout, stdout)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stderr, b"")

    def test_search(self):
        r = run(b"make all\rls\r\x12ma\r")
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.endswith(b"=> make all\n> \n"), r.stdout)
        self.assertIn(b"(search)'ma': make all", r.stdout)
        self.assertNotIn(b"\x1b", r.stdout)


class ReplHistoryFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.file = os.path.join(self.dir, "history")

    def contents(self):
        with open(self.file, "rb") as f:
            return f.read()

    def test_saved_after_each_line_and_loaded_at_start(self):
        r = run(b"first\rsecond\r", ["--history", self.file])
        self.assertEqual(r.returncode, 0)
        self.assertEqual(self.contents(), b"first\nsecond\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["history"])  # no temporary file left
        if CHECK_MODE:
            self.assertEqual(stat.S_IMODE(os.stat(self.file).st_mode), 0o600)
        r = run(UP + UP + b"\r", ["--history", self.file])
        self.assertEqual(r.stdout.split(b"\n")[-3:], [b"=> first", b"> ", b""])
        self.assertEqual(self.contents(), b"first\nsecond\nfirst\n")

    def test_a_missing_file_is_started(self):
        r = run(b"x\r", ["--history", self.file])
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        self.assertEqual(self.contents(), b"x\n")

    def test_a_hostile_file_is_read_and_nothing_raw_is_drawn(self):
        with open(self.file, "wb") as f:
            f.write(b"ok\n" + b"y" * 300 + b"\n\xff\xfe bad\n")
        r = run(UP + UP + b"\r", ["--history", self.file])
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.endswith(b"=> " + b"y" * 255 + b"\n> \n"), r.stdout[-80:])
        self.assertEqual(self.contents(), b"ok\n" + b"y" * 255 + b"\n\xef\xbf\xbd\xef\xbf\xbd bad\n" + b"y" * 255 + b"\n")

    def test_an_entry_holding_escape_sequences_is_echoed_with_placeholders(self):
        with open(self.file, "wb") as f:
            f.write(b"\x1b]0;title\x07red\x1b[2J\rgone\n")
        r = run(UP + b"\r", ["--history", self.file])
        self.assertEqual(r.returncode, 0)
        self.assertTrue(r.stdout.endswith(b"=> ?]0;title?red?[2J?gone\n> \n"), r.stdout[-80:])
        self.assertNotIn(b"\x1b", r.stdout)
        self.assertNotIn(b"\x07", r.stdout)

    def test_an_unwritable_place_is_reported_and_the_loop_goes_on(self):
        bad = os.path.join(self.dir, "no-such-dir", "history")
        r = run(b"a\rb\r", ["--history", bad])
        self.assertEqual(r.returncode, 0)
        self.assertIn(b"=> b", r.stdout)
        self.assertIn(b"tamro-repl: history:", r.stderr)


def main():
    global REPL, CHECK_MODE
    if len(sys.argv) < 2:
        sys.exit("usage: repl_pipe_test.py PATH-TO-tamro-repl [--no-permissions] [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 1 and sys.argv[1] == "--no-permissions":
        sys.argv.pop(1)
        CHECK_MODE = False
    unittest.main()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""tamro-demo with its input from a pipe: the exact bytes it writes and how
it ends, including when its output is closed or its reader goes away.

Usage: demo_pipe_test.py PATH-TO-tamro-demo [unittest arguments]
"""

import os
import subprocess
import sys
import unittest

DEMO = ""  # set from the command line
PROMPT = b"tamro.ReadLine>"
TIMEOUT = 10  # seconds; the demo answers piped input at once


def run(stdin, args=(), **kwargs):
    return subprocess.run([DEMO, *args], input=stdin, capture_output=True, timeout=TIMEOUT, **kwargs)


class DemoWithPipedInput(unittest.TestCase):
    def test_output_bytes(self):
        wide = "一x二".encode()
        cases = [
            ("a line", b"hello\r", b"hello\n", b"hello"),
            ("Enter at once", b"\r", b"\n", b""),
            ("empty input", b"", b"\n", b""),
            ("input ends without Enter", b"abc", b"abc\n", b"abc"),
            ("a line feed is Enter too", b"abc\n", b"abc\n", b"abc"),
            # a, b; Left: one backspace; c inserted: "cb" and one backspace.
            ("Left, then insert", b"ab\x1b[Dc\r", b"ab\bcb\b\n", b"acb"),
            ("width-2 characters", wide + b"\r", wide + b"\n", wide),
            ("input after Enter", b"ab\rcd\r", b"ab\n", b"ab"),
            ("Ctrl+C is ignored", b"a\x03b\r", b"ab\n", b"ab"),
            # U+009B (CSI) and U+009D (OSC) would start sequences: ignored.
            ("C1 controls are ignored", b"a\xc2\x9b2J\xc2\x9d0;x\r", b"a2J0;x\n", b"a2J0;x"),
        ]
        for name, stdin, echo, result in cases:
            with self.subTest(name):
                r = run(stdin)
                self.assertEqual(r.stdout, PROMPT + echo + b"Result=" + result + b"\n")
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stderr, b"")

    def test_arguments_are_ignored(self):
        plain = run(b"hello\r")
        with_args = run(b"hello\r", ["--help", "x"])
        self.assertEqual(with_args.stdout, plain.stdout)
        self.assertEqual(with_args.stderr, b"")
        self.assertEqual(with_args.returncode, 0)

    def test_closed_descriptors(self):
        # Closed before the program starts, as `>&-` and `<&-` leave them.
        cases = [
            ("standard output", 1, b""),
            ("standard input", 0, PROMPT + b"\nResult=\n"),
        ]
        for name, fd, stdout in cases:
            with self.subTest(name):
                r = run(b"hello\r", preexec_fn=lambda: os.close(fd))
                self.assertEqual(r.stdout, stdout)
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stderr, b"")

    def test_reader_closes_early(self):
        # The reader takes one byte of the prompt and goes away; every later
        # write fails with a broken pipe. The demo ignores SIGPIPE and ends
        # normally (a negative status would be death by a signal).
        p = subprocess.Popen([DEMO], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(p.stdout.read(1), b"t")
        p.stdout.close()
        _, stderr = p.communicate(b"x" * 300 + b"\r", timeout=TIMEOUT)
        self.assertEqual(p.returncode, 0)
        self.assertEqual(stderr, b"")


def main():
    global DEMO
    if len(sys.argv) < 2:
        sys.exit("usage: demo_pipe_test.py PATH-TO-tamro-demo [unittest arguments]")
    DEMO = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""tamro-repl's text settings: a fitted view drawn again when tmux resizes
the window, lines longer than 255 characters, and the bell past 4,096.

Usage: repl_text_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_tmux_test import DEADLINE, Pane  # noqa: E402
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

REPL = ""  # set from the command line
PROMPT = "> "
# Distinct characters, so a wrong view shows in the text.
LINE = "".join(chr(ord("A") + i % 26) + str(i // 26 % 10) for i in range(60))  # 120 characters


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ReplInTmux(unittest.TestCase):
    def start(self, columns):
        # tamro-repl --plain, from a script, since the pane runs one word.
        wrapper = os.path.join(tempfile.mkdtemp(prefix="tamro-repl-text-"), "repl.sh")
        self.addCleanup(shutil.rmtree, os.path.dirname(wrapper), True)
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' --plain\n")
        os.chmod(wrapper, 0o755)
        self.pane = Pane(wrapper, columns, 10)
        self.addCleanup(self.pane.close)
        self.pane.wait_editing(PROMPT)

    def last_row(self, row, cursor):
        """Waits until the last row drawn is `row`, the cursor at column `cursor` on it."""
        end = time.monotonic() + DEADLINE
        while True:
            screen, x = self.pane.screen(), self.pane.cursor()
            y = int(self.pane.display("#{cursor_y}"))
            if screen and screen[-1] == row and x == cursor and y == len(screen) - 1:
                return
            if time.monotonic() > end:
                raise AssertionError(f"expected last row {row!r}, cursor {cursor}; shown {screen}, cursor {x},{y}")
            time.sleep(0.02)

    def fitted(self, columns, cursor):
        """The row a view fitted to `columns` shows with the cursor at index `cursor` of LINE."""
        view = columns - len(PROMPT) - 1
        start = max(0, cursor - (view - 1))
        return PROMPT + LINE[start:cursor], len(PROMPT) + cursor - start

    def test_resize_80_50_100(self):
        self.start(80)
        self.pane.type(LINE)
        self.pane.keys(*["Left"] * 10)
        self.last_row(PROMPT + LINE[120 - 76:], 2 + 76 - 10)  # the view scrolled to the end
        for columns in (50, 100):
            self.pane.tmux("resize-window", "-x", str(columns))
            self.last_row(*self.fitted(columns, 110))
        self.pane.keys("End", "Enter")
        self.echoed(LINE)

    def test_a_paste_of_300_is_kept(self):
        self.start(80)
        pasted = "".join(chr(ord("a") + i % 26) for i in range(300))
        self.pane.type(pasted)
        self.pane.keys("Enter")
        self.echoed(pasted)

    def echoed(self, line):
        """Waits for the echo of `line`, its rows joined where tmux wrapped it."""
        end = time.monotonic() + DEADLINE
        while True:
            rows = self.pane.tmux("capture-pane", "-p", "-J").split("\n")
            if "=> " + line in rows:
                return
            if time.monotonic() > end:
                raise AssertionError(f"no echo of {line!r} in {rows}")
            time.sleep(0.05)


class ReplPiped(unittest.TestCase):
    def test_the_4097th_character_rings_once(self):
        r = subprocess.run([REPL, "--plain"], input=b"x" * 4100 + b"\r", capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stdout.count(b"\a"), 1)
        self.assertIn(b"\n=> " + b"x" * 4096 + b"\n", r.stdout)

    def test_options(self):
        for args, status in [(["--width-profile", "unicode", "--ambiguous", "2"], 0), (["--width-profile", "x"], 2),
                             (["--ambiguous", "3"], 2)]:
            with self.subTest(args=args):
                r = subprocess.run([REPL, "--plain", *args], input=b"", capture_output=True, timeout=60)
                self.assertEqual(r.returncode, status, r.stderr)


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_text_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

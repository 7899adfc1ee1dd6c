#!/usr/bin/env python3
"""tamro-repl --vi in a real terminal: rows of keys typed after the prompt,
each with the row and cursor GNU Readline showed for the same keys (bash 5.2,
set -o vi, recorded in tmux with a prompt of the same two columns), and the
line Enter then returns.

Usage: repl_vi_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402

REPL = ""  # set from the command line

HISTORY = b"echo alpha one\ngrep beta two\necho gamma three\n"

# (typed in insert mode, then Esc; keys in command mode, "<Esc>" the
# Escape key; the line Readline showed; its cursor, in characters)
ROWS = [
    ("foo bar baz", "", "foo bar baz", 10),
    ("foo bar baz", "0w", "foo bar baz", 4),
    ("foo bar baz", "02w", "foo bar baz", 8),
    ("a.b c-d", "$b", "a.b c-d", 5),
    ("a.b c-d", "0E", "a.b c-d", 2),
    ("foo bar baz", "0fa;,", "foo bar baz", 5),
    ("foo bar baz", "0d2w", "baz", 0),
    ("foo bar baz", "dFo", "foz", 2),
    ("foo bar baz", "0cwX<Esc>", "X bar baz", 0),
    ("foo bar baz", "03~", "FOO bar baz", 3),
    ("foo bar baz", "0ywP", "foo foo bar baz", 3),
    ("foo bar baz", "0dwu", "foo bar baz", 4),
    ("foo bar baz", "0cwQ<Esc>w.", "Q Q baz", 3),
    ("foo bar baz", "0iXY<Esc>0.", "XYXYfoo bar baz", 1),
    ("x", "k", "echo gamma three", 0),
    ("x", "kk", "grep beta two", 0),
    ("x", "/alp\r", "echo alpha one", 0),
]


class ViInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-vi-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def start(self):
        history = os.path.join(self.dir, "history")
        with open(history, "wb") as f:
            f.write(HISTORY)
        wrapper = os.path.join(self.dir, "repl.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nINPUTRC=/dev/null exec '{REPL}' --plain --vi --history '{history}'\n")
        os.chmod(wrapper, 0o755)
        tmux.DEMO = wrapper
        pane = tmux.Pane()
        pane.wait_editing("> ")
        return pane

    def wait_last(self, pane, rows, cursor):
        end = time.monotonic() + tmux.DEADLINE
        while True:
            screen, x = pane.screen(), pane.cursor()
            if screen[-len(rows):] == rows and x == cursor:
                return
            if time.monotonic() > end:
                self.fail(f"expected {rows} cursor {cursor}; shown {screen[-len(rows):]} cursor {x}")
            time.sleep(0.02)

    def test_rows_show_what_readline_shows(self):
        for typed, keys, line, cursor in ROWS:
            with self.subTest(typed=typed, keys=keys):
                # Each row on a fresh start, so the history is where Readline's was.
                pane = self.start()
                try:
                    pane.type(typed)
                    pane.keys("Escape")
                    for i, part in enumerate(keys.split("<Esc>")):
                        if i:
                            pane.keys("Escape")
                        if part:
                            pane.type(part)
                    self.wait_last(pane, [("> " + line).rstrip()], 2 + cursor)
                    pane.keys("Enter")
                    self.wait_last(pane, [("> " + line).rstrip(), "=> " + line, ">"], 2)
                finally:
                    pane.close()


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    REPL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit(77)
    unittest.main()

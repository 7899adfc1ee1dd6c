#!/usr/bin/env python3
"""tamro-repl's hints from its history in a real terminal: a hint shown
after the line, taken whole (Right, End, Ctrl+F) and by a word (Alt+F), not
part of the line Enter returns, erased when the line leaves it and before
the echo (a PrintAbove) is written.

Runs tamro-repl without --plain, in demo_tmux_test's Pane (a private tmux
server, one 120x20 pane).

Usage: repl_hint_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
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


class HintsInTerminal(unittest.TestCase):
    def start(self, history):
        """Starts tamro-repl with a history file holding `history`."""
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-hint-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.file = os.path.join(self.dir, "history")
        with open(self.file, "wb") as f:
            f.write(history)
        wrapper = os.path.join(self.dir, "repl.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' --history '{self.file}'\n")
        os.chmod(wrapper, 0o755)
        tmux.DEMO = wrapper
        self.pane = tmux.Pane()
        self.addCleanup(self.pane.close)
        self.lines = []  # the lines above the one being edited
        self.edit("> ", 2)
        end = time.monotonic() + tmux.DEADLINE
        while not self.pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)

    def edit(self, line, cursor):
        """The screen shows the lines so far and `line` being edited, the cursor at column `cursor`."""
        self.pane.wait_for(self.lines + [line.rstrip()], cursor)

    def enter(self, line):
        """Enter on `line`: it stays without its hint, its echo follows, a new prompt starts."""
        self.pane.keys("Enter")
        self.lines += [line, f"=> {line[2:]}"]
        self.edit("> ", 2)

    def test_a_hint_is_shown_and_typing_along_it_keeps_it(self):
        self.start(b"git commit --amend\ngit status\n")
        p = self.pane
        p.type("git")
        self.edit("> git status", 5)  # the newest entry that starts so
        p.type(" c")
        self.edit("> git commit --amend", 7)  # the line left "git status": the other one
        p.type("x")
        self.edit("> git cx", 8)  # no entry starts so: erased
        p.keys("BSpace")
        self.edit("> git commit --amend", 7)
        self.enter("> git c")  # Enter returns the line without the hint

    def test_right_end_and_ctrl_f_take_the_hint_whole(self):
        self.start(b"hello world\n")
        p = self.pane
        for key in ("Right", "End", "C-f"):
            p.type("he")
            self.edit("> hello world", 4)
            p.keys(key)
            self.edit("> hello world", 13)
            self.enter("> hello world")

    def test_alt_f_takes_one_word_of_the_hint(self):
        self.start(b"make install clean\n")
        p = self.pane
        p.type("ma")
        self.edit("> make install clean", 4)
        p.keys("M-f")
        self.edit("> make install clean", 6)
        p.keys("M-f")
        self.edit("> make install clean", 14)
        self.enter("> make install")

    def test_the_hint_is_erased_at_the_line_end_before_the_echo(self):
        self.start(b"print hello\n")
        p = self.pane
        p.type("pr")
        self.edit("> print hello", 4)
        self.enter("> pr")
        p.type("print")  # the new line's history has "pr" too, newer
        self.edit("> print hello", 7)
        p.keys("C-c")
        self.lines += ["> print"]
        self.edit("> ", 2)


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_hint_tmux_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("repl_hint_tmux_test: tmux is not installed (Debian: apt-get install tmux)")
    unittest.main()


if __name__ == "__main__":
    main()

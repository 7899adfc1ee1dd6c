#!/usr/bin/env python3
"""tamro-repl in a real terminal, as a person sees it: history, reverse
search, cancel and end of input, with a history file; kill and yank, word
motion and completion.

Uses demo_tmux_test's Pane (a private tmux server, one 120x20 pane running
the program from a script that prints its exit status and keeps the
terminal settings from before and after it).

Usage: repl_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import shutil
import stat
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

REPL = ""  # set from the command line


class ReplInTerminal(unittest.TestCase):
    def start(self, history=b""):
        """Starts tamro-repl with a history file holding `history`."""
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-tmux-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.file = os.path.join(self.dir, "history")
        if history:
            with open(self.file, "wb") as f:
                f.write(history)
        wrapper = os.path.join(self.dir, "repl.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' --plain --history '{self.file}'\n")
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

    def enter(self, line, echo=True):
        """Enter on `line`: it stays, its echo follows, a new prompt starts."""
        self.pane.keys("Enter")
        self.lines += [line] + ([f"=> {line[2:]}"] if echo else [])
        self.edit("> ", 2)

    def history(self):
        with open(self.file, "rb") as f:
            return f.read()

    def test_history_search_cancel_and_end_of_input(self):
        self.start()
        p = self.pane
        p.type("first")
        self.enter("> first")
        p.type("second thing")
        self.enter("> second thing")

        p.keys("Up")
        self.edit("> second thing", 14)
        p.keys("Up")
        self.edit("> first", 7)
        p.keys("Up")  # the oldest stays
        self.edit("> first", 7)
        p.keys("Down")
        self.edit("> second thing", 14)
        p.keys("Down")
        self.edit("> ", 2)
        p.type("draft")
        p.keys("C-p")
        self.edit("> second thing", 14)
        p.keys("C-n")
        self.edit("> draft", 7)

        p.keys("C-c")  # the line stays on the screen; nothing is echoed
        self.lines += ["> draft"]
        self.edit("> ", 2)

        p.keys("C-r")
        self.edit("(search)'': ", 12)
        p.type("fir")
        self.edit("(search)'fir': first", 15)
        p.type("x")
        self.edit("(failed search)'firx': first", 23)
        p.keys("BSpace")
        self.edit("(search)'fir': first", 15)
        p.keys("C-g")  # puts the line back as it was
        self.edit("> ", 2)
        p.keys("C-r")
        p.type("ir")
        p.keys("Escape")  # keeps the match for editing, the cursor on it
        self.edit("> first", 2 + 1)
        p.keys("C-u", "C-k")
        self.edit("> ", 2)
        p.keys("C-r")
        p.type("thing")
        self.edit("(search)'thing': second thing", 17 + 7)
        p.keys("Right")  # takes the match into the editor, then moves
        self.edit("> second thing", 2 + 8)
        p.type("X")
        self.edit("> second tXhing", 2 + 9)
        p.keys("C-r")
        p.type("fi")
        self.enter("> first")

        p.keys("C-d")
        p.wait_for(self.lines + [">", "", "exit=0"])
        self.assertEqual(p.stty("after"), p.stty("before"))
        self.assertEqual(self.history(), b"first\nsecond thing\nfirst\n")
        self.assertEqual(stat.S_IMODE(os.stat(self.file).st_mode), 0o600)

    def test_a_saved_history_comes_back_and_quit_ends(self):
        self.start(b"alpha\nbeta\n")
        p = self.pane
        p.keys("Up", "Up")
        self.edit("> alpha", 7)
        self.enter("> alpha")
        p.type("quit")
        p.keys("Enter")
        p.wait_for(self.lines + ["> quit", "", "exit=0"])
        self.assertEqual(self.history(), b"alpha\nbeta\nalpha\nquit\n")

    def test_kill_yank_and_word_motion(self):
        self.start()
        p = self.pane
        p.type("one two three")
        p.keys("M-b")  # to the start of "three"
        self.edit("> one two three", 2 + 8)
        p.keys("C-Left")  # to the start of "two"
        self.edit("> one two three", 2 + 4)
        p.keys("M-d")  # kills "two"
        self.edit("> one  three", 2 + 4)
        p.keys("M-f")  # to the end of "three"
        self.edit("> one  three", 2 + 10)
        p.keys("C-y")
        self.edit("> one  threetwo", 2 + 13)
        p.keys("C-Right")  # at the end: stays
        self.edit("> one  threetwo", 2 + 13)
        p.keys("C-w")  # the whitespace word: "threetwo"
        self.edit("> one", 2 + 5)
        p.keys("C-u")  # right after a kill: joins it
        self.edit("> ", 2)
        p.keys("C-y")
        self.edit("> one  threetwo", 2 + 13)
        p.keys("M-BSpace")  # the word of letters before the cursor
        self.edit("> one", 2 + 5)
        p.keys("C-a", "C-k")
        self.edit("> ", 2)
        p.keys("C-y", "C-y")
        p.type("!")
        self.enter("> one  one  !")

    def test_the_keys_a_readline_user_reaches_for(self):
        # Each row's line and cursor as GNU Readline (bash 5.2, emacs keys)
        # left them after the same keys in the same terminal, recorded from
        # it; each row on a line of its own, which Ctrl+C then drops.
        rows = [
            (["abc", "C-t"], "> acb", 5),
            (["abc", "C-a", "C-f", "C-t"], "> bac", 4),
            (["one two three", "C-a", "M-f", "M-t"], "> two one three", 9),
            (["hello world", "C-a", "M-u"], "> HELLO world", 7),
            (["hello", "C-a", "C-f", "C-f", "M-c"], "> heLlo", 7),
            (["HELLO World", "C-a", "M-f", "M-l"], "> HELLO world", 13),
            (["aa", "C-w", "bb", "C-w", "cc", "C-w", "C-y", "M-y"], "> bb", 4),
            (["vi ", "M-."], "> vi foo.txt", 12),
            (["vi ", "M-.", "M-."], "> vi /tmp", 9),
            (["foo bar", "C-_"], "> ", 2),
            (["foo bar", "C-a", "C-k", "C-_"], "> foo bar", 9),
            (["aaaaaaaaaabbbbbbbbbbccccc", "C-_"], "> aaaaaaaaaabbbbbbbbbb", 22),
            (["abc", "C-x", "C-u"], "> ", 2),
            (["ab", "C-w", "C-y", "C-_"], "> ", 2),
        ]
        self.start(b"echo /tmp\necho foo.txt\n")
        p = self.pane
        for keys, line, cursor in rows:
            for k in keys:
                if k[:2] in ("C-", "M-") and len(k) <= 3:
                    p.keys(k)
                else:
                    p.type(k)
            self.edit(line, cursor)
            p.keys("C-c")
            self.lines += [line.rstrip()]
            self.edit("> ", 2)

    def test_more_readline_keys(self):
        # As test_the_keys_a_readline_user_reaches_for, recorded from bash
        # 5.2 the same way: the character searches, delete-horizontal-space,
        # the history's ends, yank-nth-arg and revert-line.
        rows = [
            (["abcabc", "C-a", "C-]", "c"], "> abcabc", 4),
            (["abcabc", "M-C-]", "a"], "> abcabc", 5),
            (["ab", "C-a", "C-]", "z"], "> ab", 2),
            (["a  b", "C-b", "M-\\"], "> ab", 3),
            (["x", "M-<"], "> echo /tmp", 11),
            (["x", "M-<", "M->"], "> x", 3),
            (["M-C-y"], "> foo.txt", 9),
            (["abc", "M-r"], "> ", 2),
        ]
        self.start(b"echo /tmp\necho foo.txt\n")
        p = self.pane
        for keys, line, cursor in rows:
            for k in keys:
                if k[:2] in ("C-", "M-"):
                    p.keys(k)
                else:
                    p.type(k)
            self.edit(line, cursor)
            p.keys("C-c")
            self.lines += [line.rstrip()]
            self.edit("> ", 2)
        # Ctrl+O: the entry run, and the one after it offered next.
        p.keys("Up", "Up", "C-o")
        self.lines += ["> echo /tmp", "=> echo /tmp"]
        self.edit("> echo foo.txt", 2 + 12)

    def test_a_paste_of_three_lines_is_one_line_that_runs_nothing(self):
        self.start()
        p = self.pane
        p.tmux("set-buffer", "-b", "three", "one\ntwo\tthree\nfour")
        p.tmux("paste-buffer", "-p", "-b", "three")
        self.edit("> one two?three four", 2 + 18)
        self.enter("> one two?three four")  # one line, run once, by Enter

    def test_completion(self):
        self.start()
        p = self.pane
        p.type("hi")
        p.keys("Tab")  # one candidate
        self.edit("> history", 2 + 7)
        p.keys("C-u")
        p.type("say he")
        p.keys("Tab")  # hello and help: their common prefix
        self.edit("> say hel", 2 + 7)
        p.keys("Tab")  # again: the list below, the line again under it
        self.lines += ["> say hel", "hello  help"]
        self.edit("> say hel", 2 + 7)
        p.type("p")
        self.enter("> say help")
        p.type("x")
        p.keys("Tab")  # nothing matches: the line stays
        self.edit("> x", 2 + 1)


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_tmux_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("repl_tmux_test: tmux is not installed (Debian: apt-get install tmux)")
    unittest.main()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Numeric arguments and keyboard macros in tamro-repl in a real terminal,
row by row against what GNU Readline shows for the same keys.

Each row's screen (the row being edited and the cursor's column) was
recorded from bash 5.2 in tmux (`INPUTRC=/dev/null`, `PS1='> '`, emacs
keys) and is kept here as data; tamro-repl --plain is typed the same keys,
one `tmux send-keys` each, in a pane of its own.

Usage: repl_args_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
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

# (what the row shows, the keys, Readline's row, Readline's cursor column).
# A key of more than one character that is not C-... or M-... is typed as text.
ROWS = [
    ("Alt+4 x", ["M-4", "x"], "> xxxx", 6),
    ("the count in the prompt's place", ["a", "b", "M-1", "2"], "(arg: 12) ab", 12),
    ("Alt+- alone", ["M--"], "(arg: -1)", 10),
    ("- after a digit is the key", ["M-3", "-", "x"], "> ---x", 6),
    ("Alt+- twice drops the count", ["M--", "M--", "5", "x"], "> 5x", 4),
    ("Alt+2 Ctrl+D", ["abcdef", "C-a", "M-2", "C-d"], "> cdef", 2),
    ("Alt+- 2 Ctrl+D deletes before", ["abcdef", "M--", "2", "C-d"], "> abcd", 6),
    ("Alt+3 Ctrl+F", ["abcdef", "C-a", "M-3", "C-f"], "> abcdef", 5),
    ("a counted Backspace is a kill", ["abcdef", "M-2", "C-h", "C-y"], "> abcdef", 8),
    ("Alt+2 Ctrl+W yanks back whole", ["one two three", "M-2", "C-w", "C-y"], "> one two three", 15),
    ("Alt+2 Alt+D", ["one two three", "C-a", "M-2", "M-d"], ">  three", 2),
    ("Alt+- Ctrl+K", ["abc def", "C-b", "C-b", "C-b", "M--", "C-k"], "> def", 2),
    ("Alt+3 Ctrl+Y yanks once", ["abc def", "C-w", "M-3", "C-y"], "> abc def", 9),
    ("Alt+5 Ctrl+T at the end", ["abc", "M-5", "C-t"], "> acb", 5),
    ("Alt+3 Ctrl+T drags", ["abcdef", "C-a", "C-f", "M-3", "C-t"], "> bcdaef", 6),
    ("past 1,000,000", ["M-1", "0", "0", "0", "0", "0", "0", "0", "x"], "> x", 3),
    ("Alt+0 x", ["M-0", "x"], ">", 2),
    ("a macro", ["C-x", "(", "a", "b", "C-x", ")", "C-x", "e"], "> abab", 6),
    ("a macro with a count", ["C-x", "(", "a", "C-x", ")", "M-3", "C-x", "e"], "> aaaa", 6),
    ("a count inside a macro", ["C-x", "(", "M-2", "a", "C-x", ")", "C-x", "e"], "> aaaa", 6),
    ("Ctrl+X e with none", ["C-x", "e", "x"], "> x", 3),
    ("Ctrl+X ( while recording", ["C-x", "(", "a", "C-x", "(", "b", "C-x", ")", "C-x", "e"], "> ab", 4),
]


class ArgumentsInTerminal(unittest.TestCase):
    def start(self):
        dir = tempfile.mkdtemp(prefix="tamro-repl-args-")
        self.addCleanup(shutil.rmtree, dir, True)
        wrapper = os.path.join(dir, "repl.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' --plain --history '{os.path.join(dir, 'history')}'\n")
        os.chmod(wrapper, 0o755)
        tmux.DEMO = wrapper
        pane = tmux.Pane()
        self.addCleanup(pane.close)
        pane.wait_for(["> "[:1]], 2)
        end = time.monotonic() + tmux.DEADLINE
        while not pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)
        return pane

    def test_rows_as_readline_shows_them(self):
        for name, keys, row, col in ROWS:
            with self.subTest(name):
                pane = self.start()
                for k in keys:
                    if len(k) > 1 and not k.startswith(("C-", "M-")):
                        pane.type(k)
                    else:
                        pane.keys(k)
                pane.wait_for([row], col)
                # Enter returns the line the row shows.
                if row.startswith("> "):
                    pane.keys("Enter")
                    pane.wait_for([row, f"=> {row[2:]}", ">"], 2)


if __name__ == "__main__":
    REPL = sys.argv.pop(1)
    unittest.main()

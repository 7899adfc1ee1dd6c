#!/usr/bin/env python3
"""tamro-repl's continuation rows in a real terminal (without --plain): a
two-row input after ".. " returned with its line end, recalled on one row
with the line end drawn as U+23CE, and returned again the same; the history
file keeps it on one line.

Uses demo_tmux_test's Pane (a private tmux server, one 120x20 pane).

Usage: repl_continuation_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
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


class ContinuationInTerminal(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-cont-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.file = os.path.join(self.dir, "history")
        wrapper = os.path.join(self.dir, "repl.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' --colour=never --history '{self.file}'\n")
        os.chmod(wrapper, 0o755)
        self.pane = tmux.Pane(wrapper)
        self.addCleanup(self.pane.close)
        self.pane.wait_for([">"], 2)
        end = time.monotonic() + tmux.DEADLINE
        while not self.pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)

    def test_two_rows_returned_recalled_on_one_row_and_returned_again(self):
        p = self.pane
        p.type("(a")
        p.keys("Enter")  # an opener not closed: a continuation row
        p.wait_for(["> (a", ".."], 3)
        p.type("b)")
        p.wait_for(["> (a", ".. b)"], 5)
        p.keys("Enter")
        shown = ["> (a", ".. b)", "=> (a", ".. b)"]
        p.wait_for(shown + [">"], 2)

        p.keys("Up")  # one row, the line end drawn as the mark
        p.wait_for(shown + ["> (a\u23ceb)"], 7)
        p.keys("Enter")
        shown += ["> (a\u23ceb)", "=> (a", ".. b)"]
        p.wait_for(shown + [">"], 2)

        # A last row ending with a backslash goes on too.
        p.type("x \\")
        p.keys("Enter")
        p.wait_for(shown + ["> x \\", ".."], 3)
        p.type("y")
        p.keys("Enter")
        shown += ["> x \\", ".. y", "=> x \\", ".. y"]
        p.wait_for(shown + [">"], 2)

        with open(self.file, "rb") as f:
            self.assertEqual(f.read(), b"(a\x1fnb)\nx \\\x1fny\n")


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_continuation_tmux_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("repl_continuation_tmux_test: tmux is not installed (Debian: apt-get install tmux)")
    unittest.main()


if __name__ == "__main__":
    main()

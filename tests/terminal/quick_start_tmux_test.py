#!/usr/bin/env python3
"""The README's Quick start program in tmux, as a newcomer first runs it.

The program is the one consumer.no-googletest builds from the README's own
main.cpp and CMakeLists.txt against an install without test tools. Typed
here: `café`, Backspace, `e`, Left, `x`, Enter (the line and its echo above
the next prompt), `he` Tab (completed to `hel`, the candidates' common
start), then `quit`.

Usage: quick_start_tmux_test.py PATH-TO-app LIBRARY-DIR [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_tmux_test import Pane  # noqa: E402

APP = ""  # set from the command line
LIBDIR = ""


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class QuickStart(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tamro-quick-start-")
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        # Run from a directory of its own, where it keeps app_history.
        runner = os.path.join(self.dir, "app.sh")
        with open(runner, "w") as f:
            f.write(f"cd '{self.dir}' && LD_LIBRARY_PATH='{LIBDIR}' exec '{APP}'\n")
        os.chmod(runner, 0o755)
        self.pane = Pane(runner, columns=80, rows=10)
        self.addCleanup(self.pane.close)

    def test_typing_editing_and_completing(self):
        p = self.pane
        p.wait_editing("> ")
        p.type("café")
        p.wait_for(["> café"], 6)
        p.keys("BSpace")
        p.wait_for(["> caf"], 5)
        p.type("e")
        p.keys("Left")
        p.wait_for(["> cafe"], 5)
        p.type("x")
        p.wait_for(["> cafxe"], 6)
        p.keys("Enter")
        p.wait_for(["> cafxe", "you said: cafxe", ">"], 2)
        p.type("he")
        p.keys("Tab")
        p.wait_for(["> cafxe", "you said: cafxe", "> hel"], 5)
        p.keys("C-u")
        p.type("quit")
        p.keys("Enter")
        p.wait_for(["> cafxe", "you said: cafxe", "> quit", "", "exit=0"])
        with open(os.path.join(self.dir, "app_history"), encoding="utf-8") as f:
            self.assertEqual(f.read(), "cafxe\n")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    APP, LIBDIR = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]])

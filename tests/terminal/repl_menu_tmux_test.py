#!/usr/bin/env python3
"""tamro-repl's completion that cycles and pages, in a real terminal.

Tab as menu-complete, forward, backward (Shift+Tab) and round; and, with
--plain (Tab completes), the question before a listing of 500 words and
its pager, screen by screen in an 80x24 pane, against the screens GNU
Readline shows for the same words (readline_pager_screens.txt, recorded
beside this file: Readline is not installed where the tests run).

Uses demo_tmux_test's Pane.

Usage: repl_menu_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import demo_tmux_test as tmux  # noqa: E402

REPL = ""  # set from the command line
SYLLABLES = ["ka", "lo", "mi", "ne", "ru", "ta", "vo", "zi", "pe", "sa", "do", "fu"]


def words():
    """500 distinct words of 3 to 11 letters, each "w" and syllables, the
    same on every Python (a linear congruential generator of its own)."""
    out, seen, x = [], set(), 12345
    while len(out) < 500:
        x = (x * 1103515245 + 12345) % 2147483648
        w, y = "w", x
        for _ in range(1 + (x >> 16) % 5):
            y = (y * 1103515245 + 12345) % 2147483648
            w += SYLLABLES[(y >> 16) % 12]
        if w not in seen:
            seen.add(w)
            out.append(w)
    return out


def readline_screens():
    """The recorded screens: name -> (keys, lines, (x, y))."""
    screens, name = {}, None
    with open(os.path.join(HERE, "readline_pager_screens.txt"), encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if line.startswith("== "):
                name, keys = line[3:].split(": ", 1)
                screens[name] = (keys.split(), [], None)
            elif line.startswith("|"):
                screens[name][1].append(line[1:])
            elif line.startswith("cursor "):
                x, y = line[7:].split(",")
                screens[name] = (screens[name][0], screens[name][1], (int(x), int(y)))
    return screens


class MenuInTerminal(unittest.TestCase):
    def start(self, *args):
        self.dir = tempfile.mkdtemp(prefix="tamro-repl-menu-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        wrapper = os.path.join(self.dir, "repl.sh")
        quoted = " ".join(f"'{a}'" for a in args)
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{REPL}' {quoted}\n")
        os.chmod(wrapper, 0o755)
        self.pane = tmux.Pane(wrapper, 80, 24)
        self.addCleanup(self.pane.close)
        self.pane.wait_editing("> ")

    def shows(self, lines, x, y=None):
        self.pane.wait_for(lines, x)
        if y is not None:
            self.assertEqual(int(self.pane.display("#{cursor_y}")), y)

    def test_menu_complete_forward_backward_and_round(self):
        self.start("--colour=never")
        p = self.pane
        p.type("h")
        # As Readline's menu-complete: each candidate with a space, the word
        # as typed after the last, then round again.
        for line in ["> hello ", "> help ", "> history ", "> h", "> hello "]:
            p.keys("Tab")
            self.shows([line.rstrip()], len(line))
        for line in ["> h", "> history ", "> help "]:
            p.keys("BTab")
            self.shows([line.rstrip()], len(line))
        p.type("x")  # another key ends the cycle
        self.shows(["> help x"], 8)
        p.keys("C-a", "C-k")
        p.type("he")
        for line in ["> hello ", "> help ", "> hel"]:  # past the last, the common prefix
            p.keys("Tab")
            self.shows([line.rstrip()], len(line))
        p.keys("Enter")
        self.shows(["> hel", "=> hel", ">"], 2)

    def replay(self, names):
        screens = readline_screens()
        for name in names:
            keys, lines, (x, y) = screens[name]
            for k in keys:
                if len(k) == 1:
                    self.pane.type(k)
                else:
                    self.pane.keys(k)
            self.shows(lines, x, y)

    def test_query_and_pager_as_readline_shows_them(self):
        path = os.path.join(tempfile.mkdtemp(prefix="tamro-words-"), "words")
        self.addCleanup(shutil.rmtree, os.path.dirname(path), True)
        with open(path, "w") as f:
            f.write("\n".join(words()) + "\n")
        self.start("--plain", "--words", path)
        self.replay(["query", "yes", "space", "enter", "quit"])

    def test_query_declined_and_pager_left_with_backspace(self):
        path = os.path.join(tempfile.mkdtemp(prefix="tamro-words-"), "words")
        self.addCleanup(shutil.rmtree, os.path.dirname(path), True)
        with open(path, "w") as f:
            f.write("\n".join(words()) + "\n")
        self.start("--plain", "--words", path)
        self.replay(["no", "rubout"])
        self.pane.keys("Enter")  # the line is still there to end
        end = time.monotonic() + tmux.DEADLINE
        while self.pane.screen()[-2:] != ["> w", "=> w"] and time.monotonic() < end:
            time.sleep(0.02)
        self.assertEqual(self.pane.screen()[-3:], ["> w", "=> w", ">"])


def main():
    global REPL
    if len(sys.argv) < 2:
        sys.exit("usage: repl_menu_tmux_test.py PATH-TO-tamro-repl [unittest arguments]")
    REPL = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("repl_menu_tmux_test: tmux is not installed (Debian: apt-get install tmux)")
    unittest.main()


if __name__ == "__main__":
    main()

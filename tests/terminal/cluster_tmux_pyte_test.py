#!/usr/bin/env python3
"""Grapheme clusters under a width profile, in two real terminals.

tamro-width-line runs with the terminal rule, a fitted view and a width
profile, after the prompt "> ". Each case types and edits a line key by key
and, after every key, checks that the screen shows exactly the prompt and the
line, with the cursor after the cluster the line's cursor follows:
  - in tmux with the tmux preset, where a ZWJ sequence and a flag are one cell;
  - in pyte (a terminal emulator in Python that draws every code point on its
    own) with the per-code-point preset, or, for flags and Hangul jamo, the
    switches that match pyte's widths (a lone regional indicator 1 column,
    spacing jamo). What pyte should show is what it shows when the line is
    simply printed on a fresh screen.
A small model of the clusters (enough of the Unicode rules for the cases
here) says where the cursor stands.

Usage: cluster_tmux_pyte_test.py PATH-TO-tamro-width-line [--repl PATH-TO-tamro-repl]
                                  [unittest arguments]
"""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_tmux_test import Pane  # noqa: E402
import width_tmux_test  # noqa: E402
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

try:
    import pyte
except ImportError:
    pyte = None

PROGRAM = ""  # set from the command line
REPL = ""  # tamro-repl, when given
PROMPT = "> "
ZWJ = "\u200d"

CASES = {
    "family": ["\U0001F468", ZWJ, "\U0001F469", ZWJ, "\U0001F467", " ", "o", "k"],
    "flags": ["\U0001F1EB", "\U0001F1F7", "\U0001F1E9", "\U0001F1EA"],
    "heart": ["\u2764", "\ufe0f", " ", "x"],
    "thumb": ["\U0001F44D", "\U0001F3FD"],
    "marks": ["e", "\u0301", "\u0302"],
    "jamo": ["\u1100", "\u1161", "\u11a8"],
    "thai": ["\u0e01", "\u0e33"],
}
# After typing a case: each key, then the screen is checked.
EDITS = ["Left", "Right", "Home", "End", "BSpace", "Home", "Right", "a", "Left", "DC", "End", "Left", "DC"]


def is_ri(c):
    return 0x1F1E6 <= ord(c) <= 0x1F1FF


def is_pictographic(c):
    return ord(c) >= 0x1F000 or 0x2600 <= ord(c) <= 0x27BF


def hangul(c):
    o = ord(c)
    if 0x1100 <= o <= 0x115F:
        return "L"
    if 0x1160 <= o <= 0x11A7:
        return "V"
    if 0x11A8 <= o <= 0x11FF:
        return "T"
    return ""


def joins(chars, j):
    """No cursor stop between chars[j-1] and chars[j]."""
    c, p = chars[j], chars[j - 1]
    if unicodedata.category(c) in ("Mn", "Me", "Mc") or c in (ZWJ, "\ufe0f", "\u0e33"):
        return True
    if 0x1F3FB <= ord(c) <= 0x1F3FF:
        return True
    if p == ZWJ and is_pictographic(c):
        return True
    if is_ri(p) and is_ri(c):
        run = 0
        while j - 1 - run >= 0 and is_ri(chars[j - 1 - run]):
            run += 1
        return run % 2 == 1
    return (hangul(p), hangul(c)) in (("L", "L"), ("L", "V"), ("V", "V"), ("V", "T"), ("T", "T"))


class Model(width_tmux_test.Model):
    """The line and its cursor as the editor keeps them: it stops between clusters."""

    def joins(self, i):
        return joins(self.chars, i)

    def insert(self, key):
        self.chars.insert(self.cursor, key)
        # What joins the clusters around it leaves the cursor after them.
        end = self.cursor + 1
        while end < len(self.chars) and self.joins(end):
            end += 1
        self.cursor = end

    def text(self, end=None):
        return "".join(self.chars[:end])


def tmux_columns(text):
    """Columns tmux 3.3a draws `text` in: a ZWJ sequence and a flag are one cell."""
    cols, prev, ri_run = 0, "", 0
    for c in text:
        ri_run = ri_run + 1 if is_ri(c) else 0
        if prev == ZWJ or (is_ri(c) and ri_run % 2 == 0):
            w = 1 if is_ri(c) else 0  # a flag's second letter: the lone first took 1
        elif unicodedata.category(c) in ("Mn", "Me", "Cf") or c == "\ufe0f" or 0x1160 <= ord(c) <= 0x11FF:
            w = 0
        elif is_ri(c):
            w = 1
        else:
            w = 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1
        cols += w
        prev = c
    return cols


class Cases:
    """The cases, typed then edited, on a screen the subclass reads."""

    def check(self, model):
        raise NotImplementedError

    def press(self, key):
        raise NotImplementedError

    def run_case(self, name):
        model = Model()
        for key in CASES[name] + EDITS:
            self.press(key)
            model.apply(key)
            with self.subTest(case=name, key=key, line=model.text()):
                self.check(model)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TmuxPreset(Cases, unittest.TestCase):
    def command(self):
        return f"'{PROGRAM}' --profile tmux"

    def start(self):
        # The pane runs one program with no arguments: a script gives it the preset.
        folder = tempfile.mkdtemp(prefix="tamro-clusters-")
        self.addCleanup(shutil.rmtree, folder, True)
        script = os.path.join(folder, "run")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\nexec {self.command()}\n")
        os.chmod(script, 0o755)
        self.pane = Pane(script, 80, 5)
        self.addCleanup(self.pane.close)
        self.pane.wait_editing(PROMPT)

    def press(self, key):
        if len(key) == 1:
            self.pane.type(key)
        else:
            self.pane.keys(key)

    def check(self, model):
        # tmux shows a ZWJ only once something follows it.
        shown = (PROMPT + model.text()).rstrip().rstrip(ZWJ)
        self.pane.wait_for([shown], len(PROMPT) + tmux_columns(model.text(model.cursor)))

    def test_cases(self):
        for name in CASES:
            self.start()
            self.run_case(name)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ReplTmuxPreset(TmuxPreset):
    """The same in tamro-repl, which draws with the fewest bytes."""

    def command(self):
        return f"'{REPL}' --plain --width-profile tmux"

    def test_cases(self):
        if not REPL:
            self.skipTest("no tamro-repl given")
        super().test_cases()


class PyteTerminal:
    """tamro-width-line on a pseudo-terminal, its output drawn by pyte one
    code point at a time (pyte drops the rest of a piece after a ZWJ or
    U+FE0F, a fault of its own that a terminal receiving bytes one by one
    would not show)."""

    def __init__(self, args, columns=80, rows=5):
        import pty

        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.Stream(self.screen)
        pid, fd = pty.fork()
        if pid == 0:
            os.environ["LC_ALL"] = "C.UTF-8"
            subprocess.run(["stty", "cols", str(columns), "rows", str(rows)])
            os.execv(args[0], args)
        self.pid, self.fd = pid, fd
        self.decoder = __import__("codecs").getincrementaldecoder("utf-8")()

    def drain(self, quiet=0.15):
        while True:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            for c in self.decoder.decode(data):
                self.stream.feed(c)

    def send(self, data):
        os.write(self.fd, data.encode())
        self.drain()

    def close(self):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        os.close(self.fd)


def fresh(text, columns=80):
    """Row and cursor column of `text` printed on a fresh pyte screen."""
    screen = pyte.Screen(columns, 2)
    stream = pyte.Stream(screen)
    for c in text:
        stream.feed(c)
    return screen.display[0].rstrip(), screen.cursor.x


KEYS = {"Left": "\x1b[D", "Right": "\x1b[C", "Home": "\x1b[H", "End": "\x1b[F", "BSpace": "\x7f", "DC": "\x1b[3~"}


@unittest.skipUnless(pyte, "pyte is not installed")
class PerCodePointInPyte(Cases, unittest.TestCase):
    def start(self, profile):
        self.term = PyteTerminal([PROGRAM, "--profile", profile])
        self.addCleanup(self.term.close)
        deadline = time.monotonic() + 10
        while self.term.screen.display[0].rstrip() != PROMPT.rstrip() and time.monotonic() < deadline:
            self.term.drain()

    def press(self, key):
        self.term.send(KEYS.get(key, key))

    def check(self, model):
        row, _ = fresh(PROMPT + model.text())
        _, x = fresh(PROMPT + model.text(model.cursor))
        self.assertEqual((self.term.screen.display[0].rstrip(), self.term.screen.cursor.x), (row, x))

    def test_per_code_point(self):
        for name in ("family", "heart", "thumb", "marks", "thai"):
            self.start("per-code-point")
            self.run_case(name)

    def test_pyte_switches(self):
        for name in ("flags", "jamo"):
            self.start("pyte")
            self.run_case(name)


def main():
    global PROGRAM, REPL
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 2 and sys.argv[1] == "--repl":
        REPL = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    unittest.main()


if __name__ == "__main__":
    main()

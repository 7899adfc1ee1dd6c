#!/usr/bin/env python3
"""The terminal width rule and the fitted view in a real terminal (tmux).

tamro-width-line runs with the terminal rule and a view that fits the
terminal, after the prompt "> ". Each test types and edits a line key by key
and, after every key, checks that the pane shows exactly the prompt and the
line, with the cursor where the line's cursor is. A model of the line (a
character and the zero-width marks after it move and delete as one) gives
what that is. The pane's widths are tmux's own (ambiguous-width characters
one column, emoji two, marks none), as in most terminals today.

Usage: width_tmux_test.py PATH-TO-tamro-width-line [unittest arguments]
"""

import os
import sys
import unicodedata
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_tmux_test import Pane  # noqa: E402

PROGRAM = ""  # set from the command line
PROMPT = "> "


def width(c):
    """Columns of `c` as tmux draws it."""
    if unicodedata.category(c) in ("Mn", "Me", "Cf") and c != "\u00ad":
        return 0
    return 2 if unicodedata.east_asian_width(c) in ("W", "F") else 1


class Model:
    """The line and its cursor as the editor keeps them."""

    def __init__(self):
        self.chars, self.cursor = [], 0

    def joins(self, i):
        """Whether the character at `i` moves with the one before it."""
        return width(self.chars[i]) == 0

    def next_stop(self, i):
        i += 1
        while i < len(self.chars) and self.joins(i):
            i += 1
        return i

    def prev_stop(self, i):
        i -= 1
        while i > 0 and self.joins(i):
            i -= 1
        return i

    def apply(self, key):
        if key == "Left" and self.cursor > 0:
            self.cursor = self.prev_stop(self.cursor)
        elif key == "Right" and self.cursor < len(self.chars):
            self.cursor = self.next_stop(self.cursor)
        elif key == "Home":
            self.cursor = 0
        elif key == "End":
            self.cursor = len(self.chars)
        elif key == "BSpace" and self.cursor > 0:
            start = self.prev_stop(self.cursor)
            del self.chars[start:self.cursor]
            self.cursor = start
        elif key == "DC" and self.cursor < len(self.chars):
            del self.chars[self.cursor:self.next_stop(self.cursor)]
        elif len(key) == 1:
            self.insert(key)

    def insert(self, key):
        if self.cursor > 0 or width(key) > 0:  # a mark needs a character before it
            self.chars.insert(self.cursor, key)
            self.cursor += 1

    def text(self):
        return "".join(self.chars)

    def column(self):
        return len(PROMPT) + sum(width(c) for c in self.chars[:self.cursor])


NAMED = ("Left", "Right", "Home", "End", "BSpace", "DC")


def keys(*parts):
    """Named keys as they are, text split into one key per character."""
    out = []
    for p in parts:
        out.extend([p] if p in NAMED else list(p))
    return out


class TerminalRuleInTmux(unittest.TestCase):
    def setUp(self):
        self.pane = Pane(PROGRAM, 80, 10)
        self.addCleanup(self.pane.close)
        self.pane.wait_editing(PROMPT)

    def edit(self, *parts):
        """Presses each key and checks the screen after it."""
        model = Model()
        for key in keys(*parts):
            if key in NAMED:
                self.pane.keys(key)
            else:
                self.pane.type(key)
            model.apply(key)
            self.pane.wait_for([(PROMPT + model.text()).rstrip()], model.column())
        self.pane.keys("Enter")
        self.pane.wait_for([(PROMPT + model.text()).rstrip(), "Result=" + model.text(), PROMPT.rstrip()], len(PROMPT))
        return model.text()

    def test_cafe(self):
        # Backspace and e again: the line is cafe and so is the screen.
        self.assertEqual(self.edit("café", "BSpace", "e", "Left", "Left", "BSpace", "é", "End", "Home", "DC"), "éfe")

    def test_strasse_gruen(self):
        self.edit("Straße grün", "Home", "Right", "Right", "DC", "X", "End", "Left", "Left", "BSpace", "ü")

    def test_cyrillic_and_greek(self):
        # Home must bring the cursor back to the first column of the line.
        self.edit("Привет αβγ", "Home", "Right", "BSpace", "End", "Left", "DC", "Home", "π")

    def test_symbols(self):
        self.edit("±×÷ €5 ①", "Left", "Left", "BSpace", "Home", "DC", "End", "②")

    def test_wide(self):
        self.edit("中文", "Left", "x", "Home", "DC", "End", "BSpace", "字")

    def test_emoji(self):
        # Backspace over 👍 and ! shows ok !, not ok  !.
        self.edit("ok 👍", "BSpace", "!", "Left", "👍", "Home", "Right", "Right", "Right", "DC")

    def test_combining_mark(self):
        # The mark joins the e before it: Left and Right pass both, Backspace
        # and Delete remove both, and a mark typed in the middle of the line
        # is drawn with its character. A mark at the start of the line, with
        # no character to go with, is ignored.
        self.edit("e\u0301", "Left", "Right", "BSpace", "ae", "Left", "\u0301", "Left", "\u0308", "Home", "DC",
                  "End", "\u0301", "BSpace")


class FittedViewInTmux(unittest.TestCase):
    def test_a_70_character_line_never_wraps_in_50_columns(self):
        pane = Pane(PROGRAM, 50, 10)
        self.addCleanup(pane.close)
        pane.wait_editing(PROMPT)
        line = "".join(chr(ord("A") + i % 26) for i in range(70))
        view = 50 - len(PROMPT) - 1  # the fitted view: 47 columns, 46 of text
        for i, c in enumerate(line):
            pane.type(c)
            shown = line[max(0, i + 1 - (view - 1)):i + 1]
            pane.wait_for([PROMPT + shown], len(PROMPT) + len(shown))
        for key in ("Home", "End", "Left", "BSpace"):
            pane.keys(key)
            screen = pane.screen()
            self.assertEqual(len(screen), 1, screen)
            self.assertLessEqual(len(screen[0]), 49, screen)
        pane.keys("Home")
        pane.wait_for([PROMPT + line[:view - 1]], len(PROMPT))


def main():
    global PROGRAM
    if len(sys.argv) < 2:
        sys.exit("usage: width_tmux_test.py PATH-TO-tamro-width-line [unittest arguments]")
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()


if __name__ == "__main__":
    main()

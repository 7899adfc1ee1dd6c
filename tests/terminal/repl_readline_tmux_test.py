#!/usr/bin/env python3
"""tamro-repl beside GNU Readline, key by key: each row gives an inputrc, a
history and keys; tamro-repl (--plain, with INPUTRC pointing at the row's
file) must show the same screen and cursor as GNU Readline did for the same
keys, and return the same line. Readline's screens are kept below as data,
recorded from readline-repl (tests/terminal/readline_repl.c: tamro-repl's
loop over GNU Readline 8.2); where readline-repl is built it is run too and
must still show them.

Usage: repl_readline_tmux_test.py PATH-TO-tamro-repl [--readline PATH-TO-readline-repl]
                                  [--record] [unittest arguments]
  --record prints Readline's screens for the rows, as the data below.
"""

import os
import pprint
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402

REPL = ""  # set from the command line
READLINE = ""  # readline-repl, when built
COLUMNS, ROWS = 80, 24
SETTLE = 0.3  # seconds the screen must stay the same to count as drawn

HISTORY = "echo one\nls -l /tmp\ngit commit -m first\necho foo bar\ngit push\n"
VI = "set editing-mode vi\n"

# (name, inputrc, keys): a key in angle brackets is a tmux key name, any
# other text is typed as it stands. Each row then presses Enter, unless its
# name ends in "!" (the screen alone is compared).
ROWS_TABLE = [
    # Numeric arguments.
    ("argument repeats a character", "", ["<M-3>", "x"]),
    ("argument of two digits", "", ["<M-1>", "<M-2>", "y"]),
    ("argument moves back", "", ["abcdef", "<M-2>", "<C-b>"]),
    ("argument moves words", "", ["one two three", "<M-2>", "<M-b>"]),
    ("argument deletes", "", ["abcdef", "<C-a>", "<M-3>", "<C-d>"]),
    ("negative argument kills the word before", "", ["abc def", "<M-->", "<M-d>"]),
    ("argument shown in the prompt's place!", "", ["abc", "<M-4>"]),
    # Keyboard macros.
    ("macro recorded and replayed", "", ["<C-x>", "(", "a", "b", "<C-x>", ")", "<C-x>", "e"]),
    # Character search.
    ("character search forward", "", ["hello world", "<C-a>", "<C-]>", "o"]),
    ("character search backward", "", ["hello world", "<C-M-]>", "o"]),
    # History ends, and the keys around the history.
    ("first history entry", "", ["<M-<>"]),
    ("last history entry", "", ["<M-<>", "<M->>"]),
    ("operate and get next", "", ["<Up>", "<Up>", "<C-o>"]),
    ("revert line", "", ["<Up>", "xyz", "<M-r>"]),
    ("delete the spaces around the cursor", "", ["a    b", "<C-b>", "<C-b>", "<M-\\>"]),
    ("yank the first argument", "", ["<C-M-y>"]),
    ("history search backward by prefix",
     '"\\e[A": history-search-backward\n', ["git c", "<Up>"]),
    ("history search with an empty prefix",
     '"\\e[A": history-search-backward\n', ["<Up>"]),
    ("history search backward twice",
     '"\\e[A": history-search-backward\n', ["git", "<Up>", "<Up>"]),
    # Completion.
    ("possible completions!", "", ["he", "<M-?>"]),
    ("menu complete", "TAB: menu-complete\n", ["he", "<Tab>"]),
    ("menu complete twice", "TAB: menu-complete\n", ["he", "<Tab>", "<Tab>"]),
    ("menu complete round", "TAB: menu-complete\n", ["he", "<Tab>", "<Tab>", "<Tab>"]),
    ("menu complete backward", '"\\e[Z": menu-complete-backward\n', ["he", "<BTab>"]),
    ("show all if ambiguous!", "set show-all-if-ambiguous on\n", ["he", "<Tab>"]),
    # Bindings by name, macros, variables, conditionals.
    ("a key bound by name", "Control-t: beginning-of-line\n", ["abc", "<C-t>", "x"]),
    ("a sequence bound by name", '"\\C-xa": end-of-line\n', ["abc", "<C-a>", "<C-x>", "a", "x"]),
    ("a macro", '"\\C-xh": "hello "\n', ["<C-x>", "h", "x"]),
    ("a conditional on the mode", '$if mode=emacs\n"\\C-xq": "emacs"\n$else\n"\\C-xq": "vi"\n$endif\n',
     ["<C-x>", "q"]),
    ("a conditional on the program",
     '$if tamro-repl\n"\\C-xq": "mine"\n$else\n"\\C-xq": "other"\n$endif\n', ["<C-x>", "q"]),
    ("a conditional on another program",
     '$if bash\n"\\C-xq": "bash"\n$else\n"\\C-xq": "not bash"\n$endif\n', ["<C-x>", "q"]),
    ("a conditional on the version", '$if version >= 7.0\n"\\C-xq": "new"\n$endif\n', ["<C-x>", "q"]),
    ("a conditional on a variable",
     'set bell-style none\n$if bell-style == none\n"\\C-xq": "quiet"\n$endif\n', ["<C-x>", "q"]),
    # vi mode.
    ("vi: escape and a word back", VI, ["hello world", "<Escape>", "b"]),
    ("vi: delete a word", VI, ["hello world", "<Escape>", "0", "dw"]),
    ("vi: a count on an operator", VI, ["one two three", "<Escape>", "0", "2dw"]),
    ("vi: x", VI, ["abc", "<Escape>", "x"]),
    ("vi: change a word", VI, ["hello there", "<Escape>", "0", "cw", "bye"]),
    ("vi: dot repeats", VI, ["a b c", "<Escape>", "0", "dw", "."]),
    ("vi: undo", VI, ["abc", "<Escape>", "x", "u"]),
    ("vi: find and repeat", VI, ["foo bar baz", "<Escape>", "0", "fa", ";"]),
    ("vi: till backward", VI, ["foo bar baz", "<Escape>", "Tf"]),
    ("vi: case", VI, ["hello", "<Escape>", "0", "3~"]),
    ("vi: yank and put", VI, ["abc", "<Escape>", "0", "yw", "P"]),
    ("vi: end of word and append", VI, ["one two", "<Escape>", "0", "e", "a", "X"]),
    ("vi: D and C", VI, ["one two", "<Escape>", "0", "w", "D"]),
    ("vi: replace", VI, ["cat", "<Escape>", "0", "rb"]),
    ("vi: history back", VI, ["<Escape>", "k"]),
    ("vi: history back twice and forward", VI, ["<Escape>", "k", "k", "j"]),
    ("vi: search the history", VI, ["<Escape>", "/", "commit", "<Enter>"]),
    ("vi: insert at the start", VI, ["world", "<Escape>", "I", "hello "]),
    ("vi: mode in the prompt!", VI + "set show-mode-in-prompt on\n", ["abc", "<Escape>"]),
]


def run_row(program, inputrc, keys, enter, words=None):
    """Runs `program` in a fresh pane with the row's inputrc and the history,
    presses `keys` (and Enter), and gives the screens and cursors seen."""
    d = tempfile.mkdtemp(prefix="tamro-rl-row-")
    try:
        rc = os.path.join(d, "inputrc")
        with open(rc, "w") as f:
            f.write(inputrc)
        hist = os.path.join(d, "history")
        with open(hist, "w") as f:
            f.write(HISTORY)
        wrapper = os.path.join(d, "run.sh")
        args = f"--history '{hist}'" + (f" --words '{words}'" if words else "")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nINPUTRC='{rc}' exec {program} {args}\n")
        os.chmod(wrapper, 0o755)
        pane = tmux.Pane(wrapper, COLUMNS, ROWS)
        try:
            wait_key_mode(pane)
            settled(pane)
            for k in keys:
                if k.startswith("<") and k.endswith(">") and len(k) > 2:
                    pane.keys(k[1:-1])
                else:
                    pane.type(k)
                # A lone ESC waits for Readline's keyseq-timeout (500 ms) in vi mode.
                time.sleep(0.7 if k == "<Escape>" else 0.1)
            seen = [settled(pane)]
            if enter:
                pane.keys("Enter")
                seen.append(settled(pane))
            return seen
        finally:
            pane.close()
    finally:
        shutil.rmtree(d, ignore_errors=True)


def wait_key_mode(pane):
    end = time.monotonic() + tmux.DEADLINE
    while not pane.key_mode():
        if time.monotonic() > end:
            raise AssertionError("the terminal never left line mode")
        time.sleep(0.02)


def settled(pane):
    """The screen and cursor once they have stayed the same for SETTLE."""
    last, since = None, time.monotonic()
    end = since + tmux.DEADLINE
    while True:
        now = (pane.screen(), int(pane.display("#{cursor_x}")), int(pane.display("#{cursor_y}")))
        t = time.monotonic()
        if now != last:
            last, since = now, t
        elif t - since >= SETTLE:
            return [last[0], last[1], last[2]]
        if t > end:
            return [last[0], last[1], last[2]]
        time.sleep(0.03)


def quote(program):
    return "'" + program.replace("'", "'\\''") + "'"


# GNU Readline 8.2's screens for ROWS_TABLE, by row name: after the keys,
# and after Enter. Recorded with --record.
READLINE_SCREENS = {'a conditional on a variable': [[['> quiet'], 7, 0], [['> quiet', '=> quiet', '>'], 2, 2]],
 'a conditional on another program': [[['> not bash'], 10, 0], [['> not bash', '=> not bash', '>'], 2, 2]],
 'a conditional on the mode': [[['> emacs'], 7, 0], [['> emacs', '=> emacs', '>'], 2, 2]],
 'a conditional on the program': [[['> mine'], 6, 0], [['> mine', '=> mine', '>'], 2, 2]],
 'a conditional on the version': [[['> new'], 5, 0], [['> new', '=> new', '>'], 2, 2]],
 'a key bound by name': [[['> xabc'], 3, 0], [['> xabc', '=> xabc', '>'], 2, 2]],
 'a macro': [[['> hello x'], 9, 0], [['> hello x', '=> hello x', '>'], 2, 2]],
 'a sequence bound by name': [[['> abcx'], 6, 0], [['> abcx', '=> abcx', '>'], 2, 2]],
 'argument deletes': [[['> def'], 2, 0], [['> def', '=> def', '>'], 2, 2]],
 'argument moves back': [[['> abcdef'], 6, 0], [['> abcdef', '=> abcdef', '>'], 2, 2]],
 'argument moves words': [[['> one two three'], 6, 0], [['> one two three', '=> one two three', '>'], 2, 2]],
 'argument of two digits': [[['> yyyyyyyyyyyy'], 14, 0], [['> yyyyyyyyyyyy', '=> yyyyyyyyyyyy', '>'], 2, 2]],
 'argument repeats a character': [[['> xxx'], 5, 0], [['> xxx', '=> xxx', '>'], 2, 2]],
 "argument shown in the prompt's place!": [[['(arg: 4) abc'], 12, 0]],
 'character search backward': [[['> hello world'], 9, 0], [['> hello world', '=> hello world', '>'], 2, 2]],
 'character search forward': [[['> hello world'], 6, 0], [['> hello world', '=> hello world', '>'], 2, 2]],
 'delete the spaces around the cursor': [[['> ab'], 3, 0], [['> ab', '=> ab', '>'], 2, 2]],
 'first history entry': [[['> echo one'], 10, 0], [['> echo one', '=> echo one', '>'], 2, 2]],
 'history search backward by prefix': [[['> git commit -m first'], 7, 0],
                                       [['> git commit -m first', '=> git commit -m first', '>'], 2, 2]],
 'history search backward twice': [[['> git commit -m first'], 5, 0],
                                   [['> git commit -m first', '=> git commit -m first', '>'], 2, 2]],
 'history search with an empty prefix': [[['> git push'], 10, 0], [['> git push', '=> git push', '>'], 2, 2]],
 'last history entry': [[['>'], 2, 0], [['>', '=>', '>'], 2, 2]],
 'macro recorded and replayed': [[['> abab'], 6, 0], [['> abab', '=> abab', '>'], 2, 2]],
 'menu complete': [[['> hello'], 8, 0], [['> hello', '=> hello', '>'], 2, 2]],
 'menu complete backward': [[['> help'], 7, 0], [['> help', '=> help', '>'], 2, 2]],
 'menu complete round': [[['> hel'], 5, 0], [['> hel', '=> hel', '>'], 2, 2]],
 'menu complete twice': [[['> help'], 7, 0], [['> help', '=> help', '>'], 2, 2]],
 'negative argument kills the word before': [[['> abc'], 6, 0], [['> abc', '=> abc', '>'], 2, 2]],
 'operate and get next': [[['> echo foo bar', '=> echo foo bar', '> git push'], 10, 2],
                          [['> echo foo bar', '=> echo foo bar', '> git push', '=> git push', '>'], 2, 4]],
 'possible completions!': [[['> he', 'hello  help', '> he'], 4, 2]],
 'revert line': [[['> git push'], 10, 0], [['> git push', '=> git push', '>'], 2, 2]],
 'show all if ambiguous!': [[['> he', 'hello  help', '> hel'], 5, 2]],
 'vi: D and C': [[['> one'], 5, 0], [['> one', '=> one', '>'], 2, 2]],
 'vi: a count on an operator': [[['> three'], 2, 0], [['> three', '=> three', '>'], 2, 2]],
 'vi: case': [[['> HELlo'], 5, 0], [['> HELlo', '=> HELlo', '>'], 2, 2]],
 'vi: change a word': [[['> bye there'], 5, 0], [['> bye there', '=> bye there', '>'], 2, 2]],
 'vi: delete a word': [[['> world'], 2, 0], [['> world', '=> world', '>'], 2, 2]],
 'vi: dot repeats': [[['> c'], 2, 0], [['> c', '=> c', '>'], 2, 2]],
 'vi: end of word and append': [[['> oneX two'], 6, 0], [['> oneX two', '=> oneX two', '>'], 2, 2]],
 'vi: escape and a word back': [[['> hello world'], 8, 0], [['> hello world', '=> hello world', '>'], 2, 2]],
 'vi: find and repeat': [[['> foo bar baz'], 7, 0], [['> foo bar baz', '=> foo bar baz', '>'], 2, 2]],
 'vi: history back': [[['> git push'], 2, 0], [['> git push', '=> git push', '>'], 2, 2]],
 'vi: history back twice and forward': [[['> git push'], 2, 0], [['> git push', '=> git push', '>'], 2, 2]],
 'vi: insert at the start': [[['> hello world'], 8, 0], [['> hello world', '=> hello world', '>'], 2, 2]],
 'vi: mode in the prompt!': [[['(cmd)> abc'], 9, 0]],
 'vi: replace': [[['> bat'], 2, 0], [['> bat', '=> bat', '>'], 2, 2]],
 'vi: search the history': [[['> git commit -m first'], 2, 0],
                            [['> git commit -m first', '=> git commit -m first', '>'], 2, 2]],
 'vi: till backward': [[['> foo bar baz'], 3, 0], [['> foo bar baz', '=> foo bar baz', '>'], 2, 2]],
 'vi: undo': [[['> abc'], 4, 0], [['> abc', '=> abc', '>'], 2, 2]],
 'vi: x': [[['> ab'], 3, 0], [['> ab', '=> ab', '>'], 2, 2]],
 'vi: yank and put': [[['> abcabc'], 4, 0], [['> abcabc', '=> abcabc', '>'], 2, 2]],
 'yank the first argument': [[['> push'], 6, 0], [['> push', '=> push', '>'], 2, 2]]}


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ReplBesideReadline(unittest.TestCase):
    def test_rows(self):
        failures = []
        for name, inputrc, keys in ROWS_TABLE:
            enter = not name.endswith("!")
            want = READLINE_SCREENS.get(name)
            if READLINE:
                live = run_row(quote(READLINE), inputrc, keys, enter)
                if want is not None and live != want:
                    failures.append(f"{name}: GNU Readline now shows {live}, recorded {want}")
                want = live
            if want is None:
                failures.append(f"{name}: no screen of GNU Readline's recorded")
                continue
            got = run_row(quote(REPL) + " --plain", inputrc, keys, enter)
            if got != want:
                failures.append(f"{name}:\n  tamro-repl  {got}\n  GNU Readline {want}")
        self.assertEqual(failures, [], "\n".join(failures))


def main():
    global REPL, READLINE
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    REPL = os.path.abspath(sys.argv.pop(1))
    record = False
    while len(sys.argv) > 1 and sys.argv[1] in ("--readline", "--record"):
        if sys.argv.pop(1) == "--record":
            record = True
        else:
            READLINE = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("repl_readline_tmux_test: tmux is not installed (Debian: apt-get install tmux)")
    if record:
        if not READLINE:
            sys.exit("--record needs --readline")
        screens = {name: run_row(quote(READLINE), rc, keys, not name.endswith("!")) for name, rc, keys in ROWS_TABLE}
        pprint.pprint(screens, width=120)
        return
    unittest.main()


if __name__ == "__main__":
    main()

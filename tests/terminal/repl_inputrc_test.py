#!/usr/bin/env python3
"""tamro-repl given an inputrc through INPUTRC, in tmux: keys bound by name
and to macros, the Ctrl+X and meta keymaps, conditionals on the mode, the
terminal, the version and the program's name, $include, and lines it does
not understand skipped. Each row's line and cursor, and the line returned,
are GNU Readline's for the same inputrc and keys: kept here as data, and
checked against a Readline program of the same loop (readline-repl) when
it is given.

Usage: repl_inputrc_test.py PATH-TO-tamro-repl [--readline PATH-TO-readline-repl] [unittest arguments]
"""
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

REPL = ""
READLINE = ""

INCLUDED = r'''
"\C-o": "included"
'''

# Readline binds Meta-k as ESC k (Alt+K) only with convert-meta on, which a
# UTF-8 locale turns off; tamro always binds Alt+K, and takes the variable
# without acting on it.
INPUTRC = r'''
set convert-meta on
# Bindings by name, in both notations.
"\C-b": end-of-line
Control-f: beginning-of-line
"\e[D": backward-kill-word
Meta-k: kill-line
# Macros.
"\C-t": "macro text"
Meta-h: "\C-a# "
"\C-xq": "after ctrl-x"
set keymap emacs-ctlx
"a": "ctlx keymap"
set keymap emacs-meta
"j": "meta keymap"
set keymap emacs
# Conditionals.
$if tamro-repl
"\C-y": "program"
$else
"\C-y": "not the program"
$endif
$if Bash
"\C-v": "bash"
$else
"\C-v": "not bash"
$endif
$if mode=emacs
"\C-n": "emacs"
$endif
$if term=no-such-terminal
"\C-p": "wrong"
$else
"\C-p": "no such terminal"
$endif
$if version >= 7.0
"\C-r": "seven or later"
$endif
$if bell-style == audible
"\eo": "audible"
$endif
# Not understood: skipped, the line after still applies.
"\C-g": no-such-function
set no-such-variable on
$include included
'''

# Keys typed on a fresh line; the line shown and the cursor's column after
# them; then Enter, and the line returned (echoed "=> ...").
ROWS = [
    (["abc", "C-a", "C-b"], "> abc", 5),
    (["abc", "C-f"], "> abc", 2),
    (["one two", "Left"], "> one ", 6),
    (["one two", "C-a", "M-k"], "> ", 2),
    (["x", "C-t"], "> xmacro text", 13),
    (["ls", "M-h"], "> # ls", 4),
    (["C-x", "q"], "> after ctrl-x", 14),
    (["C-x", "a"], "> ctlx keymap", 13),
    (["M-j"], "> meta keymap", 13),
    (["C-y"], "> program", 9),
    (["C-v"], "> not bash", 10),
    (["C-n"], "> emacs", 7),
    (["C-p"], "> no such terminal", 18),
    (["C-r"], "> seven or later", 16),
    (["M-o"], "> audible", 9),
    (["C-o"], "> included", 10),
]


class InputrcInTerminal(unittest.TestCase):
    def run_rows(self, program):
        """Runs `program` with the inputrc, types each row, and returns what
        each showed (line, cursor) and returned, and what the program said
        on stderr."""
        d = tempfile.mkdtemp(prefix="tamro-inputrc-tmux-")
        self.addCleanup(shutil.rmtree, d, True)
        rc = os.path.join(d, "inputrc")
        with open(rc, "w") as f:
            f.write(INPUTRC)
        with open(os.path.join(d, "included"), "w") as f:
            f.write(INCLUDED)
        wrapper = os.path.join(d, "run.sh")
        with open(wrapper, "w") as f:
            # In the inputrc's directory: Readline reads a relative $include
            # from the working directory, tamro beside the file.
            f.write(f"#!/bin/sh\ncd '{d}' && INPUTRC='{rc}' exec {program} 2>'{d}/stderr'\n")
        os.chmod(wrapper, 0o755)
        pane = tmux.Pane(wrapper, 80, 40)
        self.addCleanup(pane.close)
        lines = []

        def settle(expect, cursor):
            pane.wait_for(lines + [expect], cursor)

        settle(">", 2)
        end = time.monotonic() + tmux.DEADLINE
        while not pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)
        shown = []
        for keys, line, cursor in ROWS:
            for k in keys:
                if k in ("Left",) or (k[:2] in ("C-", "M-") and len(k) == 3):
                    pane.keys(k)
                else:
                    pane.type(k)
            try:
                settle(line.rstrip(), cursor)
            except AssertionError:
                screen = pane.screen()
                shown.append((keys, screen[-1] if screen else "", pane.cursor()))
                break
            shown.append((keys, line, cursor))
            pane.keys("Enter")
            lines += [line.rstrip(), ("=> " + line[2:]).rstrip()]
            settle(">", 2)
        with open(os.path.join(d, "stderr"), errors="replace") as f:
            return shown, f.read()

    def expect_rows(self, program):
        shown, _ = self.run_rows(program)
        self.assertEqual(shown, [(k, line, cursor) for k, line, cursor in ROWS])

    def test_tamro_repl_honours_the_inputrc(self):
        self.expect_rows(f"'{REPL}' --plain")

    def test_tamro_repl_reports_the_lines_it_skips(self):
        _, stderr = self.run_rows(f"'{REPL}' --plain")
        said = stderr.splitlines()
        self.assertEqual(len(said), 2, stderr)
        self.assertIn("no-such-function", said[0])
        self.assertIn("no-such-variable", said[1])

    def test_readline_shows_the_same(self):
        if not READLINE:
            self.skipTest("no readline-repl given")
        self.expect_rows(f"'{READLINE}'")


def main():
    global REPL, READLINE
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    REPL = os.path.abspath(sys.argv.pop(1))
    if len(sys.argv) > 2 and sys.argv[1] == "--readline":
        READLINE = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    if shutil.which("tmux") is None:
        sys.exit("repl_inputrc_test: tmux is not installed (Debian: apt-get install tmux)")
    unittest.main()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""tamro-demo in a real terminal, as a person sees it.

Each test starts its own tmux server (a private socket in a temporary
directory, no configuration file) with one detached 120x20 pane that runs the
demo from a small shell script. The script records `stty -g` before and after
the demo and then prints the demo's exit status. The tests type with
`send-keys` and read the screen with `capture-pane`, polling until it shows
what is expected or a deadline passes.

Screens are compared with ASCII and CJK text only: tmux and tamro agree on
the width of those, not on ambiguous-width characters.

Usage: demo_tmux_test.py PATH-TO-tamro-demo [unittest arguments]
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

DEMO = ""  # set from the command line
PROMPT = "tamro.ReadLine>"
P = len(PROMPT)  # the column where editing starts
VIEW = 60  # the editor's view, in columns
COLUMNS, ROWS = 120, 20
DEADLINE = 10.0  # seconds to wait for the screen to settle

# Runs the demo in the pane. An interactive shell survives the Ctrl+\ or
# SIGINT that ends the demo; the trap keeps this one alive the same way (a
# caught signal is back to its default in the demo). The final sleep keeps
# the pane, and its screen, until the test kills the server.
RUNNER = r"""
trap : INT QUIT
stty -g > "$1/stty.before"
sh -c 'echo $$ > "$1/pid"; exec "$2"' sh "$1" "$2"
status=$?
stty -g > "$1/stty.after"
printf '\nexit=%s\n' "$status"
exec sleep 600
"""

# Distinct characters, so a wrong scroll position shows in the text.
LONG = "".join(chr(ord("A") + i % 26) + str(i // 26) for i in range(50))  # 100 characters
CJK = "".join(chr(0x4E00 + i) for i in range(30))  # 30 width-2 characters


class Pane:
    """One tmux server with one pane running the demo (or `program`), in a
    pane of `columns` x `rows`."""

    def __init__(self, program=None, columns=None, rows=None):
        self.dir = tempfile.mkdtemp(prefix="tamro-tmux-")
        self.socket = os.path.join(self.dir, "socket")
        runner = os.path.join(self.dir, "run.sh")
        with open(runner, "w") as f:
            f.write(RUNNER)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("TMUX")}
        self.env["LC_ALL"] = "C.UTF-8"  # tmux measures CJK as two columns only in a UTF-8 locale
        try:
            self.tmux("new-session", "-d", "-x", str(columns or COLUMNS), "-y", str(rows or ROWS),
                      "sh", runner, self.dir, program or DEMO)
        except BaseException:
            self.close()
            raise

    def close(self):
        subprocess.run(self.command("kill-server"), env=self.env, capture_output=True)
        shutil.rmtree(self.dir, ignore_errors=True)

    def command(self, *args):
        return ["tmux", "-S", self.socket, "-f", os.devnull, *args]

    def tmux(self, *args):
        r = subprocess.run(self.command(*args), env=self.env, capture_output=True, timeout=DEADLINE)
        if r.returncode != 0:
            raise AssertionError(f"tmux {' '.join(args)} failed: {r.stderr.decode(errors='replace')}")
        return r.stdout.decode("utf-8")

    def display(self, fmt):
        return self.tmux("display-message", "-p", fmt).rstrip("\n")

    def screen(self):
        """The pane's lines without trailing spaces or trailing empty lines."""
        lines = [line.rstrip() for line in self.tmux("capture-pane", "-p").split("\n")]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def cursor(self):
        return int(self.display("#{cursor_x}"))

    def type(self, text):
        self.tmux("send-keys", "-l", text)

    def keys(self, *names):
        self.tmux("send-keys", *names)

    def wait_for(self, lines, cursor=None):
        """Waits until the screen is exactly `lines` (and the cursor at column
        `cursor`, when given); fails showing the last screen otherwise."""
        end = time.monotonic() + DEADLINE
        while True:
            screen, x = self.screen(), self.cursor()
            if screen == lines and (cursor is None or x == cursor):
                return
            if time.monotonic() > end:
                raise AssertionError(
                    f"screen did not settle\nexpected (cursor {cursor}):\n"
                    + "\n".join(lines)
                    + f"\nshown (cursor {x}):\n"
                    + "\n".join(screen)
                )
            time.sleep(0.02)

    def key_mode(self):
        """The pane terminal's local flags say the editor is reading keys."""
        fd = os.open(self.display("#{pane_tty}"), os.O_RDWR | os.O_NOCTTY)
        try:
            lflag = termios.tcgetattr(fd)[3]
        finally:
            os.close(fd)
        return not lflag & (termios.ICANON | termios.ECHO)

    def wait_editing(self, prompt=PROMPT):
        """Waits for the prompt and for the terminal to be in key mode, so
        nothing typed is echoed or cooked by the terminal itself."""
        self.wait_for([prompt.rstrip()], len(prompt))
        end = time.monotonic() + DEADLINE
        while not self.key_mode():
            if time.monotonic() > end:
                raise AssertionError("the demo showed its prompt but the terminal never left line mode")
            time.sleep(0.02)

    def pid(self):
        with open(os.path.join(self.dir, "pid")) as f:
            return int(f.read())

    def stty(self, when):
        with open(os.path.join(self.dir, "stty." + when)) as f:
            return f.read()


class DemoInTerminal(unittest.TestCase):
    def setUp(self):
        self.pane = Pane()
        self.addCleanup(self.pane.close)
        self.assertEqual(self.pane.display("#{pane_width}x#{pane_height}"), f"{COLUMNS}x{ROWS}")
        self.pane.wait_editing()

    def line(self, text):
        return PROMPT + text

    def assert_ended(self, lines, status):
        """The demo ended with `status`, the screen shows `lines` and then the
        status, and the terminal's settings are exactly as before."""
        expected = lines + ([""] if status == 0 else []) + [f"exit={status}"]
        self.pane.wait_for(expected)
        self.assertEqual(self.pane.stty("after"), self.pane.stty("before"))

    def test_prompt_echo_and_result(self):
        p = self.pane
        p.type("hello world")
        p.wait_for([self.line("hello world")], P + 11)
        p.keys("Enter")
        self.assert_ended([self.line("hello world"), "Result=hello world"], 0)

    def test_enter_at_once(self):
        self.pane.keys("Enter")
        self.assert_ended([self.line(""), "Result="], 0)

    def test_ctrl_j_ends_the_line(self):
        # A terminal sends Ctrl+J as a line feed, which is read as Enter.
        self.pane.type("ab")
        self.pane.keys("C-j")
        self.assert_ended([self.line("ab"), "Result=ab"], 0)

    def test_long_line_scrolls_sideways(self):
        p = self.pane
        # The view ends before its 60th column: 59 characters fit.
        p.type(LONG[:59])
        p.wait_for([self.line(LONG[:59])], P + 59)
        p.type(LONG[59])
        p.wait_for([self.line(LONG[1:60])], P + 59)
        p.type(LONG[60:])
        p.wait_for([self.line(LONG[41:])], P + 59)
        p.keys("Home")
        p.wait_for([self.line(LONG[:59])], P)
        p.keys("End")  # scrolls and rings the bell
        p.wait_for([self.line(LONG[41:])], P + 59)
        p.keys("Home", "Right", "Right")
        p.wait_for([self.line(LONG[:59])], P + 2)
        p.keys("Enter")
        self.assert_ended([self.line(LONG[:59]), "Result=" + LONG], 0)

    def test_scrolled_view_follows_left(self):
        p = self.pane
        p.type(LONG[:61])  # view starts at the third character
        p.wait_for([self.line(LONG[2:61])], P + 59)
        p.keys(*["Left"] * 59)  # to the left edge, no scrolling yet
        p.wait_for([self.line(LONG[2:61])], P)
        p.keys("Left")
        p.wait_for([self.line(LONG[1:60])], P)
        p.keys("Enter")
        self.assert_ended([self.line(LONG[1:60]), "Result=" + LONG[:61]], 0)

    def test_editing_in_the_middle(self):
        p = self.pane
        p.type("abcdefgh")
        p.keys("Left", "Left", "Left", "Left")  # before e
        p.wait_for([self.line("abcdefgh")], P + 4)
        p.keys("BSpace")  # d
        p.wait_for([self.line("abcefgh")], P + 3)
        p.keys("DC")  # e
        p.wait_for([self.line("abcfgh")], P + 3)
        p.keys("Right")
        p.type("XY")
        p.wait_for([self.line("abcfXYgh")], P + 6)
        p.keys("C-a", "C-f", "C-d", "C-e", "C-b", "C-h")  # Ctrl keys: delete b, then h's left neighbour g
        p.wait_for([self.line("acfXYh")], P + 5)
        p.keys("Enter")
        self.assert_ended([self.line("acfXYh"), "Result=acfXYh"], 0)

    def test_wide_characters(self):
        p = self.pane
        p.type("ab一二三cd")
        p.wait_for([self.line("ab一二三cd")], P + 10)
        p.keys("Left", "Left", "Left")  # before 三
        p.wait_for([self.line("ab一二三cd")], P + 6)
        p.keys("BSpace")
        p.wait_for([self.line("ab一三cd")], P + 4)
        p.type("x")
        p.wait_for([self.line("ab一x三cd")], P + 5)
        p.keys("DC")
        p.wait_for([self.line("ab一xcd")], P + 5)
        p.keys("Home", "Right", "Right", "Right")
        p.wait_for([self.line("ab一xcd")], P + 4)
        p.keys("Enter")
        self.assert_ended([self.line("ab一xcd"), "Result=ab一xcd"], 0)

    def test_wide_characters_scroll(self):
        p = self.pane
        # 29 of them fill 58 columns; the 30th scrolls the view by one.
        p.type(CJK[:29])
        p.wait_for([self.line(CJK[:29])], P + 58)
        p.type(CJK[29])
        p.wait_for([self.line(CJK[1:])], P + 58)
        p.keys("Home")
        p.wait_for([self.line(CJK[:29])], P)
        p.keys("End")
        p.wait_for([self.line(CJK[1:])], P + 58)
        p.keys("Enter")
        self.assert_ended([self.line(CJK[1:]), "Result=" + CJK], 0)

    def test_keys_that_do_nothing(self):
        p = self.pane
        p.type("abc")
        p.keys("C-c", "C-z", "Up", "Down", "Tab", "F1", "PPage", "C-u", "C-w", "Escape")
        p.type("d")  # shows up only after all of them were handled
        p.wait_for([self.line("abcd")], P + 4)
        self.assertTrue(p.key_mode())
        p.keys("Enter")
        self.assert_ended([self.line("abcd"), "Result=abcd"], 0)

    def test_ctrl_backslash_ends_with_status_2(self):
        p = self.pane
        p.type("abc")
        p.wait_for([self.line("abc")], P + 3)
        p.keys("C-\\")
        self.assert_ended([self.line("abc")], 2)

    def test_sigint_ends_with_status_2(self):
        p = self.pane
        p.type("abc")
        p.wait_for([self.line("abc")], P + 3)
        os.kill(p.pid(), signal.SIGINT)
        self.assert_ended([self.line("abc")], 2)


def main():
    global DEMO
    if len(sys.argv) < 2:
        sys.exit("usage: demo_tmux_test.py PATH-TO-tamro-demo [unittest arguments]")
    DEMO = os.path.abspath(sys.argv.pop(1))
    if shutil.which("tmux") is None:
        sys.exit("demo_tmux_test: tmux is not installed (Debian: apt-get install tmux); it is needed to test the demo")
    unittest.main()


if __name__ == "__main__":
    main()

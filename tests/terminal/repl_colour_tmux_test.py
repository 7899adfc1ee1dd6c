#!/usr/bin/env python3
"""tamro-repl's colour in a real terminal: with colour on, tmux's pane
(capture-pane -e) shows SGR only around the command words, and the pane
without its attributes is the same as with --colour=never; the bytes the
program writes on a pseudo-terminal hold no escape but SGR (and bracketed
paste's mode, which tamro-repl turns on); with TERM=dumb, NO_COLOR set,
--colour=never, or on a pipe, no SGR at all (and on a pipe no escape).

Usage: repl_colour_tmux_test.py PATH-TO-tamro-repl [unittest arguments]
"""

import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402

REPL = ""  # set from the command line
TYPED = "say hello to his"  # the last word completed below
LINE = "> say hello to history quit"
SGR = re.compile(rb"\x1b\[[0-9;]*m")
PASTE_MODE = re.compile(rb"\x1b\[\?2004[hl]")


def bold_runs(styled):
    """The runs of text a capture-pane -e line shows with an attribute on
    (tmux follows a reset with the default colours, 39 and 49)."""
    runs, current, on = [], "", False
    for part in re.split(r"(\x1b\[[0-9;]*m)", styled):
        if not part.startswith("\x1b["):
            if on:
                current += part
            continue
        for p in part[2:-1].split(";"):
            if p in ("", "0", "22"):
                on = False
            elif p not in ("39", "49"):
                on = True
        if not on and current:
            runs.append(current)
            current = ""
    if current:
        runs.append(current)
    return runs


class ColourInTmux(unittest.TestCase):
    def pane(self, *args):
        d = tempfile.mkdtemp(prefix="tamro-colour-")
        self.addCleanup(shutil.rmtree, d, True)
        wrapper = os.path.join(d, "repl.sh")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nTERM=xterm-256color; export TERM; unset NO_COLOR\nexec '%s' %s\n"
                    % (REPL, " ".join(args)))
        os.chmod(wrapper, 0o755)
        pane = tmux.Pane(wrapper)
        self.addCleanup(pane.close)
        pane.wait_for([">"], 2)
        return pane

    def typed(self, pane, runs=("hello", "history", "quit")):
        pane.type(TYPED)
        pane.keys("Tab")
        pane.type("quit")
        pane.wait_for([LINE], len(LINE))
        # The last refresh may follow the last key's drawing by a little.
        end = time.monotonic() + tmux.DEADLINE
        while True:
            styled = pane.tmux("capture-pane", "-e", "-p").split("\n")[0]
            if bold_runs(styled) == list(runs) or time.monotonic() > end:
                return styled
            time.sleep(0.02)

    def test_sgr_only_around_the_words_and_the_same_pane_as_without(self):
        on = self.pane("--colour=always")
        styled = self.typed(on)
        self.assertEqual(bold_runs(styled), ["hello", "history", "quit"], repr(styled))
        self.assertEqual(re.sub(r"\x1b\[[0-9;]*m", "", styled).rstrip(), LINE)
        shown = on.screen()
        off = self.pane("--colour=never")
        self.typed(off, runs=())
        self.assertEqual(off.screen(), shown)
        self.assertNotIn("\x1b", off.tmux("capture-pane", "-e", "-p").split("\n")[0])


def written(args, env, keys):
    """The bytes tamro-repl writes on a pseudo-terminal while `keys` are typed."""
    pid, fd = pty.fork()
    if pid == 0:
        os.execve(REPL, [REPL, *args], env)
    out = b""

    def drain(seconds):
        nonlocal out
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([fd], [], [], 0.02)
            if ready:
                try:
                    out += os.read(fd, 4096)
                except OSError:
                    return

    drain(0.3)
    for k in keys:
        os.write(fd, k)
        drain(0.1)
    os.write(fd, b"\rquit\r")
    drain(0.5)
    end = time.monotonic() + tmux.DEADLINE
    while os.waitpid(pid, os.WNOHANG) == (0, 0):
        if time.monotonic() > end:
            os.kill(pid, 9)
            os.waitpid(pid, 0)
            raise AssertionError("tamro-repl did not end at quit: " + repr(out))
        drain(0.05)
    os.close(fd)
    return out


class ColourBytes(unittest.TestCase):
    KEYS = [b"say hello", b"\x01", b"\x06" * 5, b"\x0b", b"\x19", b"\x7f", b"o"]

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TMUX")}
        env["TERM"] = "xterm"
        env.update(extra)
        return {k: v for k, v in env.items() if v is not None}

    def test_only_sgr_with_colour_on(self):
        for args, env in ((["--colour=always"], self.env()), ([], self.env())):
            out = written(args, env, self.KEYS)
            self.assertIn(b"\x1b[1mhello\x1b[0m", out)
            rest = PASTE_MODE.sub(b"", SGR.sub(b"", out))
            self.assertNotIn(b"\x1b", rest, repr(out))
            # Plain again before each line feed and at the end.
            for line in out.split(b"\n")[:-1]:
                codes = SGR.findall(line)
                self.assertTrue(not codes or codes[-1] == b"\x1b[0m", repr(line))

    def test_no_colour_where_it_is_not_wanted(self):
        for args, env in (([], self.env(TERM="dumb")), ([], self.env(NO_COLOR="1")),
                          (["--colour=never"], self.env()), ([], self.env(TERM=None))):
            out = written(args, env, self.KEYS)
            self.assertIn(b"hello", out)
            self.assertNotIn(b"\x1b", PASTE_MODE.sub(b"", out), (args, env.get("TERM"), repr(out)))

    def test_no_escape_on_a_pipe(self):
        r = subprocess.run([REPL, "--colour=auto"], input=b"say hello\nquit\n", capture_output=True,
                           env=self.env(), timeout=tmux.DEADLINE)
        self.assertIn(b"hello", r.stdout)
        self.assertNotIn(b"\x1b", r.stdout)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    REPL = os.path.abspath(sys.argv.pop(1))
    unittest.main()

#!/usr/bin/env python3
"""The README's "What it looks like": the keys its text names, typed into
tamro-repl (as the README runs it, without --plain) in tmux, give the
transcript the README shows, the search line it describes and the history
file it prints.

Usage: readme_transcript_tmux_test.py PATH-TO-tamro-repl PATH-TO-README.md [unittest arguments]
"""

import os
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import demo_tmux_test as tmux  # noqa: E402

REPL = ""  # set from the command line
README = ""
COMMAND = "build/examples/tamro-repl/tamro-repl --history hist"

# What is typed, as the README says it: text between backquotes, key names
# bare; each line ends at Enter (or Ctrl+D). The search line is what the
# screen shows once `caf` is typed after Ctrl+R.
KEYS = [
    ["he", "Alt+?", "llo", "Enter"],
    ["café au lait", "Enter"],
    ["two words", "Ctrl+W", "things", "Enter"],
    ["Ctrl+R", "caf", "Enter"],
    ["Ctrl+D"],
]
TMUX_KEY = {"Alt+?": "M-?", "Enter": "Enter", "Ctrl+W": "C-w", "Ctrl+R": "C-r", "Ctrl+D": "C-d"}
SEARCH_LINE = "(search)'caf': café au lait"


def described(keys):
    """The README's sentence for `keys`: `text` or a key name, a line's keys
    separated by spaces and the lines by semicolons."""
    return "; ".join(" ".join(k if k in TMUX_KEY else f"`{k}`" for k in line) for line in keys) + "."


def section():
    with open(README, encoding="utf-8") as f:
        text = f.read()
    start = text.index("## What it looks like\n")
    return text[start:text.index("\n## ", start + 1)]


class ReadmeTranscript(unittest.TestCase):
    def test_the_keys_give_the_transcript(self):
        text = section()
        prose = " ".join(text.split())
        self.assertIn("Typed here: " + described(KEYS), prose)
        self.assertIn(f"the line showed `{SEARCH_LINE}`", prose)
        block = re.search(r"```console\n(.*?)```", text, re.S).group(1)
        expected = [line.rstrip() for line in block.splitlines()]
        self.assertEqual(expected[0], "$ " + COMMAND)

        work = tempfile.mkdtemp(prefix="tamro-readme-")
        self.addCleanup(shutil.rmtree, work, True)
        script = os.path.join(work, "transcript.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\ncd '{work}'\necho '$ {COMMAND}'\n'{REPL}' --history hist\n"
                    "echo '$ cat hist'\ncat hist\n")
        os.chmod(script, 0o755)
        pane = tmux.Pane(script)
        self.addCleanup(pane.close)
        pane.wait_for(expected[:1] + [">"], 2)
        # Keys typed before the terminal leaves line mode would be echoed by it.
        end = time.monotonic() + tmux.DEADLINE
        while not pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)
        for line in KEYS:
            # Each line typed once the prompt is there and the terminal in
            # key mode, as a person waits for it: keys typed between reads
            # would be echoed by the terminal itself.
            wait_until(pane, lambda s: s and s[-1] == ">" and pane.key_mode())
            for key in line:
                if key in TMUX_KEY:
                    pane.keys(TMUX_KEY[key])
                else:
                    pane.type(key)
                if key == "caf":
                    self.assertIn(SEARCH_LINE, wait_until(pane, lambda s: SEARCH_LINE in "\n".join(s)))
        pane.wait_for(expected + ["", "exit=0"])


def wait_until(pane, ready):
    """The screen once `ready(screen)` holds (or the last one after the deadline)."""
    end = time.monotonic() + tmux.DEADLINE
    while True:
        screen = pane.screen()
        if ready(screen) or time.monotonic() > end:
            return "\n".join(screen)
        time.sleep(0.02)


def main():
    global REPL, README
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    REPL, README = os.path.abspath(sys.argv[1]), sys.argv[2]
    del sys.argv[1:3]
    return 0 if unittest.main(exit=False).result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""line-server with two real telnet clients (Debian's telnet) in tmux.

usage: line_server_telnet_test.py LINE_SERVER

Each client's window width is its line's (NAWS), the client does not echo
what is typed a second time (WILL ECHO), completion and history work per
connection, and every line goes back to its own client. Skipped (77) when
telnet or tmux is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

SERVER = None
DEADLINE = 20.0


class Pane:
    """One tmux pane of `width` columns running telnet to the server."""

    def __init__(self, socket_name, port, width):
        self.tmux = ["tmux", "-L", socket_name, "-f", "/dev/null"]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(width), "-y", "20",
                                    "telnet 127.0.0.1 %d" % port], check=True)

    def keys(self, *keys):
        subprocess.run(self.tmux + ["send-keys"] + list(keys), check=True)

    def rows(self):
        out = subprocess.run(self.tmux + ["capture-pane", "-p"], check=True, capture_output=True, text=True).stdout
        return [r.rstrip() for r in out.split("\n")]

    def wait_for(self, pred, what):
        end = time.monotonic() + DEADLINE
        while True:
            rows = self.rows()
            if pred(rows):
                return rows
            if time.monotonic() > end:
                raise AssertionError("never saw %s:\n%s" % (what, "\n".join(rows)))
            time.sleep(0.05)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True)


class TelnetClients(unittest.TestCase):
    def setUp(self):
        self.server = subprocess.Popen([SERVER, "0"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        self.port = int(re.search(r"(\d+)\s*$", self.server.stdout.readline()).group(1))
        self.panes = []

    def tearDown(self):
        for p in self.panes:
            p.close()
        self.server.kill()
        self.server.wait()
        self.server.stdout.close()

    def client(self, width):
        p = Pane("tamro-line-server-%d-%d" % (os.getpid(), len(self.panes)), self.port, width)
        self.panes.append(p)
        p.wait_for(lambda rows: any(r == "> " or r == ">" for r in rows), "the prompt")
        return p

    def test_two_clients_each_with_its_width_history_and_completion(self):
        wide = self.client(100)
        narrow = self.client(40)
        wide.keys("hell", "Tab", "world", "Enter")
        narrow.keys("stat", "Tab", "Enter")
        wide.wait_for(lambda rows: "you said: hello world" in rows, "the wide client's echo")
        narrow.wait_for(lambda rows: "you said: status" in rows, "the narrow client's echo")
        self.assertFalse(any("status" in r for r in wide.rows()))
        self.assertFalse(any("hello" in r for r in narrow.rows()))
        # Typed once, shown once: the client does not echo on its own.
        self.assertFalse(any("hello worldhello" in r or "hhell" in r for r in wide.rows()))
        # Each line's view fits its client's window: a long line scrolls
        # within the width, never wrapping onto a second row.
        for pane, width in ((wide, 100), (narrow, 40)):
            pane.keys("x" * 150)
            rows = pane.wait_for(lambda rows: any(r.startswith("> xxxx") and len(r) >= width - 3 for r in rows),
                                 "a full row of x")
            self.assertTrue(all(len(r) < width for r in rows if r.startswith("> ")), rows)
            self.assertFalse(any(r.startswith("x") for r in rows), "the line wrapped")
            pane.keys("C-u")
        # Up brings back the client's own last line.
        narrow.keys("Up", "Enter")
        narrow.wait_for(lambda rows: sum(r == "you said: status" for r in rows) == 2, "its own history")


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    if not shutil.which("telnet") or not shutil.which("tmux"):
        print("telnet or tmux is missing")
        sys.exit(77)
    unittest.main()

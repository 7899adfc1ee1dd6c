#!/usr/bin/env python3
"""Ctrl+C typed in a terminal while the Windows demo or tamro-repl reads a
line under Wine. Wine's console keeps the terminal's ISIG on, so the key
comes as SIGINT and then CTRL_C_EVENT: it must act as the key (the demo
ignores it, tamro-repl drops the line), not end the program.

Usage: ctrl_c_pty_test.py DEMO-WRAPPER REPL-WRAPPER [unittest arguments]
(each wrapper starts the program under the emulator).
"""

import os
import pty
import select
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "terminal"))
import empty_inputrc  # noqa: E402,F401  the machine's inputrc stays out

DEMO = ""
REPL = ""
TIMEOUT = 60  # seconds for Wine to start and the program to answer


class Session:
    """A program in a pseudo-terminal of its own."""

    def __init__(self, program):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(program, [program])
        self.output = b""

    def wait_for(self, text):
        """Reads output until it holds `text` (after what was seen before)."""
        start = len(self.output)
        deadline = time.monotonic() + TIMEOUT
        while text not in self.output[start:]:
            left = deadline - time.monotonic()
            if left <= 0 or not self.read(left):
                raise AssertionError(f"no {text!r} in {self.output!r}")

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.fd, 4096)
        except OSError:
            return False
        self.output += data
        return bool(data)

    def type(self, keys, settle=0.5):
        """Types `keys` once the program has had `settle` seconds to wait in its read."""
        time.sleep(settle)
        os.write(self.fd, keys)

    def status(self):
        """The exit status, once the program has ended."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                os.close(self.fd)
                return os.waitstatus_to_exitcode(status)
            self.read(0.1)
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        raise AssertionError(f"still running; output {self.output!r}")


class CtrlCInATerminal(unittest.TestCase):
    def test_demo_ignores_it(self):
        s = Session(DEMO)
        s.wait_for(b"tamro.ReadLine>")
        s.type(b"ab")
        s.wait_for(b"ab")
        s.type(b"\x03")
        s.type(b"c\r")
        s.wait_for(b"Result=abc")
        self.assertEqual(s.status(), 0)

    def test_repl_drops_the_line(self):
        s = Session(REPL)
        s.wait_for(b">")
        s.type(b"ab")
        s.wait_for(b"ab")
        s.type(b"\x03")
        s.wait_for(b">")  # a new prompt
        s.type(b"xy\r")
        s.wait_for(b"=> xy")
        s.type(b"quit\r")
        self.assertEqual(s.status(), 0)
        self.assertNotIn(b"=> abxy", s.output)


def main():
    global DEMO, REPL
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    DEMO, REPL = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:])


if __name__ == "__main__":
    main()

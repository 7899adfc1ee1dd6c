#!/usr/bin/env python3
"""line-server with scripted raw TCP clients.

usage: line_server_test.py LINE_SERVER

A client that hangs up (or resets) mid-line ends its editor's read with the
partial text, never as an entered line, and the server goes on; completion,
history and the reverse search work per connection; 200 clients at once,
some dropping at random (seeded), each get every line echoed back to them
and to no one else.
"""
import random
import re
import socket
import struct
import subprocess
import sys
import time
import unittest

SERVER = None
DEADLINE = 30.0


class Server:
    def __init__(self):
        self.proc = subprocess.Popen([SERVER, "0"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        first = self.proc.stdout.readline()
        self.port = int(re.search(r"(\d+)\s*$", first).group(1))
        self.log = []

    def read_log_until(self, pred):
        end = time.monotonic() + DEADLINE
        while not pred(self.log):
            if time.monotonic() > end:
                raise AssertionError("log never got there: %r" % self.log[-10:])
            line = self.proc.stdout.readline()
            if not line:
                raise AssertionError("the server ended: %r" % self.log[-10:])
            self.log.append(line.rstrip("\n"))

    def close(self):
        self.proc.kill()
        self.proc.wait()
        self.proc.stdout.close()


class Client:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.settimeout(DEADLINE)
        self.seen = b""
        self.number = int(self.wait_for(rb"Connection (\d+)\.").group(1))

    def wait_for(self, pattern):
        end = time.monotonic() + DEADLINE
        while True:
            m = re.search(pattern, self.seen)
            if m:
                return m
            if time.monotonic() > end:
                raise AssertionError("never saw %r in %r" % (pattern, self.seen[-200:]))
            data = self.sock.recv(65536)
            if not data:
                raise AssertionError("closed before %r" % pattern)
            self.seen += data

    def send(self, data):
        self.sock.sendall(data)

    def hang_up(self, reset=False):
        if reset:
            self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.sock.close()


class LineServer(unittest.TestCase):
    def setUp(self):
        self.server = Server()

    def tearDown(self):
        self.server.close()

    def test_a_hang_up_is_never_a_line_and_the_others_go_on(self):
        for reset in (False, True):
            a = Client(self.server.port)
            b = Client(self.server.port)
            b.send(b"rm -rf /tm")
            b.wait_for(rb"rm -rf /tm")
            b.hang_up(reset)
            self.server.read_log_until(lambda log: any(l.startswith("%d ended" % b.number) for l in log))
            a.send(b"still here\r")
            a.wait_for(rb"you said: still here")
            self.server.read_log_until(lambda log: "%d: still here" % a.number in log)
            self.assertNotIn("%d: rm -rf /tm" % b.number, self.server.log)
            self.assertIn("%d ended, having typed: rm -rf /tm" % b.number, self.server.log)
            a.hang_up()

    def test_completion_history_and_search_per_connection(self):
        a = Client(self.server.port)
        b = Client(self.server.port)
        a.send(b"hell\tworld\r")
        a.wait_for(rb"you said: hello world")
        b.send(b"status\r")
        b.wait_for(rb"you said: status")
        a.send(b"\x10\r")  # Ctrl+P: a's own last line
        a.seen = b""
        a.wait_for(rb"you said: hello world")
        b.send(b"\x12sta\r")  # Ctrl+R in b's own history
        b.seen = b""
        b.wait_for(rb"you said: status")
        self.server.read_log_until(lambda log: log.count("%d: hello world" % a.number) == 2)
        self.server.read_log_until(lambda log: log.count("%d: status" % b.number) == 2)
        self.assertNotIn("%d: status" % a.number, self.server.log)
        self.assertNotIn("%d: hello world" % b.number, self.server.log)
        a.hang_up()
        b.hang_up()

    def test_two_hundred_clients_some_dropping(self):
        rng = random.Random(27)
        clients = [Client(self.server.port) for _ in range(200)]
        sent = {c.number: [] for c in clients}
        dropped = {}
        for round_ in range(3):
            for c in clients:
                if c.number in dropped:
                    continue
                text = "c%d line %d %s" % (c.number, round_, "x" * rng.randrange(0, 40))
                if rng.random() < 0.05:
                    half = text[: rng.randrange(1, len(text))]
                    c.send(half.encode())
                    c.hang_up(reset=rng.random() < 0.5)
                    dropped[c.number] = half
                    continue
                c.send(text.encode() + b"\r")
                sent[c.number].append(text)
        for c in clients:
            if c.number in dropped:
                continue
            for text in sent[c.number]:
                c.wait_for(re.escape(b"you said: " + text.encode()))
            other = re.findall(rb"you said: c(\d+) ", c.seen)
            self.assertTrue(all(int(n) == c.number for n in other), c.number)
        wanted = sum(len(v) for v in sent.values())
        self.server.read_log_until(
            lambda log: sum(1 for l in log if re.match(r"\d+: ", l)) >= wanted
            and sum(1 for l in log if " ended" in l) >= len(dropped))
        for number, lines in sent.items():
            logged = [l.split(": ", 1)[1] for l in self.server.log if l.startswith("%d: " % number)]
            self.assertEqual(logged, lines, number)
        for number in dropped:
            self.assertTrue(any(l.startswith("%d ended" % number) for l in self.server.log), number)
        for c in clients:
            if c.number not in dropped:
                c.hang_up()


if __name__ == "__main__":
    SERVER = sys.argv.pop(1)
    unittest.main()

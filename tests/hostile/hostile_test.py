#!/usr/bin/env python3
"""tamro-demo against hostile input and output: random bytes, input that ends
or breaks off mid-key, standard output closed or full, signals while a line is
edited on a pseudo-terminal, bursts of keys, and a run under valgrind.

    hostile_test.py --demo PATH --fake PATH [unittest arguments]

--fake names tamro_fake_line, which gives what the same bytes yield through
the in-memory console.
"""

import argparse
import fcntl
import os
import random
import select
import shutil
import signal
import subprocess
import sys
import termios
import threading
import time
import unittest

DEMO = ""
FAKE = ""
TIMEOUT = 60  # seconds; a run that takes longer hangs
PROMPT = b"tamro.ReadLine>"


def result_of(output):
    """The text of the demo's last Result line, as bytes."""
    start = output.rfind(b"Result=")
    if start < 0:
        raise AssertionError("no Result line in %r" % output[-200:])
    end = output.find(b"\n", start)
    if end < 0:
        raise AssertionError("the Result line does not end: %r" % output[start:start + 300])
    return output[start + len(b"Result="):end].rstrip(b"\r")


def run_demo(stdin_bytes=None, **popen):
    """Runs the demo with `stdin_bytes` on a pipe; (exit status, stdout)."""
    if stdin_bytes is not None:
        popen["stdin"] = subprocess.PIPE
    popen.setdefault("stdout", subprocess.PIPE)
    with subprocess.Popen([DEMO], **popen) as p:
        out, _ = p.communicate(stdin_bytes, timeout=TIMEOUT)
        return p.returncode, out


def fake_result(stdin_bytes):
    """What the bytes give through the in-memory console."""
    out = subprocess.run([FAKE], input=stdin_bytes, stdout=subprocess.PIPE, timeout=TIMEOUT, check=True).stdout
    return result_of(out)


def random_bytes(n, seed, drop=b""):
    rng = random.Random(seed)
    data = rng.randbytes(n)
    return data.translate(None, drop) if drop else data


# Editing keys as a terminal sends them, each with the key it is.
EDITING = [b"\x01", b"\x02", b"\x04", b"\x05", b"\x06", b"\x08", b"\x7f", b"\x1b[D", b"\x1b[C", b"\x1b[H",
           b"\x1b[F", b"\x1b[3~", b"\x1bOD", b"\x1bOC"]
TEXT = [b"a", b"b", b"x", b"Z", b"0", b" ", "\u4e00".encode(), "\u00e9".encode(), "e\u0301".encode(),
        "\U0001F600".encode()]


def key_burst(n, seed, keys):
    rng = random.Random(seed)
    return b"".join(rng.choice(keys) for _ in range(n))


class Stdin(unittest.TestCase):
    """Whatever arrives on standard input, the demo ends with a Result line."""

    def check_line(self, status, out):
        self.assertEqual(status, 0)
        text = result_of(out).decode("utf-8")  # strict: the line is valid UTF-8
        self.assertLessEqual(len(text), 255)
        return text

    def test_a_megabyte_of_random_bytes(self):
        data = random_bytes(1 << 20, seed=1)
        self.check_line(*run_demo(data))

    def test_a_megabyte_of_random_bytes_without_enter(self):
        # No CR or LF, so every byte is read and edited; the result is what
        # the in-memory console gives for the same bytes.
        data = random_bytes(1 << 20, seed=2, drop=b"\r\n")
        status, out = run_demo(data)
        self.check_line(status, out)
        self.assertEqual(result_of(out), fake_result(data))

    def test_input_that_ends(self):
        cases = [
            ("closed", None, "exec \"$0\" <&-", b""),
            ("/dev/null", None, "exec \"$0\" </dev/null", b""),
            ("empty pipe", b"", None, b""),
            ("mid escape sequence", b"ab\x1b[1;", None, b"ab"),
            ("after a lone ESC", b"ab\x1b", None, b"ab"),
            ("mid UTF-8 character", b"ab\xe4\xb8", None, "ab\ufffd\ufffd".encode()),
            ("mid a four-byte character", b"ab\xf0\x9f\x98", None, "ab\ufffd\ufffd\ufffd".encode()),
        ]
        for name, data, shell, want in cases:
            with self.subTest(name):
                if shell:
                    p = subprocess.run(["sh", "-c", shell, DEMO], stdout=subprocess.PIPE, timeout=TIMEOUT)
                    status, out = p.returncode, p.stdout
                else:
                    status, out = run_demo(data)
                self.assertEqual(status, 0)
                self.assertTrue(out.startswith(PROMPT), out)
                self.assertEqual(result_of(out), want)


class Stdout(unittest.TestCase):
    """Output that cannot be written is no reason to crash or hang."""

    def test_unwritable_output(self):
        cases = [
            ("closed", "exec \"$0\" >&-"),
            ("/dev/full", "exec \"$0\" >/dev/full"),
        ]
        for name, shell in cases:
            with self.subTest(name):
                p = subprocess.run(["sh", "-c", shell, DEMO], input=b"abc\x1b[D\x01\r", timeout=TIMEOUT)
                self.assertEqual(p.returncode, 0)

    def test_a_pipe_closed_by_the_reader(self):
        r, w = os.pipe()
        os.close(r)
        with subprocess.Popen([DEMO], stdin=subprocess.PIPE, stdout=w) as p:
            os.close(w)
            p.communicate(b"abc\r", timeout=TIMEOUT)
        self.assertEqual(p.returncode, 0)

    def test_a_reader_that_goes_away_mid_line(self):
        # Plenty to draw, and the reader leaves after the first few bytes.
        data = key_burst(200000, seed=3, keys=EDITING + TEXT)
        with subprocess.Popen([DEMO], stdin=subprocess.PIPE, stdout=subprocess.PIPE) as p:
            feeder = threading.Thread(target=self.feed, args=(p.stdin, data))
            feeder.start()
            p.stdout.read(100)
            p.stdout.close()
            status = p.wait(timeout=TIMEOUT)
            feeder.join(TIMEOUT)
        self.assertEqual(status, 0)

    @staticmethod
    def feed(pipe, data):
        try:
            pipe.write(data)
            pipe.close()
        except BrokenPipeError:
            pass


class Pty:
    """tamro-demo on the slave of a new pseudo-terminal, its controlling
    terminal; everything it writes is collected from the master."""

    def __init__(self, ignored=()):
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.stopping = False

        def child_setup():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for s in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(s, signal.SIG_IGN if s in ignored else signal.SIG_DFL)

        self.proc = subprocess.Popen([DEMO], stdin=self.slave, stdout=self.slave, stderr=self.slave,
                                     preexec_fn=child_setup)
        self.reader = threading.Thread(target=self.collect, daemon=True)
        self.reader.start()

    def collect(self):
        # Polls, so that stop() can end it: a thread blocked in read would
        # keep the master open after close().
        while not self.stopping:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.output += chunk

    def stop(self):
        self.stopping = True
        self.reader.join(TIMEOUT)

    def text(self):
        with self.lock:
            return bytes(self.output)

    def wait_until(self, what, test):
        deadline = time.monotonic() + TIMEOUT
        while not test():
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; output so far %r" % (what, self.text()[-300:]))
            if self.proc.poll() is not None:
                raise AssertionError("the demo ended (%s) while waiting for %s" % (self.proc.returncode, what))
            time.sleep(0.005)

    def settings(self):
        return termios.tcgetattr(self.slave)

    def start_editing(self):
        """Waits for the prompt and for key mode."""
        self.wait_until("the prompt", lambda: PROMPT in self.text())
        self.wait_until("key mode", lambda: not self.settings()[3] & termios.ICANON)

    def type(self, data):
        view = memoryview(data)
        while view:
            n = os.write(self.master, view)
            view = view[n:]

    def wait(self):
        """Waits for the demo to end and collects the rest of its output."""
        status = self.proc.wait(timeout=TIMEOUT)
        self.stop()
        if self.master is not None:
            while select.select([self.master], [], [], 0.1)[0]:
                try:
                    chunk = os.read(self.master, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                self.output += chunk
        return status

    def queued(self):
        """Bytes typed on the terminal that nobody has read yet."""
        return int.from_bytes(fcntl.ioctl(self.slave, termios.FIONREAD, b"\0\0\0\0"), sys.byteorder)

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.proc.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")  # utime + stime

    def hang_up(self):
        """The terminal goes away, as when its window is closed."""
        self.stop()
        os.close(self.slave)
        os.close(self.master)
        self.slave = self.master = None

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stop()
        if self.master is not None:
            os.close(self.slave)
            os.close(self.master)


class PtyCase(unittest.TestCase):
    def setUp(self):
        self.pty = Pty()
        self.addCleanup(self.pty.close)


class PtySignals(PtyCase):
    """A signal while a line is edited: the terminal's settings come back
    first, typed-ahead input stays, and the signal then has its effect."""

    def run_signal(self, sig, want):
        t = self.pty
        t.start_editing()
        t.type(b"ab\x1b[D")
        t.wait_until("the typed keys drawn", lambda: t.text().endswith(b"ab\b"))
        # Stop the demo, type ahead, and let the signal arrive as it resumes.
        os.kill(t.proc.pid, signal.SIGSTOP)
        _, status = os.waitpid(t.proc.pid, os.WUNTRACED)
        self.assertTrue(os.WIFSTOPPED(status))
        t.type(b"zz")
        deadline = time.monotonic() + TIMEOUT
        while t.queued() < 2 and time.monotonic() < deadline:
            time.sleep(0.005)
        self.assertEqual(t.queued(), 2)
        os.kill(t.proc.pid, sig)
        os.kill(t.proc.pid, signal.SIGCONT)
        self.assertEqual(t.wait(), want)
        self.assertEqual(t.settings(), t.before)
        # The restore discarded nothing: the typed-ahead keys are still there
        # for whoever reads the terminal next.
        self.assertEqual(t.queued(), 2)
        ready, _, _ = select.select([t.slave], [], [], 5)
        self.assertTrue(ready)
        self.assertEqual(os.read(t.slave, 16), b"zz")

    def test_sigint_exits_with_2(self):
        self.run_signal(signal.SIGINT, 2)

    def test_sigquit_exits_with_2(self):
        self.run_signal(signal.SIGQUIT, 2)

    def test_sigterm_kills(self):
        self.run_signal(signal.SIGTERM, -signal.SIGTERM)

    def test_sighup_kills(self):
        self.run_signal(signal.SIGHUP, -signal.SIGHUP)


class PtyHangUp(unittest.TestCase):
    """The terminal goes away while a line is edited: the demo does not
    hang or spin, whether SIGHUP ends it or is ignored (then input ends)."""

    def run_hang_up(self, ignored, want):
        t = Pty(ignored)
        self.addCleanup(t.close)
        t.start_editing()
        t.type(b"ab")
        t.wait_until("the typed keys drawn", lambda: t.text().endswith(b"ab"))
        t.hang_up()
        self.assertEqual(t.wait(), want)

    def test_sighup_ends_it(self):
        self.run_hang_up((), -signal.SIGHUP)

    def test_sighup_ignored(self):
        self.run_hang_up((signal.SIGHUP,), 0)


class PtyKeyMode(PtyCase):
    """While a line is edited the terminal is in key mode."""

    def test_key_mode_and_ctrl_c(self):
        t = self.pty
        t.start_editing()
        lflag = t.settings()[3]
        self.assertFalse(lflag & (termios.ECHO | termios.ICANON))
        # Ctrl+C arrives as a character, which the editor ignores.
        t.type(b"ab\x03c\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), b"abc")
        self.assertNotIn(b"^C", t.text())  # the driver echoed nothing
        self.assertEqual(t.settings(), t.before)

    def test_no_spinning_while_waiting(self):
        # Idle, and with a lone ESC waiting for the rest of a sequence.
        t = self.pty
        t.start_editing()
        t.type(b"ab\x1b")
        t.wait_until("the typed keys drawn", lambda: t.text().endswith(b"ab"))
        used = t.cpu_seconds()
        time.sleep(1)
        self.assertLess(t.cpu_seconds() - used, 0.2)
        t.type(b"c\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), b"abc")

    def test_ctrl_backslash_exits_with_2(self):
        t = self.pty
        t.start_editing()
        t.type(b"ab\x1c")
        self.assertEqual(t.wait(), 2)
        self.assertEqual(t.settings(), t.before)


def printable(n):
    """n distinct-looking ASCII characters, so a lost one shows."""
    s = b"".join(b"%d," % i for i in range(n))
    return s[:n]


class Burst(unittest.TestCase):
    """Thousands of keys at once lose nothing."""

    def test_pty_burst_of_text(self):
        t = Pty()
        self.addCleanup(t.close)
        t.start_editing()
        data = printable(8000)
        t.type(data + b"\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), data[:255])

    def test_pty_burst_with_editing_keys(self):
        t = Pty()
        self.addCleanup(t.close)
        t.start_editing()
        data = key_burst(6000, seed=4, keys=TEXT * 3 + EDITING)
        t.type(data + b"\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), fake_result(data + b"\r"))

    def test_pipe_burst(self):
        text = printable(8000)
        status, out = run_demo(text + b"\r")
        self.assertEqual(status, 0)
        self.assertEqual(result_of(out), text[:255])
        data = key_burst(20000, seed=5, keys=TEXT * 3 + EDITING)
        status, out = run_demo(data)
        self.assertEqual(status, 0)
        self.assertEqual(result_of(out), fake_result(data))


class Valgrind(unittest.TestCase):
    """One edited line under memcheck: no errors, no leaks."""

    def test_memcheck(self):
        valgrind = shutil.which("valgrind")
        if not valgrind:
            self.fail("valgrind is not installed (Debian: apt-get install valgrind)")
        data = b"hello\x1b[D\x1b[DXY\x7f\x01\x05 w\xe4\xb8\x80rld\x1b[3~\x02\x04" + printable(300) + b"\x01\x06\r"
        p = subprocess.run([valgrind, "-q", "--error-exitcode=1", "--leak-check=full", DEMO], input=data,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        self.assertEqual(p.returncode, 0, p.stderr.decode(errors="replace"))
        self.assertEqual(result_of(p.stdout), fake_result(data))


def main():
    global DEMO, FAKE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--fake", required=True)
    args, rest = parser.parse_known_args()
    DEMO, FAKE = os.path.abspath(args.demo), os.path.abspath(args.fake)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""tamro-demo against hostile input and output: random bytes, input that ends
or breaks off mid-key, standard output closed or full, signals while a line is
edited on a pseudo-terminal, bursts of keys, and a run under valgrind.

    hostile_test.py --demo PATH --fake PATH --caller PATH [unittest arguments]

--fake names tamro_fake_line, which gives what the same bytes yield through
the in-memory console; --caller names tamro_caller, a program that uses the
library in the ways its modes name (signal handlers, key functions, GetKey).
"""

import argparse
import fcntl
import os
import random
import resource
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
CALLER = ""
JOB_SHELL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "job_shell.py")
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

    def __init__(self, ignored=(), argv=None, stdout=None, controlling=True):
        self.master, self.slave = os.openpty()
        self.before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.lock = threading.Lock()
        self.stopping = False
        self.controlling = controlling
        self.proc = self.spawn(argv or [DEMO], ignored, stdout)
        self.reader = threading.Thread(target=self.collect, daemon=True)
        self.reader.start()

    def spawn(self, argv, ignored, stdout):
        def child_setup():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a signal that dumps core writes none
            os.setsid()
            if self.controlling:
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            for s in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
                signal.signal(s, signal.SIG_IGN if s in ignored else signal.SIG_DFL)

        out = self.slave if stdout is None else stdout
        return subprocess.Popen(argv, stdin=self.slave, stdout=out, stderr=self.slave, preexec_fn=child_setup)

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
        self.wait_for_key_mode()

    def key_mode(self):
        return not self.settings()[3] & termios.ICANON

    def wait_for_key_mode(self):
        self.wait_until("key mode", self.key_mode)

    def drawn(self, data):
        self.wait_until("%r drawn" % data, lambda: self.text().endswith(data))

    def type(self, data):
        view = memoryview(data)
        while view:
            n = os.write(self.master, view)
            view = view[n:]

    def wait(self):
        """Waits for the demo to end and collects the rest of its output."""
        status = self.proc.wait(timeout=TIMEOUT)
        self.drain()
        return status

    def drain(self):
        """Collects everything written so far, once the writer has ended."""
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

    def test_a_terminal_that_is_not_the_controlling_one(self):
        # No job control applies to it, and key mode is set as on any other.
        t = Pty(controlling=False)
        self.addCleanup(t.close)
        t.start_editing()
        t.type(b"ab\x03c\r")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), b"abc")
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


class JobShell(Pty):
    """A job-control shell (job_shell.py) on a new pseudo-terminal, running
    the demo as its job; the test gives it commands and reads its events."""

    def __init__(self, argv=None):
        super().__init__(argv=argv)
        self.job = None

    def spawn(self, argv, ignored, stdout):
        slave = self.slave

        def child_setup():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a signal that dumps core writes none
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        return subprocess.Popen([sys.executable, JOB_SHELL, str(slave)] + argv, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, pass_fds=(slave,), preexec_fn=child_setup)

    def send(self, command):
        self.proc.stdin.write(command.encode() + b"\n")
        self.proc.stdin.flush()

    def event(self):
        ready, _, _ = select.select([self.proc.stdout], [], [], TIMEOUT)
        if not ready:
            raise AssertionError("the shell reported nothing; output so far %r" % self.text()[-300:])
        return self.proc.stdout.readline().decode().split()

    def command(self, command):
        self.send(command)
        return self.event()

    def start(self, command="run"):
        words = self.command(command)
        assert words[0] == "started", words
        self.job = int(words[1])

    def close(self):
        if self.job:
            try:
                os.kill(self.job, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.proc.stdin.close()
        super().close()
        self.proc.stdout.close()


class JobControl(unittest.TestCase):
    """Stopped, continued and started in the background under a shell with
    job control: the terminal has the user's settings while the job is
    stopped, key mode comes back when it runs in the foreground, and the line
    goes on."""

    def shell(self):
        sh = JobShell()
        self.addCleanup(sh.close)
        return sh

    def finish_line(self, sh, want):
        sh.type(b"\x03\x1ac\r")  # Ctrl+C and Ctrl+Z are characters in key mode, not signals
        self.assertEqual(sh.event(), ["exited", "0"])
        sh.drain()
        self.assertEqual(result_of(sh.text()), want)
        self.assertEqual(sh.settings(), sh.before)

    def test_stop_signals(self):
        for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(signal.Signals(sig).name):
                sh = self.shell()
                sh.start()
                sh.start_editing()
                sh.type(b"ab")
                sh.drawn(b"ab")
                os.kill(sh.job, sig)
                self.assertEqual(sh.event(), ["stopped", str(int(sig))])
                self.assertEqual(sh.settings(), sh.before)  # given back before the stop
                sh.send("fg")
                sh.wait_for_key_mode()
                self.finish_line(sh, b"abc")

    def test_a_suspend_key(self):
        # The key stops the program as Ctrl+Z would under a shell; after fg
        # the line is drawn again on a row of its own and goes on.
        sh = JobShell(argv=[CALLER, "suspend"])
        self.addCleanup(sh.close)
        sh.start()
        sh.start_editing()
        sh.type(b"ab")
        sh.drawn(b"ab")
        sh.type(b"\x0f")
        self.assertEqual(sh.event(), ["stopped", str(int(signal.SIGTSTP))])
        self.assertEqual(sh.settings(), sh.before)
        sh.send("fg")
        sh.wait_for_key_mode()
        sh.drawn(b"ab\r\nab")
        self.finish_line(sh, b"abc")

    def test_sigstop_and_a_shell_that_restores_its_settings(self):
        # SIGSTOP cannot be caught; the shell puts its own settings back, as
        # bash does, and SIGCONT must set key mode again.
        sh = self.shell()
        sh.start()
        sh.start_editing()
        sh.type(b"ab")
        sh.drawn(b"ab")
        os.kill(sh.job, signal.SIGSTOP)
        self.assertEqual(sh.event(), ["stopped", str(int(signal.SIGSTOP))])
        self.assertEqual(sh.command("cooked"), ["ok"])
        sh.send("fg")
        sh.wait_for_key_mode()
        self.finish_line(sh, b"abc")

    def test_started_in_the_background(self):
        # The shell's line editor has the terminal when the job starts; the
        # job must not take those settings for the user's.
        sh = self.shell()
        self.assertEqual(sh.command("prompt"), ["ok"])
        sh.start("runbg")
        self.assertEqual(sh.command("wait")[0], "stopped")  # it tried to read (or set) the terminal
        self.assertEqual(sh.command("cooked"), ["ok"])
        sh.send("fg")
        sh.wait_for_key_mode()
        sh.type(b"abc\r")
        self.assertEqual(sh.event(), ["exited", "0"])
        sh.drain()
        self.assertEqual(result_of(sh.text()), b"abc")
        self.assertEqual(sh.settings(), sh.before)


class CallerSignals(unittest.TestCase):
    """tamro_caller's modes: the program's own signal handlers and key
    functions, and what the terminal looks like around them."""

    def caller(self, *args, stdout=None):
        t = Pty(argv=[CALLER] + list(args), stdout=stdout)
        self.addCleanup(t.close)
        return t

    def assert_ends(self, t, want, seconds=5):
        try:
            status = t.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.fail("still running; output so far %r" % t.text()[-300:])
        t.drain()
        self.assertEqual(status, want)
        self.assertEqual(t.settings(), t.before)

    def test_handler_that_resets_to_the_default_and_re_raises(self):
        t = self.caller("reraise")
        t.start_editing()
        t.type(b"ab")
        t.drawn(b"ab")
        os.kill(t.proc.pid, signal.SIGTERM)
        self.assert_ends(t, -signal.SIGTERM)

    def test_one_shot_handler_runs_once(self):
        t = self.caller("resethand")
        t.start_editing()
        os.kill(t.proc.pid, signal.SIGINT)
        t.wait_until("the handler", lambda: b"[caught]" in t.text())
        t.wait_for_key_mode()  # the handler returned: the line goes on
        os.kill(t.proc.pid, signal.SIGINT)  # the default effect this time
        self.assert_ends(t, -signal.SIGINT)
        self.assertEqual(t.text().count(b"[caught]"), 1)

    def test_handler_that_jumps_out(self):
        t = self.caller("longjmp")
        t.start_editing()
        t.type(b"ab")
        t.drawn(b"ab")
        os.kill(t.proc.pid, signal.SIGINT)
        t.wait_until("the second prompt", lambda: t.text().count(PROMPT) == 2)
        deadline = time.monotonic() + 5
        while not t.key_mode() and time.monotonic() < deadline:
            time.sleep(0.005)
        self.assertTrue(t.key_mode(), "the line after the jump is read in cooked mode")
        t.type(b"x\x03y\r")
        self.assert_ends(t, 0)
        self.assertEqual(result_of(t.text()), b"xy")

    def test_signals_that_end_the_process_by_default_give_the_terminal_back(self):
        for sig in (signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGVTALRM, signal.SIGPROF,
                    signal.SIGXCPU, signal.SIGRTMIN + 3):
            with self.subTest(signal=sig):
                t = self.caller("plain")
                t.start_editing()
                t.type(b"ab")
                t.drawn(b"ab")
                os.kill(t.proc.pid, sig)
                self.assert_ends(t, -sig)

    def test_printing_above_after_a_jump_out_of_a_handler(self):
        t = self.caller("jumpprint")
        t.start_editing()
        t.type(b"ab")
        t.drawn(b"ab")
        os.kill(t.proc.pid, signal.SIGINT)
        t.wait_until("the second prompt", lambda: t.text().count(PROMPT) == 2)
        t.type(b"x\r")
        self.assert_ends(t, 0)
        out = t.text()
        self.assertIn(b"[after the jump]\r\n" + PROMPT, out)  # no line being read: the text alone
        self.assertEqual(result_of(out), b"x")

    def test_an_exception_nobody_catches_gives_the_terminal_back(self):
        t = self.caller("throw")
        t.start_editing()
        t.type(b"a\x0f")
        self.assert_ends(t, -signal.SIGABRT)

    def test_a_key_function_that_closes_standard_input(self):
        t = self.caller("close0")
        t.start_editing()
        t.type(b"a\x0f")
        self.assert_ends(t, 0)  # input has ended: the line is what was typed
        self.assertEqual(result_of(t.text()), b"a")

    def test_a_child_forked_in_a_key_function_may_print_and_read(self):
        t = self.caller("forkprint")
        t.start_editing()
        t.type(b"a\x0fb\r")
        self.assert_ends(t, 0)
        out = t.text()
        self.assertIn(b"[child]", out)
        self.assertIn(b"[child read ]", out)
        self.assertEqual(result_of(out), b"ab")

    def test_other_threads_print_after_a_jump_out_of_a_key_function(self):
        t = self.caller("jumpkey")
        t.start_editing()
        t.type(b"a\x0f")  # jumps back before the prompt; a thread starts printing
        t.wait_until("the second prompt", lambda: t.text().count(PROMPT) == 2)
        t.wait_until("ticks while the second line is read",
                     lambda: t.text().split(PROMPT)[-1].count(b"[tick]") >= 3)
        t.type(b"z\r")
        self.assert_ends(t, 0)
        self.assertEqual(result_of(t.text()), b"z")

    def test_exit_while_another_thread_prints_above(self):
        for _ in range(10):
            r = subprocess.run([CALLER, "exitprint"], stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
            self.assertEqual(r.returncode, 0, r.stderr[-500:])

    def test_handler_installed_during_the_line_stays(self):
        t = self.caller("install")
        t.start_editing()
        t.type(b"a\x0fb\r")
        self.assert_ends(t, 0)
        self.assertIn(b"[handler kept]", t.text())

    def test_nested_line_keeps_key_mode_for_the_outer_one(self):
        t = self.caller("nested")
        t.start_editing()
        t.type(b"a\x0fin\r\x14b\r")
        self.assert_ends(t, 0)
        out = t.text()
        self.assertIn(b"[inner=in]", out)
        self.assertIn(b"[keys]", out)
        self.assertEqual(result_of(out), b"ab")

    def test_child_forked_in_a_key_function(self):
        # The child calls exit(): neither the terminal nor the drawing the
        # parent had not written yet are the child's.
        t = self.caller("fork")
        t.start_editing()
        t.type(b"\x0f\x14\r")
        self.assert_ends(t, 0)
        out = t.text()
        self.assertIn(b"[keys]", out)
        self.assertEqual(out.count(b"X"), 2, out)  # drawn once, and in the Result line
        self.assertEqual(result_of(out), b"X")

    def test_sigpipe_from_the_echo(self):
        # Standard output is a pipe whose reader goes away mid-line. A program
        # that leaves SIGPIPE alone dies of it, with the terminal given back;
        # one that ignores it (the demo) goes on without the echo.
        for name, argv, keys, want in (("default", [CALLER], b"a", -signal.SIGPIPE),
                                       ("ignored", [DEMO], b"abc\r", 0)):
            with self.subTest(name):
                r, w = os.pipe()
                t = Pty(argv=argv, stdout=w)
                self.addCleanup(t.close)
                os.close(w)
                t.wait_for_key_mode()
                os.close(r)
                t.type(keys)
                self.assert_ends(t, want)

    def test_signal_storm_during_an_escape_wait(self):
        # A 10 ms SIGALRM must not keep a lone ESC from timing out: after the
        # pause, "[D" is text, not the rest of "ESC [ D" (Left).
        t = self.caller("storm")
        t.start_editing()
        t.type(b"ab\x1b")
        t.drawn(b"ab")
        time.sleep(0.6)  # well past the 50 ms, even on a loaded machine
        t.type(b"[D\r")
        self.assert_ends(t, 0)
        self.assertEqual(result_of(t.text()), b"ab[D")

    def test_getkey_installs_signal_handlers_once(self):
        strace = shutil.which("strace")
        if not strace:
            self.fail("strace is not installed (Debian: apt-get install strace)")
        trace = os.path.join(os.environ.get("TMPDIR", "/tmp"), "tamro-getkey-%d.trace" % os.getpid())
        self.addCleanup(lambda: os.path.exists(trace) and os.remove(trace))
        keys = 20
        # LeakSanitizer cannot run under ptrace; the sanitizer build checks leaks elsewhere.
        t = Pty(argv=[strace, "-f", "-qq", "-e", "trace=rt_sigaction", "-E", "ASAN_OPTIONS=detect_leaks=0", "-o",
                      trace, CALLER, "getkey", str(keys)])
        self.addCleanup(t.close)
        for i in range(keys):
            t.wait_for_key_mode()
            t.type(b"a")
            t.wait_until("key %d" % i, lambda: t.text().count(b"[97]") > i)
        self.assert_ends(t, 0)
        with open(trace) as f:
            calls = sum(1 for line in f if "rt_sigaction(SIGINT," in line)
        self.assertLess(calls, keys, "signal handlers set per key")


class TypedAhead(unittest.TestCase):
    """What follows the Enter that ends the line stays for the next reader."""

    def test_on_a_terminal(self):
        t = Pty()
        self.addCleanup(t.close)
        t.start_editing()
        t.type(b"abc\rzz")
        self.assertEqual(t.wait(), 0)
        self.assertEqual(result_of(t.text()), b"abc")
        self.assertEqual(t.queued(), 2)
        self.assertEqual(os.read(t.slave, 16), b"zz")

    def test_on_a_pipe_and_a_file(self):
        data = b"abc\r\x1b[Dnext command\n"
        script = '"$0"; echo; cat'
        p = subprocess.run(["sh", "-c", script, DEMO], input=data, stdout=subprocess.PIPE, timeout=TIMEOUT)
        self.assertEqual(result_of(p.stdout), b"abc")
        self.assertTrue(p.stdout.endswith(b"\n\x1b[Dnext command\n"), p.stdout)
        with open(os.path.join(os.environ.get("TMPDIR", "/tmp"), "tamro-ahead-%d" % os.getpid()), "w+b") as f:
            self.addCleanup(os.remove, f.name)
            f.write(data)
            f.seek(0)
            p = subprocess.run(["sh", "-c", script, DEMO], stdin=f, stdout=subprocess.PIPE, timeout=TIMEOUT)
        self.assertTrue(p.stdout.endswith(b"\n\x1b[Dnext command\n"), p.stdout)


class Sequences(unittest.TestCase):
    """Line ends and escape sequences as they come from files and terminals."""

    def lines(self, data):
        out = subprocess.run([CALLER, "lines"], input=data, stdout=subprocess.PIPE, timeout=TIMEOUT,
                             check=True).stdout
        return [line.split(b"Result=", 1)[1].rstrip(b"\r") for line in out.split(b"\n") if b"Result=" in line]

    def test_crlf_files(self):
        self.assertEqual(self.lines(b"one\r\ntwo\r\n\r\nfour"), [b"one", b"two", b"", b"four"])
        self.assertEqual(self.lines(b"a\n\rb\r\r\nc"), [b"a", b"", b"b", b"", b"c"])

    def test_strings_and_reports_are_consumed_whole(self):
        cases = [
            ("OSC ended by BEL", b"a\x1b]0;title\x07b\r", b"ab"),
            ("OSC ended by ST", b"a\x1b]52;c;aGk=\x1b\\b\r", b"ab"),
            ("DCS", b"a\x1bP1$r0m\x1b\\b\r", b"ab"),
            ("APC, PM, SOS", b"a\x1b_x\x1b\\\x1b^y\x07\x1bXz\x1b\\b\r", b"ab"),
            ("X10 mouse report", b"a\x1b[M !!b\x1b[M\xff\x80\rc\r", b"abc"),
            ("rxvt Shift+Delete", b"ab\x1b[D\x1b[3$c\r", b"ac"),
        ]
        for name, data, want in cases:
            with self.subTest(name):
                status, out = run_demo(data)
                self.assertEqual(status, 0)
                self.assertEqual(result_of(out), want)

    def test_incomplete_sequences_time_out_on_a_terminal(self):
        for prefix in (b"\x1b[", b"\x1bO", b"\x1b[1;", b"\x1b]0;t"):
            with self.subTest(prefix):
                t = Pty()
                self.addCleanup(t.close)
                t.start_editing()
                t.type(b"ab" + prefix)
                t.drawn(b"ab")
                time.sleep(0.6)  # well past the 50 ms, even on a loaded machine
                t.type(b"c\r")
                self.assertEqual(t.wait(), 0)
                self.assertEqual(result_of(t.text()), b"abc")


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
    global DEMO, FAKE, CALLER
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--demo", required=True)
    parser.add_argument("--fake", required=True)
    parser.add_argument("--caller", required=True)
    args, rest = parser.parse_known_args()
    DEMO, FAKE, CALLER = os.path.abspath(args.demo), os.path.abspath(args.fake), os.path.abspath(args.caller)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()

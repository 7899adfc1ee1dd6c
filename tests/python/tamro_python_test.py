"""The Python module (bindings/python/tamro.py) over the shared library, in
a pseudo-terminal: a child process reads lines on its own terminal with
history, a completer and a key bound to a Python function, while this one
types at it and reads what it drew. Other children close the editor and
raise from inside its callbacks.

usage: tamro_python_test.py BINDINGS_DIR    (TAMRO_LIBRARY names the library,
TAMRO_SONAME its soname and TAMRO_VERSION the version it was built as)
Exits 77, for a skip, when there is no shared library to load.
"""
import io
import os
import pty
import select
import signal
import subprocess
import sys
import tempfile
import termios
import time
import traceback
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..",
                                                                           "bindings", "python"))
import tamro  # noqa: E402

SKIP = 77


def child(history_file):
    """Reads lines on this process's terminal until input ends, printing each."""
    editor = tamro.Editor()
    editor.bind_all()
    calls = []

    def complete(line, cursor):
        calls.append((line, cursor))
        word = line[:cursor].split(" ")[-1]
        return [c for c in ("status", "stash", "show") if c.startswith(word)]

    def shout(buffer):
        word = buffer.text[:buffer.cursor]
        buffer.editor.print_above(f"saw {word!r} at {buffer.cursor} of {len(buffer)}")
        buffer.delete(len(buffer) - buffer.cursor)
        buffer.cursor = 0
        buffer.delete(len(buffer))
        buffer.insert(word.upper())
        return tamro.ENTER if buffer.key[0] == tamro.ctrl("X") else tamro.CONTINUE

    editor.set_completion(complete)
    editor.bind_key(tamro.ctrl("T"), shout)
    editor.bind_key(tamro.ctrl("X"), shout)
    editor.add_history("git show")
    while True:
        line = editor.read_line("> ")
        editor.print(f"[{line.end.name} {line.text}]\n")
        if line.end == tamro.LineEnd.INPUT_ENDED:
            break
        if line.end == tamro.LineEnd.ENTERED:
            editor.add_history(line.text)
    editor.print(f"[completer {calls}]\n")
    editor.print(f"[saved {editor.save_history(history_file)}]\n")
    editor.close()


def closes_in_callbacks():
    """Closes the editor from a key function (which then goes on with its
    buffer) and from a completer, each in the middle of a line."""
    for how in ("key", "completer"):
        editor = tamro.Editor()

        def close(buffer):
            buffer.editor.close()
            buffer.insert("!")

        if how == "key":
            editor.bind_key(tamro.ctrl("Q"), close)
        else:
            editor.set_completion(lambda line, cursor, e=editor: e.close() or ["never"])
        line = editor.read_line("> ")
        print(f"[{how} {line.end.name} {line.text}]", flush=True)
        try:
            editor.read_line("> ")
        except tamro.TamroError:
            print("[closed]", flush=True)


def exits_in_callbacks():
    """sys.exit() in a key function and KeyboardInterrupt in a completer,
    each caught around read_line; then a line read as before."""
    editor = tamro.Editor()
    editor.bind_key(tamro.ctrl("Q"), lambda buffer: sys.exit(3))

    def interrupt(line, cursor):
        raise KeyboardInterrupt

    editor.set_completion(interrupt)
    for _ in range(2):
        try:
            line = editor.read_line("> ")
            print(f"[read on {line.end.name} {line.text}]", flush=True)
        except (SystemExit, KeyboardInterrupt) as e:
            print(f"[{type(e).__name__} {getattr(e, 'code', '')}]", flush=True)
    line = editor.read_line("> ")
    print(f"[{line.end.name} {line.text}]", flush=True)


def fails_in_callbacks():
    """A completer that gives a candidate and then raises: by default its
    traceback goes above the line on the terminal, or to a sys.stderr that is
    not it; then a key function that raises, with a handler set."""
    editor = tamro.Editor()

    def complete(line, cursor):
        yield "status"
        raise ValueError("no completions here")

    editor.set_completion(complete)
    line = editor.read_line("> ")
    print(f"[{line.end.name} {line.text}]", flush=True)
    sys.stderr = io.StringIO()
    line = editor.read_line("> ")
    caught, sys.stderr = sys.stderr.getvalue(), sys.__stderr__
    print(f"[{line.end.name} {line.text}] [stderr {caught.splitlines()[-1]}]", flush=True)
    seen = []
    editor.set_error_handler(seen.append)

    def fails(buffer):
        buffer.insert("x")
        raise KeyError("k")

    editor.bind_key(tamro.ctrl("T"), fails)
    line = editor.read_line("> ")
    print(f"[{line.end.name} {line.text}] [handled {[type(e).__name__ for e in seen]}]", flush=True)


class Child(unittest.TestCase):
    """Runs a child program on a pseudo-terminal of its own, typed at and read from here."""

    def start(self, program, *args):
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                program(*args)
                os._exit(0)
            except BaseException:
                traceback.print_exc()
                os._exit(1)
        self.seen = b""
        self.addCleanup(self.end_child)

    def end_child(self):
        os.close(self.master)
        if self.pid and os.waitpid(self.pid, os.WNOHANG) == (0, 0):  # a failed test's, still running
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)

    def exit_code(self):
        _, status = os.waitpid(self.pid, 0)
        self.pid = 0
        return os.waitstatus_to_exitcode(status)

    def wait_for(self, text, seconds=10):
        """Reads what the child draws until `text` has come (since the last wait)."""
        want = text.encode()
        deadline = time.monotonic() + seconds
        while want not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                self.fail(f"waited for {text!r}; the child drew {self.seen!r}")
            try:
                chunk = os.read(self.master, 4096)
            except OSError:  # the child is gone
                chunk = b""
            if not chunk:
                self.fail(f"the child ended before {text!r}; it drew {self.seen!r}")
            self.seen += chunk
        at = self.seen.index(want) + len(want)
        drawn, self.seen = self.seen[:at], self.seen[at:]
        return drawn

    def type(self, keys, seconds=10):
        """Types `keys` once the child's terminal is in key mode (no line
        editing, no echo), which the editor sets just after drawing its
        prompt: typed any sooner, the terminal's driver would take them."""
        deadline = time.monotonic() + seconds
        while termios.tcgetattr(self.master)[3] & (termios.ICANON | termios.ECHO):
            if time.monotonic() > deadline:
                self.fail(f"the child's terminal never left line mode; it drew {self.seen!r}")
            time.sleep(0.001)
        os.write(self.master, keys.encode())


class PythonModule(Child):
    def setUp(self):
        self.history = tempfile.mktemp(prefix="tamro-python-")
        self.start(child, self.history)

    def tearDown(self):
        if os.path.exists(self.history):
            os.remove(self.history)

    def test_lines_with_history_completion_and_a_key(self):
        self.wait_for("> ")
        self.type("git st\ttu\t\r")  # "st" to what status and stash share, then to status
        self.wait_for("[ENTERED git status]")
        self.wait_for("> ")
        self.type("\x12sh\r")  # the search finds the older entry
        self.wait_for("[ENTERED git show]")
        self.wait_for("> ")
        self.type("\x1b[A\x1b[A\r")  # two entries back
        self.wait_for("[ENTERED git status]")
        self.wait_for("> ")
        self.type("ab cd\x1b[D\x14")  # the Python key function: text, cursor, edits, print above
        self.wait_for("saw 'ab c' at 4 of 5")
        self.type("!\x18")  # and one that ends the line
        self.wait_for("[ENTERED AB C!]")
        self.wait_for("> ")
        self.type("gone\x03")
        self.wait_for("[CANCELLED ]")
        self.wait_for("> ")
        self.type("\x04")  # Ctrl+D on an empty line
        self.wait_for("[INPUT_ENDED ]")
        self.wait_for("[completer [('git st', 6), ('git statu', 9)]]")
        self.wait_for("[saved 5]")
        self.assertEqual(self.exit_code(), 0)
        with open(self.history, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), ["git show", "git status", "git show", "git status", "AB C!"])


class Callbacks(Child):
    def test_close_inside_a_callback_ends_the_line_and_closes_after_it(self):
        self.start(closes_in_callbacks)
        for how, keys in (("key", "ab\x11"), ("completer", "ab\t")):
            with self.subTest(how):
                self.wait_for("> ")
                self.type(keys)
                self.wait_for(f"[{how} STOPPED ]")
                self.wait_for("[closed]")
        self.assertEqual(self.exit_code(), 0)

    def test_exit_and_interrupt_end_the_read_and_propagate(self):
        self.start(exits_in_callbacks)
        self.wait_for("> ")
        self.type("abc\x11")
        self.wait_for("[SystemExit 3]")
        self.wait_for("> ")
        self.type("abc\t")
        self.wait_for("[KeyboardInterrupt ]")
        self.wait_for("> ")
        self.type("ok\r")
        self.wait_for("[ENTERED ok]")
        self.assertEqual(self.exit_code(), 0)

    def test_an_exception_goes_to_the_handler_and_the_key_acts_as_if_nothing_came(self):
        self.start(fails_in_callbacks)
        self.wait_for("> ")
        self.type("git st\t")
        drawn = self.wait_for("ValueError: no completions here")
        self.assertIn(b"Traceback (most recent call last)", drawn)
        self.wait_for("> git st")  # the line drawn again below it
        self.type("\r")
        self.wait_for("[ENTERED git st]")  # the candidate given before the raise not taken
        self.wait_for("> ")
        self.type("git st\t\r")
        drawn = self.wait_for("[ENTERED git st] [stderr ValueError: no completions here]")
        self.assertNotIn(b"Traceback", drawn)
        self.wait_for("> ")
        self.type("a\x14b\r")
        self.wait_for("[ENTERED axb] [handled ['KeyError']]")
        self.assertEqual(self.exit_code(), 0)


class SystemLibrary(unittest.TestCase):
    @unittest.skipUnless(sys.platform.startswith("linux") and os.environ.get("TAMRO_SONAME"),
                         "TAMRO_SONAME names the library's soname on Linux")
    def test_found_by_its_soname(self):
        """Without TAMRO_LIBRARY and with no library beside the module, the
        module asks the loader for the library by the soname it was built
        with, as it finds the system's."""
        library = os.environ["TAMRO_LIBRARY"]
        env = {k: v for k, v in os.environ.items() if k != "TAMRO_LIBRARY"}
        env["LD_LIBRARY_PATH"] = os.path.dirname(library)
        script = ("import sys; sys.path.insert(0, sys.argv[1]); import tamro; "
                  "print(tamro._library_path()); print(tamro.version())")
        out = subprocess.run([sys.executable, "-c", script, os.path.dirname(tamro.__file__)], env=env,
                             capture_output=True, text=True, check=True).stdout
        self.assertEqual(out.splitlines(), [os.environ["TAMRO_SONAME"], os.environ["TAMRO_VERSION"]])


class Errors(unittest.TestCase):
    def test_codes_become_exceptions(self):
        r, w = os.pipe()
        try:
            with tamro.Editor(r, w) as editor:
                with self.assertRaises(tamro.TamroError) as raised:
                    editor.view_width = 2
                self.assertEqual(raised.exception.code, -1)
                self.assertIn("at least 3", str(raised.exception))
                editor.view_width = tamro.FIT_TERMINAL
                self.assertEqual(editor.view_width, tamro.FIT_TERMINAL)
                editor.width_rule = tamro.WidthRule.TERMINAL
                self.assertEqual(editor.width_rule, tamro.WidthRule.TERMINAL)
                with self.assertRaises(tamro.TamroError):
                    editor.save_history(os.path.join(tempfile.gettempdir(), "no-such-directory", "history"))
        finally:
            os.close(r)
            os.close(w)


if __name__ == "__main__":
    try:
        tamro.load_library()
    except OSError as e:
        print(f"no shared library to load ({e}): skipped")
        sys.exit(SKIP)
    unittest.main()

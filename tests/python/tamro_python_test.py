"""The Python module (bindings/python/tamro.py) over the shared library, in
a pseudo-terminal: a child process reads lines on its own terminal with
history, a completer and a key bound to a Python function, while this one
types at it and reads what it drew.

usage: tamro_python_test.py BINDINGS_DIR    (TAMRO_LIBRARY names the library,
TAMRO_SONAME its soname and TAMRO_VERSION the version it was built as)
Exits 77, for a skip, when there is no shared library to load.
"""
import os
import pty
import select
import subprocess
import sys
import tempfile
import termios
import time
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


class PythonModule(unittest.TestCase):
    def setUp(self):
        self.history = tempfile.mktemp(prefix="tamro-python-")
        self.pid, self.master = pty.fork()
        if self.pid == 0:
            try:
                child(self.history)
                os._exit(0)
            except BaseException:
                import traceback
                traceback.print_exc()
                os._exit(1)
        self.seen = b""

    def tearDown(self):
        os.close(self.master)
        if os.path.exists(self.history):
            os.remove(self.history)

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
        _, status = os.waitpid(self.pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        with open(self.history, encoding="utf-8") as f:
            self.assertEqual(f.read().splitlines(), ["git show", "git status", "git show", "git status", "AB C!"])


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

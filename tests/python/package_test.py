"""The Python package as pip installs it (from the source tree, into a fresh
virtual environment): run with that environment's python, which imports
`tamro` from its site-packages. Programs using it run in a real terminal
(demo_tmux_test's Pane: a private tmux server) and the screen is read as a
person sees it: lines read with a completer, a line read under asyncio
while another task prints above it, a completer that raises.

usage: package_test.py [unittest arguments]
       package_test.py --program NAME    (the programs the tests run)
"""
import asyncio
import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "terminal"))
import demo_tmux_test as tmux  # noqa: E402

import tamro  # noqa: E402  (the installed package, never the source tree's module)

# ---- The programs, each run in the pane ----


def completing():
    """Reads lines with a completer, a hint and a long line capacity,
    printing each; input() says how the others end."""
    with tamro.Editor() as editor:
        editor.bind_all()
        editor.line_capacity = 400
        editor.completion_space = True
        editor.set_completion(lambda line, cursor: [c for c in ("status", "stash", "show")
                                                    if c.startswith(line[:cursor].split(" ")[-1])])
        editor.set_hinter(lambda line, cursor: "lo world" if line == "hel" else None)
        for _ in range(5):
            try:
                text = editor.input("> ")
                editor.print(f"[{len(text)} {text[:20]}]\n")
            except KeyboardInterrupt:
                editor.print("[interrupted]\n")
            except EOFError:
                editor.print("[eof]\n")
        for text in editor:  # the rest, until input ends
            editor.print(f"[iterated {text}]\n")
        editor.print("[done]\n")


def ticking():
    """Reads a line with read_line_async while a task prints above it every
    100 ms; then says what it read and how many ticks it printed."""
    async def main():
        with tamro.Editor() as editor:
            ticks = 0

            async def tick():
                nonlocal ticks
                while True:
                    await asyncio.sleep(0.1)
                    ticks += 1
                    editor.print_above(f"tick {ticks}")

            task = asyncio.create_task(tick())
            line = await editor.read_line_async("> ")
            task.cancel()
            editor.print(f"[{line.end.name} {line.text}] [ticks {'many' if ticks >= 5 else ticks}]\n")
            # A second read on the same editor, cancelled from outside.
            reading = asyncio.create_task(editor.read_line_async("again> "))
            await asyncio.sleep(0.3)
            reading.cancel()
            try:
                await reading
            except asyncio.CancelledError:
                editor.print(f"[cancelled, reading {bool(tamro.load_library().tamro_reading(editor._h))}]\n")
    asyncio.run(main())


def raising():
    """A completer that raises, on an editor whose output is stderr's terminal."""
    with tamro.Editor() as editor:
        def complete(line, cursor):
            raise LookupError("no words for " + line)
        editor.set_completion(complete)
        line = editor.read_line("> ")
        editor.print(f"[{line.end.name} {line.text}]\n")


PROGRAMS = {f.__name__: f for f in (completing, ticking, raising)}


# ---- The tests ----


class InTerminal(unittest.TestCase):
    def start(self, program):
        directory = tempfile.mkdtemp(prefix="tamro-package-")
        self.addCleanup(shutil.rmtree, directory, True)
        wrapper = os.path.join(directory, "run.sh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec '{sys.executable}' '{os.path.abspath(__file__)}' --program {program}\n")
        os.chmod(wrapper, 0o755)
        self.pane = tmux.Pane(wrapper)
        self.addCleanup(self.pane.close)
        self.wait_editing()

    def wait_editing(self):
        end = time.monotonic() + tmux.DEADLINE
        while not self.pane.key_mode():
            self.assertLess(time.monotonic(), end, "the terminal never left line mode")
            time.sleep(0.02)

    def settle(self, check, what):
        """Waits until check(screen) holds; fails showing the screen."""
        end = time.monotonic() + tmux.DEADLINE
        while True:
            screen = self.pane.screen()
            if check(screen):
                return screen
            if time.monotonic() > end:
                self.fail(f"{what}; the screen:\n" + "\n".join(screen))
            time.sleep(0.02)

    def test_lines_with_a_completer_input_and_iteration(self):
        self.start("completing")
        p = self.pane
        p.type("git st\t")
        p.wait_for(["> git sta"], 9)  # what status and stash share
        p.type("s\t")
        p.wait_for(["> git stash"], 12)  # one candidate: a space after it
        p.keys("Enter")
        p.wait_for(["> git stash", "[10 git stash ]", ">"], 2)
        p.type("hel")  # the hint after the line, the cursor before it; Right takes it
        shown = ["> git stash", "[10 git stash ]", "> hello world"]
        p.wait_for(shown, 5)
        p.keys("Right")
        p.wait_for(shown, 13)
        p.keys("Enter")
        self.settle(lambda s: "[11 hello world]" in s, "the hint taken into the line")
        p.type("x" * 300)  # past the default capacity of 255: the whole line
        p.keys("Enter")
        self.settle(lambda s: "[300 xxxxxxxxxxxxxxxxxxxx]" in s, "a 300-character line")
        p.keys("C-c")
        self.settle(lambda s: s[-2:] == ["[interrupted]", ">"], "Ctrl+C as KeyboardInterrupt")
        p.keys("C-d")
        self.settle(lambda s: s[-1:] == ["[eof]"], "Ctrl+D as EOFError")
        p.type("one")  # iterating over the editor: lines with no prompt
        p.keys("Enter")
        self.settle(lambda s: s[-2:] == ["one", "[iterated one]"], "iteration")
        p.keys("C-d")
        self.settle(lambda s: s[-1:] == ["[done]"] or "exit=0" in s, "the end of input ends the iteration")

    def test_asyncio_reads_a_line_while_a_task_prints_above_it(self):
        self.start("ticking")
        p = self.pane
        for c in "hello":
            p.type(c)
            time.sleep(0.15)
        # Ticks above, the line below them with what was typed, the cursor after it.
        screen = self.settle(lambda s: s and s[-1] == "> hello" and len(s) >= 4, "ticks above the line")
        self.assertTrue(all(line.startswith("tick ") for line in screen[:-1]), screen)
        self.assertEqual(p.cursor(), 7)
        p.keys("Enter")
        self.settle(lambda s: "[ENTERED hello] [ticks many]" in s, "the line read")
        self.settle(lambda s: "[cancelled, reading False]" in s, "a cancelled read")
        self.settle(lambda s: "exit=0" in s, "the program's end")

    def test_a_raising_completer_leaves_the_line_drawn(self):
        self.start("raising")
        p = self.pane
        p.type("book")
        p.wait_for(["> book"], 6)
        p.keys("Tab")
        # The traceback above the line, the line drawn again below it, the cursor where it was.
        screen = self.settle(lambda s: s[-1:] == ["> book"] and any("LookupError" in line for line in s),
                             "the traceback above the line")
        self.assertEqual(p.cursor(), 6)
        self.assertIn("Traceback (most recent call last):", screen)
        self.assertTrue(any("LookupError: no words for book" in line for line in screen), screen)
        p.type("s")
        p.keys("Enter")
        self.settle(lambda s: "[ENTERED books]" in s, "the line goes on after it")


class Installed(unittest.TestCase):
    def test_the_package_carries_its_library(self):
        here = os.path.dirname(tamro.__file__)
        self.assertTrue(here.startswith(sys.prefix), here)  # from the venv, not the source tree
        self.assertTrue(any(n.startswith("libtamro.so") for n in os.listdir(here)), os.listdir(here))
        self.assertNotIn("TAMRO_LIBRARY", os.environ)
        self.assertRegex(tamro.version(), r"^\d+\.\d+\.\d+$")


class Settings(unittest.TestCase):
    def setUp(self):
        self.editor = tamro.Editor(0, 1)
        self.addCleanup(self.editor.close)

    def test_values_out_of_range_raise_value_error_and_change_nothing(self):
        e = self.editor
        cases = [("history_capacity", 2**70), ("history_capacity", -1), ("line_capacity", 0),
                 ("line_capacity", tamro.MAX_LINE_CAPACITY + 1), ("view_width", 2), ("view_width", 2**40),
                 ("prompt_width", 2**31), ("width_rule", 2), ("bracketed_paste", 3), ("bracketed_paste", -1),
                 ("newline", 3), ("editing_mode", 2), ("colour", -1), ("bell_style", 3), ("key_sequence_timeout", 0),
                 ("key_sequence_timeout", tamro.MAX_KEY_SEQUENCE_TIMEOUT + 1), ("write_bound", -1),
                 ("write_bound", 2**31), ("completion_query_items", 2**31),
                 ("width_profile", tamro.WidthProfile(ambiguous_width=3)),
                 ("hint_style", tamro.Style(foreground=17)), ("prompt_style", tamro.Style(background=-1))]
        for name, value in cases:
            with self.subTest(name=name, value=value):
                before = getattr(e, name)
                with self.assertRaises(ValueError):
                    setattr(e, name, value)
                self.assertEqual(getattr(e, name), before)
        with self.assertRaises(TypeError):
            e.line_capacity = "400"

    def test_every_setting_keeps_what_it_is_given(self):
        e = self.editor
        values = {"history_capacity": 2**40, "line_capacity": tamro.MAX_LINE_CAPACITY, "view_width": tamro.FIT_TERMINAL,
                  "prompt_width": 7, "width_rule": tamro.WidthRule.TERMINAL, "bracketed_paste": tamro.Paste.LINE_ENDS,
                  "completion_space": True, "history_unique": True, "history_skip_space": True,
                  "redraw_on_resize": True, "short_drawing": False, "bell_when_full": True,
                  "newline": tamro.Newline.CRLF, "telnet": True, "write_bound": 250,
                  "width_profile": tamro.WidthProfile(join_zwj=True, ambiguous_width=2),
                  "jump_scroll": True, "bell_style": tamro.BellStyle.NONE, "key_sequence_timeout": 500,
                  "editing_mode": tamro.EditingMode.VI, "show_mode_in_prompt": True, "vi_ins_mode_string": "[ï]",
                  "vi_cmd_mode_string": "[c]", "emacs_mode_string": "", "completion_query_items": 100,
                  "page_completions": True, "show_all_if_ambiguous": True, "completion_ignore_case": True,
                  "colour": tamro.ColourMode.AUTO, "history_hints": True, "continuation_prompt": "... ",
                  "program_name": "py", "prompt_style": tamro.Style(bold=True, foreground=tamro.Colour.RED),
                  "hint_style": tamro.Style(), "description_style": tamro.Style(reverse=True,
                                                                                background=tamro.Colour.BLUE)}
        for name, value in values.items():
            with self.subTest(name=name):
                setattr(e, name, value)
                self.assertEqual(getattr(e, name), value)
        self.assertIsInstance(e.bracketed_paste, tamro.Paste)
        self.assertFalse(e.add_history(" hidden"))
        self.assertEqual([e.add_history(x) for x in ("a", "b", "a")], [True, True, True])
        self.assertEqual(e.history_size, 2)  # unique: the older "a" dropped
        e.write_bound = None
        self.assertIsNone(e.write_bound)

    def test_keys_by_name_and_an_inputrc(self):
        e = self.editor
        self.assertIn("end-of-line", tamro.key_function_names())
        e.bind_key('"\\C-t"', "beginning-of-line")
        e.bind_macro('"\\C-o"', "ok")
        with self.assertRaises(ValueError):
            e.bind_key('"\\C-t"', "no-such-function")
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "inputrc")
            with open(path, "w") as f:
                f.write("set completion-ignore-case on\nno such line\n")
            self.assertEqual([(m.line, m.file) for m in e.load_inputrc(path)], [(2, path)])
            self.assertTrue(e.completion_ignore_case)
            with self.assertRaises(tamro.TamroError):
                e.load_inputrc(os.path.join(directory, "missing"))


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--program":
        PROGRAMS[sys.argv[2]]()
    else:
        unittest.main()

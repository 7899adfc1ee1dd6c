"""tamro for Python: read one line at a time from a terminal, with history,
completion and key bindings, through the library's C interface (ctypes).

    import tamro
    editor = tamro.Editor()
    editor.bind_all()
    editor.set_completion(lambda line, cursor: ["status", "stash"])
    while (line := editor.read_line("> ")).end == tamro.LineEnd.ENTERED:
        editor.add_history(line.text)

The shared library is the one the TAMRO_LIBRARY environment variable names,
else one beside this file (libtamro.so, tamro.dll or libtamro.dylib), else
the system's (libtamro.so.0.2). Every string is str; the library speaks UTF-8.

Callbacks (a completer, a key function, a hinter, validator or highlighter)
run inside read_line, and nothing
they raise unwinds through the library:
- an Exception goes to the editor's error handler (set_error_handler), by
  default print_error: its traceback above the line, which is drawn again
  below it, where sys.stderr is the editor's terminal, else written to
  sys.stderr. The key then acts as if the callback had returned nothing: a
  completer's candidates are none, a key function goes on reading.
- SystemExit and KeyboardInterrupt (any BaseException that is not an
  Exception) end the line at once, with the terminal given back, and
  read_line raises them.
- close() inside a callback (or from another thread while a line is read)
  ends the line as STOPPED; the editor is freed when read_line returns, so
  the callback may go on using its buffer until it returns.

read_line returns a Line (text, end) and raises nothing for the ways a line
ends; input() and iterating over the editor are the Pythonic forms: input()
raises EOFError at the end of input and KeyboardInterrupt for Ctrl+C, and
`for line in editor` gives each entered line until input ends. In asyncio,
`await editor.read_line_async(prompt)` reads a line on the running loop.

A setting given a value out of its range raises ValueError (InvalidValue,
which is a TamroError too), never wraps.
"""
import ctypes
import enum
import glob
import os
import sys
import threading
import traceback
from typing import Callable, Iterable, Iterator, NamedTuple, Optional

__all__ = ["Editor", "Buffer", "Line", "LineEnd", "WidthRule", "TamroError", "Mod", "KeyCode", "ctrl",
           "FIT_TERMINAL", "CONTINUE", "ENTER", "load_library", "version", "InvalidValue", "Paste",
           "MAX_LINE_CAPACITY", "Newline", "EditingMode", "ColourMode", "BellStyle", "Colour", "Style",
           "WidthProfile", "InputrcMessage", "key_function_names", "MAX_KEY_SEQUENCE_TIMEOUT"]


class TamroError(Exception):
    """A call into the library failed; the message says what."""

    def __init__(self, code: int, message: str):
        super().__init__(message or f"tamro error {code}")
        self.code = code


class InvalidValue(TamroError, ValueError):
    """A value out of range, or a call that does not fit the editor's state
    (TAMRO_EINVAL)."""


class LineEnd(enum.IntEnum):
    ENTERED = 0
    CANCELLED = 1
    INPUT_ENDED = 2
    STOPPED = 3


class WidthRule(enum.IntEnum):
    FIXED = 0
    TERMINAL = 1


class Paste(enum.IntEnum):
    """What a terminal's bracketed paste does (Editor.bracketed_paste)."""
    OFF = 0  # a paste comes as typed keys
    LINE_SPACES = 1  # bracketed paste on: the paste is text, each line end a space
    LINE_ENDS = 2  # the same, each line end kept in the line


class Mod(enum.IntFlag):
    NONE = 0
    SHIFT = 1
    ALT = 2
    CTRL = 4


class KeyCode(enum.IntEnum):
    """Keys without a character, by virtual key code."""
    TAB = 0x09
    ENTER = 0x0D
    ESCAPE = 0x1B
    PAGE_UP = 0x21
    PAGE_DOWN = 0x22
    END = 0x23
    HOME = 0x24
    LEFT = 0x25
    UP = 0x26
    RIGHT = 0x27
    DOWN = 0x28
    INSERT = 0x2D
    DELETE = 0x2E
    F1 = 0x70


FIT_TERMINAL = 0
MAX_LINE_CAPACITY = 65535
MAX_KEY_SEQUENCE_TIMEOUT = 60000
CONTINUE = 0
ENTER = 1
_EINVAL = -1
_EFAIL = -4


def ctrl(c: str) -> str:
    """The character a terminal sends for Ctrl and `c`: ctrl("R") is "\\x12"."""
    return chr(ord(c) & 0x1F)


class Line(NamedTuple):
    text: str
    end: LineEnd


class Newline(enum.IntEnum):
    """The line end written for each line feed the editor draws."""
    LF = 0
    CRLF = 1
    AUTOMATIC = 2  # CR LF on a socket or a terminal that does not add the CR, else LF


class EditingMode(enum.IntEnum):
    EMACS = 0
    VI = 1


class ColourMode(enum.IntEnum):
    OFF = 0
    ON = 1
    AUTO = 2  # where the output is a terminal (TERM set, not "dumb") and NO_COLOR is unset


class BellStyle(enum.IntEnum):
    AUDIBLE = 0
    NONE = 1
    VISIBLE = 2  # a flash would need an escape sequence: rings as AUDIBLE does


class Colour(enum.IntEnum):
    DEFAULT = 0
    BLACK = 1
    RED = 2
    GREEN = 3
    YELLOW = 4
    BLUE = 5
    MAGENTA = 6
    CYAN = 7
    WHITE = 8
    BRIGHT_BLACK = 9
    BRIGHT_RED = 10
    BRIGHT_GREEN = 11
    BRIGHT_YELLOW = 12
    BRIGHT_BLUE = 13
    BRIGHT_MAGENTA = 14
    BRIGHT_CYAN = 15
    BRIGHT_WHITE = 16


class Style(NamedTuple):
    """How text is drawn with colour on; Style() is plain text."""
    bold: bool = False
    dim: bool = False
    underline: bool = False
    reverse: bool = False
    foreground: Colour = Colour.DEFAULT
    background: Colour = Colour.DEFAULT


class WidthProfile(NamedTuple):
    """How wide a grapheme cluster is drawn under WidthRule.TERMINAL;
    WidthProfile() is every code point on its own (the default)."""
    one_cell_per_cluster: bool = False
    join_zwj: bool = False
    join_regional_pairs: bool = False
    join_modifiers: bool = False
    vs16_widens: bool = False
    ambiguous_width: int = 1
    regional_indicator_width: int = 2
    spacing_jamo: bool = False


class InputrcMessage(NamedTuple):
    """A line of an inputrc that was not applied, and why."""
    file: str
    line: int
    text: str


class _Style(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in Style._fields]


class _WidthProfile(ctypes.Structure):
    _fields_ = [(n, ctypes.c_int) for n in WidthProfile._fields]


class _Line(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p), ("length", ctypes.c_size_t), ("end", ctypes.c_int)]


_COMPLETER = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_void_p)
_KEY_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_HINTER = ctypes.CFUNCTYPE(ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p)
_VALIDATOR = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_char_p, ctypes.c_void_p)
_HIGHLIGHTER = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_void_p)
_INPUTRC_MESSAGE = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_void_p)

# (name, result type, argument types) of every call used here.
_CALLS = [
    ("tamro_last_error", ctypes.c_char_p, []),
    ("tamro_version", ctypes.c_char_p, []),
    ("tamro_editor_new", ctypes.c_void_p, []),
    ("tamro_editor_new_handles", ctypes.c_void_p, [ctypes.c_ssize_t, ctypes.c_ssize_t]),
    ("tamro_editor_free", None, [ctypes.c_void_p]),
    ("tamro_read_line", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(_Line)]),
    ("tamro_stop", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_print", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_print_above", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_history_add", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_history_set_capacity", ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
    ("tamro_history_get_capacity", ctypes.c_size_t, [ctypes.c_void_p]),
    ("tamro_history_size", ctypes.c_size_t, [ctypes.c_void_p]),
    ("tamro_history_load", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]),
    ("tamro_history_save", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]),
    ("tamro_set_completion", ctypes.c_int, [ctypes.c_void_p, _COMPLETER, ctypes.c_void_p]),
    ("tamro_add_completion", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_bind_key", ctypes.c_int,
     [ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint32, ctypes.c_uint16, _KEY_FUNCTION, ctypes.c_void_p]),
    ("tamro_bind_all", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_buffer_text", ctypes.c_char_p, [ctypes.c_void_p]),
    ("tamro_buffer_length", ctypes.c_size_t, [ctypes.c_void_p]),
    ("tamro_buffer_cursor", ctypes.c_size_t, [ctypes.c_void_p]),
    ("tamro_buffer_key", None, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_uint32), ctypes.POINTER(ctypes.c_uint16),
                                ctypes.POINTER(ctypes.c_uint)]),
    ("tamro_buffer_insert", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_buffer_delete", ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t]),
    ("tamro_buffer_set_cursor", None, [ctypes.c_void_p, ctypes.c_size_t]),
    ("tamro_set_width_rule", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    ("tamro_get_width_rule", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_set_view_width", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    ("tamro_get_view_width", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_set_prompt_width", ctypes.c_int, [ctypes.c_void_p, ctypes.c_int]),
    ("tamro_get_prompt_width", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_start_line", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
    ("tamro_feed", ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(_Line)]),
    ("tamro_wait_handle", ctypes.c_ssize_t, [ctypes.c_void_p]),
    ("tamro_wake_in", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_reading", ctypes.c_int, [ctypes.c_void_p]),
    ("tamro_history_share", ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_size_t)]),
    ("tamro_history_file_status", ctypes.c_int, [ctypes.c_void_p, ctypes.POINTER(ctypes.c_size_t)]),
] + [(f"tamro_{verb}_{name}", ctypes.c_int if verb == "set" else result,
       [ctypes.c_void_p, arg] if verb == "set" else [ctypes.c_void_p])
     for name, arg, result in [("line_capacity", ctypes.c_size_t, ctypes.c_size_t)] + [
         (n, ctypes.c_int, ctypes.c_int) for n in ("bracketed_paste", "history_unique", "history_skip_space",
                                                   "redraw_on_resize", "short_drawing", "bell_when_full",
                                                   "completion_space")]
     for verb in ("set", "get")]

_E = ctypes.c_void_p
_CALLS += [
    ("tamro_set_width_profile", ctypes.c_int, [_E, ctypes.POINTER(_WidthProfile)]),
    ("tamro_get_width_profile", ctypes.c_int, [_E, ctypes.POINTER(_WidthProfile)]),
    ("tamro_set_hinter", ctypes.c_int, [_E, _HINTER, ctypes.c_void_p]),
    ("tamro_set_validator", ctypes.c_int, [_E, _VALIDATOR, ctypes.c_void_p]),
    ("tamro_set_highlighter", ctypes.c_int, [_E, _HIGHLIGHTER, ctypes.c_void_p]),
    ("tamro_add_span", ctypes.c_int, [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t, ctypes.POINTER(_Style)]),
    ("tamro_bind_keyseq", ctypes.c_int, [_E, ctypes.c_char_p, ctypes.c_char_p]),
    ("tamro_bind_macro", ctypes.c_int, [_E, ctypes.c_char_p, ctypes.c_char_p]),
    ("tamro_key_function_count", ctypes.c_size_t, []),
    ("tamro_key_function_name", ctypes.c_char_p, [ctypes.c_size_t]),
    ("tamro_load_inputrc", ctypes.c_int, [_E, ctypes.c_char_p, _INPUTRC_MESSAGE, ctypes.c_void_p]),
    ("tamro_load_user_inputrc", ctypes.c_int, [_E, _INPUTRC_MESSAGE, ctypes.c_void_p]),
] + [(f"tamro_{verb}_{name}", ctypes.c_int, [_E, ctypes.c_int] if verb == "set" else [_E])
     for name in ("newline", "telnet", "write_bound", "jump_scroll", "bell_style", "key_sequence_timeout",
                  "editing_mode", "show_mode_in_prompt", "completion_query_items", "page_completions",
                  "show_all_if_ambiguous", "completion_ignore_case", "colour", "history_hints")
     for verb in ("set", "get")
] + [(f"tamro_{verb}_{name}", ctypes.c_int, [_E, ctypes.POINTER(_Style)])
     for name in ("prompt_style", "hint_style", "description_style") for verb in ("set", "get")
] + [call for name in ("vi_ins_mode_string", "vi_cmd_mode_string", "emacs_mode_string", "continuation_prompt",
                       "program_name")
     for call in ((f"tamro_set_{name}", ctypes.c_int, [_E, ctypes.c_char_p]),
                  (f"tamro_get_{name}", ctypes.c_int, [_E, ctypes.c_char_p, ctypes.c_size_t]))]

_lib = None


def _library_path() -> Optional[str]:
    given = os.environ.get("TAMRO_LIBRARY")
    if given:
        return given
    here = os.path.dirname(os.path.abspath(__file__))
    for pattern in ("libtamro.so*", "tamro.dll", "libtamro*.dylib"):
        found = sorted(glob.glob(os.path.join(here, pattern)))
        if found:
            return found[0]
    if sys.platform == "win32":
        return "tamro.dll"
    # The soname carries the minor while the major version is 0.
    return "libtamro.dylib" if sys.platform == "darwin" else "libtamro.so.0.2"


def load_library(path: Optional[str] = None) -> ctypes.CDLL:
    """Loads the shared library (once): `path`, else as the module says.
    Raises OSError when it cannot be loaded."""
    global _lib
    if _lib is None or path is not None:
        lib = ctypes.CDLL(path or _library_path())
        for name, result, args in _CALLS:
            f = getattr(lib, name)
            f.restype = result
            f.argtypes = args
        _lib = lib
    return _lib


def _check(code: int) -> int:
    if code < 0:
        message = _lib.tamro_last_error().decode("utf-8", "replace")
        raise (InvalidValue if code == _EINVAL else TamroError)(code, message)
    return code


_SIZE_MAX = 2 ** (8 * ctypes.sizeof(ctypes.c_size_t)) - 1
_INT_MIN, _INT_MAX = -2 ** (8 * ctypes.sizeof(ctypes.c_int) - 1), 2 ** (8 * ctypes.sizeof(ctypes.c_int) - 1) - 1


def _in_range(value, low: int, high: int, what: str) -> int:
    """`value` as an int, checked to fit the C type before ctypes sees it
    (ctypes would wrap it): ValueError otherwise, TypeError for a non-integer."""
    if isinstance(value, bool) or not isinstance(value, int):
        if not hasattr(value, "__index__"):
            raise TypeError(f"{what} must be an int, not {type(value).__name__}")
    value = value.__index__()
    if not low <= value <= high:
        raise InvalidValue(_EINVAL, f"{what}: {value} is out of range ({low} to {high})")
    return value


def _size(value, what: str) -> int:
    return _in_range(value, 0, _SIZE_MAX, what)


def _int(value, what: str) -> int:
    return _in_range(value, _INT_MIN, _INT_MAX, what)


def _text(s: str) -> bytes:
    return s.encode("utf-8")


def _from_the_program(error: BaseException) -> None:
    """Drops the frames of this module that a traceback from a callback
    starts with: it starts where the program's own code raised."""
    tb = error.__traceback__
    while tb is not None and tb.tb_next is not None and tb.tb_frame.f_code.co_filename == __file__:
        tb = tb.tb_next
    error.__traceback__ = tb


class Buffer:
    """The line being edited, as a key callback sees it; valid only during
    the call. Positions count characters."""

    def __init__(self, handle, editor: "Editor"):
        self._h = handle
        self.editor = editor

    @property
    def text(self) -> str:
        return _lib.tamro_buffer_text(self._h).decode("utf-8", "replace")

    def __len__(self) -> int:
        return _lib.tamro_buffer_length(self._h)

    @property
    def cursor(self) -> int:
        return _lib.tamro_buffer_cursor(self._h)

    @cursor.setter
    def cursor(self, position: int) -> None:
        _lib.tamro_buffer_set_cursor(self._h, max(position, 0))

    @property
    def key(self):
        """The key being handled: (character or "", key code, modifiers)."""
        c, k, m = ctypes.c_uint32(), ctypes.c_uint16(), ctypes.c_uint()
        _lib.tamro_buffer_key(self._h, ctypes.byref(c), ctypes.byref(k), ctypes.byref(m))
        return (chr(c.value) if c.value else "", k.value, Mod(m.value))

    def insert(self, text: str) -> None:
        """Inserts `text` at the cursor, the cursor after it."""
        _check(_lib.tamro_buffer_insert(self._h, _text(text)))

    def delete(self, count: int) -> None:
        """Deletes `count` characters at the cursor."""
        _check(_lib.tamro_buffer_delete(self._h, count))


def _line_text(line: "_Line") -> str:
    """The text of a line read; the editor owns it, so it is taken at once."""
    return ctypes.string_at(line.text, line.length).decode("utf-8", "replace") if line.text else ""


def _candidates(complete, text: str, cursor: int) -> list:
    return [_text(c) for c in complete(text, cursor)]


class Editor:
    """An editor over the process's terminal, or over descriptors
    (`input`, `output`) of the caller's, which it does not close."""

    def __init__(self, input: Optional[int] = None, output: Optional[int] = None):
        load_library()
        if input is None and output is None:
            handle = _lib.tamro_editor_new()
        else:
            handle = _lib.tamro_editor_new_handles(input if input is not None else 0,
                                                   output if output is not None else 1)
        if not handle:
            raise TamroError(_EFAIL, _lib.tamro_last_error().decode("utf-8", "replace"))
        # The output it draws on: None for the process's console, else the descriptor or HANDLE.
        self._output = None if input is None and output is None else (output if output is not None else 1)
        self._callbacks = {}  # the C callbacks, kept alive while bound
        self._on_error = None  # set_error_handler's, None for print_error
        self._lock = threading.Lock()  # over _h, _reading and _closing
        self._reading = 0  # read_line calls under way, one inside another's callback counted too
        self._closing = False  # close() was called while a line was read
        self._raised = None  # what a callback raised that ends the read, for read_line to raise
        self._wake = None  # read_line_async's: feeds the line on its loop once it was stopped
        self._h = handle

    def close(self) -> None:
        """Frees the editor. While a line is read on it (inside one of its
        callbacks, or from another thread), the line ends as STOPPED and the
        editor is freed when read_line returns."""
        with self._lock:
            handle = self._h
            if not handle or self._closing:
                return
            if self._reading:
                self._closing = True
                _lib.tamro_stop(handle)
                self._woken()
                return
            self._h = None
        _lib.tamro_editor_free(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_h", None) and _lib is not None:
            self.close()

    # ---- Reading a line ----

    def read_line(self, prompt: str = "") -> Line:
        """Writes `prompt` and reads a line after it: how it ended, and its
        text. Raises the SystemExit or KeyboardInterrupt a callback raised,
        which ended the line."""
        handle = self._begin("read_line")
        line = _Line()
        try:
            code = _lib.tamro_read_line(handle, _text(prompt), ctypes.byref(line))
            text = _line_text(line) if code == 0 else ""
        finally:
            self._finish(handle)
        return self._result(code, text, line)

    def input(self, prompt: str = "") -> str:
        """Reads a line as the built-in input() does: its text, EOFError when
        input ends (or Ctrl+D on an empty line), KeyboardInterrupt for Ctrl+C
        (with bind_all). A line that close() or stop() ended raises EOFError
        too. The text typed before input ended is dropped."""
        return self._entered(self.read_line(prompt))

    def __iter__(self) -> Iterator[str]:
        """Each entered line, without a prompt, until input ends or the line
        is stopped; a cancelled line (Ctrl+C) is skipped."""
        return self.lines()

    def lines(self, prompt: str = "") -> Iterator[str]:
        """Each entered line after `prompt`, as iterating over the editor."""
        while True:
            line = self.read_line(prompt)
            if line.end == LineEnd.ENTERED:
                yield line.text
            elif line.end != LineEnd.CANCELLED:
                return

    async def read_line_async(self, prompt: str = "") -> Line:
        """read_line on the running asyncio loop: the line is read as its keys
        come, while the loop's other tasks run (and may print_above). On
        POSIX the loop watches the editor's input (add_reader) and feeds it
        to the editor on the loop's thread, where the callbacks run too. On
        Windows a thread of its own reads the line, and the callbacks run on
        it. Cancelling the task stops the line."""
        import asyncio
        loop = asyncio.get_running_loop()
        if sys.platform == "win32":
            try:
                return await asyncio.shield(loop.run_in_executor(None, self.read_line, prompt))
            except asyncio.CancelledError:
                if self._h:
                    _lib.tamro_stop(self._h)
                raise
        handle = self._begin("read_line_async")
        try:
            _check(_lib.tamro_start_line(handle, _text(prompt)))
        except BaseException:
            self._finish(handle)
            raise
        done = loop.create_future()
        fd = _lib.tamro_wait_handle(handle)
        timer = None
        line = _Line()

        def step() -> None:
            nonlocal timer
            if timer is not None:
                timer.cancel()
                timer = None
            if done.done():
                return
            try:
                code = _lib.tamro_feed(handle, ctypes.byref(line))
                if code == 0:
                    wake = _lib.tamro_wake_in(handle)
                    if wake >= 0:
                        timer = loop.call_later(wake / 1000, step)
                    return
                done.set_result((code, _line_text(line) if code == 1 else ""))
            except BaseException as e:  # nothing raised on the loop's callback may be lost
                done.set_exception(e)

        self._wake = lambda: loop.call_soon_threadsafe(step)
        loop.add_reader(fd, step)
        try:
            step()  # keys read ahead are there already
            code, text = await done
        except asyncio.CancelledError:
            _lib.tamro_stop(handle)
            _lib.tamro_feed(handle, ctypes.byref(line))  # the line ends here, the terminal given back
            raise
        finally:
            loop.remove_reader(fd)
            if timer is not None:
                timer.cancel()
            self._wake = None
            self._finish(handle)
        return self._result(0 if code == 1 else code, text, line)

    async def input_async(self, prompt: str = "") -> str:
        """input() on the running asyncio loop (see read_line_async)."""
        return self._entered(await self.read_line_async(prompt))

    @staticmethod
    def _entered(line: Line) -> str:
        if line.end == LineEnd.ENTERED:
            return line.text
        if line.end == LineEnd.CANCELLED:
            raise KeyboardInterrupt
        raise EOFError

    def _begin(self, what: str):
        """Counts a read as begun: the handle to read on."""
        with self._lock:
            handle = self._h
            if not handle or self._closing:
                raise TamroError(_EINVAL, f"{what}: the editor is closed")
            self._reading += 1
        return handle

    def _finish(self, handle) -> None:
        """Counts a read as ended, freeing the editor when close() waits for it."""
        with self._lock:
            self._reading -= 1
            free = self._closing and self._reading == 0
            if free:
                self._h, self._closing = None, False
        if free:
            _lib.tamro_editor_free(handle)

    def _result(self, code: int, text: str, line: "_Line") -> Line:
        raised, self._raised = self._raised, None
        if raised is not None:
            raise raised
        _check(code)
        return Line(text, LineEnd(line.end))

    def stop(self) -> bool:
        """Ends the line being read, from any thread: it ends as STOPPED."""
        stopped = _check(_lib.tamro_stop(self._h)) == 1
        self._woken()
        return stopped

    def _woken(self) -> None:
        """After a stop: a line read with read_line_async ends on its loop."""
        wake = self._wake
        if wake is not None:
            try:
                wake()
            except RuntimeError:  # the loop is closed
                pass

    def print(self, text: str) -> None:
        _check(_lib.tamro_print(self._h, _text(text)))

    def print_above(self, text: str) -> None:
        _check(_lib.tamro_print_above(self._h, _text(text)))

    # ---- History ----

    def add_history(self, line: str) -> bool:
        return _check(_lib.tamro_history_add(self._h, _text(line))) == 1

    @property
    def history_capacity(self) -> int:
        """The most entries kept (1000 by default), the oldest dropped first."""
        return _lib.tamro_history_get_capacity(self._h)

    @history_capacity.setter
    def history_capacity(self, entries: int) -> None:
        _check(_lib.tamro_history_set_capacity(self._h, _size(entries, "history_capacity")))

    @property
    def history_size(self) -> int:
        return _lib.tamro_history_size(self._h)

    def load_history(self, path: str) -> int:
        n = ctypes.c_size_t()
        _check(_lib.tamro_history_load(self._h, _text(os.fspath(path)), ctypes.byref(n)))
        return n.value

    def save_history(self, path: str) -> int:
        n = ctypes.c_size_t()
        _check(_lib.tamro_history_save(self._h, _text(os.fspath(path)), ctypes.byref(n)))
        return n.value

    def share_history(self, path: str) -> int:
        """Shares the history file at `path` with other editors and
        processes: loads it (the entries added are returned), then appends
        each line add_history adds to it at once. "" stops sharing.
        TamroError when it cannot be loaded."""
        n = ctypes.c_size_t()
        _check(_lib.tamro_history_share(self._h, _text(os.fspath(path)), ctypes.byref(n)))
        return n.value

    def history_file_status(self) -> int:
        """The lines not yet written to the shared file; TamroError, once for
        each failure, when appending to it has failed since the last call."""
        n = ctypes.c_size_t()
        _check(_lib.tamro_history_file_status(self._h, ctypes.byref(n)))
        return n.value

    # ---- Callbacks and their errors ----

    def set_error_handler(self, handler: Optional[Callable[[Exception], None]]) -> None:
        """handler(exception) is called with each Exception one of this
        editor's callbacks raises, while the line is read; None sets the
        default again, print_error. A SystemExit or KeyboardInterrupt the
        handler raises ends the line as one from the callback would; another
        exception from it goes to print_error."""
        self._on_error = handler

    def print_error(self, error: BaseException) -> None:
        """The default error handler: the traceback of `error` above the line,
        which is drawn again below it, where sys.stderr is the editor's
        terminal; else written to sys.stderr."""
        text = "".join(traceback.format_exception(type(error), error, error.__traceback__))
        if self._h and self._stderr_is_output():
            self.print_above(text)
        else:
            sys.stderr.write(text)
            sys.stderr.flush()

    def _stderr_is_output(self) -> bool:
        """Whether sys.stderr is the terminal the editor draws on."""
        try:
            err = sys.stderr.fileno()
            if not os.isatty(err):
                return False
            if sys.platform == "win32":  # a process has one console: is the output a console?
                import msvcrt
                out = msvcrt.get_osfhandle(1) if self._output is None else self._output
                mode = ctypes.c_ulong()
                return bool(ctypes.windll.kernel32.GetConsoleMode(ctypes.c_void_p(out), ctypes.byref(mode)))
            return os.path.samestat(os.fstat(err), os.fstat(1 if self._output is None else self._output))
        except (AttributeError, OSError, ValueError):  # no descriptor (a StringIO), or a closed one
            return False

    def _call(self, function, *args):
        """Runs a callback of the program's inside the library: (True, what it
        returned), or (False, None) when it raised, which nothing lets unwind
        through the library."""
        try:
            return True, function(*args)
        except Exception as e:
            _from_the_program(e)
            try:
                (self._on_error or self.print_error)(e)
            except Exception as again:
                try:
                    self.print_error(again)
                except Exception:  # sys.stderr itself failing: nowhere left to say it
                    pass
            except BaseException as ends:
                self._end_read(ends)
        except BaseException as e:
            _from_the_program(e)
            self._end_read(e)
        return False, None

    def _end_read(self, raised: BaseException) -> None:
        """Ends the line being read, for read_line to raise `raised`."""
        if self._raised is None:
            self._raised = raised
        _lib.tamro_stop(self._h)
        self._woken()

    # ---- Completion and keys ----

    def set_completion(self, complete: Optional[Callable[[str, int], Iterable[str]]]) -> None:
        """complete(line, cursor) gives the candidates for the word before
        the cursor (a character offset); None unbinds Tab. What it raises is
        handled as the module says: an Exception gives no candidates."""
        if complete is None:
            self._callbacks.pop("completion", None)
            _check(_lib.tamro_set_completion(self._h, _COMPLETER(), None))
            return

        def call(line, cursor, completions, _user):
            raw = ctypes.string_at(line)
            text = raw.decode("utf-8", "replace")
            chars = len(raw[:cursor].decode("utf-8", "replace"))
            # All taken before any is added: one that raises half way gives none.
            ok, candidates = self._call(_candidates, complete, text, chars)
            for candidate in candidates if ok else ():
                _lib.tamro_add_completion(completions, candidate)

        c = _COMPLETER(call)
        _check(_lib.tamro_set_completion(self._h, c, None))
        self._callbacks["completion"] = c

    def bind_key(self, key, function: Optional[Callable[[Buffer], Optional[int]]], modifiers: int = Mod.NONE) -> None:
        """Binds `key` (a one-character str, or a KeyCode for a key without
        one) with `modifiers` held to function(buffer), which returns ENTER to
        end the line (anything else, or an Exception it raises, goes on);
        None unbinds it. With `function` a key function's name ("end-of-line",
        key_function_names()), `key` is a key sequence in inputrc notation
        ('"\\C-t"', "Control-t") and is bound to it: ValueError when either
        cannot be bound."""
        if isinstance(function, str):
            if modifiers != Mod.NONE:
                raise InvalidValue(_EINVAL, "bind_key: a key sequence carries its own modifiers")
            _check(_lib.tamro_bind_keyseq(self._h, _text(key), _text(function)))
            return
        character, code = (ord(key), 0) if isinstance(key, str) else (0, int(key))
        slot = ("key", int(modifiers), character, code)
        if function is None:
            _check(_lib.tamro_bind_key(self._h, int(modifiers), character, code, _KEY_FUNCTION(), None))
            self._callbacks.pop(slot, None)
            return

        def call(handle, _user):
            ok, result = self._call(function, Buffer(handle, self))
            return ENTER if ok and result == ENTER else CONTINUE

        f = _KEY_FUNCTION(call)
        _check(_lib.tamro_bind_key(self._h, int(modifiers), character, code, f, None))
        self._callbacks[slot] = f

    def bind_all(self) -> None:
        """Ctrl+C, Ctrl+D, the history keys and search, kill and yank, word motion."""
        _check(_lib.tamro_bind_all(self._h))

    # ---- Hints, continuation rows and the highlighter ----

    def set_hinter(self, hint: Optional[Callable[[str, int], Optional[str]]]) -> None:
        """hint(line, cursor) gives the hint drawn after the line's end (the
        cursor a character offset), or None or "" for none; Right, End and
        Ctrl+F at the line's end take it. None drops the hinter. What it
        raises is handled as the module says: an Exception gives no hint."""
        if hint is None:
            self._callbacks.pop("hinter", None)
            _check(_lib.tamro_set_hinter(self._h, _HINTER(), None))
            return

        def call(line, cursor, _user):
            raw = ctypes.string_at(line)
            ok, text = self._call(hint, raw.decode("utf-8", "replace"), len(raw[:cursor].decode("utf-8", "replace")))
            if not ok or not text:
                return None
            # Kept until the next call: the library copies it as this returns.
            self._hint_text = ctypes.create_string_buffer(_text(str(text)))
            return ctypes.addressof(self._hint_text)

        h = _HINTER(call)
        _check(_lib.tamro_set_hinter(self._h, h, None))
        self._callbacks["hinter"] = h

    def set_validator(self, validate: Optional[Callable[[str], bool]]) -> None:
        """validate(input) says whether the input (its rows joined by "\\n")
        is complete: false makes Enter start a continuation row. None drops
        it. An Exception it raises goes to the error handler, and the input
        counts as complete."""
        if validate is None:
            self._callbacks.pop("validator", None)
            _check(_lib.tamro_set_validator(self._h, _VALIDATOR(), None))
            return

        def call(text, _user):
            ok, complete = self._call(validate, ctypes.string_at(text).decode("utf-8", "replace"))
            return 0 if ok and not complete else 1

        v = _VALIDATOR(call)
        _check(_lib.tamro_set_validator(self._h, v, None))
        self._callbacks["validator"] = v

    def set_highlighter(self, highlight: Optional[Callable[[str], Iterable[tuple]]]) -> None:
        """highlight(line) gives (begin, end, Style) spans of the line, in
        characters, drawn in their styles while colour is on. None drops it.
        An Exception it raises gives no spans."""
        if highlight is None:
            self._callbacks.pop("highlighter", None)
            _check(_lib.tamro_set_highlighter(self._h, _HIGHLIGHTER(), None))
            return

        def spans_of(text: str) -> list:
            at = [0]
            for ch in text:
                at.append(at[-1] + len(ch.encode("utf-8", "surrogatepass")))
            found = []
            for begin, end, style in highlight(text):
                begin, end = max(0, min(begin, len(text))), max(0, min(end, len(text)))
                found.append((at[begin], at[end], _Style(*(int(v) for v in Style(*style)))))
            return found

        def call(line, length, spans, _user):
            ok, found = self._call(spans_of, ctypes.string_at(line, length).decode("utf-8", "replace"))
            for begin, end, style in found if ok else ():
                _lib.tamro_add_span(spans, begin, end, ctypes.byref(style))

        f = _HIGHLIGHTER(call)
        _check(_lib.tamro_set_highlighter(self._h, f, None))
        self._callbacks["highlighter"] = f

    # ---- Keys by name and the inputrc ----

    def bind_macro(self, keyseq: str, text: str) -> None:
        """Binds the key `keyseq` names (inputrc notation) to a macro: `text`
        (a quoted sequence's notation, without the quotes) is typed in.
        ValueError when the key or the text cannot be bound."""
        _check(_lib.tamro_bind_macro(self._h, _text(keyseq), _text(text)))

    def load_inputrc(self, path: Optional[str] = None) -> list:
        """Reads an inputrc into the editor (None: the one a GNU Readline
        program reads, INPUTRC, else ~/.inputrc, else /etc/inputrc; none
        there reads nothing) and gives the InputrcMessage of each line it
        did not apply. TamroError when the file cannot be read."""
        messages = []

        def call(file, line, text, _user):
            messages.append(InputrcMessage(file.decode("utf-8", "replace"), line, text.decode("utf-8", "replace")))

        m = _INPUTRC_MESSAGE(call)
        if path is None:
            _check(_lib.tamro_load_user_inputrc(self._h, m, None))
        else:
            _check(_lib.tamro_load_inputrc(self._h, _text(os.fspath(path)), m, None))
        return messages

    # ---- Settings ----

    @property
    def width_rule(self) -> WidthRule:
        """How characters are measured (WidthRule.FIXED by default)."""
        return WidthRule(_lib.tamro_get_width_rule(self._h))

    @width_rule.setter
    def width_rule(self, rule: WidthRule) -> None:
        _check(_lib.tamro_set_width_rule(self._h, _int(rule, "width_rule")))

    @property
    def view_width(self) -> int:
        """The view's columns (at least 3), or FIT_TERMINAL; 60 by default."""
        return _lib.tamro_get_view_width(self._h)

    @view_width.setter
    def view_width(self, columns: int) -> None:
        _check(_lib.tamro_set_view_width(self._h, _int(columns, "view_width")))

    @property
    def prompt_width(self) -> int:
        """The columns of a prompt the program printed itself before the line."""
        return _lib.tamro_get_prompt_width(self._h)

    @prompt_width.setter
    def prompt_width(self, columns: int) -> None:
        _check(_lib.tamro_set_prompt_width(self._h, _int(columns, "prompt_width")))

    @property
    def line_capacity(self) -> int:
        """The most characters a line holds: 1 to MAX_LINE_CAPACITY (255 by
        default); a character typed into a full line is dropped."""
        return _lib.tamro_get_line_capacity(self._h)

    @line_capacity.setter
    def line_capacity(self, characters: int) -> None:
        _check(_lib.tamro_set_line_capacity(self._h, _in_range(characters, 1, MAX_LINE_CAPACITY, "line_capacity")))

    @property
    def bracketed_paste(self) -> Paste:
        """What a terminal's bracketed paste does (Paste.OFF by default)."""
        return Paste(_lib.tamro_get_bracketed_paste(self._h))

    @bracketed_paste.setter
    def bracketed_paste(self, paste: Paste) -> None:
        _check(_lib.tamro_set_bracketed_paste(self._h, _int(paste, "bracketed_paste")))

    def _flag(name: str, doc: str):
        get, set_ = f"tamro_get_{name}", f"tamro_set_{name}"
        return property(lambda self: bool(getattr(_lib, get)(self._h)),
                        lambda self, on: _check(getattr(_lib, set_)(self._h, 1 if on else 0)), doc=doc)

    completion_space = _flag("completion_space", "Whether the one candidate for a word is followed by a space "
                             "(off by default).")
    history_unique = _flag("history_unique", "Whether adding a line drops every earlier entry that is the same "
                           "(off by default).")
    history_skip_space = _flag("history_skip_space", "Whether add_history leaves out a line that starts with a "
                               "space (off by default).")
    redraw_on_resize = _flag("redraw_on_resize", "Whether the line is drawn again when the terminal's width "
                             "changes, with view_width FIT_TERMINAL (off by default).")
    short_drawing = _flag("short_drawing", "Whether the line is drawn with the fewest bytes that leave the same "
                          "screen (on by default).")
    bell_when_full = _flag("bell_when_full", "Whether a character that does not fit in a full line sounds the bell "
                           "(off by default).")

    def _enum(name: str, kind, doc: str):
        get, set_ = f"tamro_get_{name}", f"tamro_set_{name}"
        return property(lambda self: kind(getattr(_lib, get)(self._h)),
                        lambda self, v: _check(getattr(_lib, set_)(self._h, _int(v, name))), doc=doc)

    def _string(name: str, doc: str):
        get, set_ = f"tamro_get_{name}", f"tamro_set_{name}"

        def read(self) -> str:
            size = _check(getattr(_lib, get)(self._h, None, 0)) + 1
            out = ctypes.create_string_buffer(size)
            _check(getattr(_lib, get)(self._h, out, size))
            return out.value.decode("utf-8", "replace")

        return property(read, lambda self, text: _check(getattr(_lib, set_)(self._h, _text(text))), doc=doc)

    def _style(name: str, doc: str):
        get, set_ = f"tamro_get_{name}", f"tamro_set_{name}"

        def read(self) -> Style:
            out = _Style()
            _check(getattr(_lib, get)(self._h, ctypes.byref(out)))
            return Style(bool(out.bold), bool(out.dim), bool(out.underline), bool(out.reverse),
                         Colour(out.foreground), Colour(out.background))

        def write(self, style: Style) -> None:
            style = Style(*style)
            values = [_int(v, name) for v in style]
            _check(getattr(_lib, set_)(self._h, ctypes.byref(_Style(*values))))

        return property(read, write, doc=doc)

    telnet = _flag("telnet", "Telnet on an editor over a socket (off by default); once on, on for the connection.")
    jump_scroll = _flag("jump_scroll", "Whether the view scrolls by half its width when the cursor leaves it "
                        "(off by default).")
    show_mode_in_prompt = _flag("show_mode_in_prompt", "Whether the editing mode's string is drawn before the "
                                "prompt (off by default).")
    page_completions = _flag("page_completions", "Whether a listing taller than the terminal stops at --More-- "
                             "(off by default).")
    show_all_if_ambiguous = _flag("show_all_if_ambiguous", "Whether several candidates are listed at once rather "
                                  "than ringing first (off by default).")
    completion_ignore_case = _flag("completion_ignore_case", "Whether the candidates' common prefix ignores case "
                                   "(off by default).")
    history_hints = _flag("history_hints", "Whether the line is hinted from the history's newest entry that "
                          "starts with it (off by default).")
    newline = _enum("newline", Newline, "The line end written for each line feed drawn (Newline.AUTOMATIC for an "
                    "editor over descriptors, LF over the console).")
    editing_mode = _enum("editing_mode", EditingMode, "EditingMode.EMACS (the default) or VI.")
    colour = _enum("colour", ColourMode, "Whether lines are drawn in colour (ColourMode.OFF by default).")
    bell_style = _enum("bell_style", BellStyle, "What the bell does (BellStyle.AUDIBLE by default).")
    vi_ins_mode_string = _string("vi_ins_mode_string", "vi insert mode's mark, \"(ins)\" by default.")
    vi_cmd_mode_string = _string("vi_cmd_mode_string", "vi command mode's mark, \"(cmd)\" by default.")
    emacs_mode_string = _string("emacs_mode_string", "emacs mode's mark, \"@\" by default.")
    continuation_prompt = _string("continuation_prompt", "What each continuation row starts with (set_validator); "
                                  "\"\" by default.")
    program_name = _string("program_name", "The name an inputrc's $if tests; \"\" by default.")
    prompt_style = _style("prompt_style", "The prompt's Style with colour on (plain by default).")
    hint_style = _style("hint_style", "A hint's Style with colour on (dim by default).")
    description_style = _style("description_style", "A completion listing's descriptions' Style with colour on "
                               "(plain by default).")
    del _enum, _string, _style

    @property
    def completion_query_items(self) -> int:
        """At or above this many candidates a listing asks first; 0 or less
        (the default) never asks."""
        return _lib.tamro_get_completion_query_items(self._h)

    @completion_query_items.setter
    def completion_query_items(self, items: int) -> None:
        _check(_lib.tamro_set_completion_query_items(self._h, _int(items, "completion_query_items")))

    @property
    def key_sequence_timeout(self) -> int:
        """How long a lone ESC waits for the rest of a key, in milliseconds:
        1 to MAX_KEY_SEQUENCE_TIMEOUT, 50 by default."""
        return _lib.tamro_get_key_sequence_timeout(self._h)

    @key_sequence_timeout.setter
    def key_sequence_timeout(self, milliseconds: int) -> None:
        _check(_lib.tamro_set_key_sequence_timeout(
            self._h, _in_range(milliseconds, 1, MAX_KEY_SEQUENCE_TIMEOUT, "key_sequence_timeout")))

    @property
    def write_bound(self) -> Optional[int]:
        """The longest a write may wait for the output, in milliseconds, past
        which the output counts as gone; None (the default) for no bound."""
        bound = _lib.tamro_get_write_bound(self._h)
        return None if bound < 0 else bound

    @write_bound.setter
    def write_bound(self, milliseconds: Optional[int]) -> None:
        value = -1 if milliseconds is None else _in_range(milliseconds, 0, _INT_MAX, "write_bound")
        _check(_lib.tamro_set_write_bound(self._h, value))

    @property
    def width_profile(self) -> WidthProfile:
        """How wide a cluster is drawn under WidthRule.TERMINAL; the widths
        must be 1 or 2 (ValueError otherwise)."""
        out = _WidthProfile()
        _check(_lib.tamro_get_width_profile(self._h, ctypes.byref(out)))
        return WidthProfile(*(getattr(out, n) if n.endswith("width") else bool(getattr(out, n))
                              for n in WidthProfile._fields))

    @width_profile.setter
    def width_profile(self, profile: WidthProfile) -> None:
        profile = WidthProfile(*profile)
        values = [_int(v, "width_profile") for v in profile]
        _check(_lib.tamro_set_width_profile(self._h, ctypes.byref(_WidthProfile(*values))))
    del _flag


def key_function_names() -> list:
    """Every key function's name, GNU Readline's and tamro's, for bind_key."""
    lib = load_library()
    return [lib.tamro_key_function_name(i).decode() for i in range(lib.tamro_key_function_count())]


def version() -> str:
    return load_library().tamro_version().decode()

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
"""
import ctypes
import enum
import glob
import os
import sys
from typing import Callable, Iterable, NamedTuple, Optional

__all__ = ["Editor", "Buffer", "Line", "LineEnd", "WidthRule", "TamroError", "Mod", "KeyCode", "ctrl",
           "FIT_TERMINAL", "CONTINUE", "ENTER", "load_library", "version"]


class TamroError(Exception):
    """A call into the library failed; the message says what."""

    def __init__(self, code: int, message: str):
        super().__init__(message or f"tamro error {code}")
        self.code = code


class LineEnd(enum.IntEnum):
    ENTERED = 0
    CANCELLED = 1
    INPUT_ENDED = 2
    STOPPED = 3


class WidthRule(enum.IntEnum):
    FIXED = 0
    TERMINAL = 1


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
CONTINUE = 0
ENTER = 1


def ctrl(c: str) -> str:
    """The character a terminal sends for Ctrl and `c`: ctrl("R") is "\\x12"."""
    return chr(ord(c) & 0x1F)


class Line(NamedTuple):
    text: str
    end: LineEnd


class _Line(ctypes.Structure):
    _fields_ = [("text", ctypes.c_char_p), ("length", ctypes.c_size_t), ("end", ctypes.c_int)]


_COMPLETER = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_void_p)
_KEY_FUNCTION = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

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
]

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
        raise TamroError(code, _lib.tamro_last_error().decode("utf-8", "replace"))
    return code


def _text(s: str) -> bytes:
    return s.encode("utf-8")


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
            raise TamroError(-4, _lib.tamro_last_error().decode("utf-8", "replace"))
        self._h = handle
        self._callbacks = {}  # the C callbacks, kept alive while bound

    def close(self) -> None:
        if self._h:
            _lib.tamro_editor_free(self._h)
            self._h = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        if getattr(self, "_h", None) and _lib is not None:
            self.close()

    # ---- Reading a line ----

    def read_line(self, prompt: str = "") -> Line:
        line = _Line()
        _check(_lib.tamro_read_line(self._h, _text(prompt), ctypes.byref(line)))
        text = ctypes.string_at(line.text, line.length).decode("utf-8", "replace") if line.text else ""
        return Line(text, LineEnd(line.end))

    def stop(self) -> bool:
        """Ends the line being read, from any thread."""
        return _check(_lib.tamro_stop(self._h)) == 1

    def print(self, text: str) -> None:
        _check(_lib.tamro_print(self._h, _text(text)))

    def print_above(self, text: str) -> None:
        _check(_lib.tamro_print_above(self._h, _text(text)))

    # ---- History ----

    def add_history(self, line: str) -> bool:
        return _check(_lib.tamro_history_add(self._h, _text(line))) == 1

    @property
    def history_capacity(self) -> int:
        return _lib.tamro_history_get_capacity(self._h)

    @history_capacity.setter
    def history_capacity(self, entries: int) -> None:
        _check(_lib.tamro_history_set_capacity(self._h, entries))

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

    # ---- Completion and keys ----

    def set_completion(self, complete: Optional[Callable[[str, int], Iterable[str]]]) -> None:
        """complete(line, cursor) gives the candidates for the word before
        the cursor (a character offset); None unbinds Tab."""
        if complete is None:
            self._callbacks.pop("completion", None)
            _check(_lib.tamro_set_completion(self._h, _COMPLETER(), None))
            return

        def call(line, cursor, completions, _user):
            raw = ctypes.string_at(line)
            text = raw.decode("utf-8", "replace")
            chars = len(raw[:cursor].decode("utf-8", "replace"))
            try:
                for candidate in complete(text, chars):
                    _lib.tamro_add_completion(completions, _text(candidate))
            except Exception:  # an exception may not unwind through the library
                sys.excepthook(*sys.exc_info())

        c = _COMPLETER(call)
        _check(_lib.tamro_set_completion(self._h, c, None))
        self._callbacks["completion"] = c

    def bind_key(self, key, function: Optional[Callable[[Buffer], Optional[int]]], modifiers: int = Mod.NONE) -> None:
        """Binds `key` (a one-character str, or a KeyCode for a key without
        one) with `modifiers` held to function(buffer), which returns ENTER to
        end the line (anything else goes on); None unbinds it."""
        character, code = (ord(key), 0) if isinstance(key, str) else (0, int(key))
        slot = ("key", int(modifiers), character, code)
        if function is None:
            _check(_lib.tamro_bind_key(self._h, int(modifiers), character, code, _KEY_FUNCTION(), None))
            self._callbacks.pop(slot, None)
            return

        def call(handle, _user):
            try:
                return ENTER if function(Buffer(handle, self)) == ENTER else CONTINUE
            except Exception:
                sys.excepthook(*sys.exc_info())
                return CONTINUE

        f = _KEY_FUNCTION(call)
        _check(_lib.tamro_bind_key(self._h, int(modifiers), character, code, f, None))
        self._callbacks[slot] = f

    def bind_all(self) -> None:
        """Ctrl+C, Ctrl+D, the history keys and search, kill and yank, word motion."""
        _check(_lib.tamro_bind_all(self._h))

    # ---- Settings ----

    @property
    def width_rule(self) -> WidthRule:
        return WidthRule(_lib.tamro_get_width_rule(self._h))

    @width_rule.setter
    def width_rule(self, rule: WidthRule) -> None:
        _check(_lib.tamro_set_width_rule(self._h, int(rule)))

    @property
    def view_width(self) -> int:
        return _lib.tamro_get_view_width(self._h)

    @view_width.setter
    def view_width(self, columns: int) -> None:
        _check(_lib.tamro_set_view_width(self._h, columns))

    @property
    def prompt_width(self) -> int:
        return _lib.tamro_get_prompt_width(self._h)

    @prompt_width.setter
    def prompt_width(self, columns: int) -> None:
        _check(_lib.tamro_set_prompt_width(self._h, columns))


def version() -> str:
    return load_library().tamro_version().decode()

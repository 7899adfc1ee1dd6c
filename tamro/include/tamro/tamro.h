/* tamro's C interface: editors that read one line at a time from a terminal
 * or console, their history and its file, completion and key bindings
 * through callbacks, and the settings. Plain C (C99 and later); every
 * string is UTF-8 and NUL-terminated.
 *
 *   tamro_editor* e = tamro_editor_new();
 *   tamro_bind_all(e);
 *   tamro_line line;
 *   while (tamro_read_line(e, "> ", &line) == TAMRO_OK && line.end == TAMRO_ENTERED) {
 *     tamro_history_add(e, line.text);
 *     ...
 *   }
 *   tamro_editor_free(e);
 *
 * Errors: a call that fails returns a negative TAMRO_E... code (or NULL),
 * and tamro_last_error() then says what failed. Thread safety is the C++
 * Editor's: one thread at a time reads an editor's lines; tamro_print,
 * tamro_print_above, tamro_stop, the history calls and the settings may be
 * called from any thread, also while a line is read. */
#ifndef TAMRO_TAMRO_H
#define TAMRO_TAMRO_H

#include <stddef.h>
#include <stdint.h>

#include "tamro/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* NOLINTBEGIN(modernize-use-using): a C header has no using */

/* ---- Results and errors ---- */

enum {
  TAMRO_OK = 0,
  TAMRO_EINVAL = -1, /* a NULL editor or string, or a value out of range */
  TAMRO_ERANGE = -2, /* the text does not fit in the line */
  TAMRO_EFILE = -3,  /* a history file could not be read or written */
  TAMRO_EFAIL = -4   /* anything else: out of memory, a failure inside */
};

/* What the last call that failed on this thread said was wrong; "" before
 * any has failed. Valid until the next failing call on this thread. */
TAMRO_API const char* tamro_last_error(void);

/* The library's version, "major.minor.patch". */
TAMRO_API const char* tamro_version(void);

/* ---- Editors ---- */

typedef struct tamro_editor tamro_editor;

/* An editor over the process's console (standard input and output). NULL
 * on failure. */
TAMRO_API tamro_editor* tamro_editor_new(void);
/* An editor over descriptors (POSIX) or HANDLEs (Windows) of the caller's,
 * which it does not close. Key mode is set only where `input` is a terminal.
 * Its line ends are the output's own: CR LF on a socket or a terminal whose
 * output processing does not add the CR, else LF (Newline::Automatic). */
TAMRO_API tamro_editor* tamro_editor_new_handles(intptr_t input, intptr_t output);
/* Frees an editor made by the calls above; NULL is ignored. Not while one
 * of its lines is being read. */
TAMRO_API void tamro_editor_free(tamro_editor* editor);

/* ---- Reading a line ---- */

/* How a line ended. */
typedef enum tamro_line_end {
  TAMRO_ENTERED = 0,     /* Enter, or input ended after some text (the process's console only) */
  TAMRO_CANCELLED = 1,   /* Ctrl+C when bound (tamro_bind_all): the text is dropped */
  TAMRO_INPUT_ENDED = 2, /* input ended (with the text typed so far), or Ctrl+D (when bound) on an empty line */
  TAMRO_STOPPED = 3      /* tamro_stop: the text is dropped */
} tamro_line_end;

typedef struct tamro_line {
  const char* text; /* the line, without a line end; "" unless TAMRO_ENTERED
                       or TAMRO_INPUT_ENDED (the text typed so far). Owned by
                       the editor: valid until its next read or free */
  size_t length;    /* its bytes */
  tamro_line_end end;
} tamro_line;

/* Writes `prompt` (NULL for none) and reads one line after it into `*line`.
 * The terminal's echo and line editing are off while the line is read and
 * come back as they were. */
TAMRO_API int tamro_read_line(tamro_editor* editor, const char* prompt, tamro_line* line);

/* Ends the line being read, from any thread: it ends as TAMRO_STOPPED at
 * once. 1 when a line was stopped, 0 when none was being read. */
TAMRO_API int tamro_stop(tamro_editor* editor);

/* Writes `text` at once, after whatever the editor has drawn. */
TAMRO_API int tamro_print(tamro_editor* editor, const char* text);
/* Writes `text` and a line feed above the line being read, which is drawn
 * again below it; with no line being read, writes the text and a line feed. */
TAMRO_API int tamro_print_above(tamro_editor* editor, const char* text);

/* ---- Reading a line inside the program's own event loop ----
 *
 *   tamro_start_line(e, "> ");
 *   do {
 *     wait until tamro_wait_handle(e) is readable, or tamro_wake_in(e)
 *     milliseconds pass (when it is not negative);
 *   } while (tamro_feed(e, &line) == 0);
 */

/* Writes `prompt` (NULL for none) and starts a line as tamro_read_line
 * does, without reading. TAMRO_EINVAL, and nothing happens, while a line is
 * already being read. */
TAMRO_API int tamro_start_line(tamro_editor* editor, const char* prompt);
/* Handles the input that is there now, without waiting: 1 when the line
 * ended, with `*line` filled in as tamro_read_line fills it (the terminal
 * given back), 0 while it goes on. TAMRO_EINVAL when no line was started. */
TAMRO_API int tamro_feed(tamro_editor* editor, tamro_line* line);
/* What to wait on for input: the input descriptor (POSIX) or the console's
 * input handle (Windows). -1 for a NULL editor. */
TAMRO_API intptr_t tamro_wait_handle(const tamro_editor* editor);
/* How many milliseconds until tamro_feed must run even without input (a
 * lone ESC turns into the Escape key after a short quiet); -1 when no time
 * matters, or for a NULL editor. */
TAMRO_API int tamro_wake_in(const tamro_editor* editor);
/* 1 from tamro_start_line (or while tamro_read_line runs) until the line
 * ends, else 0. */
TAMRO_API int tamro_reading(const tamro_editor* editor);

/* ---- History ---- */

/* Adds `line` as the newest entry: 1 when added, 0 when not (an empty line
 * or a repeat of the newest entry). */
TAMRO_API int tamro_history_add(tamro_editor* editor, const char* line);
/* Keeps at most `entries` entries (1000 by default), dropping the oldest. */
TAMRO_API int tamro_history_set_capacity(tamro_editor* editor, size_t entries);
TAMRO_API size_t tamro_history_get_capacity(const tamro_editor* editor);
/* The number of entries. */
TAMRO_API size_t tamro_history_size(const tamro_editor* editor);
/* Adds the entries of the file at `path`, oldest first (a missing file has
 * none), or writes the history to it, one entry a line. `entries` (may be
 * NULL) gets how many were added (those the capacity keeps) or saved.
 * TAMRO_EFILE on failure. */
TAMRO_API int tamro_history_load(tamro_editor* editor, const char* path, size_t* entries);
TAMRO_API int tamro_history_save(tamro_editor* editor, const char* path, size_t* entries);
/* Whether adding a line drops every earlier entry that is the same, so that
 * each line is held once, where it was last added (off by default). Any
 * non-zero `on` is on. */
TAMRO_API int tamro_set_history_unique(tamro_editor* editor, int on);
TAMRO_API int tamro_get_history_unique(const tamro_editor* editor);
/* Whether tamro_history_add leaves out a line that starts with a space
 * (off by default). */
TAMRO_API int tamro_set_history_skip_space(tamro_editor* editor, int on);
TAMRO_API int tamro_get_history_skip_space(const tamro_editor* editor);
/* Shares the history file at `path` with other editors and processes: loads
 * it as tamro_history_load does (`entries`, which may be NULL, gets how many
 * were added), then appends each line tamro_history_add adds to it at once,
 * and tamro_history_save to it merges with what others appended. TAMRO_EFILE
 * when it cannot be loaded (then nothing is shared). "" stops sharing. */
TAMRO_API int tamro_history_share(tamro_editor* editor, const char* path, size_t* entries);
/* Whether appending to the shared file has failed since the last call:
 * TAMRO_EFILE once for each failure (tamro_last_error names the file),
 * else TAMRO_OK. `waiting` (may be NULL) gets the number of lines not yet
 * written to it. */
TAMRO_API int tamro_history_file_status(tamro_editor* editor, size_t* waiting);

/* ---- Completion ---- */

typedef struct tamro_completions tamro_completions;

/* Finds the candidates for the word before the cursor: `line` is the whole
 * line and `cursor` the cursor's byte offset in it. The word is the run of
 * non-whitespace characters that ends at the cursor; each candidate added
 * with tamro_add_completion replaces all of it. */
typedef void (*tamro_completer)(const char* line, size_t cursor, tamro_completions* completions, void* user);

/* Sets the editor's completer, called with `user`, and binds Tab to
 * complete; NULL unbinds Tab again. */
TAMRO_API int tamro_set_completion(tamro_editor* editor, tamro_completer complete, void* user);
/* Adds a candidate (copied), from inside the completer. */
TAMRO_API int tamro_add_completion(tamro_completions* completions, const char* candidate);

/* Finds the candidates as tamro_completer does, told also the byte offsets
 * of the word around the cursor: the run of non-whitespace characters that
 * holds the cursor or ends at it (word_start <= cursor <= word_end). Each
 * candidate replaces line[word_start, cursor); the rest of the word stays. */
typedef void (*tamro_candidate_completer)(const char* line, size_t cursor, size_t word_start, size_t word_end,
                                          tamro_completions* completions, void* user);
/* Sets it as the editor's completer in place of one set with
 * tamro_set_completion (and the other way round), and binds Tab; NULL
 * unbinds Tab again. */
TAMRO_API int tamro_set_candidate_completion(tamro_editor* editor, tamro_candidate_completer complete, void* user);
/* Adds a candidate (copied) with what the list shows for it in place of
 * its text and a description shown beside it; either may be NULL. Only
 * the text counts under tamro_set_completion. */
TAMRO_API int tamro_add_candidate(tamro_completions* completions, const char* text, const char* display,
                                  const char* description);
/* Keeps the space out after this answer's one candidate. */
TAMRO_API int tamro_completions_no_space(tamro_completions* completions);
/* Whether the one candidate for a word is followed by a space (off by
 * default): not after one ending in '/', nor when the answer says no space. */
TAMRO_API int tamro_set_completion_space(tamro_editor* editor, int on);
TAMRO_API int tamro_get_completion_space(const tamro_editor* editor);

/* ---- Key bindings ---- */

/* Modifier bits. */
enum { TAMRO_MOD_SHIFT = 1, TAMRO_MOD_ALT = 2, TAMRO_MOD_CTRL = 4 };

/* Keys without a character, by virtual key code. */
enum {
  TAMRO_KEY_TAB = 0x09,
  TAMRO_KEY_ENTER = 0x0D,
  TAMRO_KEY_ESCAPE = 0x1B,
  TAMRO_KEY_PAGE_UP = 0x21,
  TAMRO_KEY_PAGE_DOWN = 0x22,
  TAMRO_KEY_END = 0x23,
  TAMRO_KEY_HOME = 0x24,
  TAMRO_KEY_LEFT = 0x25,
  TAMRO_KEY_UP = 0x26,
  TAMRO_KEY_RIGHT = 0x27,
  TAMRO_KEY_DOWN = 0x28,
  TAMRO_KEY_INSERT = 0x2D,
  TAMRO_KEY_DELETE = 0x2E,
  TAMRO_KEY_F1 = 0x70 /* F2 to F12 follow it */
};

/* The character a terminal sends for Ctrl and a letter: TAMRO_CTRL('R'). */
#define TAMRO_CTRL(c) ((uint32_t)((c)&0x1F))

/* What a key callback returns: go on reading, or end the line (entered).
 * Any other value goes on reading, as TAMRO_CONTINUE does. */
enum { TAMRO_CONTINUE = 0, TAMRO_ENTER = 1 };

/* The line being edited, as a key callback sees it; valid only during the
 * call. Offsets and lengths count characters (code points). */
typedef struct tamro_buffer tamro_buffer;

typedef int (*tamro_key_function)(tamro_buffer* line, void* user);

/* Binds a key to `function`, called with `user`; NULL takes the binding
 * away (a key with a character then inserts it). A key with a character is
 * named by it (`character`, `keycode` 0), one without by its key code
 * (`character` 0); with TAMRO_MOD_ALT or TAMRO_MOD_CTRL in `modifiers`, the
 * binding is for the key with them held. Ctrl and a letter is its control
 * character without modifiers, as a terminal sends it: TAMRO_CTRL('T').
 * TAMRO_EINVAL for a key named both ways or neither, a character above
 * U+10FFFF, or a bit in `modifiers` that is not a TAMRO_MOD_... bit. */
TAMRO_API int tamro_bind_key(tamro_editor* editor, unsigned modifiers, uint32_t character, uint16_t keycode,
                             tamro_key_function function, void* user);
/* Binds the conventional keys, as the C++ BindAll does (tamro/keys.h),
 * replacing what they did:
 *   line ends    Ctrl+C cancels the line (TAMRO_CANCELLED); Ctrl+D ends
 *                input on an empty line (TAMRO_INPUT_ENDED), else deletes
 *                the character at the cursor
 *   history      Up, Ctrl+P back; Down, Ctrl+N forward; Alt+< and Alt+> its
 *                first and last entry; Alt+. the last word of the entry
 *                before, Alt+Ctrl+Y its first argument; Ctrl+O enters the
 *                line and starts the next with the entry after it
 *   search       Ctrl+R back, Ctrl+S forward through the history; while
 *                searching, Ctrl+R and Ctrl+S go on, Esc keeps the line
 *                found, Ctrl+G puts the line back
 *   kill, yank   Ctrl+K to the end, Ctrl+U to the start, Ctrl+W the word
 *                before (up to whitespace), Alt+D the word after, Alt+Backspace
 *                the word before; Ctrl+Y yanks, Alt+Y the kill before it
 *   words        Alt+B, Ctrl+Left back a word; Alt+F, Ctrl+Right forward
 *   undo         Ctrl+_ and Ctrl+X Ctrl+U undo, Alt+Ctrl+_ (and Alt+_)
 *                redo
 *   editing      Ctrl+L draws the line again, Ctrl+T and Alt+T transpose
 *                characters and words, Ctrl+V inserts the next key as it
 *                is, Alt+U, Alt+L, Alt+C upper, lower and capitalise a
 *                word, Ctrl+] and Alt+Ctrl+] move to a character typed
 *                next, Alt+R reverts the line, Alt+\ deletes the spaces
 *                around the cursor, Alt+? lists the completions, Ctrl+X
 *                Ctrl+E edits the line in $VISUAL or $EDITOR
 *   arguments    Alt+0 ... Alt+9 and Alt+- start a count for the next key
 *   macros       Ctrl+X ( starts recording keys, Ctrl+X ) ends, Ctrl+X e
 *                plays them back
 * Alt letters are bound with and without Shift, and every other Alt key
 * with a printable ASCII character rings the bell rather than inserting
 * it. Tab is left to tamro_set_completion, which needs the completer. */
TAMRO_API int tamro_bind_all(tamro_editor* editor);

/* The line as UTF-8, valid until the buffer changes or the callback returns. */
TAMRO_API const char* tamro_buffer_text(tamro_buffer* line);
TAMRO_API size_t tamro_buffer_length(const tamro_buffer* line);
TAMRO_API size_t tamro_buffer_cursor(const tamro_buffer* line);
/* The key being handled: its character (0 for none), key code and modifiers
 * (each pointer may be NULL). */
TAMRO_API void tamro_buffer_key(const tamro_buffer* line, uint32_t* character, uint16_t* keycode, unsigned* modifiers);
/* Inserts `text` at the cursor and moves the cursor after it, drawing the
 * change. TAMRO_ERANGE, and nothing changes, when it does not fit. */
TAMRO_API int tamro_buffer_insert(tamro_buffer* line, const char* text);
/* Deletes `count` characters at the cursor, drawing the change.
 * TAMRO_ERANGE, and nothing changes, when the line has fewer after it. */
TAMRO_API int tamro_buffer_delete(tamro_buffer* line, size_t count);
/* Moves the cursor to `position` (clamped to the line), drawing the move. */
TAMRO_API void tamro_buffer_set_cursor(tamro_buffer* line, size_t position);
/* The editor the line is read on (for its history, or tamro_print_above). */
TAMRO_API tamro_editor* tamro_buffer_editor(tamro_buffer* line);

/* ---- Settings (each taken when a line starts) ---- */

/* How characters are measured. */
typedef enum tamro_width_rule {
  TAMRO_WIDTH_FIXED = 0,   /* the default: ambiguous-width characters count 2 */
  TAMRO_WIDTH_TERMINAL = 1 /* as current terminals draw them */
} tamro_width_rule;

/* tamro_set_view_width's value for a view as wide as the terminal. */
#define TAMRO_FIT_TERMINAL 0

/* `rule` is a tamro_width_rule, taken as an int so that a value outside the
 * enum, which C allows, is checked before it is used: TAMRO_EINVAL, and the
 * rule stays as it was, for any other value. */
TAMRO_API int tamro_set_width_rule(tamro_editor* editor, int rule);
TAMRO_API tamro_width_rule tamro_get_width_rule(const tamro_editor* editor);
/* The view's columns (at least 3) or TAMRO_FIT_TERMINAL; TAMRO_EINVAL for
 * any other value. 60 by default. */
TAMRO_API int tamro_set_view_width(tamro_editor* editor, int columns);
TAMRO_API int tamro_get_view_width(const tamro_editor* editor);
/* The columns of a prompt the program printed itself before the line. */
TAMRO_API int tamro_set_prompt_width(tamro_editor* editor, int columns);
TAMRO_API int tamro_get_prompt_width(const tamro_editor* editor);

/* The most characters a line holds: 1 to TAMRO_MAX_LINE_CAPACITY, 255 by
 * default; TAMRO_EINVAL, and nothing changes, for any other value. A typed
 * or pasted character that does not fit is dropped (with the bell under
 * tamro_set_bell_when_full). */
#define TAMRO_MAX_LINE_CAPACITY 65535
TAMRO_API int tamro_set_line_capacity(tamro_editor* editor, size_t characters);
TAMRO_API size_t tamro_get_line_capacity(const tamro_editor* editor);

/* What a terminal's bracketed paste does. */
typedef enum tamro_paste {
  TAMRO_PASTE_OFF = 0,         /* the default: a paste comes as typed keys, and nothing more is written */
  TAMRO_PASTE_LINE_SPACES = 1, /* bracketed paste on: a paste is text, each line end in it a space */
  TAMRO_PASTE_LINE_ENDS = 2    /* the same, with each line end kept in the line */
} tamro_paste;
/* `paste` is a tamro_paste, taken as an int as the width rule is:
 * TAMRO_EINVAL, and nothing changes, for any other value. */
TAMRO_API int tamro_set_bracketed_paste(tamro_editor* editor, int paste);
TAMRO_API tamro_paste tamro_get_bracketed_paste(const tamro_editor* editor);

/* Whether the line is drawn again when the terminal's width changes while
 * it is read (off by default). */
TAMRO_API int tamro_set_redraw_on_resize(tamro_editor* editor, int on);
TAMRO_API int tamro_get_redraw_on_resize(const tamro_editor* editor);
/* Whether the line is drawn with the fewest bytes that leave the same
 * screen: tamro_print_above goes back with one carriage return and writes
 * over the row rather than backspacing over it (on for an editor made by
 * these calls). */
TAMRO_API int tamro_set_short_drawing(tamro_editor* editor, int on);
TAMRO_API int tamro_get_short_drawing(const tamro_editor* editor);
/* Whether a character that does not fit in a full line sounds the bell,
 * once for a run of them (off by default: it is dropped silently). */
TAMRO_API int tamro_set_bell_when_full(tamro_editor* editor, int on);
TAMRO_API int tamro_get_bell_when_full(const tamro_editor* editor);

/* Text a getter copies out (a mode string, the continuation prompt, the
 * program's name): at most `size` - 1 bytes of it and a NUL go to `out`
 * (`out` may be NULL when `size` is 0). The result is the text's whole
 * length in bytes, as snprintf's is: a result of `size` or more means it
 * was cut. TAMRO_EINVAL for a NULL editor, or a NULL `out` with a `size`. */

/* ---- Line ends, telnet and writes ---- */

/* The line end written for each line feed the editor draws (a line's end,
 * a listing's rows, tamro_print_above's text); tamro_print's text is
 * written as it stands. */
typedef enum tamro_newline {
  TAMRO_NEWLINE_LF = 0,       /* a line feed alone */
  TAMRO_NEWLINE_CRLF = 1,     /* a carriage return and a line feed */
  TAMRO_NEWLINE_AUTOMATIC = 2 /* CR LF on a socket or a terminal that does not add the CR, else LF */
} tamro_newline;
/* `newline` is a tamro_newline; TAMRO_EINVAL for another value.
 * TAMRO_NEWLINE_AUTOMATIC for an editor over handles, LF over the console. */
TAMRO_API int tamro_set_newline(tamro_editor* editor, int newline);
TAMRO_API tamro_newline tamro_get_newline(const tamro_editor* editor);
/* Telnet on an editor over a socket (off by default): the editor offers to
 * echo and to suppress go-ahead, asks for the window size, strips and
 * answers telnet commands and doubles each 0xFF byte it writes. Once on it
 * stays on for the connection. */
TAMRO_API int tamro_set_telnet(tamro_editor* editor, int on);
TAMRO_API int tamro_get_telnet(const tamro_editor* editor);
/* The longest a write to the output may wait, in milliseconds (0 or more),
 * past which the output counts as gone and the line ends as
 * TAMRO_INPUT_ENDED; -1 (the default) waits as long as it takes.
 * TAMRO_EINVAL below -1. The getter gives -1 when unset. */
TAMRO_API int tamro_set_write_bound(tamro_editor* editor, int milliseconds);
TAMRO_API int tamro_get_write_bound(const tamro_editor* editor);

/* ---- Measuring, scrolling and the bell ---- */

/* How wide a grapheme cluster is drawn under TAMRO_WIDTH_TERMINAL. Each
 * int but the two widths is a switch, on for any non-zero value. All zero
 * but ambiguous_width 1 and regional_indicator_width 2 is the default:
 * every code point on its own. */
typedef struct tamro_width_profile {
  int one_cell_per_cluster;     /* the whole cluster is one cell */
  int join_zwj;                 /* what follows a zero-width joiner joins the cell before it */
  int join_regional_pairs;      /* two regional indicators (a flag): one cell of 2 columns */
  int join_modifiers;           /* a skin tone joins the cell before it */
  int vs16_widens;              /* an emoji followed by U+FE0F takes 2 columns */
  int ambiguous_width;          /* East Asian ambiguous-width characters: 1 or 2 */
  int regional_indicator_width; /* a regional indicator not joined to a second: 2 or 1 */
  int spacing_jamo;             /* Hangul medial and final jamo take a column each */
} tamro_width_profile;
/* TAMRO_EINVAL for a NULL profile or a width other than 1 or 2. */
TAMRO_API int tamro_set_width_profile(tamro_editor* editor, const tamro_width_profile* profile);
/* Fills `*profile`; TAMRO_EINVAL for a NULL editor or profile. */
TAMRO_API int tamro_get_width_profile(const tamro_editor* editor, tamro_width_profile* profile);
/* Whether the view scrolls by half its width when the cursor leaves it,
 * rather than just far enough (off by default). */
TAMRO_API int tamro_set_jump_scroll(tamro_editor* editor, int on);
TAMRO_API int tamro_get_jump_scroll(const tamro_editor* editor);
/* What the bell does: every BEL the editor writes goes by it. */
typedef enum tamro_bell_style {
  TAMRO_BELL_AUDIBLE = 0, /* the default: a BEL is written */
  TAMRO_BELL_NONE = 1,    /* nothing is written */
  TAMRO_BELL_VISIBLE = 2  /* a flash would need an escape sequence: a BEL is written */
} tamro_bell_style;
/* `style` is a tamro_bell_style; TAMRO_EINVAL for another value. */
TAMRO_API int tamro_set_bell_style(tamro_editor* editor, int style);
TAMRO_API tamro_bell_style tamro_get_bell_style(const tamro_editor* editor);
/* How long a lone ESC waits for the rest of a key sequence before it is
 * the Escape key: 1 to 60000 milliseconds, 50 by default; TAMRO_EINVAL
 * outside that. */
TAMRO_API int tamro_set_key_sequence_timeout(tamro_editor* editor, int milliseconds);
TAMRO_API int tamro_get_key_sequence_timeout(const tamro_editor* editor);

/* ---- vi mode ---- */

typedef enum tamro_editing_mode {
  TAMRO_MODE_EMACS = 0, /* the editor's tables as they are (the default) */
  TAMRO_MODE_VI = 1     /* vi's insert and command modes; a read starts in insert mode */
} tamro_editing_mode;
/* `mode` is a tamro_editing_mode; TAMRO_EINVAL for another value. */
TAMRO_API int tamro_set_editing_mode(tamro_editor* editor, int mode);
TAMRO_API tamro_editing_mode tamro_get_editing_mode(const tamro_editor* editor);
/* Whether a mark of the mode is drawn before the prompt's last line (off by
 * default): in vi mode the insert or command mode string, in emacs mode
 * the emacs one. */
TAMRO_API int tamro_set_show_mode_in_prompt(tamro_editor* editor, int on);
TAMRO_API int tamro_get_show_mode_in_prompt(const tamro_editor* editor);
/* The mode strings, "(ins)", "(cmd)" and "@" by default, written as an
 * inputrc writes them; TAMRO_EINVAL for a NULL text. The getters copy as
 * the note above the line ends says. */
TAMRO_API int tamro_set_vi_ins_mode_string(tamro_editor* editor, const char* text);
TAMRO_API int tamro_get_vi_ins_mode_string(const tamro_editor* editor, char* out, size_t size);
TAMRO_API int tamro_set_vi_cmd_mode_string(tamro_editor* editor, const char* text);
TAMRO_API int tamro_get_vi_cmd_mode_string(const tamro_editor* editor, char* out, size_t size);
TAMRO_API int tamro_set_emacs_mode_string(tamro_editor* editor, const char* text);
TAMRO_API int tamro_get_emacs_mode_string(const tamro_editor* editor, char* out, size_t size);

/* ---- Completion listing ---- */

/* At or above this many candidates a listing asks first, "Display all N
 * possibilities? (y or n)"; 0 or less (the default) never asks. */
TAMRO_API int tamro_set_completion_query_items(tamro_editor* editor, int items);
TAMRO_API int tamro_get_completion_query_items(const tamro_editor* editor);
/* Whether a listing taller than the terminal stops at "--More--" after each
 * screenful (off by default). */
TAMRO_API int tamro_set_page_completions(tamro_editor* editor, int on);
TAMRO_API int tamro_get_page_completions(const tamro_editor* editor);
/* Whether a word with several candidates lists them at once rather than
 * ringing first (off by default). */
TAMRO_API int tamro_set_show_all_if_ambiguous(tamro_editor* editor, int on);
TAMRO_API int tamro_get_show_all_if_ambiguous(const tamro_editor* editor);
/* Whether the candidates' common prefix is taken ignoring case (off by
 * default). */
TAMRO_API int tamro_set_completion_ignore_case(tamro_editor* editor, int on);
TAMRO_API int tamro_get_completion_ignore_case(const tamro_editor* editor);

/* ---- Colour ---- */

/* Whether lines are drawn in colour. Off (the default) writes no escape at
 * all; auto is on where the output is a terminal whose TERM is set and not
 * "dumb", or a Windows console, and NO_COLOR is unset. Colour is drawn
 * with SGR sequences alone, never a cursor movement. */
typedef enum tamro_colour_mode {
  TAMRO_COLOUR_MODE_OFF = 0,
  TAMRO_COLOUR_MODE_ON = 1,
  TAMRO_COLOUR_MODE_AUTO = 2
} tamro_colour_mode;
/* `mode` is a tamro_colour_mode; TAMRO_EINVAL for another value. */
TAMRO_API int tamro_set_colour(tamro_editor* editor, int mode);
TAMRO_API tamro_colour_mode tamro_get_colour(const tamro_editor* editor);

/* A style's colours: the terminal's own, the eight, and their bright forms. */
enum {
  TAMRO_COLOUR_DEFAULT = 0,
  TAMRO_COLOUR_BLACK,
  TAMRO_COLOUR_RED,
  TAMRO_COLOUR_GREEN,
  TAMRO_COLOUR_YELLOW,
  TAMRO_COLOUR_BLUE,
  TAMRO_COLOUR_MAGENTA,
  TAMRO_COLOUR_CYAN,
  TAMRO_COLOUR_WHITE,
  TAMRO_COLOUR_BRIGHT_BLACK,
  TAMRO_COLOUR_BRIGHT_RED,
  TAMRO_COLOUR_BRIGHT_GREEN,
  TAMRO_COLOUR_BRIGHT_YELLOW,
  TAMRO_COLOUR_BRIGHT_BLUE,
  TAMRO_COLOUR_BRIGHT_MAGENTA,
  TAMRO_COLOUR_BRIGHT_CYAN,
  TAMRO_COLOUR_BRIGHT_WHITE
};
/* How text is drawn with colour on: each attribute on for any non-zero
 * value, and two TAMRO_COLOUR_... values. All zero is plain text. */
typedef struct tamro_style {
  int bold;
  int dim;
  int underline;
  int reverse;
  int foreground;
  int background;
} tamro_style;
/* The prompt's style (plain by default), a hint's (dim by default) and a
 * completion listing's descriptions' (plain by default). TAMRO_EINVAL for a
 * NULL style or a colour that is not a TAMRO_COLOUR_... value. The getters
 * fill `*style`; TAMRO_EINVAL for a NULL editor or style. */
TAMRO_API int tamro_set_prompt_style(tamro_editor* editor, const tamro_style* style);
TAMRO_API int tamro_get_prompt_style(const tamro_editor* editor, tamro_style* style);
TAMRO_API int tamro_set_hint_style(tamro_editor* editor, const tamro_style* style);
TAMRO_API int tamro_get_hint_style(const tamro_editor* editor, tamro_style* style);
TAMRO_API int tamro_set_description_style(tamro_editor* editor, const tamro_style* style);
TAMRO_API int tamro_get_description_style(const tamro_editor* editor, tamro_style* style);

typedef struct tamro_spans tamro_spans;
/* Gives the parts of `line` (`length` bytes of UTF-8) to draw in a style,
 * with tamro_add_span; called when the line has changed, only with colour
 * on, outside the editor's drawing lock. */
typedef void (*tamro_highlighter)(const char* line, size_t length, tamro_spans* spans, void* user);
/* Sets the highlighter, called with `user`; NULL drops it. */
TAMRO_API int tamro_set_highlighter(tamro_editor* editor, tamro_highlighter highlight, void* user);
/* Draws the bytes [begin, end) of the line in `*style` (copied), from
 * inside the highlighter; a character is drawn in the style of the last
 * span that holds its first byte. TAMRO_EINVAL for a NULL spans or style,
 * `begin` after `end`, or a colour that is not a TAMRO_COLOUR_... value. */
TAMRO_API int tamro_add_span(tamro_spans* spans, size_t begin, size_t end, const tamro_style* style);

/* ---- Hints ---- */

/* Returns the hint for the line (`cursor` is the cursor's byte offset),
 * drawn after the line's end, or NULL (or "") for none. The text is copied
 * as soon as the call returns: it need stay valid only until then (a
 * buffer of the caller's that the next call overwrites will do). Runs
 * outside the editor's lock, as a completer does. */
typedef const char* (*tamro_hinter)(const char* line, size_t cursor, void* user);
/* Sets the hint source, called with `user`, after each batch of keys; NULL
 * drops it. Right, End and Ctrl+F at the line's end take the whole hint,
 * Alt+F its first word. While it is set it replaces the history's hints. */
TAMRO_API int tamro_set_hinter(tamro_editor* editor, tamro_hinter hint, void* user);
/* Whether lines started from now on are hinted from the history: the newest
 * entry that starts with the line (off by default). */
TAMRO_API int tamro_set_history_hints(tamro_editor* editor, int on);
TAMRO_API int tamro_get_history_hints(const tamro_editor* editor);

/* ---- Continuation rows ---- */

/* Says whether `input` (every row so far, joined by "\n") is complete:
 * 0 makes Enter start a continuation row below; anything else ends the
 * read with it, a negative error code too (as with no validator). */
typedef int (*tamro_validator)(const char* input, void* user);
/* Sets the validator, called with `user`, which turns continuation rows on
 * and binds Alt+Enter to a new row; NULL drops it and unbinds Alt+Enter. */
TAMRO_API int tamro_set_validator(tamro_editor* editor, tamro_validator validate, void* user);
/* What each continuation row starts with, drawn as a prompt is; "" by
 * default. TAMRO_EINVAL for a NULL prompt. */
TAMRO_API int tamro_set_continuation_prompt(tamro_editor* editor, const char* prompt);
TAMRO_API int tamro_get_continuation_prompt(const tamro_editor* editor, char* out, size_t size);

/* ---- Keys by name and the inputrc ---- */

/* Binds the key `keyseq` names, in inputrc notation: a sequence in double
 * quotes ("\C-x\C-r", "\e[A", "\M-f", quotes included, so "\"\\C-t\""
 * in C source) or a key name (Control-u, Tab), to the key function
 * `function_name` names (GNU Readline's names, and tamro-... for the
 * library's own; any case). TAMRO_EINVAL, with tamro_last_error saying
 * why, for a NULL argument, a sequence that cannot be bound or an unknown
 * name. */
TAMRO_API int tamro_bind_keyseq(tamro_editor* editor, const char* keyseq, const char* function_name);
/* Binds the key to a macro: `text` (in the notation of a quoted sequence,
 * without its quotes) is handed in as if typed. TAMRO_EINVAL as above. */
TAMRO_API int tamro_bind_macro(tamro_editor* editor, const char* keyseq, const char* text);
/* The number of key function names, and the name at `index` (Readline's
 * and tamro's; a function's first name is its main one); NULL past the
 * end. The names live as long as the library. */
TAMRO_API size_t tamro_key_function_count(void);
TAMRO_API const char* tamro_key_function_name(size_t index);

/* Told of each line of an inputrc that was not applied: the file as named
 * (to the call or to $include), the line's number (1 for the first) and
 * why. The strings are valid during the call. */
typedef void (*tamro_inputrc_message)(const char* file, size_t line, const char* text, void* user);
/* Reads an inputrc into the editor: its bindings, variables and
 * conditionals. Each line not understood is skipped whole and handed to
 * `message` (may be NULL), called with `user`; the rest apply. TAMRO_EFILE,
 * with nothing applied and tamro_last_error saying why, when the file is
 * missing, cannot be read, is over 1 MiB or holds a NUL byte; TAMRO_EINVAL
 * for a NULL editor or path. Call it from the thread that reads lines,
 * before or between reads. */
TAMRO_API int tamro_load_inputrc(tamro_editor* editor, const char* path, tamro_inputrc_message message, void* user);
/* Reads the inputrc a GNU Readline program would: the file INPUTRC names,
 * else ~/.inputrc, else /etc/inputrc (on Windows only the first two). 1
 * when one was read, 0 when there is none, else as tamro_load_inputrc. */
TAMRO_API int tamro_load_user_inputrc(tamro_editor* editor, tamro_inputrc_message message, void* user);
/* The program's name, which an inputrc's `$if name` tests ("" by default).
 * TAMRO_EINVAL for a NULL name. */
TAMRO_API int tamro_set_program_name(tamro_editor* editor, const char* name);
TAMRO_API int tamro_get_program_name(const tamro_editor* editor, char* out, size_t size);

/* NOLINTEND(modernize-use-using) */

#ifdef __cplusplus
}
#endif

#endif /* TAMRO_TAMRO_H */

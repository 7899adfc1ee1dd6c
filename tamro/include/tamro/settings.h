// Settings: how lines are measured and shown. The calls here act on the
// default editor; Editor has the same calls for its own. Each is taken when
// a line starts and may be changed from any thread. Not set, a line is
// shown by the fixed rule in a 60-column view.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

// The rule lines started from now on are measured by (WidthRule, tamro/types.h).
TAMRO_API void SetWidthRule(WidthRule rule);
TAMRO_API WidthRule GetWidthRule();

// The view lines started from now on are shown in: `columns` console columns
// (at least MinViewWidth) or FitTerminal. False, and nothing changes, for
// any other value. The default is 60.
TAMRO_API bool SetViewWidth(int columns);
// The last value SetViewWidth took: the columns, or FitTerminal.
TAMRO_API int GetViewWidth();

// The columns a prompt the program wrote itself takes before the line
// (with Print before ReadLine), which a view that fits the terminal leaves
// out when the read has no prompt of its own (negative counts as 0). 0 by default.
TAMRO_API void SetPromptWidth(int columns);
TAMRO_API int GetPromptWidth();

// Bracketed paste for lines started from now on (BracketedPaste,
// tamro/types.h); Off by default. Sequences are written only to a terminal
// (or an editor's output function), never to a pipe or a file.
TAMRO_API void SetBracketedPaste(BracketedPaste paste);
TAMRO_API BracketedPaste GetBracketedPaste();

// Whether lines started from now on are drawn with the fewest bytes that
// leave the same screen: PrintAbove goes back with one carriage return and
// writes its text over the row, blanking with spaces only what the text
// leaves of it, rather than backspacing over the row, blanking it and
// backspacing again. The row is taken to start where the prompt does, or
// SetPromptWidth's columns before the line when the read has no prompt of
// its own. Off for the default editor, so that its output stays byte for
// byte what it always was; an Editor the program makes has it on.
TAMRO_API void SetShortDrawing(bool on);
TAMRO_API bool GetShortDrawing();
// How wide a cluster is drawn under the terminal rule (WidthProfile,
// tamro/types.h): PerCodePointProfile by default.
TAMRO_API void SetWidthProfile(const WidthProfile& profile);
TAMRO_API WidthProfile GetWidthProfile();

// The most characters a line started from now on holds: 1 to
// MaxLineCapacity (false, and nothing changes, otherwise). 255 by default. A
// line's memory grows as it does: a short line costs the same at any capacity.
TAMRO_API bool SetLineCapacity(std::size_t characters);
TAMRO_API std::size_t GetLineCapacity();

// A typed or pasted character that does not fit in a full line sounds the
// bell, once for a run of them. Off by default: such a character is dropped
// silently.
TAMRO_API void SetBellWhenFull(bool on);
TAMRO_API bool GetBellWhenFull();

// With a view that fits the terminal (SetViewWidth(FitTerminal)): when the
// terminal or console window changes size, the line is drawn again on a
// row of its own, fitted to the new width, the cursor where it was. Off by
// default.
TAMRO_API void SetRedrawOnResize(bool on);
TAMRO_API bool GetRedrawOnResize();

// The longest a write to the editor's output may wait for it to take more
// (a peer that reads nothing). Past it the output counts as gone: the read
// ends as InputEnded with the terminal given back, and what is drawn is
// dropped until the next read starts. Unset by default: a write waits as
// long as it takes, and Stop() ends it. A read takes it as it starts. Acts
// on POSIX descriptors (pipes, sockets, terminals but the process's own
// when blocking); a write through the program's own write function, or to
// a Windows handle, waits as that does.
TAMRO_API void SetWriteBound(std::optional<std::chrono::milliseconds> bound);
TAMRO_API std::optional<std::chrono::milliseconds> GetWriteBound();

// The line end written for every line feed the editor draws in lines
// started from now on, and in PrintAbove (Newline, tamro/types.h); Print's
// text is written as it stands. LF for the default editor, whose bytes never
// change, and for an Editor over the process's console or over the
// program's functions; Newline::Automatic for an Editor over descriptors or
// handles (CR LF on a socket, or a terminal whose output processing does
// not add the CR).
TAMRO_API void SetNewline(Newline newline);
TAMRO_API Newline GetNewline();

// Telnet for an editor over a socket (Editor(fd, fd)), from the next line
// on: the editor offers to echo (WILL ECHO) and to suppress go-ahead (WILL
// SGA) and asks for the window size (DO NAWS) once, strips every telnet
// command from what it reads and answers them (refusing every other
// option), takes the width the client sends as the terminal's (80 columns
// until it does; a new width is the next line's, and at once with
// SetRedrawOnResize), reads CR NUL and CR LF as Enter, and doubles every
// 0xFF byte it writes. Once on, it stays on for the connection. Off by
// default; the process's own console and an editor over functions ignore it.
TAMRO_API void SetTelnet(bool on);
TAMRO_API bool GetTelnet();

// vi mode (EditingMode::Vi) from the next line on: see EditingMode and the
// vi section of docs/editing.md. Emacs, the default, is the tables as they are.
TAMRO_API void SetEditingMode(EditingMode mode);
TAMRO_API EditingMode GetEditingMode();
// A mark of the editing mode drawn before the prompt's last line, off by
// default: in vi mode ViInsModeString ("(ins)") or ViCmdModeString
// ("(cmd)"), drawn again as the mode changes; in emacs mode EmacsModeString
// ("@"). Each is drawn as its characters are.
TAMRO_API void SetShowModeInPrompt(bool on);
TAMRO_API bool GetShowModeInPrompt();
TAMRO_API void SetViInsModeString(const std::string& text);
TAMRO_API std::string GetViInsModeString();
TAMRO_API void SetViCmdModeString(const std::string& text);
TAMRO_API std::string GetViCmdModeString();
TAMRO_API void SetEmacsModeString(const std::string& text);
TAMRO_API std::string GetEmacsModeString();
// Colour for lines started from now on (ColourMode, tamro/types.h): Off by
// default, when the editor writes no escape at all. Auto is decided as each
// line starts: on where the output is a terminal whose TERM is set and not
// "dumb", or a Windows console, unless NO_COLOR is set to anything; off on
// a pipe, a file, a socket and an editor over functions. With colour on the
// highlighter's spans (SetHighlighter), the prompt, the hint and the
// completion listing's descriptions are drawn in their styles: on a
// terminal with SGR sequences alone (ESC [ ... m, never a cursor movement),
// put back to plain before each line feed, before the editor waits for keys
// and at the line's end; on the Windows console with its own attributes,
// which are restored as they were. The screen is the same, cell for cell,
// as with colour off, but for the attributes.
TAMRO_API void SetColour(ColourMode mode);
TAMRO_API ColourMode GetColour();
// The style the prompt is drawn in with colour on; plain by default.
TAMRO_API void SetPromptStyle(const Style& style);
TAMRO_API Style GetPromptStyle();
// The style a hint is drawn in with colour on; dim by default.
TAMRO_API void SetHintStyle(const Style& style);
TAMRO_API Style GetHintStyle();
// The style of the descriptions in a completion listing with colour on;
// plain by default.
TAMRO_API void SetDescriptionStyle(const Style& style);
TAMRO_API Style GetDescriptionStyle();
// What each continuation row (SetValidator, tamro/readline.h) of lines
// started from now on begins with, drawn as a prompt is; empty by default,
// so a row starts at the terminal's first column.
TAMRO_API void SetContinuationPrompt(const std::string& prompt);
TAMRO_API std::string GetContinuationPrompt();
// What the bell does for lines started from now on (BellStyle,
// tamro/types.h): every BEL the editor writes, from a key that cannot act,
// a completion or a line that is full, goes by it. Audible by default.
// An inputrc's bell-style sets it (tamro/inputrc.h).
TAMRO_API void SetBellStyle(BellStyle style);
TAMRO_API BellStyle GetBellStyle();

// How long a lone ESC waits for the rest of a key sent as a sequence (an
// arrow's "ESC [ A", an Alt key's ESC and character) before it is the
// Escape key, for lines started from now on: 1 ms to 60 s; false, and
// nothing changes, for any other value. 50 ms by default; an inputrc's
// keyseq-timeout sets it (Readline's default there is 500 ms, which
// applies only when an inputrc sets it).
TAMRO_API bool SetKeySequenceTimeout(std::chrono::milliseconds timeout);
TAMRO_API std::chrono::milliseconds GetKeySequenceTimeout();
// Whether the view of lines started from now on scrolls by half its width
// when the cursor leaves it, rather than just far enough to show the
// cursor: the cursor lands in the middle of the view, so a long line is
// redrawn once every half view rather than at every column, typing at its
// end or moving over it. The same cells are shown either way, only where
// the view starts differs. Off by default, so that the view scrolls as it
// always did.
TAMRO_API void SetJumpScroll(bool on);
TAMRO_API bool GetJumpScroll();

}  // namespace tamro

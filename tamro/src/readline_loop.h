// The read loop: one line read on any editor (the default one, one of the
// program's, or an in-memory one), written once for a read that waits for
// its keys (GetLine) and one that is fed them (StartLine and Feed), and the
// dispatch of one key through the editor's tables.
#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "editor.h"
#include "line.h"
#include "tamro/types.h"

namespace tamro::detail {

// Sets `line` up as a read starts it: its view width and width rule from
// its editor's settings, no key before the first.
void startLine(Line& line);

// What press() runs for `key` when no search is on: ModifiedMap's binding
// for a key with Alt or Ctrl that it binds, else KeyMap's or ZeroMap's, else
// KeyFuncInsertSelf (a key with a character) or KeyFuncPass.
KeyBinding bindingOf(const EditorCore& editor, KeyPress key);

// Stores `key` in the buffer and runs what it is bound to (or the search's
// step while a search is on).
KeyFuncResult press(ReadLineBuffer& b, KeyPress key);

// press() for a terminal's key that came after ESC (so with Alt): unless
// ModifiedMap binds it, Escape's binding runs first, then the key's.
KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key);

// Inserts the key's character as it is, a control character too (drawn as
// the placeholder): what follows a quoted insert. NUL and keys without a
// character insert nothing.
KeyFuncResult insertKey(ReadLineBuffer& line);

// GetLine on `editor`: the prompt written, the line read, how it ended.
LineResult readLine(EditorCore& editor, std::string_view prompt, const LineStart& start = {});
// ReadLine() on `editor`.
std::string readLine(EditorCore& editor);

// StartLine, Feed and Stop on `editor`.
bool startFedLine(EditorCore& editor, std::string_view prompt, const LineStart& start);
std::optional<LineResult> feed(EditorCore& editor);
std::optional<LineResult> feed(EditorCore& editor, std::string_view bytes);
std::optional<LineResult> feed(EditorCore& editor, std::span<const KeyPress> keys);
std::optional<std::chrono::milliseconds> wakeIn(EditorCore& editor);
bool stop(EditorCore& editor);

// GetKey on `editor`.
KeyPress getKey(EditorCore& editor);

// Print and PrintAbove on `editor`.
void print(EditorCore& editor, std::string_view text);
void printAbove(EditorCore& editor, std::string_view text);

}  // namespace tamro::detail

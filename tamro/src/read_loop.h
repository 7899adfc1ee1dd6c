// A read's life on any editor (the default one, one of the program's, or an
// in-memory one): its start, its keys waited for (GetLine) or fed
// (StartLine and Feed), Stop, reads inside key functions and reads jumped
// out of, and its end; GetKey, and Print and PrintAbove beside a read.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tamro/types.h"

namespace tamro::detail {

struct EditorCore;
struct Read;

// Sets `read` up as it starts: the editor's settings taken, its view width
// and measure from them, an empty line of the settings' capacity.
void startLine(Read& read);

// GetLine on `editor`: the prompt written, the line read, how it ended.
LineResult readLine(EditorCore& editor, std::string_view prompt, const LineStart& start = {});
// ReadLine() on `editor`.
std::string readLine(EditorCore& editor);
// What ReadLine returns of a line: its text when it was entered, else
// nothing (a line cut short by a hang-up is never handed on as one).
std::string enteredText(LineResult line);

// StartLine, Feed and Stop on `editor`.
bool startFedLine(EditorCore& editor, std::string_view prompt, const LineStart& start);
std::optional<LineResult> feed(EditorCore& editor);
std::optional<LineResult> feed(EditorCore& editor, std::string_view bytes);
std::optional<LineResult> feed(EditorCore& editor, std::span<const KeyPress> keys);
std::optional<std::chrono::milliseconds> wakeIn(EditorCore& editor);
bool stop(EditorCore& editor);

// GetKey on `editor`.
KeyPress getKey(EditorCore& editor);

// Forgets the reads this thread left behind by jumping out of them (a
// siglongjmp out of a key function or a signal handler), seen from `here`,
// the caller's frame; the caller holds the editor's lock.
void dropLeftBehind(EditorCore& editor, const void* here);

// Print and PrintAbove on `editor` (print.cpp).
void print(EditorCore& editor, std::string_view text);
void printAbove(EditorCore& editor, std::string_view text);

}  // namespace tamro::detail

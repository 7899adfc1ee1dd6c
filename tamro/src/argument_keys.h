// Numeric arguments and keyboard macros, for the dispatch and the read
// loop: the count a key is run with, and the keys a macro records.
#pragma once

#include "key_input.h"
#include "tamro/types.h"

namespace tamro::detail {

struct EditorCore;
struct Read;

// A plain digit (or '-' before any digit) while a count is typed goes on
// with it: true when `key` was taken so.
bool extendsArgument(ReadLineBuffer& line, KeyPress key);

// Runs `f` for the key being handled with the count pending, if any, as
// the argument table says (once, N times, its opposite, handed on); with
// none, just runs it. The count's text leaves the prompt's place first.
KeyFuncResult runCounted(ReadLineBuffer& line, const KeyBinding& f);

// While a macro is recorded, keeps `next` (a key the read loop took for
// `read`, not one a macro plays back).
void recordKey(EditorCore& e, const Read& read, const KeyInput::Next& next);

}  // namespace tamro::detail

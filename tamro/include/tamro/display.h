// How lines are measured and shown: the width rule and the view's width.
// Settings of the process's console, taken when each line starts; they may
// be changed from any thread. Not set, a line is shown exactly as before
// these settings existed: the fixed rule in a 60-column view.
#pragma once

#include "tamro/export.h"

namespace tamro {

enum class WidthRule {
  // The default. East Asian wide and fullwidth characters 2 columns, marks
  // and format characters 0, ambiguous-width characters (é, Greek, Cyrillic,
  // box drawing, ...) always 2, everything else (emoji too) 1.
  Fixed,
  // As current terminals draw: wide and fullwidth characters and emoji 2,
  // ambiguous-width characters 1, marks, format characters and zero-width
  // joiners 0, from the Unicode data. A character and the zero-width marks
  // after it move and delete as one, and a mark is drawn with its character.
  Terminal,
};

// The rule lines started from now on are measured by.
TAMRO_API void SetWidthRule(WidthRule rule);
TAMRO_API WidthRule GetWidthRule();

// SetViewWidth(FitTerminal): each line's view is as wide as the terminal (or
// the Windows console's window) is when the line starts, less the prompt's
// width (SetPromptWidth) less one column, and at least MinViewWidth. Where
// the width cannot be known (input or output not a terminal) the view is 60.
inline constexpr int FitTerminal = 0;
// The narrowest view: a wide character and the cursor after it.
inline constexpr int MinViewWidth = 3;

// The view lines started from now on are shown in: `columns` console columns
// (at least MinViewWidth) or FitTerminal. False, and nothing changes, for
// any other value. The default is 60.
TAMRO_API bool SetViewWidth(int columns);
// The last value SetViewWidth took: the columns, or FitTerminal.
TAMRO_API int GetViewWidth();

// The columns the prompt takes before the line, which a view that fits the
// terminal leaves out (negative counts as 0). 0 by default: say it when the
// prompt is written with Print before ReadLine.
TAMRO_API void SetPromptWidth(int columns);

}  // namespace tamro

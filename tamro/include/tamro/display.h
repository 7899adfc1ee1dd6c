// How lines are measured and shown: the width rule and the view's width.
// Settings of the process's console, taken when each line starts; they may
// be changed from any thread. Not set, a line is shown exactly as before
// these settings existed: the fixed rule in a 60-column view.
#pragma once

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

// WidthRule, FitTerminal and MinViewWidth are in tamro/types.h.

// The rule lines started from now on are measured by.
TAMRO_API void SetWidthRule(WidthRule rule);
TAMRO_API WidthRule GetWidthRule();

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

// The display settings of the process's console session (tamro/display.h).
#include "tamro/display.h"

#include <algorithm>

#include "session.h"

namespace tamro {

void SetWidthRule(WidthRule rule) { detail::processSession().widthRule = rule; }

WidthRule GetWidthRule() { return detail::processSession().widthRule; }

namespace detail {
// Takes the session as a parameter so the public SetViewWidth can apply the same check to the
// process's own session.
bool setViewWidth(Session& session, int columns) {
  // FitTerminal is accepted whatever its value; a refused width leaves the previous setting in
  // place.
  if (columns != FitTerminal && columns < MinViewWidth) return false;
  session.viewColumns = columns;
  return true;
}
}  // namespace detail

bool SetViewWidth(int columns) { return detail::setViewWidth(detail::processSession(), columns); }

int GetViewWidth() { return detail::processSession().viewColumns; }

// A negative width is stored as 0.
void SetPromptWidth(int columns) { detail::processSession().printedPromptWidth = std::max(columns, 0); }

}  // namespace tamro

// What a read keeps of its prompt.
#pragma once

#include <cstddef>

#include "text.h"

namespace tamro::detail {

struct PromptState {
  // The prompt's last line (after its last line feed), which is drawn again
  // wherever the line is redrawn, and the columns it takes.
  Text text;
  std::ptrdiff_t width = 0;
  // What is drawn before the line right now: the prompt, or a feature's
  // own text in its place (the search's state).
  Text shown;
  // The editing mode's mark at the start of `text` (ShowModeInPrompt): its characters.
  std::ptrdiff_t markLength = 0;
};

}  // namespace tamro::detail

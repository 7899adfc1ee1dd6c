// Colour during a read: whether it is on, and the highlighter's spans drawn
// in their styles (state in highlight_state.h).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "read.h"

namespace tamro::detail {

// Colour on or off for `read` by its settings (Auto asked of the console),
// as it takes them; its cells start plain.
void takeColour(Read& read);

// The style of each of the `count` characters of `line` (UTF-8) by `spans`:
// a character takes the last span that holds its first byte.
std::vector<Style> stylesOf(std::string_view line, std::size_t count, std::span<const StyledSpan> spans);

// Once the keys that are there have been handled: when colour is on and the
// line has changed since it was last highlighted, asks the editor's
// highlighter for its spans outside the drawing lock, then draws again the
// cells in view whose style changed, the cursor back where it was.
void refreshHighlight(Read& read);

}  // namespace tamro::detail

// Continuation rows for the read loop: the input the rows make, whether
// another row fits, and the validator asked.
#pragma once

#include <optional>
#include <string>

namespace tamro::detail {

struct EditorCore;
struct Read;

// The whole input: the rows above and the one being edited, joined by
// "\n"; an empty last row that input ended on left out.
std::string inputOf(const Read& read);
// Whether the line capacity leaves room for a line end and one character
// more after the row being edited.
bool roomForRow(const Read& read);
// Asks the editor's validator, without the editor's lock, whether the input
// is complete (true with none); nothing when the read was stopped or
// another read began meanwhile. The caller holds the lock.
std::optional<bool> askComplete(EditorCore& e, Read& read);

}  // namespace tamro::detail

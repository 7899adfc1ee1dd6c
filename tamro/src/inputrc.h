// An inputrc read into an editor (inputrc.cpp): its lines applied in turn,
// each one not understood a message, skipped whole.
#pragma once

#include <string>
#include <string_view>

#include "tamro/inputrc.h"
#include "tamro/types.h"

namespace tamro {
class Editor;
}

namespace tamro::detail {

// Applies the text of an inputrc, `file` being its name in the messages and
// where a relative $include is looked for. Used by LoadInputrc once the
// file is read and checked; the tests give it text directly.
InputrcResult applyInputrc(Editor& e, std::string_view text, std::string_view file);

}  // namespace tamro::detail

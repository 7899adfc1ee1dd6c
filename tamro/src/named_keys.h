// Keys bound by an inputrc's notation (named_keys.cpp), for the Editor's
// calls and the inputrc's lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "key_sequence.h"
#include "tamro/inputrc.h"
#include "tamro/types.h"

namespace tamro {
class Editor;
}

namespace tamro::detail {

// The bytes of a key as an inputrc names it: a quoted sequence, quotes
// included, or a key name.
SequenceBytes sequenceOf(std::string_view keyseq);
// Binds the key or keys `bytes` decode into to `binding`, `named` being the
// function it is when bound by name (nullptr for a macro). Returns why it
// did not bind; empty when it did.
std::string bindSequence(Editor& e, std::string_view bytes, const KeyBinding& binding, KeyFunc named);
// A macro's binding: its keys handed in ahead of the rest, as typed.
KeyBinding macroBinding(std::vector<KeyPress> keys);
// Editor::BindKey and Editor::BindMacro.
std::string bindNamed(Editor& e, std::string_view keyseq, std::string_view functionName);
std::string bindMacro(Editor& e, std::string_view keyseq, std::string_view text);

}  // namespace tamro::detail

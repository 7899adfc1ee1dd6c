// Key input on the default editor: the next key press from the console or
// terminal (Editor::GetKey for another editor's).
#pragma once

#include "tamro/export.h"
#include "tamro/types.h"

namespace tamro {

// Blocks until a key is pressed and returns it, without echoing it. What the
// editor has drawn is written out first. Keys read ahead in one batch are
// handed out by later calls, ReadLine's included, in order. Key releases are
// never returned. Once input has ended, returns Enter (0x0D, 0x0D) at once on
// every call.
TAMRO_API KeyPress GetKey();

// True once standard input has ended (end of file, closed or unreadable);
// it never becomes false again. Never reads input itself.
TAMRO_API bool InputEnded();

}  // namespace tamro

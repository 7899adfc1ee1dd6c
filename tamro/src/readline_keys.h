// What the default key functions share with the rest of the library.
#pragma once

#include "tamro/types.h"

namespace tamro::detail {

// Inserts the key's character as it is, a control character too (drawn as
// the placeholder): what follows a quoted insert, and a pasted key. NUL and
// keys without a character insert nothing.
KeyFuncResult insertKey(ReadLineBuffer& line);

}  // namespace tamro::detail

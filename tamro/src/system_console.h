// The process's own console: one platform file (console_posix.cpp,
// console_win32.cpp) implements it, and the process's session draws on it.
#pragma once

#include "console.h"

namespace tamro::detail {

// The process's own console, created on first use.
Console& systemConsole();

}  // namespace tamro::detail

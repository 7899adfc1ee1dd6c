// The demo's break on a Windows console: Ctrl+Break, and Ctrl+C whenever the
// console treats it as a break (outside the key reads), end the process at
// once. Closing the window, logoff and shutdown keep the system's default.
#include <windows.h>

#include "break.h"

namespace {

volatile UINT g_status = 2;

BOOL WINAPI onBreak(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ExitProcess(g_status);
    default:
      return FALSE;
  }
}

}  // namespace

// Write errors need nothing here: a closed output fails the write call, it
// raises no signal.
void exitOnBreak(int status) {
  g_status = static_cast<UINT>(status);
  SetConsoleCtrlHandler(onBreak, TRUE);
}

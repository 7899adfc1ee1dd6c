// The standard streams on Windows: MinGW's libstdc++ std::cout, while
// synchronised with stdio, writes into stdout's buffer, as on POSIX; the C
// runtime cannot tell what that buffer holds without its lock.
#include <iostream>
#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

#include "standard_streams.h"

namespace tamro::detail {

bool coutIntoStdout() {
#if defined(__GLIBCXX__)
  return dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(std::cout.rdbuf()) != nullptr;
#else
  return false;
#endif
}

bool stdoutPending() { return true; }

}  // namespace tamro::detail

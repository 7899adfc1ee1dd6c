// The standard streams on POSIX: glibc tells what stdout's buffer holds
// without its lock, and libstdc++'s std::cout, while synchronised with
// stdio, writes into that buffer; other C and C++ libraries are asked
// nothing.
#include <cstdio>
#include <iostream>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif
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

bool stdoutPending() {
#if defined(__GLIBC__)
  return __fpending(stdout) > 0;
#else
  return true;
#endif
}

}  // namespace tamro::detail

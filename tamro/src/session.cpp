/*
 * Hands every caller the same session over the system console.
 */
#include "session.h"

#include "system_console.h"

namespace tamro::detail {

Session& processSession() {
  // Concurrent first calls still construct it once.
  static Session session(systemConsole());
  return session;
}

}  // namespace tamro::detail

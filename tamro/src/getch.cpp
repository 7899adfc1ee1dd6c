// GetKey and InputEnded: key input of the process's own session.
#include "tamro/getch.h"

#include "session.h"

namespace tamro {

KeyPress GetKey() {
  auto& s = detail::processSession();
  return s.keys.next(s.out).key;
}

bool InputEnded() { return detail::processSession().keys.ended(); }

}  // namespace tamro

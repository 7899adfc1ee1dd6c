#include "read.h"

#include "editor.h"
#include "search.h"

namespace tamro::detail {

Read::Read(EditorCore& e) : editor(e), buffer(edit), history(e.history) {
  edit.owner = this;
  edit.output = &e.out;
}

Read::~Read() = default;

Read& looseRead() {
  static Read* read = new Read(defaultCore());  // never destroyed: buffers may outlive static destruction
  return *read;
}

}  // namespace tamro::detail

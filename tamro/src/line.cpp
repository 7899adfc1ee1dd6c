#include "line.h"

#include "editor.h"
#include "search.h"
#include "tamro/readline_buffer.h"

namespace tamro::detail {

Line::Line(EditorCore& e) : editor(e), ownBuffer_(new ReadLineBuffer(this)), buffer(*ownBuffer_), browsing(e.history) {}

Line::~Line() = default;

Line& looseLine() {
  static Line* line = new Line(defaultCore());  // never destroyed: buffers may outlive static destruction
  return *line;
}

}  // namespace tamro::detail

// Print and PrintAbove: the program's own text, written between two keys'
// drawing, after the line or above it.
#include <string_view>

#include "editor.h"
#include "prompt.h"
#include "read.h"
#include "read_loop.h"
#include "text.h"
#include "utf.h"

namespace tamro::detail {

namespace {
using Hold = std::unique_lock<DrawLock>;
}  // namespace

void print(EditorCore& e, std::string_view text) {
  Hold hold(e.lock);
  e.out.putText(text);
  e.out.flush();
}

void printAbove(EditorCore& e, std::string_view text) {
  Hold hold(e.lock);
  dropLeftBehind(e, __builtin_frame_address(0));
  if (text.ends_with('\n')) text.remove_suffix(1);  // one line end, given or not
  Read* read = e.current();
  // With short drawing the text goes over the row from its start, and
  // spaces blank what its first line leaves of the row, both measured as
  // the read measures its row.
  std::ptrdiff_t blank = 0;
  Measure measure = read ? read->measure : Measure();
  if (read && read->settings.shortDrawing) {
    e.out.putRep(CR, 1);
    blank = rowWidth(read->edit);
  } else if (read) {
    wipePromptAndLine(read->edit);
  }
  Text row;  // the current line of the text as drawn
  auto endRow = [&] {
    blank -= measure.columns(row);
    if (blank > 0) e.out.putRep(Space, blank);
    blank = 0;
    row.clear();
  };
  for (Char c : decodeUtf8(text)) {
    if (c == LF) {
      endRow();
      e.out.putRep(LF, 1);
    } else if (Char d = drawable(c)) {
      e.out.putRep(d, 1);
      row.push_back(d);
    }
  }
  endRow();
  e.out.putRep(LF, 1);
  if (read) drawPromptAndLine(read->edit);
  e.out.flush();
}

}  // namespace tamro::detail

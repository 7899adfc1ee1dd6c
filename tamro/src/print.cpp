// Print and PrintAbove: the program's own text, written between two keys'
// drawing, after the line or above it. From a thread that does not hold
// the editor's lock the text is queued, and drawn at once when the lock is
// free, else by whoever holds it as soon as it lets go (the reading thread
// after the key it is handling, or after the write it waits in): it never
// waits for a key function, a completer or a stalled output.
#include <string_view>
#include <utility>

#include "completion_menu.h"
#include "editor.h"
#include "hint.h"
#include "prompt.h"
#include "read.h"
#include "read_loop.h"
#include "text.h"
#include "utf.h"

namespace tamro::detail {

namespace {
using Hold = std::unique_lock<DrawLock>;

// PrintAbove's drawing; the caller holds the lock.
void drawAbove(EditorCore& e, std::string_view text) {
  if (text.ends_with('\n')) text.remove_suffix(1);  // one line end, given or not
  Read* read = e.current();
  // The editor lays the text out, so its line ends are the editor's
  // newline: the read's, or with no read the editor's setting now.
  if (!read) e.out.setNewline(e.settings.get().newline);
  // With short drawing the text goes over the row from its start, and
  // spaces blank what its first line leaves of the row, both measured as
  // the read measures its row.
  std::ptrdiff_t blank = 0;
  HintState hint = read ? hideHint(*read) : HintState{};
  Measure measure = read ? read->measure : Measure();
  // A completion listing waiting for a key has its question (or --More--)
  // on the row instead of the line: the text goes over it, and it comes again.
  const bool asking = read && listingWaits(*read);
  if (asking) {
    e.out.putRep(CR, 1);
    blank = std::ssize(listingAsks(*read));
  } else if (read && read->settings.shortDrawing) {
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
  if (asking) {
    e.out.putText(listingAsks(*read));
  } else if (read) {
    drawPromptAndLine(read->edit);
    showHintAgain(*read, std::move(hint));
  }
}

void draw(EditorCore& e, std::string_view text, bool above) {
  if (above) {
    drawAbove(e, text);
  } else {
    e.out.putText(text);
  }
}

// Drawn now when the lock is free (after what was queued before it), else
// queued for the lock's holder, unless that let go meanwhile. With `here`
// (PrintAbove's frame) the reads this thread jumped out of are forgotten
// first, as a read of its own would.
void drawOrQueue(EditorCore& e, std::string_view text, bool above, const void* here) {
  if (e.lock.try_lock()) {
    Hold hold(e.lock, std::adopt_lock);
    if (here) dropLeftBehind(e, here);
    drawQueued(e);
    draw(e, text, above);
    e.out.flush();
    return;
  }
  e.queued.push(text, above);
  if (e.lock.try_lock()) e.lock.unlock();  // draws it
}
}  // namespace

void drawQueued(EditorCore& e) {
  if (!e.queued.waiting()) return;
  try {
    for (const PrintQueue::Queued& q : e.queued.take()) {
      draw(e, q.text, q.above);
    }
    e.out.flush();
  } catch (...) {  // run as the lock is let go: nothing may leave it (out of memory drops the text)
  }
}

void print(EditorCore& e, std::string_view text) {
  if (e.lock.depth() == 0) return drawOrQueue(e, text, false, nullptr);
  Hold hold(e.lock);
  e.out.putText(text);
  e.out.flush();
}

void printAbove(EditorCore& e, std::string_view text) {
  if (e.lock.depth() == 0) return drawOrQueue(e, text, true, __builtin_frame_address(0));
  Hold hold(e.lock);
  dropLeftBehind(e, __builtin_frame_address(0));
  drawAbove(e, text);
  e.out.flush();
}

}  // namespace tamro::detail

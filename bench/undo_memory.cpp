// tamro-bench-undo-memory: the heap a line's undo steps hold after 100,000
// edits on a line of 80 and of 60,000 characters (each edit a character
// typed or taken back with Backspace, each its own step), and the heap a
// short line costs on an editor whose lines hold up to 65,535 characters.
// Heap is counted by mallinfo2's bytes in use, before and after.
#include <malloc.h>

#include <cstdio>

#include "fake_console.h"
#include "prompt.h"

namespace {

using namespace tamro;
using namespace tamro::test;

std::size_t heapInUse() { return mallinfo2().uordblks; }

void afterEdits(std::ptrdiff_t length) {
  LineSession line;
  setting(line.editor, &detail::Settings::lineCapacity, std::size_t{65535});
  detail::startLine(line.line);
  line.console.recording = false;
  detail::Text chars(static_cast<std::size_t>(length), 'a');
  detail::placeLine(line.access(), chars, length);
  line.drawn();
  std::size_t before = heapInUse();
  for (int i = 0; i < 50000; ++i) {
    line.press(KeyPress{'x', 'X'});
    line.press(BackspaceKey);
    line.drawn();  // written out, so that only the steps stay
  }
  std::size_t after = heapInUse();
  std::printf("undo after 100,000 edits, %6td characters: %9.1f KiB of heap (%zu steps)\n", length,
              static_cast<double>(after - before) / 1024.0, line.line.undo.list.steps());
}

void shortLine() {
  FakeSession s;
  setting(s.editor, &detail::Settings::lineCapacity, std::size_t{65535});
  std::size_t before = heapInUse();
  auto read = std::make_unique<detail::Read>(s.editor);
  detail::startLine(*read);
  read->buffer.InsertString(0, "hello");
  std::size_t after = heapInUse();
  std::printf("a line of 5 characters at capacity 65,535:     %9.1f KiB of heap (its read, all of it)\n",
              static_cast<double>(after - before) / 1024.0);
}

}  // namespace

int main() {
  afterEdits(80);
  afterEdits(60000);
  shortLine();
}

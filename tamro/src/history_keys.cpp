// The history keys and the public history calls, over the session's History.
#include "buffer_access.h"
#include "cursor.h"
#include "files.h"
#include "tamro/readline.h"
#include "utf.h"

namespace tamro {

namespace {
using detail::BufferAccess;
using detail::Text;

// Shows `entry` as the line with the cursor at its end, the view scrolled as End does.
KeyFuncResult show(const BufferAccess& b, const Text* entry) {
  if (entry) detail::replaceLine(b, *entry, static_cast<std::ptrdiff_t>(entry->size()));
  return Continue;
}

detail::History& history() { return detail::processSession().history; }
}  // namespace

KeyFuncResult KeyFuncHistoryPrev(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.session->history.previous(std::span<const Char>(b.cells, b.length)));
}

KeyFuncResult KeyFuncHistoryNext(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.session->history.next());
}

bool AddHistory(std::string_view line) { return history().add(line); }

void SetHistoryCapacity(std::size_t n) { history().setCapacity(n); }

std::size_t HistoryCapacity() { return history().capacity(); }

std::size_t HistorySize() { return history().size(); }

std::string HistoryEntry(std::size_t i) {
  const detail::History& h = history();
  std::string s;
  if (i < h.size())
    for (Char c : h.at(i)) detail::appendUtf8(s, c);
  return s;
}

void ClearHistory() { history().clear(); }

HistoryFileResult LoadHistory(std::string_view path) {
  detail::FileRead r = detail::readWholeFile(path);
  if (r.status == detail::FileRead::Status::Failed) return {false, r.error, 0};
  std::size_t added = 0;
  for (const Text& entry : detail::parseHistoryFile(r.bytes)) added += history().add(entry) ? 1 : 0;
  return {true, {}, added};
}

HistoryFileResult SaveHistory(std::string_view path) {
  const detail::History& h = history();
  std::string error = detail::replaceFileAtomically(path, detail::formatHistoryFile(h));
  if (!error.empty()) return {false, error, 0};
  return {true, {}, h.size()};
}

}  // namespace tamro

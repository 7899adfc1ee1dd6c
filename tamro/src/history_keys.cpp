// The history keys and the public history calls, over the session's History.
#include <mutex>
#include <utility>

#include "buffer_access.h"
#include "cursor.h"
#include "search_mode.h"
#include "tamro/readline.h"
#include "utf.h"

namespace tamro {

namespace {
using detail::BufferAccess;
using detail::Text;

// Shows `entry` as the line with the cursor at its end, the view scrolled as End does.
KeyFuncResult show(const BufferAccess& b, const std::optional<Text>& entry) {
  if (entry) detail::replaceLine(b, *entry, static_cast<std::ptrdiff_t>(entry->size()));
  return Continue;
}

// The process's history, held under the session's lock for as long as the
// object lives. One that changes it first ends a search that shows an entry.
class LockedHistory {
 public:
  explicit LockedHistory(bool changing = false) : session_(detail::processSession()), hold_(session_.lock) {
    if (changing && session_.search && session_.line) detail::cancelSearch(*session_.line);
  }
  detail::History* operator->() const { return &session_.history; }
  const detail::History& operator*() const { return session_.history; }

 private:
  detail::Session& session_;
  std::lock_guard<std::recursive_mutex> hold_;
};
constexpr bool Changing = true;
}  // namespace

KeyFuncResult KeyFuncHistoryPrev(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.session->browsing.previous(std::span<const Char>(b.cells, b.length)));
}

KeyFuncResult KeyFuncHistoryNext(ReadLineBuffer& line) {
  BufferAccess b(line);
  return show(b, b.session->browsing.next());
}

bool AddHistory(std::string_view line) { return LockedHistory(Changing)->add(line); }

void SetHistoryCapacity(std::size_t n) { LockedHistory(Changing)->setCapacity(n); }

std::size_t HistoryCapacity() { return LockedHistory()->capacity(); }

std::size_t HistorySize() { return LockedHistory()->size(); }

std::string HistoryEntry(std::size_t i) {
  LockedHistory h;
  return i < h->size() ? std::string(h->utf8(i)) : std::string();
}

void ClearHistory() { LockedHistory(Changing)->clear(); }

// The file is read and written without the lock held; only the entries are
// taken or added under it.
HistoryFileResult LoadHistory(std::string_view path) {
  detail::History loaded;
  loaded.setCapacity(LockedHistory()->capacity());
  HistoryFileResult r = detail::loadHistoryFile(loaded, path);
  if (r) r.entries = LockedHistory(Changing)->add(std::move(loaded));
  return r;
}

HistoryFileResult SaveHistory(std::string_view path) {
  detail::History copy = *LockedHistory();
  return detail::saveHistoryFile(copy, path);
}

}  // namespace tamro

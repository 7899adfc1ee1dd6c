// The history keys and the history calls, over an editor's History.
#include <mutex>
#include <string>
#include <utility>

#include "buffer_access.h"
#include "editor.h"
#include "files.h"
#include "search.h"
#include "tamro/readline.h"
#include "utf.h"
#include "view.h"
#include "words.h"

namespace tamro {

namespace {
using detail::BufferAccess;
using detail::EditorCore;
using detail::Text;

// Shows `entry` as the line with the cursor at its end, the view scrolled as End does.
KeyFuncResult show(const BufferAccess& b, const std::optional<Text>& entry) {
  if (entry) detail::replaceLine(b, *entry, static_cast<std::ptrdiff_t>(entry->size()));
  return Continue;
}

// Shows `entry`, the place the browser has just come to from `from`: the
// line and its undo steps are kept for `from`, and an entry edited before
// during this read comes back as it was left, with its own undo steps.
KeyFuncResult moveTo(const BufferAccess& b, std::optional<detail::EntryId> from, std::optional<Text> entry) {
  if (!entry) return Continue;
  detail::Line& l = b.line();
  l.edited[from] = {Text(b.text().begin(), b.text().end()), std::move(l.undo)};
  l.undo = {};
  auto kept = l.edited.find(l.browsing.entry());
  if (kept != l.edited.end()) {
    entry = std::move(kept->second.text);
    l.undo = std::move(kept->second.undo);
    l.undo.skipKey();
    l.edited.erase(kept);
  }
  return show(b, entry);
}

// An editor's history, held under its lock for as long as the object lives.
// One that changes it first ends a search that shows an entry, and what
// that draws is written out at once: no key is coming to write it.
class LockedHistory {
 public:
  explicit LockedHistory(EditorCore& e, bool changing = false) : editor_(e), hold_(e.lock) {
    detail::Line* line = e.current();
    if (changing && line && line->search) {
      detail::cancelSearch(line->buffer);
      e.out.flush();
    }
  }
  detail::History* operator->() const { return &editor_.history; }
  const detail::History& operator*() const { return editor_.history; }

 private:
  EditorCore& editor_;
  std::lock_guard<detail::DrawLock> hold_;
};
constexpr bool Changing = true;

// The last run of non-whitespace characters in `entry`.
Text lastWord(const Text& entry) {
  auto end = entry.end();
  while (end != entry.begin() && detail::isSpace(*(end - 1))) --end;
  auto start = end;
  while (start != entry.begin() && !detail::isSpace(*(start - 1))) --start;
  return Text(start, end);
}
}  // namespace

KeyFuncResult KeyFuncHistoryBack(ReadLineBuffer& line) {
  BufferAccess b(line);
  std::optional<detail::EntryId> from = b.line().browsing.entry();
  return moveTo(b, from, b.line().browsing.previous(b.text()));
}

KeyFuncResult KeyFuncHistoryForward(ReadLineBuffer& line) {
  BufferAccess b(line);
  std::optional<detail::EntryId> from = b.line().browsing.entry();
  return moveTo(b, from, b.line().browsing.next());
}

KeyFuncResult KeyFuncLastArgument(ReadLineBuffer& line) {
  BufferAccess b(line);
  detail::Line& l = b.line();
  const detail::History& h = b.editor().history;
  bool again = l.lastArgument.follows();
  std::size_t back = again ? l.argEntries + 1 : 1;
  std::ptrdiff_t from = again ? l.argFrom : b.cursor;
  std::ptrdiff_t to = again ? l.argTo : b.cursor;
  if (back > h.size()) {
    b.put(detail::BEL);
    return Continue;
  }
  Text word = lastWord(h.entry(h.size() - back));
  if (!detail::replaceRange(b, from, to, word)) {
    b.put(detail::BEL);
    return Continue;
  }
  l.lastArgument.mark();
  l.argFrom = from;
  l.argTo = from + static_cast<std::ptrdiff_t>(word.size());
  l.argEntries = back;
  return Continue;
}

bool Editor::AddHistory(std::string_view line) {
  if (core_->historySkipSpace && line.starts_with(' ')) return false;
  std::string added;
  std::size_t capacity;
  {
    LockedHistory h(*core_, Changing);
    if (!h->add(line)) return false;
    added = h->utf8(h->size() - 1);
    capacity = h->capacity();
  }
  // The file is written outside the editor's lock, in the order lines are added.
  std::lock_guard hold(core_->shareLock);
  if (core_->sharedFile.empty()) return true;
  core_->unshared.push_back(std::move(added));
  // A file that stays out of reach keeps no more of them than the history would.
  if (core_->unshared.size() > capacity)
    core_->unshared.erase(core_->unshared.begin(), core_->unshared.end() - static_cast<std::ptrdiff_t>(capacity));
  std::size_t appended = 0;
  for (const std::string& entry : core_->unshared) {
    if (!detail::appendHistoryFile(entry, core_->sharedFile)) break;
    ++appended;
  }
  core_->unshared.erase(core_->unshared.begin(), core_->unshared.begin() + static_cast<std::ptrdiff_t>(appended));
  return true;
}

void Editor::SetHistoryCapacity(std::size_t n) { LockedHistory(*core_, Changing)->setCapacity(n); }

std::size_t Editor::GetHistoryCapacity() const { return LockedHistory(*core_)->capacity(); }

std::size_t Editor::GetHistorySize() const { return LockedHistory(*core_)->size(); }

std::string Editor::GetHistoryEntry(std::size_t i) const {
  LockedHistory h(*core_);
  return i < h->size() ? std::string(h->utf8(i)) : std::string();
}

void Editor::ClearHistory() { LockedHistory(*core_, Changing)->clear(); }

// The file is read and written without the lock held; only the entries are
// taken or added under it.
HistoryFileResult Editor::LoadHistory(std::string_view path) {
  detail::History loaded;
  {
    LockedHistory h(*core_);
    loaded.setCapacity(h->capacity());
    loaded.setUnique(h->unique());
  }
  HistoryFileResult r = detail::loadHistoryFile(loaded, path);
  if (r) r.entries = LockedHistory(*core_, Changing)->add(std::move(loaded));
  return r;
}

HistoryFileResult Editor::SaveHistory(std::string_view path) {
  // Taken before the share lock, which is never held while waiting for the
  // editor's: a key function may save while the read holds that one.
  detail::History copy = *LockedHistory(*core_);
  {
    std::lock_guard hold(core_->shareLock);
    if (!core_->sharedFile.empty() && path == core_->sharedFile) {
      HistoryFileResult r = detail::mergeHistoryFile(core_->unshared, copy.capacity(), copy.unique(), path);
      if (r) core_->unshared.clear();
      return r;
    }
  }
  return detail::saveHistoryFile(copy, path);
}

void Editor::SetHistoryUnique(bool on) { LockedHistory(*core_, Changing)->setUnique(on); }

bool Editor::GetHistoryUnique() const { return LockedHistory(*core_)->unique(); }

void Editor::SetHistorySkipLeadingSpace(bool on) { core_->historySkipSpace = on; }

bool Editor::GetHistorySkipLeadingSpace() const { return core_->historySkipSpace; }

HistoryFileResult Editor::ShareHistory(std::string_view path) {
  if (!path.empty()) {
    HistoryFileResult r = LoadHistory(path);
    if (!r) return r;
    std::lock_guard hold(core_->shareLock);
    core_->sharedFile = path;
    return r;
  }
  std::lock_guard hold(core_->shareLock);
  core_->sharedFile.clear();
  core_->unshared.clear();
  return {true, {}, 0};
}

bool AddHistory(std::string_view line) { return DefaultEditor().AddHistory(line); }
void SetHistoryCapacity(std::size_t n) { DefaultEditor().SetHistoryCapacity(n); }
std::size_t GetHistoryCapacity() { return DefaultEditor().GetHistoryCapacity(); }
std::size_t GetHistorySize() { return DefaultEditor().GetHistorySize(); }
std::string GetHistoryEntry(std::size_t i) { return DefaultEditor().GetHistoryEntry(i); }
void ClearHistory() { DefaultEditor().ClearHistory(); }
HistoryFileResult LoadHistory(std::string_view path) { return DefaultEditor().LoadHistory(path); }
HistoryFileResult SaveHistory(std::string_view path) { return DefaultEditor().SaveHistory(path); }
void SetHistoryUnique(bool on) { DefaultEditor().SetHistoryUnique(on); }
bool GetHistoryUnique() { return DefaultEditor().GetHistoryUnique(); }
void SetHistorySkipLeadingSpace(bool on) { DefaultEditor().SetHistorySkipLeadingSpace(on); }
bool GetHistorySkipLeadingSpace() { return DefaultEditor().GetHistorySkipLeadingSpace(); }
HistoryFileResult ShareHistory(std::string_view path) { return DefaultEditor().ShareHistory(path); }

}  // namespace tamro

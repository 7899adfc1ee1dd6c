// The Editor's history calls, over its History (history_store.h) and its
// file (files.h).
#include <mutex>
#include <string>
#include <utility>

#include "editor.h"
#include "files.h"
#include "read.h"
#include "search.h"
#include "tamro/readline.h"

namespace tamro {

namespace {
using detail::EditorCore;

// An editor's history, held under its lock for as long as the object lives.
// One that changes it first ends a search that shows an entry, and what
// that draws is written out at once: no key is coming to write it.
class LockedHistory {
 public:
  explicit LockedHistory(EditorCore& e, bool changing = false) : editor_(e), hold_(e.lock) {
    detail::Read* line = e.current();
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

}  // namespace

bool Editor::AddHistory(std::string_view line) {
  if (core_->settings.get().historySkipSpace && line.starts_with(' ')) return false;
  std::string added;
  std::size_t capacity;
  bool keepLineEnds = false;
  {
    LockedHistory h(*core_, Changing);
    if (!h->add(line)) return false;
    added = h->utf8(h->size() - 1);
    capacity = h->capacity();
    keepLineEnds = core_->validator != nullptr;
  }
  // The file is written outside the editor's lock, in the order lines are added.
  std::lock_guard hold(core_->sharing.lock);
  if (core_->sharing.file.empty()) return true;
  core_->sharing.unshared.push_back(std::move(added));
  // A file that stays out of reach keeps no more of them than the history would.
  if (core_->sharing.unshared.size() > capacity)
    core_->sharing.unshared.erase(core_->sharing.unshared.begin(),
                                  core_->sharing.unshared.end() - static_cast<std::ptrdiff_t>(capacity));
  // The lines kept back go with this one in one write, all or none.
  std::string lines;
  for (const std::string& entry : core_->sharing.unshared) lines += detail::formatHistoryLine(entry, keepLineEnds);
  std::string failure = core_->sharing.appender.append(core_->sharing.file, lines);
  if (failure.empty()) core_->sharing.unshared.clear();
  // A failure is reported once, however many lines it keeps back, until
  // another takes its place or an append succeeds.
  if (failure != core_->sharing.failure) {
    core_->sharing.failure = std::move(failure);
    core_->sharing.reported = false;
  }
  return true;
}

HistoryFileResult Editor::GetHistoryFileStatus() {
  std::lock_guard hold(core_->sharing.lock);
  detail::SharedHistory& s = core_->sharing;
  if (s.failure.empty() || s.reported) return {true, {}, s.unshared.size()};
  s.reported = true;
  return {false, s.failure, s.unshared.size()};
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
  // The entries are taken as a snapshot that shares their text, and
  // written out with no lock held.
  detail::HistorySnapshot snapshot;
  std::size_t capacity = 0;
  bool unique = false;
  bool keepLineEnds = false;
  {
    LockedHistory h(*core_);
    snapshot = h->snapshot();
    capacity = h->capacity();
    unique = h->unique();
    keepLineEnds = core_->validator != nullptr;
  }
  {
    std::lock_guard hold(core_->sharing.lock);
    if (!core_->sharing.file.empty() && detail::sameFile(path, core_->sharing.file)) {
      HistoryFileResult r = detail::mergeHistoryFile(core_->sharing.unshared, capacity, unique, path, keepLineEnds);
      if (r) {
        core_->sharing.unshared.clear();
        core_->sharing.failure.clear();
      }
      return r;
    }
  }
  return detail::saveHistoryFile(snapshot, path, keepLineEnds);
}

void Editor::SetHistoryUnique(bool on) { LockedHistory(*core_, Changing)->setUnique(on); }

bool Editor::GetHistoryUnique() const { return LockedHistory(*core_)->unique(); }

HistoryFileResult Editor::ShareHistory(std::string_view path) {
  if (!path.empty()) {
    HistoryFileResult r = LoadHistory(path);
    if (!r) return r;
    std::lock_guard hold(core_->sharing.lock);
    if (core_->sharing.file != path) {
      core_->sharing.failure.clear();
      core_->sharing.appender.close();
    }
    core_->sharing.file = path;
    return r;
  }
  std::lock_guard hold(core_->sharing.lock);
  core_->sharing.file.clear();
  core_->sharing.unshared.clear();
  core_->sharing.failure.clear();
  core_->sharing.appender.close();
  return {true, {}, 0};
}

}  // namespace tamro

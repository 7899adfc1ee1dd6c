// Read: everything that belongs to one read of a line, from its start to its
// end: the buffer, the settings and measure taken when it starts, the
// prompt, how it ends, what the key before did, one member for each
// feature's own state, and the thread bookkeeping. It lives in its
// editor's stack of reads and dies when its read ends.
#pragma once

#include <cstddef>
#include <memory>
#include <thread>

#include "argument.h"
#include "completion_menu.h"
#include "continuation.h"
#include "edit_buffer.h"
#include "editor_settings.h"
#include "highlight_state.h"
#include "hint_state.h"
#include "history_browse.h"
#include "key_chain.h"
#include "kill_buffer.h"
#include "line_keys_state.h"
#include "measure.h"
#include "output.h"
#include "paste.h"
#include "prefix_keys.h"
#include "prompt_state.h"
#include "tamro/readline_buffer.h"
#include "tamro/types.h"
#include "undo.h"
#include "vi_state.h"
#include "width.h"

namespace tamro::detail {

struct EditorCore;
struct SearchMode;

// Who is reading and how: for reads inside key functions, reads jumped out
// of, and Stop.
struct ReadThread {
  std::thread::id id;                   // the thread reading
  int lockDepth = 0;                    // the editor's lock as held before the read took it
  bool blocking = false;                // read by GetLine (else by StartLine and Feed)
  bool running = false;                 // the read loop is handling its keys or waiting for them
  bool busy = false;                    // counted in the editor's busy reads (EditorCore::busy)
  const void* dispatchFrame = nullptr;  // while a key function runs: where its caller's frame is
};

struct Read {
  explicit Read(EditorCore& e);  // editor.cpp: over the editor's history and output
  ~Read();
  Read(const Read&) = delete;
  Read& operator=(const Read&) = delete;

  EditorCore& editor;
  EditBuffer edit;
  ReadLineBuffer buffer;  // the face of `edit` that key functions are handed
  Settings settings;      // the editor's, taken when the read starts
  Measure measure;        // by the settings' width rule and profile
  PromptState prompt;
  LineEnd end = LineEnd::Entered;  // how the line ends, once a key function has ended it
  KeyChains chains;                // what the key before did
  HistoryKeysState history;
  std::unique_ptr<SearchMode> search;  // while a search is on
  YankState yank;
  UndoState undo;
  PrefixKeys prefix;
  PasteState paste;
  ViState vi;
  ArgumentState argument;
  HintState hint;
  LineKeysState lineKeys;
  HighlightState highlight;
  ContinuationState continuation;
  CompletionState completion;
  ReadThread thread;
};

// A read for a buffer made on its own, outside any read: the default
// editor's, measured by the fixed rule.
Read& looseRead();

// ---- EditBuffer's methods that need its read ----

inline EditBuffer& EditBuffer::of(const ReadLineBuffer& b) { return *b.edit_; }
// The storage behind `b`.
inline EditBuffer& edit(const ReadLineBuffer& b) { return EditBuffer::of(b); }

inline EditorCore& EditBuffer::editor() const { return owner->editor; }
inline void EditBuffer::changed(std::ptrdiff_t pos, std::span<const Char> removed, std::ptrdiff_t inserted) {
  if (owner) owner->undo.note(pos, removed, {cells + pos, static_cast<std::size_t>(inserted)}, text());
}
inline void EditBuffer::put(Char ch, std::ptrdiff_t n) const {
  // What is blanked is blanked plain.
  if (ch == Space && owner->highlight.on) out().setStyle({});
  out().putRep(ch, n);
}
inline Char EditBuffer::shown(Char c) const {
  return c == LF && owner->continuation.marksLineEnds ? LineEndMark : drawable(c);
}
inline void EditBuffer::putCell(std::ptrdiff_t i) const {
  if (Char d = shown(cells[i])) {
    if (owner->highlight.on) out().setStyle(owner->highlight.styleAt(i));
    out().putRep(d, 1);
  }
}
inline std::ptrdiff_t EditBuffer::widthBetween(std::ptrdiff_t from, std::ptrdiff_t to) const {
  // Under the fixed rule a cell counts as it is, to the storage's end.
  return owner->measure.between(clusters() ? text() : std::span<const Char>(storage), from, to);
}
inline void EditBuffer::ringWhenFull() const {
  if (!owner->settings.bellWhenFull) return;
  if (!owner->chains.follows(Chain::FullRang)) put(BEL);
  owner->chains.mark(Chain::FullRang);
}
inline int EditBuffer::width(Char ch) const { return owner->measure.width(ch); }
inline std::ptrdiff_t EditBuffer::widthOfText(std::span<const Char> t) const { return owner->measure.columns(t); }
inline bool EditBuffer::clusters() const { return owner->measure.clusters(); }
inline std::ptrdiff_t EditBuffer::nextStop(std::ptrdiff_t i) const { return owner->measure.nextStop(text(), i); }
inline std::ptrdiff_t EditBuffer::prevStop(std::ptrdiff_t i) const { return owner->measure.prevStop(text(), i); }
inline bool EditBuffer::isStop(std::ptrdiff_t i) const { return owner->measure.isStop(text(), i); }
inline std::ptrdiff_t EditBuffer::stopAtOrAfter(std::ptrdiff_t i) const {
  return owner->measure.stopAtOrAfter(text(), i);
}
inline std::ptrdiff_t EditBuffer::stopAtOrBefore(std::ptrdiff_t i) const {
  return owner->measure.stopAtOrBefore(text(), i);
}
inline ClusterSpan EditBuffer::clusterAt(std::ptrdiff_t i) const { return owner->measure.clusterAt(text(), i); }

}  // namespace tamro::detail

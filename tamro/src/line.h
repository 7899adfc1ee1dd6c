// Line: everything that belongs to one read, from its start to its end: the
// buffer, the prompt and its width, how the line ends, the width rule in
// force, the search, and what the key before did. It lives in its editor's
// stack of lines being read and dies when its read ends.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "history.h"
#include "key_chain.h"
#include "tamro/types.h"
#include "text.h"
#include "undo.h"

namespace tamro::detail {

struct EditorCore;
struct SearchMode;

struct Line {
  explicit Line(EditorCore& e);
  ~Line();
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  EditorCore& editor;

 private:
  std::unique_ptr<ReadLineBuffer> ownBuffer_;

 public:
  ReadLineBuffer& buffer;  // draws through this line

  // The prompt (the last line of it, which is drawn again wherever the line
  // is redrawn) and the columns it takes; what is drawn before the line
  // right now: the prompt, or a feature's own text in its place (the
  // search's state).
  Text prompt;
  std::ptrdiff_t promptWidth = 0;
  Text shownPrompt;
  // How the line ends, once a key function has ended it.
  LineEnd end = LineEnd::Entered;
  // The modifiers of the key being handled (the buffer has its character
  // and key code).
  Modifiers keyModifiers = Modifiers::None;
  // The rule the line is measured by, taken when it starts.
  WidthRule rule = WidthRule::Fixed;
  // Drawn with the fewest bytes (the editor's setting when it starts).
  bool shortDrawing = false;

  HistoryBrowser browsing;             // where the history keys stand in the history
  std::unique_ptr<SearchMode> search;  // while a search is on
  KeyChain killed;                     // the key before killed: this key's kill joins it
  KeyChain tabRang;                    // the key before was a Tab that rang over several candidates

  // ---- Undo and the keys that act again on what the key before did ----
  UndoList undo;  // the line's changes, for undo and redo
  // What the line was and its undo steps at each place in the history the
  // history keys left (an entry, or the line being typed), while the read lasts.
  struct Edited {
    Text text;
    UndoList undo;
  };
  std::map<std::optional<EntryId>, Edited> edited;
  std::optional<LineState> unsaved;  // the line before the key (or search) under way
  KeyChain yanked;                   // the key before yanked: [yankFrom, yankTo) is what it put in
  std::ptrdiff_t yankFrom = 0;
  std::ptrdiff_t yankTo = 0;
  KeyChain lastArgument;  // the key before put in a last argument: [argFrom, argTo)
  std::ptrdiff_t argFrom = 0;
  std::ptrdiff_t argTo = 0;
  std::size_t argEntries = 0;  // how many entries back from the newest it came from
  bool quoting = false;        // the next key is inserted as it is
  bool prefixed = false;       // the next key goes by the Ctrl+X table

  // ---- Bracketed paste ----
  BracketedPaste paste = BracketedPaste::Off;  // taken when the line starts
  bool pasting = false;                        // between a paste's start and end
  bool pastedCR = false;                       // the key pasted before was CR
  bool pasteMode = false;                      // this read turned the paste markers on
  bool pasteWritten = false;                   // and wrote the terminal's paste mode on

  // ---- The read's own bookkeeping ----
  std::thread::id thread;               // the thread reading it
  int lockDepth = 0;                    // the editor's lock as held before the read took it
  bool blocking = false;                // read by GetLine (else by StartLine and Feed)
  bool running = false;                 // the read loop is handling its keys or waiting for them
  const void* dispatchFrame = nullptr;  // while a key function runs: where its caller's frame is
};

// A line for a buffer made on its own, outside any read: the default
// editor's, measured by the fixed rule.
Line& looseLine();

}  // namespace tamro::detail

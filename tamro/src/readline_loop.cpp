// The read loop: key dispatch, a line's read from its start to its end, and
// Print and PrintAbove beside it; the Editor's calls for reading and the
// default editor's.
#include "readline_loop.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <thread>

#include "buffer_access.h"
#include "prompt.h"
#include "search.h"
#include "tamro/readline.h"
#include "text.h"
#include "utf.h"
#include "view.h"
#include "width.h"

namespace tamro::detail {

namespace {
using Hold = std::unique_lock<DrawLock>;

// The view's width by the editor's setting; a fitted view leaves out the
// prompt and the terminal's last column.
std::ptrdiff_t viewWidthFor(const Line& line) {
  EditorCore& e = line.editor;
  int columns = e.viewColumns;
  if (columns != FitTerminal) return columns;
  int terminal = e.console->columns();
  if (terminal <= 0) return DefaultViewWidth;
  std::ptrdiff_t prompt = line.promptWidth > 0 ? line.promptWidth : e.printedPromptWidth.load();
  return std::max<std::ptrdiff_t>(MinViewWidth, terminal - prompt - 1);
}

// What keys in a row share: a kill joins the previous key's, a Tab after a
// Tab that rang lists.
void endOfKey(Line& line) {
  line.killed.keyDone();
  line.tabRang.keyDone();
  line.yanked.keyDone();
  line.lastArgument.keyDone();
}

// The line as it stands, for the undo list.
LineState stateOf(const BufferAccess& b) { return {Text(b.text().begin(), b.text().end()), b.cursor}; }

// What the key just handled did to the line goes on the undo list once no
// search is on (a whole search is one change).
void saveChange(const BufferAccess& b, bool insertedSelf) {
  Line& line = b.line();
  if (line.search || line.pasting || !line.unsaved) return;
  const LineState& before = *line.unsaved;
  bool typed =
      insertedSelf && b.length == static_cast<std::ptrdiff_t>(before.text.size()) + 1 && b.cursor == before.cursor + 1;
  line.undo.record(before, b.text(), b.cursor, typed);
  line.unsaved.reset();
}

// A key of a bracketed paste, between its start and end: text for the line.
KeyFuncResult pasteKey(ReadLineBuffer& b, KeyPress key) {
  BufferAccess a(b);
  Line& line = a.line();
  bool afterCR = std::exchange(line.pastedCR, key.unicode == CR);
  if (key.unicode == 0) return Continue;
  if (key.unicode == CR || key.unicode == LF) {
    if (key.unicode == LF && afterCR) return Continue;  // CR LF is one line end
    a.unicode = line.paste == BracketedPaste::LineEndsKept ? LF : Space;
  }
  return insertKey(b);
}

// The start or end of a bracketed paste. A search on when one starts ends
// with its match kept; the paste goes into the line.
KeyFuncResult pasteMark(ReadLineBuffer& b, bool start) {
  Line& line = BufferAccess(b).line();
  if (start && line.search) acceptSearch(b);
  line.pasting = start;
  line.pastedCR = false;
  return Continue;
}

bool isPasteMark(const Line& line, KeyPress key) {
  return line.paste != BracketedPaste::Off && key.unicode == 0 &&
         (key.keycode == vk::PasteStart || key.keycode == vk::PasteEnd);
}

// Runs what `key` does on a line with no search on: the key after Ctrl+X
// by the Ctrl+X table (BEL when it binds nothing), the key after a quoted
// insert as its own character, any other by the key tables.
KeyFuncResult dispatch(ReadLineBuffer& b, KeyPress key, bool& insertedSelf) {
  Line& line = BufferAccess(b).line();
  if (std::exchange(line.quoting, false)) {
    insertedSelf = true;
    return insertKey(b);
  }
  if (std::exchange(line.prefixed, false)) {
    KeyBinding f = key.unicode != 0 ? line.editor.ctrlXMap->lookup(key.unicode) : KeyBinding{};
    if (f) return f(b);
    line.editor.out.putRep(BEL, 1);
    return Continue;
  }
  KeyBinding f = bindingOf(line.editor, key);
  insertedSelf = f == KeyFuncInsertSelf;
  return f(b);
}

// True when `line`, read on this thread, was left without ending: its
// thread is here, neither waiting for its keys nor inside one of its key
// functions (a key function's own calls run deeper than where it was called).
bool leftBehind(const Line& line, const void* here) {
  if (!line.running || line.thread != std::this_thread::get_id()) return false;
  if (line.dispatchFrame == nullptr) return true;
  return !std::less<const void*>()(here, line.dispatchFrame);
}

// Forgets the lines this thread left behind by jumping out of them (a
// siglongjmp out of a key function or a signal handler): their console
// lines and the holds on the lock they took go with them.
void dropLeftBehind(EditorCore& e, const void* here) {
  int dropped = 0;
  int depth = -1;
  while (Line* top = e.current()) {
    if (!leftBehind(*top, here)) break;
    depth = top->lockDepth;
    e.leftBehind.push_back(std::move(e.lines.back()));
    e.lines.pop_back();
    ++dropped;
  }
  constexpr std::size_t Kept = 16;
  if (e.leftBehind.size() > Kept) e.leftBehind.erase(e.leftBehind.begin(), e.leftBehind.end() - Kept);
  if (dropped == 0) return;
  e.console->abandonLines(dropped);
  if (e.lines.empty()) e.stopping = false;
  // Held once more by the caller, who took the lock to look.
  e.lock.resetDepth(depth + 1);
}

// A read that starts with bracketed paste on (and no read under it) turns
// the terminal's paste mode on, and its end turns it off.
void pasteModeOn(Line& line) {
  EditorCore& e = line.editor;
  if (line.paste == BracketedPaste::Off) return;
  line.pasteMode = true;
  e.fedDecoder.setPasteMarkers(true);
  line.pasteWritten = e.console->reportPaste(true);
  if (line.pasteWritten) e.out.putText(PasteModeOn);
}
void pasteModeOff(Line& line) {
  EditorCore& e = line.editor;
  if (!std::exchange(line.pasteMode, false)) return;
  e.fedDecoder.setPasteMarkers(false);
  e.console->reportPaste(false);
  if (std::exchange(line.pasteWritten, false)) e.out.putText(PasteModeOff);
}

// The start of a read: a line of its own, innermost from now on, its prompt
// written and what the caller puts in it drawn.
Line& beginRead(EditorCore& e, std::string_view prompt, const LineStart& start, bool blocking) {
  dropLeftBehind(e, __builtin_frame_address(0));
  auto owned = std::make_unique<Line>(e);
  Line& line = *owned;
  line.thread = std::this_thread::get_id();
  line.lockDepth = e.lock.depth() - 1;
  line.blocking = blocking;
  line.rule = e.widthRule;  // the prompt is measured by it too
  line.paste = e.paste;
  if (e.lines.empty()) pasteModeOn(line);
  startPrompt(line, prompt);
  startLine(line);
  if (!start.text.empty()) {
    Text chars = decodeUtf8(start.text);
    if (chars.size() >= static_cast<std::size_t>(ReadLineBuffer::Cells)) chars.resize(ReadLineBuffer::Cells - 1);
    BufferAccess b(line.buffer);
    placeLine(b, chars, charIndexAt(start.text, start.cursor));
    drawLine(b);
  }
  e.out.flush();
  e.console->beginLine();
  e.lines.push_back(std::move(owned));
  return line;
}

// Takes `line` off its editor's stack of lines.
void forget(EditorCore& e, const Line& line) {
  auto it = std::find_if(e.lines.begin(), e.lines.end(), [&](const auto& l) { return l.get() == &line; });
  if (it != e.lines.end()) e.lines.erase(it);
  if (e.lines.empty()) e.stopping = false;
}

// The end of a read: the line feed written, the console's line ended, the
// result taken and the line gone.
LineResult endRead(EditorCore& e, Line& line) {
  pasteModeOff(line);
  e.out.putRep(LF, 1);
  e.out.flush();
  e.console->endLine();
  LineResult r{line.end == LineEnd::Entered ? line.buffer.String() : std::string(), line.end};
  forget(e, line);
  // A line read inside a key function ended on a row of its own: the line it
  // was read from goes on under it, drawn again there.
  Line* outer = e.current();
  if (outer && outer->running && outer->thread == std::this_thread::get_id())
    drawPromptAndLine(BufferAccess(outer->buffer));
  return r;
}

// Keys that are there together (a paste), drawn once with short drawing:
// each key's own drawing is taken back, and the row is changed from what it
// showed before the first to what the line shows after the last. Only keys
// that insert their character are drawn so, outside a search and not after
// a prefix or a quoting key.
class Batch {
 public:
  explicit Batch(Line& line) : line_(line) {}
  bool on() const { return on_; }

  // Whether `next` may join a batch.
  bool joins(const KeyInput::Next& next) const {
    return next.kind == KeyInput::Next::Kind::Key && !next.afterEscape && !line_.search && !line_.prefixed &&
           !line_.quoting && bindingOf(line_.editor, next.key) == KeyFuncInsertSelf;
  }
  void begin() {
    on_ = true;
    before_ = shownView(BufferAccess(line_.buffer));
  }
  // Handles a key of the batch.
  KeyFuncResult press(KeyPress key) {
    Output& out = line_.editor.out;
    std::size_t held = out.held();
    KeyFuncResult r = detail::press(line_.buffer, key);
    rang_ = rang_ || out.cutTo(held).find('\a') != std::string::npos;
    return r;
  }
  void end() {
    if (!on_) return;
    on_ = false;
    drawChange(BufferAccess(line_.buffer), before_);
    if (std::exchange(rang_, false)) line_.editor.out.putRep(BEL, 1);
  }

 private:
  Line& line_;
  bool on_ = false;
  bool rang_ = false;
  ShownView before_;
};

// Waits for and handles the keys of `line` until it ends, or with Wait::No
// until there are none. The hold on the lock is let go of entirely while
// keys are waited for, so other threads may draw even during a line read
// inside a key function.
std::optional<LineResult> runRead(EditorCore& e, Line& line, Hold& hold, Wait wait, KeyInput::From from) {
  line.running = true;
  Batch batch(line);
  try {
    for (;;) {
      if (e.stopping) {
        batch.end();
        line.end = LineEnd::Stopped;
        break;
      }
      KeyInput::Next next{KeyInput::Next::Kind::None, {0, 0}};
      if (batch.on()) {  // the key is there: the lock is kept, so nothing is drawn in the middle
        next = e.keys.next(e.out, wait, from);
        if (!batch.joins(next)) batch.end();
      } else {
        int depth = e.lock.depth();
        e.lock.resetDepth(0);
        next = e.keys.next(e.out, wait, from);
        e.lock.lock();
        e.lock.resetDepth(depth);
      }
      if (next.kind == KeyInput::Next::Kind::None) {
        if (e.stopping || wait == Wait::Forever) continue;
        line.running = false;
        e.out.flush();
        return std::nullopt;
      }
      if (next.kind == KeyInput::Next::Kind::Ended) {  // what was typed is the line, whatever Enter is bound to
        if (line.search) acceptSearch(line.buffer);
        if (line.buffer.Length() == 0) line.end = LineEnd::InputEnded;
        break;
      }
      KeyPress key = next.key;
      if (!batch.on() && line.shortDrawing && batch.joins(next) && e.keys.more(from)) batch.begin();
      if (batch.on()) {
        bool ends = batch.press(key) == Enter;
        if (ends || !e.keys.more(from)) batch.end();
        if (ends) break;
        continue;
      }
      if ((next.afterEscape ? pressAfterEscape(line.buffer, key) : press(line.buffer, key)) == Enter) break;
    }
  } catch (...) {
    // Unwound to here even when the program catches nothing: the terminal
    // is given back before the exception goes on.
    line.running = false;
    pasteModeOff(line);
    e.out.flush();
    e.console->endLine();
    forget(e, line);
    throw;
  }
  line.running = false;
  (void)hold;
  return endRead(e, line);
}

// Hands in the keys the fed decoder gave.
void handIn(EditorCore& e, const std::vector<KeyPress>& keys) {
  for (const KeyPress& k : keys) e.keys.handIn(k, k.unicode != 0 && HasModifiers(k.modifiers, Modifiers::Alt));
}

// A lone ESC handed in as bytes becomes Escape once it has waited its time.
void idleFed(EditorCore& e) {
  if (!e.fedDecoder.waiting()) return;
  auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.fedAt);
  if (quiet < KeyDecoder::EscapeTimeout) return;
  std::vector<KeyPress> keys;
  e.fedDecoder.idle(quiet, keys);
  handIn(e, keys);
}

// Feeds the line being read from what was handed in or what is there.
std::optional<LineResult> feedLine(EditorCore& e, KeyInput::From from) {
  Hold hold(e.lock);
  if (e.stopped) return std::exchange(e.stopped, std::nullopt);
  Line* line = e.current();
  if (!line || line->blocking || line->running) return std::nullopt;
  return runRead(e, *line, hold, Wait::No, from);
}
}  // namespace

void startLine(Line& line) {
  BufferAccess a(line.buffer);
  line.paste = line.editor.paste;
  a.viewwidth = viewWidthFor(line);
  line.rule = line.editor.widthRule;
  line.shortDrawing = line.editor.shortDrawing;
  line.killed.reset();
  line.tabRang.reset();
  line.yanked.reset();
  line.lastArgument.reset();
}

KeyBinding bindingOf(const EditorCore& editor, KeyPress key) {
  ModifiedKey k = ModifiedKey::Of(key);
  bool modified = HasModifiers(k.modifiers, Modifiers::Alt) || HasModifiers(k.modifiers, Modifiers::Ctrl);
  if (modified) {
    if (KeyBinding f = editor.modifiedMap->lookup(k)) return f;
  }
  // Only the character decides the table; keys without one go by key code.
  KeyBinding f = key.unicode != 0 ? editor.keyMap->lookup(key.unicode) : editor.zeroMap->lookup(key.keycode);
  if (!f) f = key.unicode != 0 ? KeyFuncInsertSelf : KeyFuncPass;
  return f;
}

KeyFuncResult press(ReadLineBuffer& b, KeyPress key) {
  BufferAccess a(b);
  a.unicode = key.unicode;
  a.keycode = key.keycode;
  Line& line = a.line();
  line.keyModifiers = key.modifiers;
  const void* outer = line.dispatchFrame;  // a line of its own read inside a key function keeps it
  line.dispatchFrame = __builtin_frame_address(0);
  if (!line.search && !line.unsaved) line.unsaved = stateOf(a);
  bool insertedSelf = false;
  KeyFuncResult r = Continue;
  if (isPasteMark(line, key)) {
    r = pasteMark(b, key.keycode == vk::PasteStart);
  } else if (line.pasting) {
    r = pasteKey(b, key);
  } else {
    r = line.search ? searchKey(b, key) : dispatch(b, key, insertedSelf);
  }
  line.dispatchFrame = outer;
  saveChange(a, insertedSelf);
  endOfKey(line);
  return r;
}

KeyFuncResult pressAfterEscape(ReadLineBuffer& b, KeyPress key) {
  BufferAccess a(b);
  ModifiedKey k = ModifiedKey::Of(key);
  // Quoted, the ESC goes in as it is and the key is a key of its own.
  bool quoted = (a.line().quoting && !a.line().search) || a.line().pasting;
  if (!quoted && a.editor().modifiedMap->lookup(k)) return press(b, key);
  // The ESC before the key acts as the Escape key; when that ends the line,
  // the key waits for the next read.
  if (a.line().pasting) return press(b, KeyPress{key.unicode, key.keycode});  // a pasted ESC is dropped
  if (press(b, EscapeKey) == Enter) {
    a.editor().keys.putBack(key);
    return Enter;
  }
  if (quoted) return press(b, KeyPress{key.unicode, key.keycode});  // the key as itself, without the Alt
  return press(b, key);
}

LineResult readLine(EditorCore& e, std::string_view prompt, const LineStart& start) {
  Hold hold(e.lock);
  Line& line = beginRead(e, prompt, start, true);
  // Waits for keys, so it ends only with the line.
  return *runRead(e, line, hold, Wait::Forever, KeyInput::From::Console);
}

std::string readLine(EditorCore& e) { return readLine(e, {}).text; }

bool startFedLine(EditorCore& e, std::string_view prompt, const LineStart& start) {
  Hold hold(e.lock);
  dropLeftBehind(e, __builtin_frame_address(0));
  if (e.current()) return false;
  e.stopped.reset();
  beginRead(e, prompt, start, false);
  return true;
}

std::optional<LineResult> feed(EditorCore& e) {
  {
    Hold hold(e.lock);
    idleFed(e);
  }
  return feedLine(e, KeyInput::From::Console);
}

std::optional<LineResult> feed(EditorCore& e, std::string_view bytes) {
  {
    Hold hold(e.lock);
    std::vector<KeyPress> keys;
    e.fedDecoder.feed(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), keys);
    if (!bytes.empty()) e.fedAt = std::chrono::steady_clock::now();
    handIn(e, keys);
  }
  return feedLine(e, KeyInput::From::HandedInOnly);
}

std::optional<LineResult> feed(EditorCore& e, std::span<const KeyPress> keys) {
  {
    Hold hold(e.lock);
    for (const KeyPress& k : keys) e.keys.handIn(k, false);
  }
  return feedLine(e, KeyInput::From::HandedInOnly);
}

std::optional<std::chrono::milliseconds> wakeIn(EditorCore& e) {
  Hold hold(e.lock);
  std::optional<std::chrono::milliseconds> in = e.console->wakeIn();
  if (e.fedDecoder.waiting()) {
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.fedAt);
    auto left = std::max(KeyDecoder::EscapeTimeout - quiet, std::chrono::milliseconds(0));
    in = in ? std::min(*in, left) : left;
  }
  return in;
}

bool stop(EditorCore& e) {
  Hold hold(e.lock);
  Line* line = e.current();
  if (!line) return false;
  if (line->running) {
    e.stopping = true;
    e.console->wake();
    return true;
  }
  // A fed line between two Feeds: it ends here, and the next Feed says so.
  line->end = LineEnd::Stopped;
  e.stopped = endRead(e, *line);
  return true;
}

KeyPress getKey(EditorCore& e) {
  for (;;) {
    KeyInput::Next next = e.keys.next(e.out, Wait::Forever);
    if (next.kind != KeyInput::Next::Kind::None) return next.key;
  }
}

void print(EditorCore& e, std::string_view text) {
  Hold hold(e.lock);
  e.out.putText(text);
  e.out.flush();
}

void printAbove(EditorCore& e, std::string_view text) {
  Hold hold(e.lock);
  dropLeftBehind(e, __builtin_frame_address(0));
  if (text.ends_with('\n')) text.remove_suffix(1);  // one line end, given or not
  Line* line = e.current();
  // With short drawing the text goes over the row from its start, and
  // spaces blank what its first line leaves of the row.
  std::ptrdiff_t blank = 0;
  WidthRule rule = line ? line->rule : WidthRule::Fixed;
  if (line && line->shortDrawing) {
    e.out.putRep(CR, 1);
    blank = rowWidth(BufferAccess(line->buffer));
  } else if (line) {
    wipePromptAndLine(BufferAccess(line->buffer));
  }
  for (Char c : decodeUtf8(text)) {
    if (c == LF) {
      if (blank > 0) e.out.putRep(Space, blank);
      blank = 0;
      e.out.putRep(LF, 1);
    } else if (Char d = drawable(c)) {
      e.out.putRep(d, 1);
      if (blank > 0) blank -= charWidth(rule, d);
    }
  }
  if (blank > 0) e.out.putRep(Space, blank);
  e.out.putRep(LF, 1);
  if (line) drawPromptAndLine(BufferAccess(line->buffer));
  e.out.flush();
}

}  // namespace tamro::detail

namespace tamro {

std::string Editor::ReadLine() { return detail::readLine(*core_); }
std::string Editor::ReadLine(std::string_view prompt) { return detail::readLine(*core_, prompt).text; }
LineResult Editor::GetLine(std::string_view prompt, const LineStart& start) {
  return detail::readLine(*core_, prompt, start);
}
KeyPress Editor::GetKey() { return detail::getKey(*core_); }
bool Editor::InputEnded() const { return core_->keys.ended(); }
void Editor::Print(std::string_view text) { detail::print(*core_, text); }
void Editor::PrintAbove(std::string_view text) { detail::printAbove(*core_, text); }

bool Editor::StartLine(std::string_view prompt, const LineStart& start) {
  return detail::startFedLine(*core_, prompt, start);
}
std::optional<LineResult> Editor::Feed() { return detail::feed(*core_); }
std::optional<LineResult> Editor::Feed(std::string_view bytes) { return detail::feed(*core_, bytes); }
std::optional<LineResult> Editor::Feed(std::span<const KeyPress> keys) { return detail::feed(*core_, keys); }
NativeHandle Editor::WaitHandle() const { return core_->console->waitHandle(); }
std::optional<std::chrono::milliseconds> Editor::WakeIn() const { return detail::wakeIn(*core_); }
bool Editor::Reading() const {
  std::lock_guard hold(core_->lock);
  return core_->current() != nullptr;
}
bool Editor::Stop() { return detail::stop(*core_); }

// ---- The default editor's ----

std::string ReadLine() { return DefaultEditor().ReadLine(); }
std::string ReadLine(std::string_view prompt) { return DefaultEditor().ReadLine(prompt); }
LineResult GetLine(std::string_view prompt, const LineStart& start) { return DefaultEditor().GetLine(prompt, start); }
void Print(std::string_view text) { DefaultEditor().Print(text); }
void PrintAbove(std::string_view text) { DefaultEditor().PrintAbove(text); }
KeyPress GetKey() { return DefaultEditor().GetKey(); }
bool InputEnded() { return DefaultEditor().InputEnded(); }
void SetCompletion(Completer complete) { DefaultEditor().SetCompletion(std::move(complete)); }
void SetCompletion(CandidateCompleter complete) { DefaultEditor().SetCompletion(std::move(complete)); }
void SetCompletion(std::nullptr_t) { DefaultEditor().SetCompletion(nullptr); }

}  // namespace tamro

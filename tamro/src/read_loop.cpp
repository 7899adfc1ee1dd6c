// A read's life: its start, its keys waited for or fed, Stop, reads inside
// key functions and reads jumped out of, and its end.
#include "read_loop.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "argument_keys.h"
#include "continuation_keys.h"
#include "dispatch.h"
#include "editor.h"
#include "highlight.h"
#include "hint.h"
#include "history_keys.h"
#include "paste.h"
#include "prompt.h"
#include "read.h"
#include "search.h"
#include "tamro/keys.h"
#include "text.h"
#include "utf.h"
#include "view.h"

namespace tamro::detail {

namespace {
using Hold = std::unique_lock<DrawLock>;

// The view's width by the read's settings; a fitted view leaves out the
// prompt and the terminal's last column.
std::ptrdiff_t viewWidthFor(const Read& read) {
  int columns = read.settings.viewColumns;
  if (columns != FitTerminal) return columns;
  int terminal = read.editor.console->columns();
  if (terminal <= 0) return DefaultViewWidth;
  std::ptrdiff_t prompt = read.prompt.width > 0 ? read.prompt.width : read.settings.printedPromptWidth;
  return std::max<std::ptrdiff_t>(MinViewWidth, terminal - prompt - 1);
}

// A resize of the terminal draws the line again fitted to it: a fitted view
// with the setting on.
bool redrawsOnResize(const Read& read) {
  return read.settings.redrawOnResize && read.settings.viewColumns == FitTerminal;
}

// The read takes its copy of the editor's settings, and its measure by them.
// Its newline is settled now (Automatic asked of the console) and is every
// line feed's it draws.
void takeSettings(Read& read) {
  read.settings = read.editor.settings.get();
  read.settings.newline = read.editor.out.setNewline(read.settings.newline);
  read.editor.out.setBell(read.settings.bellStyle != BellStyle::None);
  read.measure = Measure(read.settings.widthRule, read.settings.widthProfile);
  takeColour(read);
}

// An empty line of the settings' capacity in a view of their width, no key
// before the first.
void layOut(Read& read) {
  read.edit.setCapacity(static_cast<std::ptrdiff_t>(read.settings.lineCapacity));
  read.edit.viewwidth = viewWidthFor(read);
  read.chains = {};
}

// The line drawn again on a row of its own, its view fitted to the
// terminal's width now, the cursor where it was. The row is blanked first
// up to the terminal's last column: where the old drawing wrapped, part of
// it may be there.
void redrawFitted(EditBuffer& b) {
  clearHint(b.read());
  b.put(LF);
  int columns = b.editor().console->columns();
  if (columns > 1) {
    b.put(Space, columns - 1);
    b.put(CR);
  }
  b.viewwidth = viewWidthFor(b.read());
  b.viewstart = viewStartFor(b, b.cursor);
  drawPromptAndLine(b);
}

// Counts `read` among the editor's busy reads, or no longer; each once, so
// that a read left behind that runs on (below a signal handler) is not
// counted off twice.
void setBusy(Read& read, bool on) {
  if (std::exchange(read.thread.busy, on) != on) read.editor.busy += on ? 1 : -1;
}

// True when `read`, on this thread, was left without ending: its thread is
// here, neither waiting for its keys nor inside one of its key functions (a
// key function's own calls run deeper than where it was called).
bool leftBehind(const Read& read, const void* here) {
  if (!read.thread.running || read.thread.id != std::this_thread::get_id()) return false;
  if (read.thread.dispatchFrame == nullptr) return true;
  return !std::less<const void*>()(here, read.thread.dispatchFrame);
}

// The start of a read: a Read of its own, innermost from now on, its prompt
// written and what the caller puts in it drawn.
Read& beginRead(EditorCore& e, std::string_view prompt, const LineStart& start, bool blocking) {
  dropLeftBehind(e, __builtin_frame_address(0));
  auto owned = std::make_unique<Read>(e);
  Read& read = *owned;
  read.thread.id = std::this_thread::get_id();
  read.thread.lockDepth = e.lock.depth() - 1;
  read.thread.blocking = blocking;
  if (blocking) setBusy(read, true);
  takeSettings(read);  // before the prompt, which is measured by them too
  // An output given up on stays so until a new line starts.
  if (e.lines.empty()) e.console->resetWrites();
  e.console->boundWrites(read.settings.writeBound);
  e.console->setEscapeTimeout(read.settings.keySequenceTimeout);
  e.fed.decoder.setEscapeTimeout(read.settings.keySequenceTimeout);
  if (read.settings.telnet) e.console->useTelnet();
  if (e.lines.empty()) pasteModeOn(read);
  read.continuation.marksLineEnds = e.validator != nullptr;
  startPrompt(read, prompt);
  layOut(read);
  if (!start.text.empty()) {
    Text chars = decodeUtf8(start.text);
    EditBuffer& b = read.edit;
    if (std::ssize(chars) > b.capacity()) chars.resize(static_cast<std::size_t>(b.capacity()));
    placeLine(b, chars, charIndexAt(start.text, start.cursor));
    drawLine(b);
  }
  read.lineKeys.started.assign(read.edit.text().begin(), read.edit.text().end());
  if (e.lines.empty()) {
    // The entry after the one Ctrl+O accepted, unless the caller put a line in.
    if (std::optional<Text> offered = takeOffered(read, start.text.empty())) {
      if (std::ssize(*offered) > read.edit.capacity()) offered->resize(static_cast<std::size_t>(read.edit.capacity()));
      placeLine(read.edit, *offered, std::ssize(*offered));
      drawLine(read.edit);
    }
  }
  // Key mode before the prompt shows: a key typed as soon as it shows is
  // not echoed by the terminal's driver.
  e.console->beginLine();
  e.out.flush();
  if (redrawsOnResize(read)) e.console->watchResize(true);
  e.lines.push_back(std::move(owned));
  return read;
}

// Takes `read` off its editor's stack of reads.
void forget(EditorCore& e, Read& read) {
  if (redrawsOnResize(read)) e.console->watchResize(false);
  setBusy(read, false);
  auto it = std::find_if(e.lines.begin(), e.lines.end(), [&](const auto& l) { return l.get() == &read; });
  if (it != e.lines.end()) e.lines.erase(it);  // `read` is gone
  if (e.lines.empty()) e.stopping = false;
}

// The end of a read: the line feed written, the console's line ended, the
// result taken and the read gone.
LineResult endRead(EditorCore& e, Read& read) {
  pasteModeOff(read);
  clearHint(read);
  e.out.putRep(LF, 1);
  e.out.flush();
  e.console->endLine();
  const bool kept = read.end == LineEnd::Entered || read.end == LineEnd::InputEnded;
  LineResult r{kept ? inputOf(read) : std::string(), read.end};
  forget(e, read);
  // A line read inside a key function ended on a row of its own: the line it
  // was read from goes on under it, drawn again there.
  Read* outer = e.current();
  if (outer) {  // the inner read's may differ
    e.out.setNewline(outer->settings.newline);
    e.out.setColour(outer->highlight.on);
    e.out.setBell(outer->settings.bellStyle != BellStyle::None);
  }
  if (outer && outer->thread.running && outer->thread.id == std::this_thread::get_id()) drawPromptAndLine(outer->edit);
  return r;
}

// vi's command mode, or its search's text, takes the keys that would insert.
bool viCommands(const Read& read) {
  return read.settings.editingMode == EditingMode::Vi && (read.vi.command || read.vi.searching);
}

// The row entered stays as written and a continuation row starts below it:
// a line feed, the continuation prompt, an empty line with what the
// capacity leaves, and no key before its first (the keys' undo steps and
// the history's place are the row's own).
void startRow(Read& read) {
  ContinuationState& c = read.continuation;
  c.newRow = false;
  c.rows += read.buffer.String();
  c.rows += '\n';
  c.characters += read.edit.length + 1;
  read.editor.out.putRep(LF, 1);
  read.prompt.width = 0;
  startPrompt(read, read.settings.continuationPrompt);
  layOut(read);
  read.edit.setCapacity(static_cast<std::ptrdiff_t>(read.settings.lineCapacity) - c.characters);
  read.undo = {};
  read.yank = {};
  read.history.browsing.reset();
  read.history.edited.clear();
  read.history.withUndo.clear();
  read.history.lastArgument = {};
  read.editor.out.flush();
}

// A row ended by Enter (or KeyFuncNewRow): true when a continuation row
// starts, false when the read ends. Input the validator calls incomplete
// goes on, when another row fits; a validator stopped meanwhile ends it.
bool continues(Read& read) {
  if (read.end != LineEnd::Entered) return false;
  // The row stays as it is drawn: in its colour for the text entered, also
  // when Enter came with the keys before it.
  refreshHighlight(read);
  if (read.continuation.newRow) {
    startRow(read);
    return true;
  }
  if (!read.editor.validator || read.search) return false;
  std::optional<bool> complete = askComplete(read.editor, read);
  if (!complete) {
    read.end = LineEnd::Stopped;
    return false;
  }
  if (*complete || !roomForRow(read)) return false;
  startRow(read);
  return true;
}

// Keys that are there together (a paste), drawn once with short drawing:
// each key's own drawing is taken back, and the row is changed from what it
// showed before the first to what the line shows after the last. Only keys
// that insert their character are drawn so, outside a search and not after
// a prefix or a quoting key; and a bracketed paste whole, its marks and
// every key between them, which are all text for the line.
class Batch {
 public:
  explicit Batch(Read& read) : read_(read) {}
  bool on() const { return on_; }

  // Whether `next` may join a batch.
  bool joins(const KeyInput::Next& next) const {
    if (next.kind != KeyInput::Next::Kind::Key || read_.search) return false;
    if (read_.paste.pasting || isPasteMark(read_, next.key)) return true;
    return !next.afterEscape && !read_.prefix.prefixed && !read_.prefix.quoting && !viCommands(read_) &&
           !read_.argument.pending() && read_.editor.bindingOf(next.key) == KeyFuncInsertSelf;
  }
  void begin() {
    clearHint(read_);  // the batch's drawing knows the line only
    on_ = true;
    before_ = shownView(read_.edit);
  }
  // Handles a key of the batch.
  KeyFuncResult press(const KeyInput::Next& next) {
    Output& out = read_.editor.out;
    std::size_t held = out.held();
    KeyFuncResult r =
        next.afterEscape ? pressAfterEscape(read_.buffer, next.key) : detail::press(read_.buffer, next.key);
    rang_ = rang_ || out.cutTo(held).find('\a') != std::string::npos;
    return r;
  }
  void end() {
    if (!on_) return;
    on_ = false;
    drawChange(read_.edit, before_);
    if (std::exchange(rang_, false)) read_.editor.out.putRep(BEL, 1);
  }

 private:
  Read& read_;
  bool on_ = false;
  bool rang_ = false;
  ShownView before_;
};

// Waits for and handles the keys of `read` until it ends, or with Wait::No
// until there are none. The hold on the lock is let go of entirely while
// keys are waited for, so other threads may draw even during a line read
// inside a key function.
//
// Between two keys (never inside a batch, whose drawing is one) the text
// other threads queued while a key ran is drawn. An output found gone (a
// write that gave up, or a peer that hung up) ends the read through the
// input, once the keys sent before it are taken.
std::optional<LineResult> runRead(EditorCore& e, Read& read, Hold& hold, Wait wait, KeyInput::From from) {
  read.thread.running = true;
  setBusy(read, true);
  auto leave = [&] {
    read.thread.running = false;
    if (!read.thread.blocking) setBusy(read, false);
  };
  Batch batch(read);
  try {
    for (;;) {
      if (!batch.on() && e.queued.waiting()) drawQueued(e);
      if (e.stopping) {
        batch.end();
        read.end = LineEnd::Stopped;
        break;
      }
      KeyInput::Next next{KeyInput::Next::Kind::None, {0, 0}};
      if (batch.on()) {  // the key is there: the lock is kept, so nothing is drawn in the middle
        next = e.keys.next(e.out, wait, from);
        if (!batch.joins(next)) batch.end();
      } else {
        if (!e.keys.more(from)) {  // the keys there are handled: the line's colour and hint now
          refreshHighlight(read);
          refreshHint(read);
        }
        DrawLock::Released released(e.lock);
        next = e.keys.next(e.out, wait, from);
      }
      if (next.kind == KeyInput::Next::Kind::None) {
        if (e.stopping || wait == Wait::Forever) continue;
        leave();
        e.out.flush();
        return std::nullopt;
      }
      if (next.kind == KeyInput::Next::Kind::Resized) {
        if (redrawsOnResize(read)) redrawFitted(read.edit);
        continue;
      }
      // What was typed is the line, whatever Enter is bound to: entered on
      // the process's own input, ended with its text where input that ends
      // is a hang-up (a descriptor's or a function's), never entered there.
      if (next.kind == KeyInput::Next::Kind::Ended) {
        if (read.search) acceptSearch(read.buffer);
        if (read.buffer.Length() == 0 || !e.console->entersLastLine()) read.end = LineEnd::InputEnded;
        break;
      }
      KeyPress key = next.key;
      recordKey(e, read, next);
      if (!batch.on() && read.settings.shortDrawing && batch.joins(next) && e.keys.more(from)) batch.begin();
      if (batch.on()) {
        bool ends = batch.press(next) == Enter;
        if (ends || !e.keys.more(from)) batch.end();
        if (ends && !continues(read)) break;
        continue;
      }
      if ((next.afterEscape ? pressAfterEscape(read.buffer, key) : press(read.buffer, key)) == Enter &&
          !continues(read)) {
        break;
      }
    }
  } catch (...) {
    // Unwound to here even when the program catches nothing: the terminal
    // is given back before the exception goes on.
    leave();
    pasteModeOff(read);
    e.out.flush();
    e.console->endLine();
    forget(e, read);
    throw;
  }
  leave();
  (void)hold;
  return endRead(e, read);
}

// Hands in the keys the fed decoder gave.
void handIn(EditorCore& e, const std::vector<KeyPress>& keys) {
  for (const KeyPress& k : keys) e.keys.handIn(k, k.unicode != 0 && HasModifiers(k.modifiers, Modifiers::Alt));
}

// A lone ESC handed in as bytes becomes Escape once it has waited its time.
void idleFed(EditorCore& e) {
  if (!e.fed.decoder.waiting()) return;
  auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.fed.at);
  if (quiet < e.fed.decoder.escapeTimeout()) return;
  std::vector<KeyPress> keys;
  e.fed.decoder.idle(quiet, keys);
  handIn(e, keys);
}

// Feeds the line being read from what was handed in or what is there.
std::optional<LineResult> feedLine(EditorCore& e, KeyInput::From from) {
  Hold hold(e.lock);
  if (e.stopped) return std::exchange(e.stopped, std::nullopt);
  Read* read = e.current();
  if (!read || read->thread.blocking || read->thread.running) return std::nullopt;
  return runRead(e, *read, hold, Wait::No, from);
}
}  // namespace

void dropLeftBehind(EditorCore& e, const void* here) {
  int dropped = 0;
  int depth = -1;
  while (Read* top = e.current()) {
    if (!leftBehind(*top, here)) break;
    depth = top->thread.lockDepth;
    setBusy(*top, false);
    e.leftBehind.push_back(std::move(e.lines.back()));
    e.lines.pop_back();
    ++dropped;
  }
  constexpr std::size_t Kept = 16;
  if (e.leftBehind.size() > Kept) e.leftBehind.erase(e.leftBehind.begin(), e.leftBehind.end() - Kept);
  if (dropped == 0) return;
  // Their console lines and the holds on the lock they took go with them.
  e.console->abandonLines(dropped);
  if (e.lines.empty()) e.stopping = false;
  // Held once more by the caller, who took the lock to look.
  e.lock.resetDepth(depth + 1);
}

void startLine(Read& read) {
  takeSettings(read);
  layOut(read);
}

LineResult readLine(EditorCore& e, std::string_view prompt, const LineStart& start) {
  Hold hold(e.lock);
  Read& read = beginRead(e, prompt, start, true);
  // Waits for keys, so it ends only with the line.
  return *runRead(e, read, hold, Wait::Forever, KeyInput::From::Console);
}

std::string enteredText(LineResult line) { return line.end == LineEnd::Entered ? std::move(line.text) : std::string(); }

std::string readLine(EditorCore& e) { return enteredText(readLine(e, {})); }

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
    e.fed.decoder.feed(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), keys);
    if (!bytes.empty()) e.fed.at = std::chrono::steady_clock::now();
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
  if (e.fed.decoder.waiting()) {
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - e.fed.at);
    auto left = std::max(e.fed.decoder.escapeTimeout() - quiet, std::chrono::milliseconds(0));
    in = in ? std::min(*in, left) : left;
  }
  return in;
}

// A read whose thread is inside it is only flagged and woken, and a write
// it waits in given up, without the lock, which a key function of its may
// hold; the others (a fed line between two Feeds) end here, under it.
bool stop(EditorCore& e) {
  auto flag = [&] {
    e.stopping = true;
    e.console->abandonWrites();
    e.console->wake();
    return true;
  };
  for (int tries = 0;; ++tries) {
    if (e.busy > 0) return flag();
    if (e.lock.try_lock()) break;
    if (tries < 64) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(tries < 1024 ? 50 : 500));
    }
  }
  Hold hold(e.lock, std::adopt_lock);
  Read* read = e.current();
  if (!read) return false;
  if (read->thread.running) return flag();
  // A fed line between two Feeds: it ends here, and the next Feed says so.
  read->end = LineEnd::Stopped;
  e.stopped = endRead(e, *read);
  return true;
}

KeyPress getKey(EditorCore& e) {
  for (;;) {
    KeyInput::Next next = e.keys.next(e.out, Wait::Forever);
    if (next.kind == KeyInput::Next::Kind::Key || next.kind == KeyInput::Next::Kind::Ended) return next.key;
  }
}

}  // namespace tamro::detail

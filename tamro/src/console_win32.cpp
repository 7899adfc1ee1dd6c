// The platform layer on Windows: the console, or a file or pipe in its place
// (standard input and output for the process's console, or handles of the
// program's own).
//
// On a console, key mode (mode 0: no line input, no echo, no processed input,
// so Ctrl+C arrives as a key) is set around each read and the user's mode put
// back straight after it; between reads the console is the user's. Keys are
// read as console input records. Standard input that is not a console is read
// as bytes and decoded like a terminal's. Output to a console is written as
// UTF-16 with WriteConsoleW; anything else gets the UTF-8 bytes unchanged.
//
// Over the program's own handles (not standard input and output) input that
// ends is a hang-up: the line typed so far ends as InputEnded, never
// entered; so does an output pipe whose reader is gone, once the keys
// already there are taken.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>

#include <deque>
#include <vector>

#include "byte_input.h"
#include "console.h"
#include "surrogate_joiner.h"
#include "utf.h"

namespace tamro::detail {

namespace {

// The three parts of a console input record that key input needs.
const KEY_EVENT_RECORD* getKeyEvent(const INPUT_RECORD* r) { return &r->Event.KeyEvent; }
std::uint16_t getUnicodeChar(const INPUT_RECORD* r) { return getKeyEvent(r)->uChar.UnicodeChar; }
std::uint16_t getVirtualKeyCode(const INPUT_RECORD* r) { return getKeyEvent(r)->wVirtualKeyCode; }

Modifiers getModifiers(const INPUT_RECORD* r) {
  DWORD state = getKeyEvent(r)->dwControlKeyState;
  Modifiers m = Modifiers::None;
  if (state & SHIFT_PRESSED) m |= Modifiers::Shift;
  if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) m |= Modifiers::Alt;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) m |= Modifiers::Ctrl;
  return m;
}

// A record as key input takes it, its character still a UTF-16 unit (the
// surrogate joiner makes it whole) and a held key's repeat count kept.
// A window-buffer-size event passes as a resize.
static_assert(ResizeEventType == WINDOW_BUFFER_SIZE_EVENT);
InputRecord convert(const INPUT_RECORD* r) {
  if (r->EventType != KEY_EVENT) return {r->EventType, false, 0, 0};  // key input drops all but a resize
  std::uint16_t repeat = getKeyEvent(r)->wRepeatCount;
  return {KeyEventType, getKeyEvent(r)->bKeyDown != FALSE,     getUnicodeChar(r), getVirtualKeyCode(r), getModifiers(r),
          false,        repeat > 0 ? repeat : std::uint16_t{1}};
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != FALSE;
}

// Largest piece handed to one write call.
constexpr std::size_t WriteChunk = 16384;
// Largest piece asked of one read call.
constexpr DWORD ReadChunk = ByteInput::ReadChunk;

// Writes `units` (chars or UTF-16 units) in pieces of at most WriteChunk
// through `writeSome`, which writes a piece and returns how many it took (0
// on an error, which ends the write: errors are ignored). `keepWhole` says
// whether a piece may end after a unit (a UTF-16 pair stays in one piece).
template <typename Unit, typename WriteSome, typename KeepWhole>
void writeChunked(std::basic_string_view<Unit> units, WriteSome writeSome, KeepWhole keepWhole) {
  while (!units.empty()) {
    std::size_t n = std::min(units.size(), WriteChunk);
    if (n < units.size() && n > 1 && !keepWhole(units[n - 1])) --n;
    std::size_t written = std::min<std::size_t>(writeSome(units.data(), static_cast<DWORD>(n)), n);
    if (written == 0) return;
    units.remove_prefix(written);
  }
}

// Standard input read on a thread of its own, one ReadFile at a time, so that
// waiting for the rest of an escape sequence can time out on any handle: a
// pipe, a character device, or a Unix pipe under Wine, where PeekNamedPipe
// is not supported. The state is made once and never freed, since the thread
// may still be blocked in its read when the process exits.
class TimedReader {
 public:
  explicit TimedReader(HANDLE h) : h_(h) {}

  // Creates the thread; false when that is not possible.
  bool start() {
    want_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    done_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return want_ && done_ && CreateThread(nullptr, 0, run, this, 0, nullptr) != nullptr;
  }

  // True while a read is under way or its bytes are not all taken.
  bool busy() const { return state_ != State::Idle; }

  enum class Waited { Done, Quiet, Woken };

  // Starts a read unless one is under way; Done once it has finished
  // within `timeoutMs` (forever when negative), Woken when `wake` is set first.
  Waited wait(long long timeoutMs, HANDLE wake = nullptr) {
    if (state_ == State::Idle) {
      state_ = State::Reading;
      SetEvent(want_);
    }
    if (state_ == State::Reading) {
      DWORD ms = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
      HANDLE handles[2] = {done_, wake};
      DWORD r = WaitForMultipleObjects(wake ? 2 : 1, handles, FALSE, ms);
      if (r == WAIT_OBJECT_0 + 1) return Waited::Woken;
      if (r != WAIT_OBJECT_0) return Waited::Quiet;
      state_ = State::Done;
    }
    return Waited::Done;
  }

  // Bytes of the finished read; false at the end of input or on an error.
  bool take(std::span<unsigned char> bytes, std::size_t& count) {
    if (!ok_ || got_ == 0) return false;
    count = std::min<std::size_t>(got_ - taken_, bytes.size());
    std::copy_n(buffer_ + taken_, count, bytes.begin());
    taken_ += static_cast<DWORD>(count);
    if (taken_ == got_) {
      taken_ = 0;
      state_ = State::Idle;
    }
    return true;
  }

 private:
  enum class State { Idle, Reading, Done };
  HANDLE h_;
  HANDLE want_ = nullptr;
  HANDLE done_ = nullptr;
  State state_ = State::Idle;
  BOOL ok_ = FALSE;
  DWORD got_ = 0;
  DWORD taken_ = 0;
  unsigned char buffer_[ReadChunk];

  static DWORD WINAPI run(void* self) {
    auto* r = static_cast<TimedReader*>(self);
    for (;;) {
      WaitForSingleObject(r->want_, INFINITE);
      r->ok_ = ReadFile(r->h_, r->buffer_, sizeof r->buffer_, &r->got_, nullptr);
      bool more = r->ok_ && r->got_ > 0;
      SetEvent(r->done_);
      if (!more) return 0;
    }
  }
};

class Win32Console final : public Console, private ByteSource {
 public:
  Win32Console(HANDLE in, HANDLE out, bool standard)
      : hConin(in),
        hConout(out),
        standard_(standard),
        inIsConsole_(isConsole(hConin)),
        outIsConsole_(isConsole(hConout)),
        inIsFile_(!inIsConsole_ && GetFileType(hConin) == FILE_TYPE_DISK),
        wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  ~Win32Console() override {
    if (wake_) CloseHandle(wake_);
  }

  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  ConsoleMode getMode() override {
    DWORD orgConMode = 0;
    if (!GetConsoleMode(hConin, &orgConMode)) return 0;
    return orgConMode;
  }

  // Key mode reports size changes too while they are watched.
  void setMode(ConsoleMode mode) override {
    SetConsoleMode(hConin, mode == 0 && watching_ > 0 ? ENABLE_WINDOW_INPUT : mode);
  }
  void watchResize(bool on) override { watching_ = std::max(0, watching_ + (on ? 1 : -1)); }

  int readInput(std::span<InputRecord, InputBatch> records, Wait wait) override {
    if (outputGone_.load()) {
      int n = inIsConsole_ ? 0 : bytes_.readInput(*this, records, Wait::No);
      return n > 0 ? n : -1;
    }
    if (!inIsConsole_) return bytes_.readInput(*this, records, wait);
    if (joined_.empty()) {
      if (ended_) return -1;
      int read = readConsole(wait);
      if (read <= 0) return read;
    }
    int n = 0;
    while (n < InputBatch && !joined_.empty()) {
      records[static_cast<std::size_t>(n++)] = joined_.front();
      joined_.pop_front();
    }
    return n;
  }

  bool inputPending() override {
    if (inIsConsole_) {
      if (!joined_.empty()) return true;
      DWORD n = 0;
      return GetNumberOfConsoleInputEvents(hConin, &n) && n > 0;
    }
    return bytes_.pending() || ready();
  }

  bool ready() override {
    if (inIsFile_) return true;
    if (reader_ && reader_->busy()) return reader_->wait(0) == TimedReader::Waited::Done;
    DWORD avail = 0;  // a pipe; PeekNamedPipe fails on other handles, and then a read may wait
    return PeekNamedPipe(hConin, nullptr, 0, nullptr, &avail, nullptr) && avail > 0;
  }

  int columns() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(hConout, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
  }

  bool sharesStandardOutput() const override { return standard_; }
  bool entersLastLine() const override { return standard_; }

  void write(std::string_view utf8) override {
    if (outputGone_.load()) return;
    if (outIsConsole_) {
      std::u16string text = utf8ToUtf16(utf8);
      writeChunked(
          std::u16string_view(text),
          [this](const char16_t* p, DWORD n) -> DWORD {
            DWORD written = 0;
            return WriteConsoleW(hConout, p, n, &written, nullptr) ? written : 0;
          },
          [](char16_t last) { return !isHighSurrogate(last); });
    } else {
      writeChunked(
          utf8,
          [this](const char* p, DWORD n) -> DWORD {
            DWORD written = 0;
            if (WriteFile(hConout, p, n, &written, nullptr)) return written;
            noteWriteError(GetLastError());
            return 0;
          },
          [](char) { return true; });
    }
  }

  void wake() override {
    if (wake_) SetEvent(wake_);
  }

  NativeHandle waitHandle() const override {
    return inIsConsole_ ? reinterpret_cast<NativeHandle>(hConin) : NativeHandle{-1};
  }

  std::optional<std::chrono::milliseconds> wakeIn() const override {
    return inIsConsole_ ? std::nullopt : bytes_.wakeIn();
  }

 private:
  HANDLE hConin;
  HANDLE hConout;
  bool standard_;  // standard input and output: the process's console
  bool inIsConsole_;
  bool outIsConsole_;
  int watching_ = 0;  // watchResize(true) calls not yet ended
  bool inIsFile_;     // decided once: a file is always ready and is read directly
  HANDLE wake_;       // set by wake(): ends a wait for input
  ByteInput bytes_;
  SurrogateJoiner joiner_;
  std::deque<InputRecord> joined_;  // records of the console, their characters whole
  bool ended_ = false;
  std::atomic<bool> outputGone_{false};  // a write found no reader: input has ended
  TimedReader* reader_ = nullptr;        // made on the first read of a pipe or device, never freed
  bool noReader_ = false;                // no thread could be made: reads wait without a limit

  // Errors are ignored, but over the program's handles a pipe whose reader
  // is gone ends the input, and a read waiting now.
  void noteWriteError(DWORD error) {
    if (standard_ || (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED))
      return;
    outputGone_.store(true);
    wake();
  }

  // One batch of up to ten records from the console, waited for as told.
  // 0 when there is none (not waiting, or woken), -1 once the console will
  // give no more.
  int readConsole(Wait wait) {
    if (wait == Wait::No) {
      DWORD n = 0;
      if (!GetNumberOfConsoleInputEvents(hConin, &n)) return finish();
      if (n == 0) return 0;
    } else if (wake_) {
      HANDLE handles[2] = {hConin, wake_};
      DWORD r = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      if (r == WAIT_OBJECT_0 + 1) return 0;
      if (r != WAIT_OBJECT_0) return finish();
    }
    INPUT_RECORD events[InputBatch];
    DWORD numberOfEventsRead = 0;
    // A console that fails or hands back nothing will not give keys again.
    if (!ReadConsoleInputW(hConin, events, InputBatch, &numberOfEventsRead) || numberOfEventsRead == 0) return finish();
    DWORD n = std::min<DWORD>(numberOfEventsRead, InputBatch);
    std::vector<InputRecord> batch;
    for (DWORD i = 0; i < n; ++i) batch.push_back(convert(&events[i]));
    std::vector<InputRecord> whole;
    joiner_.join(batch, whole);
    joined_.insert(joined_.end(), whole.begin(), whole.end());
    return static_cast<int>(joined_.size());
  }

  // The console has ended: what the joiner held back, then the end.
  int finish() {
    ended_ = true;
    std::vector<InputRecord> last;
    joiner_.finish(last);
    joined_.insert(joined_.end(), last.begin(), last.end());
    return joined_.empty() ? -1 : static_cast<int>(joined_.size());
  }

  // Standard input as bytes. A file is read directly. Anything else goes
  // through the reader thread, so that a wait for the rest of an escape
  // sequence can time out; a read that did not finish in time stays under
  // way for the next call.
  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (!inIsFile_ && !reader_ && !noReader_) {
      reader_ = new TimedReader(hConin);
      noReader_ = !reader_->start();
    }
    if (inIsFile_ || noReader_) return readDirectly(bytes);
    switch (reader_->wait(timeout.count() >= 0 ? timeout.count() : -1, wake_)) {
      case TimedReader::Waited::Done:
        break;
      case TimedReader::Waited::Quiet:
        return {Status::Quiet, 0};
      case TimedReader::Waited::Woken:
        return {Status::Woken, 0};
    }
    std::size_t n = 0;
    if (!reader_->take(bytes, n)) return {Status::Ended, 0};
    return {Status::Data, n};
  }

  Result readDirectly(std::span<unsigned char> bytes) {
    DWORD n = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), ReadChunk));
    // End of file, a broken pipe, a closed or invalid handle: input has ended.
    if (!ReadFile(hConin, bytes.data(), size, &n, nullptr) || n == 0) return {Status::Ended, 0};
    return {Status::Data, n};
  }
};

}  // namespace

std::unique_ptr<Console> makeStandardConsole() {
  return std::make_unique<Win32Console>(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), true);
}

std::unique_ptr<Console> makeHandleConsole(NativeHandle input, NativeHandle output) {
  return std::make_unique<Win32Console>(reinterpret_cast<HANDLE>(input), reinterpret_cast<HANDLE>(output), false);
}

}  // namespace tamro::detail

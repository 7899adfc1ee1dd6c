// The platform layer on Windows: the console, or a file or pipe in its place
// (standard input and output for the process's console, or handles of the
// program's own).
//
// On a console, key mode (mode 0: no line input, no echo, no processed input,
// so Ctrl+C arrives as a key) is set around each read and the user's mode put
// back straight after it; between reads the console is the user's. Keys are
// read as console input records. Standard input that is not a console is read
// as bytes and decoded like a terminal's, no further than the key handed out
// (a byte at a time, as on POSIX), so that what comes after a line's Enter
// stays in the pipe or file for whoever reads next. Output to a console is
// written as UTF-16 with WriteConsoleW; anything else gets the UTF-8 bytes
// unchanged.
//
// Over the program's own handles (not standard input and output) input that
// ends is a hang-up: the line typed so far ends as InputEnded, never
// entered; so does an output pipe whose reader is gone, once the keys
// already there are taken.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include <deque>
#include <vector>

#include "byte_input.h"
#include "console.h"
#include "files.h"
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

// Ctrl+C during a key read. Key mode clears processed input, so on a Windows
// console Ctrl+C comes as a key record. Under Wine in a terminal it does not:
// the terminal keeps ISIG on, its driver turns the key into SIGINT, and Wine
// into CTRL_C_EVENT, which would end the program (the console never sees the
// key). While a console is in key mode a control handler of the library's
// own, called before the program's, takes the event and puts the Ctrl+C key
// into that console's input in its place; outside key reads it passes the
// event on, as does every other event (Ctrl+Break among them).
SRWLOCK g_keyModeLock = SRWLOCK_INIT;
int g_keyModes = 0;               // consoles in key mode now (under the lock)
HANDLE g_keyModeInput = nullptr;  // the input of the last to enter it

BOOL WINAPI ctrlCAsKey(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  AcquireSRWLockShared(&g_keyModeLock);
  HANDLE in = g_keyModes > 0 ? g_keyModeInput : nullptr;
  ReleaseSRWLockShared(&g_keyModeLock);
  if (!in) return FALSE;
  INPUT_RECORD keys[2] = {};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& k = keys[i].Event.KeyEvent;
    keys[i].EventType = KEY_EVENT;
    k.bKeyDown = i == 0;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = 'C';
    k.wVirtualScanCode = 0x2E;
    k.uChar.UnicodeChar = 0x03;
    k.dwControlKeyState = LEFT_CTRL_PRESSED;
  }
  DWORD written = 0;
  return WriteConsoleInputW(in, keys, 2, &written) && written > 0;
}

// Counts a console into key mode, or out of it; the handler is added for the
// first and removed after the last, so that it comes before any the program
// added in between.
void countKeyMode(HANDLE in, bool entering) {
  AcquireSRWLockExclusive(&g_keyModeLock);
  if (entering) {
    g_keyModeInput = in;
    if (g_keyModes++ == 0) SetConsoleCtrlHandler(ctrlCAsKey, TRUE);
  } else if (--g_keyModes == 0) {
    SetConsoleCtrlHandler(ctrlCAsKey, FALSE);
  }
  ReleaseSRWLockExclusive(&g_keyModeLock);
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
// is not supported. Each read asks for no more than the key being decoded
// needs (most often one byte), so handing a read over must cost little:
// each side first spins a moment for the other, and sleeps on an event only
// when the other has not come by then, which is all a burst of input (a
// paste, a pipe) needs; the event is set only for a side that sleeps. The
// state is made once and never freed, since the thread may still be blocked
// in its read when the process exits.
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
  bool busy() const { return state_.load() != Idle; }

  enum class Waited { Done, Quiet, Woken };

  // Starts a read of at most `size` bytes unless one is under way; Done once
  // it has finished within `timeoutMs` (forever when negative), Woken when
  // `wake` is set first. A read under way keeps the size it was started with.
  Waited wait(std::size_t size, long long timeoutMs, HANDLE wake = nullptr) {
    if (state_.load() == Idle) {
      size_ = static_cast<DWORD>(std::clamp<std::size_t>(size, 1, sizeof buffer_));
      state_.store(Reading);
      if (readerAsleep_.load()) SetEvent(want_);
    }
    if (timeoutMs != 0 && spinUntil(Done)) return Waited::Done;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(timeoutMs, 0LL));
    while (state_.load() != Done) {
      DWORD ms = INFINITE;
      if (timeoutMs >= 0) {
        ULONGLONG now = GetTickCount64();
        ms = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
      }
      callerAsleep_.store(true);
      if (state_.load() == Done) {
        callerAsleep_.store(false);
        break;
      }
      HANDLE handles[2] = {done_, wake};
      DWORD r = WaitForMultipleObjects(wake ? 2 : 1, handles, FALSE, ms);
      callerAsleep_.store(false);
      if (r == WAIT_OBJECT_0 + 1) return Waited::Woken;
      if (r != WAIT_OBJECT_0 && state_.load() != Done) return Waited::Quiet;
      // Set for a read that had finished before the wait: wait on.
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
      state_.store(Idle);
    }
    return true;
  }

 private:
  // Idle: nothing asked; Reading: the thread reads (or is about to); Done:
  // the read has finished and its bytes are not all taken.
  enum State : int { Idle, Reading, Done };
  HANDLE h_;
  HANDLE want_ = nullptr;
  HANDLE done_ = nullptr;
  // Sequentially consistent, each side storing its own flag before it looks
  // at the other's: one that goes to sleep is always seen, and woken.
  std::atomic<int> state_{Idle};
  std::atomic<bool> readerAsleep_{false};
  std::atomic<bool> callerAsleep_{false};
  BOOL ok_ = FALSE;
  DWORD size_ = 0;  // bytes the read under way asks for
  DWORD got_ = 0;
  DWORD taken_ = 0;
  unsigned char buffer_[ReadChunk];

  // Spins for a moment (about 200 µs) until the state is `s`.
  bool spinUntil(State s) const {
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const LONGLONG limit = frequency.QuadPart / 5000;
    for (int i = 0;; ++i) {
      if (state_.load() == s) return true;
      YieldProcessor();
      if (i % 64 == 63) {
        QueryPerformanceCounter(&now);
        if (now.QuadPart - start.QuadPart > limit) return false;
      }
    }
  }

  static DWORD WINAPI run(void* self) {
    auto* r = static_cast<TimedReader*>(self);
    for (;;) {
      while (!r->spinUntil(Reading)) {
        r->readerAsleep_.store(true);
        if (r->state_.load() != Reading) WaitForSingleObject(r->want_, INFINITE);
        r->readerAsleep_.store(false);
      }
      r->ok_ = ReadFile(r->h_, r->buffer_, r->size_, &r->got_, nullptr);
      bool more = r->ok_ && r->got_ > 0;
      r->state_.store(Done);
      if (r->callerAsleep_.load()) SetEvent(r->done_);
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
        inIsPeekable_(!inIsConsole_ && !inIsFile_ && PeekNamedPipe(hConin, nullptr, 0, nullptr, nullptr, nullptr)),
        wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

  ~Win32Console() override {
    if (inKeyMode_) countKeyMode(hConin, false);
    if (wake_) CloseHandle(wake_);
  }

  Win32Console(const Win32Console&) = delete;
  Win32Console& operator=(const Win32Console&) = delete;

  // Input that is not a console has no mode: nothing is asked of it (the
  // calls would fail, each costing a trip to the system around every key).
  ConsoleMode getMode() override {
    DWORD orgConMode = 0;
    if (!inIsConsole_ || !GetConsoleMode(hConin, &orgConMode)) return 0;
    return orgConMode;
  }

  // Key mode reports size changes too while they are watched.
  void setMode(ConsoleMode mode) override {
    if (!inIsConsole_) return;
    SetConsoleMode(hConin, mode == 0 && watching_ > 0 ? ENABLE_WINDOW_INPUT : mode);
    if ((mode == 0) != inKeyMode_) {
      inKeyMode_ = mode == 0;
      countKeyMode(hConin, inKeyMode_);
    }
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
    if (reader_ && reader_->busy()) return reader_->wait(1, 0) == TimedReader::Waited::Done;
    return bytesInPipe() > 0;
  }

  int columns() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(hConout, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  int rows() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(hConout, &info)) return 0;
    return info.srWindow.Bottom - info.srWindow.Top + 1;
  }

  // The console turns a line feed into a new row at its first column, and
  // what a pipe or a file is given stays as the editor has always written it.
  Newline outputNewline() override { return Newline::LF; }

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

  // Auto colour: a console on the output, and no NO_COLOR (set to anything
  // but empty).
  bool colourWanted() override {
    const char* noColour = std::getenv("NO_COLOR");
    return outIsConsole_ && (noColour == nullptr || *noColour == '\0');
  }
  // A console takes its attributes; a pipe or a file gets SGR, as a terminal.
  bool stylesInBand() const override { return !outIsConsole_; }
  // The attributes the console had are kept at the first style and put back
  // with plain, so a change the user makes between lines stays.
  void setStyle(const Style& style) override {
    if (!outIsConsole_) return;
    if (style.plain()) {
      if (haveOriginal_) SetConsoleTextAttribute(hConout, original_);
      haveOriginal_ = false;
      return;
    }
    if (!haveOriginal_) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!GetConsoleScreenBufferInfo(hConout, &info)) return;
      original_ = info.wAttributes;
      haveOriginal_ = true;
    }
    SetConsoleTextAttribute(hConout, attributesOf(style, original_));
  }

  void wake() override {
    if (wake_) SetEvent(wake_);
  }

  NativeHandle waitHandle() const override {
    return inIsConsole_ ? reinterpret_cast<NativeHandle>(hConin) : NativeHandle{-1};
  }

  void setEscapeTimeout(std::chrono::milliseconds timeout) override { bytes_.setEscapeTimeout(timeout); }
  std::string terminalName() const override { return standard_ ? environmentValue("TERM").value_or("") : ""; }
  std::optional<std::chrono::milliseconds> wakeIn() const override {
    return inIsConsole_ ? std::nullopt : bytes_.wakeIn();
  }

 private:
  HANDLE hConin;
  HANDLE hConout;
  WORD original_ = 0;  // the console's attributes before the first style
  bool haveOriginal_ = false;

  // A style as console attributes over `original`: the colours as the
  // console's four bits (red 4, green 2, blue 1, intensity 8), bold as the
  // intense foreground, dim as the plain one, reverse as the two swapped.
  static WORD attributesOf(const Style& style, WORD original) {
    auto bits = [](Colour c, WORD was) -> WORD {
      if (c == Colour::Default) return was;
      // black, red, green, yellow, blue, magenta, cyan, white
      static constexpr WORD Ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      auto k = static_cast<int>(c) - 1;
      return static_cast<WORD>(Ansi[k % 8] | (k >= 8 ? 8 : 0));
    };
    WORD fg = bits(style.foreground, original & 0x0F);
    WORD bg = bits(style.background, (original >> 4) & 0x0F);
    if (style.bold) fg |= 8;
    if (style.dim && !style.bold) fg &= 7;
    if (style.reverse) std::swap(fg, bg);
    auto a = static_cast<WORD>((original & 0xFF00 & ~COMMON_LVB_UNDERSCORE) | fg | (bg << 4));
    if (style.underline) a |= COMMON_LVB_UNDERSCORE;
    return a;
  }
  bool standard_;  // standard input and output: the process's console
  bool inIsConsole_;
  bool outIsConsole_;
  int watching_ = 0;        // watchResize(true) calls not yet ended
  bool inKeyMode_ = false;  // set to key mode by setMode, and counted so
  bool inIsFile_;           // decided once: a file is always ready and is read directly
  // A pipe PeekNamedPipe can look into (not a Unix pipe under Wine, nor a
  // pipe whose writer had gone when the console was made): decided once.
  bool inIsPeekable_;
  HANDLE wake_;            // set by wake(): ends a wait for input
  ByteInput bytes_{true};  // exact: no byte past the key is read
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

  // Standard input as bytes, no more than `bytes` holds (what the key being
  // decoded needs). A file is read directly, and so is a pipe whose bytes
  // PeekNamedPipe shows there, no more of them than are there. Anything else
  // goes through the reader thread, so that a wait for the rest of an escape
  // sequence can time out; a read that did not finish in time stays under
  // way for the next call.
  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (!inIsFile_ && !reader_ && !noReader_) {
      reader_ = new TimedReader(hConin);
      noReader_ = !reader_->start();
    }
    if (inIsFile_ || noReader_) return readDirectly(bytes);
    if (DWORD avail = reader_->busy() ? 0 : bytesInPipe(); avail > 0)
      return readDirectly(bytes.first(std::min<std::size_t>(bytes.size(), avail)));
    switch (reader_->wait(bytes.size(), timeout.count() >= 0 ? timeout.count() : -1, wake_)) {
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

  // Bytes a pipe holds; 0 when it holds none, or cannot tell.
  DWORD bytesInPipe() const {
    DWORD avail = 0;
    return inIsPeekable_ && PeekNamedPipe(hConin, nullptr, 0, nullptr, &avail, nullptr) ? avail : 0;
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

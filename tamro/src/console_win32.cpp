// The platform layer on Windows: the console, or a file or pipe in its place.
//
// On a console, key mode (mode 0: no line input, no echo, no processed input,
// so Ctrl+C arrives as a key) is set around each read and the user's mode put
// back straight after it; between reads the console is the user's. Keys are
// read as console input records. Standard input that is not a console is read
// as bytes and decoded like a terminal's. Output to a console is written as
// UTF-16 with WriteConsoleW; anything else gets the UTF-8 bytes unchanged.
#include <windows.h>

#include <algorithm>
#include <string>

#include "byte_input.h"
#include "console.h"
#include "utf.h"

namespace tamro::detail {

namespace {

// The three parts of a console input record that key input needs.
const KEY_EVENT_RECORD* getKeyEvent(const INPUT_RECORD* r) { return &r->Event.KeyEvent; }
std::uint16_t getUnicodeChar(const INPUT_RECORD* r) { return getKeyEvent(r)->uChar.UnicodeChar; }
std::uint16_t getVirtualKeyCode(const INPUT_RECORD* r) { return getKeyEvent(r)->wVirtualKeyCode; }

InputRecord convert(const INPUT_RECORD* r) {
  if (r->EventType != KEY_EVENT) return {r->EventType, false, 0, 0};  // dropped by key input
  return {KeyEventType, getKeyEvent(r)->bKeyDown != FALSE, getUnicodeChar(r), getVirtualKeyCode(r)};
}

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != FALSE;
}

// Largest piece handed to one write call.
constexpr DWORD WriteChunk = 16384;

// How often a pipe is looked at while waiting for the rest of an escape sequence.
constexpr DWORD PollStepMs = 5;

class Win32Console final : public Console, private ByteSource {
 public:
  Win32Console()
      : hConin(GetStdHandle(STD_INPUT_HANDLE)),
        hConout(GetStdHandle(STD_OUTPUT_HANDLE)),
        inIsConsole_(isConsole(hConin)),
        outIsConsole_(isConsole(hConout)),
        inIsPipe_(!inIsConsole_ && GetFileType(hConin) == FILE_TYPE_PIPE) {}

  ConsoleMode getMode() override {
    DWORD orgConMode = 0;
    if (!GetConsoleMode(hConin, &orgConMode)) return 0;
    return orgConMode;
  }

  void setMode(ConsoleMode mode) override { SetConsoleMode(hConin, mode); }

  int readInput(std::span<InputRecord, InputBatch> records) override {
    if (!inIsConsole_) return bytes_.readInput(*this, records);
    INPUT_RECORD events[InputBatch];
    DWORD numberOfEventsRead = 0;
    // A console that fails or hands back nothing will not give keys again.
    if (!ReadConsoleInputW(hConin, events, InputBatch, &numberOfEventsRead) || numberOfEventsRead == 0) return -1;
    DWORD n = std::min<DWORD>(numberOfEventsRead, InputBatch);
    for (DWORD i = 0; i < n; ++i) records[i] = convert(&events[i]);
    return static_cast<int>(n);
  }

  void write(std::string_view utf8) override {
    if (outIsConsole_) {
      writeConsole(utf8ToUtf16(utf8));
    } else {
      writeFile(utf8);
    }
  }

 private:
  HANDLE hConin;
  HANDLE hConout;
  bool inIsConsole_;
  bool outIsConsole_;
  bool inIsPipe_;
  ByteInput bytes_;

  void writeConsole(const std::u16string& text) {
    const char16_t* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      DWORD n = static_cast<DWORD>(std::min<std::size_t>(left, WriteChunk));
      if (n < left && n > 1 && isHighSurrogate(p[n - 1])) --n;  // keep a pair in one piece
      DWORD written = 0;
      if (!WriteConsoleW(hConout, p, n, &written, nullptr) || written == 0) return;  // errors are ignored
      written = std::min(written, n);
      p += written;
      left -= written;
    }
  }

  void writeFile(std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      DWORD n = static_cast<DWORD>(std::min<std::size_t>(left, WriteChunk));
      DWORD written = 0;
      if (!WriteFile(hConout, p, n, &written, nullptr) || written == 0) return;  // errors are ignored
      written = std::min(written, n);
      p += written;
      left -= written;
    }
  }

  // True once a pipe holds data or can tell its end (or it failed): a read
  // will not block then. False when `timeoutMs` ran out first.
  bool pipeReady(long long timeoutMs) {
    for (long long waited = 0;; waited += PollStepMs) {
      DWORD available = 0;
      if (!PeekNamedPipe(hConin, nullptr, 0, nullptr, &available, nullptr) || available > 0) return true;
      if (waited >= timeoutMs) return false;
      Sleep(PollStepMs);
    }
  }

  // Standard input as bytes. A file is always ready; a pipe is polled while
  // an escape sequence waits for its rest.
  Result read(std::span<unsigned char> bytes, std::chrono::milliseconds timeout) override {
    if (inIsPipe_ && timeout.count() >= 0 && !pipeReady(timeout.count())) return {Status::Quiet, 0};
    DWORD n = 0;
    DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), WriteChunk));
    // End of file, a broken pipe, a closed or invalid handle: input has ended.
    if (!ReadFile(hConin, bytes.data(), size, &n, nullptr) || n == 0) return {Status::Ended, 0};
    return {Status::Data, n};
  }
};

}  // namespace

Console& systemConsole() {
  static Win32Console console;
  return console;
}

}  // namespace tamro::detail

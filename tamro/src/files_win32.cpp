// The history file's operations on Windows (files.h).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files.h"
#include "utf.h"

namespace tamro::detail {

namespace {

// Largest piece handed to one write call.
constexpr std::size_t WriteChunk = 16384;

std::wstring widePath(std::string_view utf8) {
  std::u16string u = utf8ToUtf16(utf8);
  return std::wstring(u.begin(), u.end());
}

std::string failure(std::string_view what, std::string_view path, DWORD err, std::string_view why = {}) {
  std::string message = std::string(what) + " " + std::string(path) + std::string(why) + ": ";
  char text[256];
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, err, 0, text,
                           sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) --n;
  if (n > 0) return message + std::string(text, n);
  return message + "error " + std::to_string(err);
}

std::string notRegular(std::string_view path) { return std::string(path) + " is not a regular file"; }

// A file on disk that is not a directory.
bool isRegular(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The null device: a character device, no console, named NUL (in any case,
// and in any directory, as Windows takes it).
bool isNullDevice(HANDLE h, std::string_view path) {
  DWORD mode = 0;
  if (GetFileType(h) != FILE_TYPE_CHAR || GetConsoleMode(h, &mode)) return false;
  std::size_t cut = path.find_last_of("\\/:");
  std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return name.size() == 3 && (name[0] | 0x20) == 'n' && (name[1] | 0x20) == 'u' && (name[2] | 0x20) == 'l';
}

bool writeAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), WriteChunk));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), n, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// The path of the file `h` is open on, links followed; `fallback` when
// the system cannot tell.
std::wstring finalPath(HANDLE h, const std::wstring& fallback) {
  constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  DWORD n = GetFinalPathNameByHandleW(h, nullptr, 0, flags);
  if (n == 0) return fallback;
  std::wstring path(n, L'\0');
  DWORD got = GetFinalPathNameByHandleW(h, path.data(), n, flags);
  if (got == 0 || got >= n) return fallback;
  path.resize(got);
  return path;
}

// Renames `from` over `to`. A file another handle has open cannot be
// renamed over under Wine, even one opened with FILE_SHARE_DELETE, nor on
// Windows one opened without it; other sharers hold the file open only
// briefly outside its lock (to learn its name), and a reader for as long as
// it reads, so a refusal is tried again a little later, for SharedLockWait
// at most. Last error set as MoveFileExW sets it.
bool renameOver(const std::wstring& from, const std::wstring& to) {
  auto deadline = std::chrono::steady_clock::now() + SharedLockWait;
  DWORD pause = 1;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DWORD err = GetLastError();
    if ((err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION) ||
        std::chrono::steady_clock::now() >= deadline) {
      SetLastError(err);
      return false;
    }
    Sleep(pause);
    pause = std::min<DWORD>(pause * 2, 10);
  }
}

// Writes what `contents` hands over to `h`; false with the error set when a write fails.
bool writeContents(HANDLE h, const FileContents& contents) {
  return contents([h](std::string_view piece) { return writeAll(h, piece); });
}

// Replaces the regular file at `target` (or makes it) with `contents` by way
// of a temporary file in its directory; errors name `path`, the name given.
std::string replaceAtomically(const std::wstring& target, std::string_view path, const FileContents& contents) {
  // A name no other writer uses: the process and a counter.
  static LONG serial = 0;
  std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
                      std::to_wstring(InterlockedIncrement(&serial)) + L".tmp";
  std::string tempName = std::string(path) + ".tmp";
  HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure("cannot create a file beside", path, GetLastError());
  std::string error;
  if (!writeContents(h, contents)) {
    error = failure("cannot write", tempName, GetLastError());
  } else if (!FlushFileBuffers(h)) {
    error = failure("cannot flush", tempName, GetLastError());
  }
  CloseHandle(h);
  if (error.empty() && !renameOver(temp, target)) error = failure("cannot replace", path, GetLastError());
  if (!error.empty()) DeleteFileW(temp.c_str());
  return error;
}

}  // namespace

FileRead readFile(std::string_view path, const std::function<void(std::string_view)>& take) {
  if (path.find('\0') != std::string_view::npos) return {FileRead::Status::Failed, "a path cannot hold a NUL byte"};
  // Backup semantics open a directory too, which is then no regular file.
  HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND) return {FileRead::Status::Missing, {}};
    return {FileRead::Status::Failed, failure("cannot open", path, err)};
  }
  FileRead r{FileRead::Status::Read, {}};
  if (!isRegular(h)) {
    if (!isNullDevice(h, path)) r = {FileRead::Status::Failed, notRegular(path)};
  } else {
    auto piece = std::make_unique_for_overwrite<char[]>(ReadPiece);
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(h, piece.get(), static_cast<DWORD>(ReadPiece), &n, nullptr)) {
        r = {FileRead::Status::Failed, failure("cannot read", path, GetLastError())};
        break;
      }
      if (n == 0) break;
      take(std::string_view(piece.get(), n));
    }
  }
  CloseHandle(h);
  return r;
}

std::string saveFile(std::string_view path, std::string_view bytes) {
  return saveFile(path, [bytes](const FileWrite& write) { return write(bytes); });
}

std::string saveFile(std::string_view path, const FileContents& contents) {
  if (std::string error = pathError(path); !error.empty()) return error;
  std::wstring wide = widePath(path);
  // Opening the path follows a symbolic link to the file it names. What is
  // there must be read before it is replaced: a file whose entries could
  // not be loaded is not to be lost to the first save.
  HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD err = GetLastError();
    if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
      return failure("not replacing", path, err, ", which cannot be read");
    return replaceAtomically(wide, path, contents);
  }
  if (isRegular(h)) {
    std::wstring target = finalPath(h, wide);
    CloseHandle(h);
    return replaceAtomically(target, path, contents);
  }
  bool null = isNullDevice(h, path);
  CloseHandle(h);
  if (!null) return notRegular(path);
  h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return failure("cannot write to", path, GetLastError());
  std::string error;
  if (!writeContents(h, contents)) error = failure("cannot write to", path, GetLastError());
  CloseHandle(h);
  return error;
}

}  // namespace tamro::detail

namespace tamro::detail {

namespace {

// A shared file held open under its lock. The lock is a named mutex, not a
// lock on the file: a file held open cannot be renamed over on Windows, and
// a save replaces the file while it holds the lock.
struct Shared {
  HANDLE h = INVALID_HANDLE_VALUE;
  HANDLE lock = nullptr;
  bool null = false;  // the null device: nothing to read, and bytes go nowhere
  std::wstring target;
  std::string error;
  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    close();
    if (lock) {
      ReleaseMutex(lock);
      CloseHandle(lock);
    }
  }
  void close() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = INVALID_HANDLE_VALUE;
  }
};

HANDLE openForSharing(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The name of the mutex for the file at `target`: the same for every
// process that names the file, in whatever case.
std::wstring lockName(const std::wstring& target) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (wchar_t c : target) {
    hash ^= static_cast<std::uint64_t>(c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c);
    hash *= 1099511628211u;
  }
  wchar_t hex[17];
  for (int i = 15; i >= 0; --i, hash >>= 4) hex[i] = L"0123456789abcdef"[hash & 15];
  hex[16] = L'\0';
  return std::wstring(L"Local\\tamro-history-") + hex;
}

// Opens the file at `path` (made when missing) under its lock, waiting no
// longer than SharedLockWait for it.
void openShared(Shared& f, std::string_view path) {
  if (f.error = pathError(path); !f.error.empty()) return;
  std::wstring wide = widePath(path);
  f.h = openForSharing(wide);
  if (f.h == INVALID_HANDLE_VALUE) {
    f.error = failure("cannot open", path, GetLastError());
    return;
  }
  if (!isRegular(f.h)) {
    f.null = isNullDevice(f.h, path);
    if (!f.null) f.error = notRegular(path);
    return;
  }
  f.target = finalPath(f.h, wide);
  f.close();
  f.lock = CreateMutexW(nullptr, FALSE, lockName(f.target).c_str());
  DWORD waited = f.lock ? WaitForSingleObject(f.lock, static_cast<DWORD>(SharedLockWait.count())) : WAIT_FAILED;
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    if (waited == WAIT_TIMEOUT)
      f.error = "cannot lock " + std::string(path) + ": another process holds its lock";
    else
      f.error = failure("cannot lock", path, GetLastError());
    if (f.lock) CloseHandle(f.lock);
    f.lock = nullptr;
    return;
  }
  // Opened again under the lock: another process's save may have replaced it.
  f.h = openForSharing(f.target);
  if (f.h == INVALID_HANDLE_VALUE) f.error = failure("cannot open", path, GetLastError());
}

}  // namespace

std::string appendShared(std::string_view path, std::string_view bytes) {
  Shared f;
  openShared(f, path);
  if (!f.error.empty() || f.null) return f.error;
  LARGE_INTEGER end{}, before{};
  if (!SetFilePointerEx(f.h, end, &before, FILE_END)) return failure("cannot write to", path, GetLastError());
  if (!writeAll(f.h, bytes)) {
    // No other sharer writes while the lock is held: what lies past the old
    // end is this write's alone, and is taken back.
    DWORD err = GetLastError();
    if (SetFilePointerEx(f.h, before, nullptr, FILE_BEGIN)) SetEndOfFile(f.h);
    return failure("cannot write to", path, err);
  }
  return {};
}

// Held open, a file could not be replaced by another process's save: each
// append opens it afresh.
std::string SharedAppender::append(std::string_view path, std::string_view bytes) { return appendShared(path, bytes); }

void SharedAppender::close() {}

std::string updateShared(std::string_view path, const std::function<void(std::string_view)>& take,
                         const FileContents& contents) {
  Shared f;
  openShared(f, path);
  if (!f.error.empty() || f.null) return f.error;
  auto piece = std::make_unique_for_overwrite<char[]>(ReadPiece);
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(f.h, piece.get(), static_cast<DWORD>(ReadPiece), &n, nullptr))
      return failure("not replacing", path, GetLastError(), ", which cannot be read");
    if (n == 0) break;
    take(std::string_view(piece.get(), n));
  }
  f.close();
  return replaceAtomically(f.target, path, contents);
}

namespace {

// The volume and file index of what `path` names, links followed.
bool identify(std::string_view path, BY_HANDLE_FILE_INFORMATION& info) {
  if (!pathError(path).empty()) return false;
  HANDLE h =
      CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool got = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return got;
}

}  // namespace

bool sameFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!identify(a, ia) || !identify(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

// No program is run for the line on Windows: the key rings instead.
std::optional<std::string> editInProgram(std::string_view command, std::string_view text, std::intptr_t input,
                                         std::intptr_t output) {
  (void)command;
  (void)text;
  (void)input;
  (void)output;
  return std::nullopt;
}

std::optional<std::string> environmentValue(std::string_view name) {
  std::wstring wide = widePath(name);
  DWORD size = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring value(size, L'\0');
  DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  if (got == 0 || got >= size) return std::string();
  value.resize(got);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(got), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
  if (bytes > 0)
    WideCharToMultiByte(CP_UTF8, 0, value.data(), static_cast<int>(got), utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::string homeDirectory() {
  if (auto home = environmentValue("HOME"); home && !home->empty()) return *home;
  return environmentValue("USERPROFILE").value_or("");
}

std::string systemInputrc() { return {}; }

}  // namespace tamro::detail

// The platform layer's file operations, for the history file and the
// line edited in another program. Paths are
// UTF-8 on every platform. Implemented in files_posix.cpp and
// files_win32.cpp. Errors come back as values; nothing here throws or
// waits on a FIFO or device.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tamro::detail {

// What makes `path` no file name to write to, before any platform sees it
// (empty, or a NUL byte that would cut it short); empty when nothing does.
inline std::string pathError(std::string_view path) {
  if (path.empty()) return "no file name given";
  if (path.find('\0') != std::string_view::npos) return "a path cannot hold a NUL byte";
  return {};
}

struct FileRead {
  enum class Status { Read, Missing, Failed };
  Status status;
  std::string error;  // what failed, when it failed
};

// The most readFile hands over at once.
inline constexpr std::size_t ReadPiece = 65536;

// Reads the file at `path` from start to end, handing each piece read to
// `take` in turn, so that no more than a piece of it is held here. Only a
// regular file is read: the null device reads as empty (a history file
// linked to it is switched off), and anything else (a directory, a FIFO,
// another device) fails as "PATH is not a regular file" without being read.
// A file that does not exist is Missing.
FileRead readFile(std::string_view path, const std::function<void(std::string_view)>& take);

// A file's contents handed over a piece at a time: a FileContents calls
// `write` with each piece in turn, and stops and returns false once a
// write does (then errno says why on POSIX).
using FileWrite = std::function<bool(std::string_view)>;
using FileContents = std::function<bool(const FileWrite& write)>;

// Makes `bytes` the contents of the file at `path`, following a symbolic
// link to the file it names (one to nothing yet makes that file):
// - A regular file, or none yet, is replaced so that it holds either its
//   old contents or all of the new ones, never a part: the bytes go to a new
//   temporary file in its directory, which is flushed to disk and renamed
//   over it. On POSIX the file is readable and writable by its owner only
//   (0600).
// - A file that exists but cannot be opened for reading is left as it is,
//   and that is the error: what it holds would be lost unread.
// - Anything else is written in place, never replaced by a regular file:
//   the null device takes the bytes and discards them. On POSIX a FIFO or
//   another device is written without waiting, so a FIFO no one reads or a
//   full one is an error; on Windows anything else is an error.
// Returns an empty string on success, otherwise what failed; no temporary
// file is left behind either way.
std::string saveFile(std::string_view path, std::string_view bytes);
// The same, the bytes written as `contents` hands them over (called once),
// so that they need not be held whole.
std::string saveFile(std::string_view path, const FileContents& contents);

// A file several processes share: each call below holds an advisory lock
// while it runs, so the processes take turns (flock on the file on POSIX,
// where a file another one replaced meanwhile is opened again; on Windows a
// mutex named after the file, as a file held open cannot be renamed over).
// Only a regular file (made, 0600 on POSIX, when missing) is shared; the
// null device takes the bytes and discards them; anything else is an error.
// Symbolic links are followed as saveFile follows them.
//
// A call waits at most SharedLockWait for a lock another process holds,
// then fails as "cannot lock PATH: another process holds its lock".
inline constexpr std::chrono::milliseconds SharedLockWait{1000};

// Appends `bytes` to the end of the file at `path`: all of them or, when a
// write fails part way (a full disk), none, the file cut back to its size
// before, so that no piece of a line is left for a later append to follow.
std::string appendShared(std::string_view path, std::string_view bytes);

// Appends to a shared file as appendShared does, keeping it open from one
// append to the next while `path` still names it (on POSIX, in this process:
// a child forked meanwhile opens its own), so that an append is the lock,
// the check of the file's identity, the write and the unlock. On Windows,
// where a file held open could not be replaced by another process's save,
// each append opens the file afresh.
class SharedAppender {
 public:
  SharedAppender() = default;
  SharedAppender(const SharedAppender&) = delete;
  SharedAppender& operator=(const SharedAppender&) = delete;
  ~SharedAppender() { close(); }
  std::string append(std::string_view path, std::string_view bytes);
  // Lets go of the file kept open, if any.
  void close();

 private:
  int fd_ = -1;
  std::string path_;  // the name it was opened by
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
  unsigned forks_ = 0;  // the process's fork count when it was opened
};

// Reads the file at `path`, handing its pieces to `take` as readFile does,
// then makes its contents what `contents` hands over (called once, after
// the reading), replaced as saveFile replaces a regular file; all under one
// hold of the lock. A file that cannot be opened for reading is left as it is.
std::string updateShared(std::string_view path, const std::function<void(std::string_view)>& take,
                         const FileContents& contents);

// The environment variable `name` as UTF-8, nothing when it is not set.
std::optional<std::string> environmentValue(std::string_view name);
// The user's home directory: HOME, else (Windows) USERPROFILE; empty when
// neither is set.
std::string homeDirectory();

// The system's inputrc, read when the user has none: /etc/inputrc on
// POSIX; none (empty) on Windows.
std::string systemInputrc();

// Whether paths `a` and `b` name one file, however each is spelt (`./h`,
// `dir/../h`, a symbolic link): by the file's identity when both name one
// that exists, otherwise by the text alone.
bool sameFile(std::string_view a, std::string_view b);

// Writes `text` to a new temporary file that only its owner may read
// (mkstemp, 0600, in TMPDIR or /tmp), runs the command line `command`
// through /bin/sh with the file's name as its argument "$1" (never spliced
// into the command's text) and `input` and `output` as its standard input
// and output, waits for it, and returns what the file holds then. The file
// is removed either way. Nothing when the file cannot be made or read, the
// program cannot run, or it exits with a status other than 0. On Windows,
// nothing: no program is run.
std::optional<std::string> editInProgram(std::string_view command, std::string_view text, std::intptr_t input,
                                         std::intptr_t output);

}  // namespace tamro::detail

// The history file's operations, and the line edited in another program, on
// POSIX (files.h).
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "files.h"

namespace tamro::detail {

namespace {

std::string failure(std::string_view what, std::string_view path, int err, std::string_view why = {}) {
  return std::string(what) + " " + std::string(path) + std::string(why) + ": " + std::generic_category().message(err);
}

std::string notRegular(std::string_view path) { return std::string(path) + " is not a regular file"; }

// Opens `path` without waiting for a FIFO's other end or a device, and
// without making a terminal the controlling one; -1 with errno set on failure.
int openWithoutWaiting(const std::string& path, int flags) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether `st` is that of the null device.
bool isNullDevice(const struct stat& st) {
  struct stat null {};
  return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && null.st_rdev == st.st_rdev;
}

// Writes all of `bytes` to `fd`; false with errno set when a write fails.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Makes the rename itself durable; a directory that cannot be synced is left as it is.
void syncDirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// `path` with the symbolic links at its end followed, as opening it would
// follow them, into `target`; a link to nothing yet gives the path it names.
std::string followLinks(const std::string& path, std::string& target) {
  target = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};  // what opening it finds tells the rest
    if (links == 40) return failure("cannot follow", path, ELOOP);
    std::string to(std::max<std::size_t>(static_cast<std::size_t>(st.st_size), 64) + 1, '\0');
    ssize_t n;
    while ((n = ::readlink(target.c_str(), to.data(), to.size())) >= 0 && static_cast<std::size_t>(n) == to.size())
      to.resize(to.size() * 2);
    if (n < 0) return failure("cannot follow", path, errno);
    to.resize(static_cast<std::size_t>(n));
    // A relative link is relative to the directory that holds it.
    std::size_t slash = target.rfind('/');
    if (!to.starts_with('/') && slash != std::string::npos) to.insert(0, target, 0, slash + 1);
    target = std::move(to);
  }
}

// Writes what `contents` hands over to `fd`; false with errno set when a write fails.
bool writeContents(int fd, const FileContents& contents) {
  return contents([fd](std::string_view piece) { return writeAll(fd, piece); });
}

// Replaces the regular file at `target` (or makes it) with `contents` by way
// of a temporary file in its directory; errors name `path`, the name given.
std::string replaceAtomically(const std::string& target, std::string_view path, const FileContents& contents) {
  // mkstemp makes the file with mode 0600, whatever the umask.
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure("cannot create a file beside", path, errno);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::string error;
  if (!writeContents(fd, contents)) {
    error = failure("cannot write", temp, errno);
  } else if (::fsync(fd) != 0) {
    error = failure("cannot flush", temp, errno);
  }
  if (::close(fd) != 0 && error.empty()) error = failure("cannot close", temp, errno);
  if (error.empty() && ::rename(temp.c_str(), target.c_str()) != 0) error = failure("cannot replace", path, errno);
  if (!error.empty()) {
    ::unlink(temp.c_str());
    return error;
  }
  syncDirectoryOf(target);
  return {};
}

// Writes `contents` to what is at `target`, which is no regular file (the null
// device, a FIFO, another device), without waiting for it.
std::string writeInPlace(const std::string& target, std::string_view path, const FileContents& contents) {
  int fd = openWithoutWaiting(target, O_WRONLY);
  if (fd < 0) return failure("cannot write to", path, errno);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A regular file took its place meanwhile: written over, it could keep
    // old bytes past the new ones, so it is replaced as any other.
    ::close(fd);
    return replaceAtomically(target, path, contents);
  }
  std::string error;
  if (!writeContents(fd, contents)) error = failure("cannot write to", path, errno);
  ::close(fd);
  return error;
}

// Reads all of `fd` from its start, handing each piece to `take`.
bool readAll(int fd, const std::function<void(std::string_view)>& take) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return false;
  auto piece = std::make_unique_for_overwrite<char[]>(ReadPiece);
  for (;;) {
    ssize_t n = ::read(fd, piece.get(), ReadPiece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    take(std::string_view(piece.get(), static_cast<std::size_t>(n)));
  }
}

// A shared file held open and locked; closing it lets go of the lock.
struct Shared {
  int fd = -1;
  bool null = false;  // the null device: nothing to read, and bytes go nowhere
  std::string target;
  std::string error;
  Shared() = default;
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  ~Shared() {
    if (fd >= 0) ::close(fd);
  }
};

// Takes the lock on `fd`, trying again a little later while another holds
// it, until `deadline`; what failed, or empty.
std::string lockBefore(int fd, std::string_view path, std::chrono::steady_clock::time_point deadline) {
  std::chrono::milliseconds pause{1};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return failure("cannot lock", path, errno);
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return "cannot lock " + std::string(path) + ": another process holds its lock";
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(10));
  }
}

// Opens the file at `path` (made when missing) and takes its lock, waiting
// no longer than SharedLockWait for it. Once it holds the lock, the file
// must still be the one the path names: another process's save may have
// replaced it while this one waited.
void openShared(Shared& f, std::string_view path) {
  auto deadline = std::chrono::steady_clock::now() + SharedLockWait;
  if (f.error = pathError(path); !f.error.empty()) return;
  if (f.error = followLinks(std::string(path), f.target); !f.error.empty()) return;
  for (;;) {
    do f.fd = ::open(f.target.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    while (f.fd < 0 && errno == EINTR);
    if (f.fd < 0) {
      f.error = failure("cannot open", path, errno);
      return;
    }
    struct stat held {};
    if (::fstat(f.fd, &held) != 0) {
      f.error = failure("cannot examine", path, errno);
      return;
    }
    if (!S_ISREG(held.st_mode)) {
      f.null = isNullDevice(held);
      if (!f.null) f.error = notRegular(path);
      return;
    }
    ::fcntl(f.fd, F_SETFL, ::fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
    if (f.error = lockBefore(f.fd, path, deadline); !f.error.empty()) return;
    struct stat named {};
    if (::stat(f.target.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) return;
    ::close(f.fd);
    f.fd = -1;
  }
}

}  // namespace

FileRead readFile(std::string_view path, const std::function<void(std::string_view)>& take) {
  std::string p(path);
  if (p.find('\0') != std::string::npos) return {FileRead::Status::Failed, "a path cannot hold a NUL byte"};
  int fd = openWithoutWaiting(p, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return {FileRead::Status::Missing, {}};
    return {FileRead::Status::Failed, failure("cannot open", path, errno)};
  }
  struct stat st {};
  FileRead r{FileRead::Status::Read, {}};
  if (::fstat(fd, &st) != 0) {
    r = {FileRead::Status::Failed, failure("cannot read", path, errno)};
  } else if (!S_ISREG(st.st_mode)) {
    if (!isNullDevice(st)) r = {FileRead::Status::Failed, notRegular(path)};
  } else {
    // A regular file never waits; reading one is as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto piece = std::make_unique_for_overwrite<char[]>(ReadPiece);
    for (;;) {
      ssize_t n = ::read(fd, piece.get(), ReadPiece);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) r = {FileRead::Status::Failed, failure("cannot read", path, errno)};
      if (n <= 0) break;
      take(std::string_view(piece.get(), static_cast<std::size_t>(n)));
    }
  }
  ::close(fd);
  return r;
}

std::string saveFile(std::string_view path, std::string_view bytes) {
  return saveFile(path, [bytes](const FileWrite& write) { return write(bytes); });
}

std::string saveFile(std::string_view path, const FileContents& contents) {
  if (std::string error = pathError(path); !error.empty()) return error;
  std::string target;
  if (std::string error = followLinks(std::string(path), target); !error.empty()) return error;
  // What is there must be read before it is replaced: a file whose entries
  // could not be loaded is not to be lost to the first save.
  int fd = openWithoutWaiting(target, O_RDONLY);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) return failure("not replacing", path, errno, ", which cannot be read");
    return replaceAtomically(target, path, contents);
  }
  struct stat st {};
  int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
  ::close(fd);
  if (statError != 0) return failure("not replacing", path, statError, ", which cannot be examined");
  if (S_ISREG(st.st_mode)) return replaceAtomically(target, path, contents);
  return writeInPlace(target, path, contents);
}

}  // namespace tamro::detail

namespace tamro::detail {

namespace {

// Forks of this process so far, counted in the child: a descriptor opened
// before a fork is one the parent shares, lock and all.
std::atomic<unsigned> forks{0};
unsigned forkCount() {
  static const bool counting = [] {
    ::pthread_atfork(nullptr, nullptr, [] { forks.fetch_add(1, std::memory_order_relaxed); });
    return true;
  }();
  (void)counting;
  return forks.load(std::memory_order_relaxed);
}

// Appends `bytes` to `fd`, locked, whose size before is `size`: all or none.
std::string appendLocked(int fd, std::string_view path, std::string_view bytes, off_t size) {
  if (writeAll(fd, bytes)) return {};
  // No other sharer writes while the lock is held: what lies past the old
  // end is this write's alone, and is taken back.
  int err = errno;
  int r;
  do r = ::ftruncate(fd, size);
  while (r != 0 && errno == EINTR);
  return failure("cannot write to", path, err);
}

}  // namespace

std::string appendShared(std::string_view path, std::string_view bytes) {
  Shared f;
  openShared(f, path);
  if (!f.error.empty() || f.null) return f.error;
  struct stat before {};
  if (::fstat(f.fd, &before) != 0) return failure("cannot examine", path, errno);
  return appendLocked(f.fd, path, bytes, before.st_size);
}

std::string SharedAppender::append(std::string_view path, std::string_view bytes) {
  unsigned forked = forkCount();
  if (fd_ >= 0 && (forks_ != forked || path_ != path)) close();
  if (fd_ >= 0) {
    // The file kept open, while the path still names it once it is locked
    // (another process's save may have replaced it): the stat gives its
    // size too, as no one else writes to it meanwhile.
    std::string error = lockBefore(fd_, path, std::chrono::steady_clock::now() + SharedLockWait);
    if (!error.empty()) return error;
    struct stat named {};
    if (::stat(path_.c_str(), &named) == 0 && static_cast<std::uint64_t>(named.st_dev) == device_ &&
        static_cast<std::uint64_t>(named.st_ino) == inode_) {
      error = appendLocked(fd_, path, bytes, named.st_size);
      ::flock(fd_, LOCK_UN);
      return error;
    }
    close();
  }
  Shared f;
  openShared(f, path);
  if (!f.error.empty() || f.null) return f.error;
  struct stat before {};
  if (::fstat(f.fd, &before) != 0) return failure("cannot examine", path, errno);
  std::string error = appendLocked(f.fd, path, bytes, before.st_size);
  if (error.empty()) {
    ::flock(f.fd, LOCK_UN);
    fd_ = std::exchange(f.fd, -1);
    path_ = path;
    device_ = static_cast<std::uint64_t>(before.st_dev);
    inode_ = static_cast<std::uint64_t>(before.st_ino);
    forks_ = forked;
  }
  return error;
}

void SharedAppender::close() {
  if (fd_ < 0) return;
  // Unlocked already; closing a descriptor a fork shares leaves the
  // parent's lock as it is.
  ::close(std::exchange(fd_, -1));
  path_.clear();
}

std::string updateShared(std::string_view path, const std::function<void(std::string_view)>& take,
                         const FileContents& contents) {
  Shared f;
  openShared(f, path);
  if (!f.error.empty() || f.null) return f.error;
  if (!readAll(f.fd, take)) return failure("not replacing", path, errno, ", which cannot be read");
  return replaceAtomically(f.target, path, contents);
}

bool sameFile(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (!pathError(a).empty() || !pathError(b).empty()) return false;
  struct stat sa {
  }, sb{};
  if (::stat(std::string(a).c_str(), &sa) != 0 || ::stat(std::string(b).c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

namespace {
// Runs /bin/sh -c `script` with `file` as "$1", over `input` and `output`,
// with no signal blocked; true when it exits with status 0.
bool runShell(const std::string& script, const std::string& file, int input, int output) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  if (input != STDIN_FILENO) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  if (output != STDOUT_FILENO) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  std::string shell = "/bin/sh", dashC = "-c", name = "sh";
  std::string scriptCopy = script, fileCopy = file;
  char* argv[] = {shell.data(), dashC.data(), scriptCopy.data(), name.data(), fileCopy.data(), nullptr};
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, shell.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  int status = 0;
  pid_t waited;
  do waited = ::waitpid(pid, &status, 0);
  while (waited < 0 && errno == EINTR);
  // A program that reaps its children itself leaves no status: the file tells.
  if (waited < 0) return errno == ECHILD;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

std::optional<std::string> editInProgram(std::string_view command, std::string_view text, std::intptr_t input,
                                         std::intptr_t output) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = dir && *dir ? dir : "/tmp";
  path += "/tamro-edit-XXXXXX";
  int fd = ::mkostemp(path.data(), O_CLOEXEC);  // 0600
  if (fd < 0) return std::nullopt;
  bool written = writeAll(fd, text);
  ::close(fd);
  std::optional<std::string> edited;
  // The file's name is handed to the command as "$1", never put in its text.
  if (written && runShell(std::string(command) + " \"$1\"", path, static_cast<int>(input), static_cast<int>(output))) {
    std::string bytes;
    FileRead r = readFile(path, [&](std::string_view piece) { bytes += piece; });
    if (r.status == FileRead::Status::Read) edited = std::move(bytes);
  }
  ::unlink(path.c_str());
  return edited;
}

std::optional<std::string> environmentValue(std::string_view name) {
  const char* value = getenv(std::string(name).c_str());  // NOLINT(concurrency-mt-unsafe): read once, as a line starts
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string homeDirectory() { return environmentValue("HOME").value_or(""); }

std::string systemInputrc() { return "/etc/inputrc"; }

}  // namespace tamro::detail

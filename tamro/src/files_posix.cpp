// The history file's operations on POSIX (files.h).
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>

#include "files.h"

namespace tamro::detail {

namespace {

std::string failure(std::string_view what, std::string_view path, int err) {
  return std::string(what) + " " + std::string(path) + ": " + std::generic_category().message(err);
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

}  // namespace

FileRead readWholeFile(std::string_view path) {
  std::string p(path);
  if (p.find('\0') != std::string::npos) return {FileRead::Status::Failed, {}, "a path cannot hold a NUL byte"};
  int fd;
  do fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return {FileRead::Status::Missing, {}, {}};
    return {FileRead::Status::Failed, {}, failure("cannot open", path, errno)};
  }
  FileRead r{FileRead::Status::Read, {}, {}};
  char chunk[8192];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r = {FileRead::Status::Failed, {}, failure("cannot read", path, errno)};
    if (n <= 0) break;
    r.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return r;
}

std::string replaceFileAtomically(std::string_view path, std::string_view bytes) {
  std::string target(path);
  if (target.empty()) return "no file name given";
  if (target.find('\0') != std::string::npos) return "a path cannot hold a NUL byte";
  // mkstemp makes the file with mode 0600, whatever the umask.
  std::string temp = target + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure("cannot create a file beside", path, errno);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  std::string error;
  if (!writeAll(fd, bytes)) {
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

}  // namespace tamro::detail

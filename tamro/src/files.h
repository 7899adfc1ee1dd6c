// The platform layer's file operations, for the history file. Paths are
// UTF-8 on every platform. Implemented in files_posix.cpp and
// files_win32.cpp. Errors come back as values.
#pragma once

#include <string>
#include <string_view>

namespace tamro::detail {

struct FileRead {
  enum class Status { Read, Missing, Failed };
  Status status;
  std::string bytes;  // the whole file, when read
  std::string error;  // what failed, when it failed
};

// Reads the whole file at `path`. A file that does not exist is Missing.
FileRead readWholeFile(std::string_view path);

// Replaces the file at `path` with `bytes` so that it holds either its old
// contents or all of the new ones, never a part: the bytes go to a new
// temporary file beside it, which is flushed to disk and renamed over it.
// On POSIX the file is readable and writable by its owner only (0600).
// Returns an empty string on success, otherwise what failed; no temporary
// file is left behind either way.
std::string replaceFileAtomically(std::string_view path, std::string_view bytes);

}  // namespace tamro::detail

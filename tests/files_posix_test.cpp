// The history file on POSIX: owner-only permissions, a write that fails part
// way leaves the old file as it was, and a FIFO or device is never waited on.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "files.h"
#include "history.h"
#include "tamro/interactive.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

// Runs `f` in a child process and gives what it returned, or how the child
// ended: a child that hangs is ended after 10 seconds, and (unless a
// sanitizer reserves the memory itself) one that takes more than 2 GB fails
// to get more.
std::string inChild(const std::function<std::string()>& f) {
  int report[2];
  if (pipe(report) != 0) return "(no pipe)";
  pid_t pid = fork();
  if (pid < 0) return "(no fork)";
  if (pid == 0) {
    close(report[0]);
    alarm(10);
    if (!Sanitized) {
      rlimit memory{std::size_t{2} << 30, std::size_t{2} << 30};
      setrlimit(RLIMIT_AS, &memory);
    }
    std::string result = f();
    if (write(report[1], result.data(), result.size()) < 0) _exit(2);
    _exit(0);
  }
  close(report[1]);
  std::string result;
  char chunk[256];
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) result.append(chunk, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return "(lost the child)";
  if (WIFSIGNALED(status)) return "(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "(exit " + std::to_string(WEXITSTATUS(status)) + ")";
  return result;
}

// Gives each test an empty directory named after it, so entries() counts only what that test and
// the code it calls leave there.
class PosixFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tamro-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left, which would upset the entry
    // count.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::size_t entries() const {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }
  static std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    // Drops the file type bits but keeps setuid, setgid and sticky, so comparing with 0600 also
    // catches those.
    return st.st_mode & 07777;
  }
};

TEST_F(PosixFiles, ReplacedFileIsOwnerOnlyWhateverTheUmaskAndTheOldMode) {
  fs::path file = dir / "history";
  std::ofstream(file) << "old\n";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // With a zero umask a file requested as 0666 stays 0666, so 0600 has to come from the call
  // itself. The umask is process-wide, hence restored before the checks.
  mode_t old = umask(0);
  std::string error = tamro::detail::replaceFileAtomically(file.string(), "new\n");
  umask(old);
  EXPECT_EQ(error, "");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(contents(file), "new\n");

  fs::path fresh = dir / "fresh";
  ASSERT_EQ(tamro::detail::replaceFileAtomically(fresh.string(), "x"), "");
  EXPECT_EQ(modeOf(fresh), 0600u);
}

// A file size limit makes the write fail half way, as a full disk would.
TEST_F(PosixFiles, AFailedWriteLeavesTheOldFileIntact) {
  fs::path file = dir / "history";
  std::ofstream(file) << "old contents\n";
  std::string error = inChild([&] {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    return tamro::detail::replaceFileAtomically(file.string(), std::string(10000, 'n'));
  });
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(contents(file), "old contents\n");
  EXPECT_EQ(entries(), 1u);
}

// What loading the history file at `path` into a history holding "kept"
// does, in a child that hangs or runs out of memory rather than the tests.
std::string loadInChild(const std::string& path) {
  return inChild([&] {
    tamro::detail::History h;
    h.add("kept");
    tamro::HistoryFileResult r = tamro::detail::loadHistoryFile(h, path);
    return (r.ok ? "ok, " : "failed, ") + std::to_string(r.entries) + " added, " + std::to_string(h.size()) +
           " held: " + r.error;
  });
}

TEST_F(PosixFiles, LoadingAFifoOrADeviceNeitherWaitsNorFailsUnlessItIsTheNullDevice) {
  fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, dir / "to-fifo");
  fs::create_symlink("/dev/null", dir / "to-null");
  struct {
    std::string path;
    std::string result;
  } cases[] = {
      {fifo.string(), "failed, 0 added, 1 held: " + fifo.string() + " is not a regular file"},
      {(dir / "to-fifo").string(), "failed, 0 added, 1 held: " + (dir / "to-fifo").string() + " is not a regular file"},
      {"/dev/zero", "failed, 0 added, 1 held: /dev/zero is not a regular file"},
      {"/dev/null", "ok, 0 added, 1 held: "},
      {(dir / "to-null").string(), "ok, 0 added, 1 held: "},
  };
  for (const auto& c : cases) EXPECT_EQ(loadInChild(c.path), c.result);
}

}  // namespace

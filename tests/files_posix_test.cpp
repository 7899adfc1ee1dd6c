// The atomic replace on POSIX: owner-only permissions, and a write that
// fails part way leaves the old file as it was.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files.h"

namespace {

namespace fs = std::filesystem;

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
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  // The size limit and the ignored signal affect a whole process, so a child takes them on and
  // sends its error text back through the pipe.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(report[0]);
    // By default this signal kills the process; ignored, the write past 4096 of the 10000 bytes
    // returns an error instead.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error = tamro::detail::replaceFileAtomically(file.string(), std::string(10000, 'n'));
    if (write(report[1], error.data(), error.size()) < 0) _exit(2);
    _exit(0);
  }
  // While the parent holds a write end, read never reports end of file and the loop below would
  // hang.
  close(report[1]);
  std::string error;
  char chunk[256];
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) error.append(chunk, static_cast<std::size_t>(n));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_EQ(contents(file), "old contents\n");
  // Just "history" remains: no partly written file is left beside it.
  EXPECT_EQ(entries(), 1u);
}

}  // namespace

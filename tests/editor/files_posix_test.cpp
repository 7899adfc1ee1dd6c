// The history file on POSIX: owner-only permissions, a write that fails part
// way leaves the old file as it was, and a FIFO or device is never waited on.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files.h"
#include "history_store.h"
#include "tamro/history.h"
#include "tamro/readline.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
constexpr bool Sanitized = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
constexpr bool Sanitized = false;
#endif

// Runs `f` in a child process and gives what it returned or threw, or how
// the child ended: a child that hangs is ended after 10 seconds, and (unless a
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
    std::string result;
    try {
      result = f();
    } catch (const std::exception& e) {
      result = std::string("(threw ") + e.what() + ")";
    }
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

class PosixFiles : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tamro-files-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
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
    return st.st_mode & 07777;
  }
  // Every name under the directory, its own subdirectories' included.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      names.push_back(e.path().lexically_relative(dir).string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PosixFiles, ReplacedFileIsOwnerOnlyWhateverTheUmaskAndTheOldMode) {
  fs::path file = dir / "history";
  std::ofstream(file) << "old\n";
  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  mode_t old = umask(0);
  std::string error = tamro::detail::saveFile(file.string(), "new\n");
  umask(old);
  EXPECT_EQ(error, "");
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(contents(file), "new\n");

  fs::path fresh = dir / "fresh";
  ASSERT_EQ(tamro::detail::saveFile(fresh.string(), "x"), "");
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
    return tamro::detail::saveFile(file.string(), std::string(10000, 'n'));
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

// A history file the user may not read, in a directory the user may write:
// loading it fails, and the save after that must not put the one line
// added in place of its 50 entries. As root (who reads anything) the child
// runs as nobody.
TEST_F(PosixFiles, AFileThatCannotBeReadIsNeverReplaced) {
  fs::path file = dir / "history";
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "entry " + std::to_string(i) + "\n";
  std::ofstream(file) << fifty;
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::string result = inChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("(cannot leave root)");
    tamro::detail::History h;
    tamro::HistoryFileResult loaded = tamro::detail::loadHistoryFile(h, file.string());
    h.add("one line");
    tamro::HistoryFileResult saved = tamro::detail::saveHistoryFile(h, file.string());
    return loaded.error + " | " + (saved.ok ? "saved" : saved.error);
  });
  if (result == "(cannot leave root)") GTEST_SKIP() << "cannot run as another user";
  EXPECT_EQ(result, "cannot open " + file.string() + ": Permission denied | not replacing " + file.string() +
                        ", which cannot be read: Permission denied");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(contents(file), fifty);
  EXPECT_EQ(listing(), (std::vector<std::string>{"history"}));
}

// What cannot be opened for reading even by root: a socket, a link that
// leads round to itself. Neither is replaced.
TEST_F(PosixFiles, WhatCannotBeOpenedIsNotReplaced) {
  fs::path socketPath = dir / "socket";
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  std::copy_n(socketPath.c_str(), socketPath.string().size(), address.sun_path);
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(sock);
  fs::create_symlink("loop", dir / "loop");
  EXPECT_EQ(tamro::detail::saveFile(socketPath.string(), "x\n"),
            "not replacing " + socketPath.string() + ", which cannot be read: No such device or address");
  EXPECT_EQ(tamro::detail::saveFile((dir / "loop").string(), "x\n"),
            "cannot follow " + (dir / "loop").string() + ": Too many levels of symbolic links");
  EXPECT_TRUE(fs::is_socket(socketPath));
  EXPECT_TRUE(fs::is_symlink(dir / "loop"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"loop", "socket"}));
}

// A history file that is a link (into another directory, relative or not,
// through another link, or to a file not made yet) keeps being one: the file
// it names is replaced, by way of a temporary file in that file's directory.
TEST_F(PosixFiles, ALinkIsFollowedNotReplaced) {
  fs::create_directories(dir / "real");
  fs::create_directories(dir / "links");
  std::ofstream(dir / "real" / "history") << "old\n";
  fs::create_symlink("../real/history", dir / "links" / "relative");
  fs::create_symlink(dir / "real" / "history", dir / "links" / "absolute");
  fs::create_symlink("relative", dir / "links" / "chain");
  fs::create_symlink("../real/fresh", dir / "links" / "dangling");
  // A directory only the links are in: a temporary file could not be made there.
  ASSERT_EQ(chmod((dir / "links").c_str(), 0555), 0);
  int n = 0;
  for (const char* link : {"relative", "absolute", "chain"}) {
    std::string bytes = "new " + std::to_string(++n) + "\n";
    EXPECT_EQ(tamro::detail::saveFile((dir / "links" / link).string(), bytes), "") << link;
    EXPECT_EQ(contents(dir / "real" / "history"), bytes) << link;
    EXPECT_EQ(modeOf(dir / "real" / "history"), 0600u) << link;
  }
  EXPECT_EQ(tamro::detail::saveFile((dir / "links" / "dangling").string(), "fresh\n"), "");
  EXPECT_EQ(contents(dir / "real" / "fresh"), "fresh\n");
  ASSERT_EQ(chmod((dir / "links").c_str(), 0755), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"links", "links/absolute", "links/chain", "links/dangling",
                                                 "links/relative", "real", "real/fresh", "real/history"}));
  for (const char* link : {"relative", "absolute", "chain", "dangling"})
    EXPECT_TRUE(fs::is_symlink(dir / "links" / link));
}

// What is no regular file is written in place, never replaced: the null
// device through a link takes a save, a FIFO is written to its reader, and
// a FIFO no one reads is an error at once.
TEST_F(PosixFiles, ANullDeviceOrFifoIsWrittenInPlace) {
  fs::create_symlink("/dev/null", dir / "to-null");
  EXPECT_EQ(tamro::detail::saveFile((dir / "to-null").string(), "gone\n"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "to-null"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(inChild([&] { return tamro::detail::saveFile(fifo.string(), "unread\n"); }),
            "cannot write to " + fifo.string() + ": No such device or address");
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(inChild([&] { return tamro::detail::saveFile(fifo.string(), "read\n"); }), "");
  char got[16] = {};
  EXPECT_EQ(read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got), "read\n");
  close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(listing(), (std::vector<std::string>{"fifo", "to-null"}));
}

// ---- A history file shared by several processes ----

// Sixteen processes appending at once, each through the editor it was
// forked with, which already kept the file open: none shares the parent's
// descriptor or its lock, and every line is in the file once, each
// process's in its order.
TEST_F(PosixFiles, SixteenAppendingProcessesLoseAndRepeatNoLine) {
  fs::path file = dir / "history";
  constexpr int Writers = 16;
  constexpr int Lines = 200;
  tamro::Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; },
                  [](std::string_view) {});
  ASSERT_TRUE(e.ShareHistory(file.string()));
  ASSERT_TRUE(e.AddHistory("parent"));
  std::vector<pid_t> children;
  for (int w = 0; w < Writers; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(20);
      for (int i = 0; i < Lines; ++i)
        if (!e.AddHistory(std::to_string(w) + " " + std::to_string(i)) || !e.GetHistoryFileStatus()) _exit(4);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ASSERT_TRUE(e.AddHistory("parent again"));
  std::ifstream in(file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_EQ(line, "parent");
  std::vector<int> next(Writers, 0);
  int lines = 0;
  for (; std::getline(in, line) && line != "parent again"; ++lines) {
    std::size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    int w = std::stoi(line.substr(0, space));
    ASSERT_TRUE(w >= 0 && w < Writers) << line;
    EXPECT_EQ(line.substr(space + 1), std::to_string(next[w])) << "line " << lines;
    ++next[w];
  }
  EXPECT_EQ(lines, Writers * Lines);
  EXPECT_EQ(line, "parent again");
  EXPECT_FALSE(std::getline(in, line)) << line;
}

// A file kept open for appends that another process's save replaced, or
// that the path no longer names, is let go: the next line goes to the file
// the path names now.
TEST_F(PosixFiles, AKeptSharedFileFollowsItsReplacement) {
  fs::path file = dir / "history";
  tamro::detail::SharedAppender appender;
  EXPECT_EQ(appender.append(file.string(), "one\n"), "");
  ASSERT_EQ(tamro::detail::saveFile((dir / "other").string(), "replaced\n"), "");
  fs::rename(dir / "other", file);
  EXPECT_EQ(appender.append(file.string(), "two\n"), "");
  EXPECT_EQ(contents(file), "replaced\ntwo\n");
  fs::rename(file, dir / "moved");
  EXPECT_EQ(appender.append(file.string(), "three\n"), "");
  EXPECT_EQ(contents(file), "three\n");
  EXPECT_EQ(contents(dir / "moved"), "replaced\ntwo\n");
}

// Two processes adding and saving at once, with no turns taken: the lock
// keeps every line, each process's in its order, however the saves that
// replace the file fall between the other's appends.
TEST_F(PosixFiles, SharingProcessesLoseNoLineWithoutTakingTurns) {
  fs::path file = dir / "history";
  constexpr int Lines = 300;
  std::vector<pid_t> children;
  for (char name : {'a', 'b'}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(20);
      tamro::Editor e([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; },
                      [](std::string_view) {});
      if (!e.ShareHistory(file.string())) _exit(3);
      for (int i = 0; i < Lines; ++i) {
        if (!e.AddHistory(std::string(1, name) + std::to_string(i))) _exit(4);
        if (i % 3 == 0 && !e.SaveHistory(file.string())) _exit(5);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::vector<int> next(2, 0);
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    ASSERT_TRUE(line.size() > 1 && (line[0] == 'a' || line[0] == 'b')) << line;
    int& expected = next[line[0] == 'a' ? 0 : 1];
    EXPECT_EQ(line.substr(1), std::to_string(expected)) << "line " << lines;
    ++expected;
  }
  EXPECT_EQ(lines, 2 * Lines);
  EXPECT_EQ(listing(), (std::vector<std::string>{"history"}));
}

// A shared file is held to the rules of a saved one: a link is followed and
// stays a link, a file that cannot be read is neither appended to nor
// replaced, and a FIFO is an error at once, never waited on.
TEST_F(PosixFiles, ASharedFileFollowsLinksAndNeverTakesWhatItCannotRead) {
  fs::create_directories(dir / "real");
  fs::create_symlink("real/history", dir / "link");
  std::string link = (dir / "link").string();
  EXPECT_EQ(tamro::detail::appendShared(link, "one\n"), "");
  EXPECT_EQ(tamro::detail::updateShared(
                link, [](std::string_view) {}, [](const tamro::detail::FileWrite& write) { return write("two\n"); }),
            "");
  EXPECT_EQ(tamro::detail::appendShared(link, "three\n"), "");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(contents(dir / "real" / "history"), "two\nthree\n");
  EXPECT_EQ(modeOf(dir / "real" / "history"), 0600u);

  fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(inChild([&] { return tamro::detail::appendShared(fifo.string(), "x\n"); }),
            fifo.string() + " is not a regular file");
  EXPECT_EQ(tamro::detail::appendShared("/dev/null", "x\n"), "");

  fs::path file = dir / "history";
  std::ofstream(file) << "private\n";
  ASSERT_EQ(chmod(file.c_str(), 0), 0);
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::string result = inChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return std::string("(cannot leave root)");
    std::string appended = tamro::detail::appendShared(file.string(), "x\n");
    std::string merged = tamro::detail::mergeHistoryFile({}, 10, false, file.string()).error;
    return appended + " | " + merged;
  });
  if (result == "(cannot leave root)") GTEST_SKIP() << "cannot run as another user";
  EXPECT_EQ(result, "cannot open " + file.string() + ": Permission denied | cannot open " + file.string() +
                        ": Permission denied");
  ASSERT_EQ(chmod(file.c_str(), 0600), 0);
  EXPECT_EQ(contents(file), "private\n");
}

// An editor with no input and no output: its history is what is tested.
tamro::Editor quietEditor() {
  return tamro::Editor([](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; },
                       [](std::string_view) {});
}

// A lock another holder keeps (here an open file description of its own,
// as another process's would be) is waited for a bounded time: the line is
// kept, the failure reported once, and the line appended once the lock is
// free. A child does it, so that a wait without end fails the test.
TEST_F(PosixFiles, ALockHeldElsewhereIsWaitedForOnlyABoundedTime) {
  std::string file = (dir / "history").string();
  std::string locked = "cannot lock " + file + ": another process holds its lock";
  std::string got = inChild([&] {
    tamro::Editor e = quietEditor();
    if (!e.ShareHistory(file)) return std::string("(cannot share)");
    int held = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (held < 0 || flock(held, LOCK_EX) != 0) return std::string("(cannot lock)");
    std::string log;
    auto status = [&] {
      tamro::HistoryFileResult r = e.GetHistoryFileStatus();
      log += std::to_string(r.ok) + " " + r.error + " " + std::to_string(r.entries) + "\n";
    };
    log += std::to_string(e.AddHistory("one")) + "\n";
    status();
    log += std::to_string(e.AddHistory("two")) + "\n";
    status();  // the same failure: not reported again
    log += e.SaveHistory(file).error + "\n";
    log += contents(file) + "|\n";
    flock(held, LOCK_UN);
    log += std::to_string(e.AddHistory("three")) + "\n";
    status();
    log += contents(file);
    close(held);
    return log;
  });
  EXPECT_EQ(got, "1\n0 " + locked + " 1\n1\n1  2\n" + locked + "\n|\n1\n1  0\none\ntwo\nthree\n");
}

// A full disk cuts an append short: the piece written is taken back, and
// the whole line goes in with the next one once there is room. A small
// file system of its own is mounted for it, so the test runs as root only.
TEST_F(PosixFiles, AnAppendCutShortByAFullDiskLeavesNoPieceOfALine) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  fs::path disk = dir / "disk";
  fs::create_directories(disk);
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  struct Unmount {
    const fs::path& at;
    ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  fs::path file = disk / "history";
  std::string old;
  for (int i = 0; i < 40; ++i) old += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
  std::ofstream(file, std::ios::binary) << old;  // 4000 bytes: 96 left in its page
  tamro::Editor e = quietEditor();
  ASSERT_TRUE(e.ShareHistory(file.string()));
  fs::path filler = disk / "filler";
  {
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::string page(4096, 'x');
    while (write(fd, page.data(), page.size()) > 0) {
    }
    close(fd);
  }
  std::string cut(200, 'y'), next = "next";
  EXPECT_TRUE(e.AddHistory(cut));
  EXPECT_EQ(contents(file), old);
  tamro::HistoryFileResult status = e.GetHistoryFileStatus();
  EXPECT_EQ(status.error, "cannot write to " + file.string() + ": No space left on device");
  fs::remove(filler);
  EXPECT_TRUE(e.AddHistory(next));
  EXPECT_EQ(contents(file), old + cut + "\n" + next + "\n");
}

}  // namespace

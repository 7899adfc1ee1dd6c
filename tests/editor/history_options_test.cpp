// The history options of an editor: each line held once, lines that start
// with a space left out, and a history file shared by several editors (as
// by several processes), each line appended at once and saves merged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "tamro/readline.h"

namespace tamro::test {
namespace {

namespace fs = std::filesystem;

// An editor with no input and no output: its history is what is tested.
struct Quiet {
  Editor editor{[](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; },
                [](std::string_view) {}};
  Editor* operator->() { return &editor; }
};

std::vector<std::string> entries(const Editor& e) {
  std::vector<std::string> v;
  for (std::size_t i = 0; i < e.GetHistorySize(); ++i) v.push_back(e.GetHistoryEntry(i));
  return v;
}

std::string contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(HistoryOptions, UniqueAndSkipLeadingSpace) {
  struct {
    const char* name;
    bool unique, skipSpace;
    std::vector<std::string> kept;
  } cases[] = {
      {"neither", false, false, {"ls", " secret", "make", "ls", "\tmake"}},
      {"unique", true, false, {" secret", "make", "ls", "\tmake"}},
      {"skip a leading space", false, true, {"ls", "make", "ls", "\tmake"}},
      {"both", true, true, {"make", "ls", "\tmake"}},
  };
  for (const auto& c : cases) {
    Quiet q;
    q->SetHistoryUnique(c.unique);
    q->SetHistorySkipLeadingSpace(c.skipSpace);
    EXPECT_EQ(q->GetHistoryUnique(), c.unique);
    EXPECT_EQ(q->GetHistorySkipLeadingSpace(), c.skipSpace);
    for (const char* line : {"ls", " secret", "make", "ls", "\tmake"}) q->AddHistory(line);
    EXPECT_FALSE(q->AddHistory("\tmake"));  // a repeat of the newest, as always
    EXPECT_EQ(entries(q.editor), c.kept) << c.name;
  }
}

TEST(HistoryOptions, UniqueAppliesToALoadedFile) {
  fs::path file = fs::temp_directory_path() / "tamro-history-options-unique";
  std::ofstream(file, std::ios::binary) << "a\nb\na\nc\nb\n";
  Quiet q;
  q->SetHistoryUnique(true);
  q->SetHistoryCapacity(2);
  ASSERT_TRUE(q->LoadHistory(file.string()));
  EXPECT_EQ(entries(q.editor), (std::vector<std::string>{"c", "b"}));
  fs::remove(file);
}

class SharedHistory : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path file;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("tamro-shared-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "history";
  }
  void TearDown() override { fs::remove_all(dir); }
};

// Two editors on one file, taking turns: each line is in the file as soon
// as it is added, a save by either keeps the other's, and a third editor
// sharing the file later starts with all of them, in the order added.
TEST_F(SharedHistory, EachLineIsAppendedAtOnceAndASaveMerges) {
  std::ofstream(file, std::ios::binary) << "old\n";
  Quiet a, b;
  ASSERT_EQ(a->ShareHistory(file.string()).entries, 1u);
  ASSERT_EQ(b->ShareHistory(file.string()).entries, 1u);
  std::string want = "old\n";
  for (int i = 0; i < 3; ++i) {
    for (auto [e, name] : {std::pair{&a, "a"}, std::pair{&b, "b"}}) {
      std::string line = name + std::to_string(i);
      EXPECT_TRUE((*e)->AddHistory(line));
      want += line + "\n";
      EXPECT_EQ(contents(file), want);
    }
    HistoryFileResult saved = (i % 2 ? b : a)->SaveHistory(file.string());
    EXPECT_TRUE(saved) << saved.error;
    EXPECT_EQ(saved.entries, 1u + 2 * (i + 1));
    EXPECT_EQ(contents(file), want);
  }
  EXPECT_EQ(entries(a.editor), (std::vector<std::string>{"old", "a0", "a1", "a2"}));  // its own lines
  Quiet c;
  ASSERT_TRUE(c->ShareHistory(file.string()));
  EXPECT_EQ(entries(c.editor), (std::vector<std::string>{"old", "a0", "b0", "a1", "b1", "a2", "b2"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary file left
}

// A merging save keeps the newest entries up to the capacity, each once
// when the saving editor holds lines once.
TEST_F(SharedHistory, ASaveKeepsTheCapacityAndUniqueness) {
  Quiet a, b;
  a->SetHistoryUnique(true);
  a->SetHistoryCapacity(4);
  ASSERT_TRUE(a->ShareHistory(file.string()));
  ASSERT_TRUE(b->ShareHistory(file.string()));
  for (const char* line : {"x", "y", "z", "w", "x", "v"}) (std::string(line) < "x" ? a : b)->AddHistory(line);
  EXPECT_EQ(contents(file), "x\ny\nz\nw\nx\nv\n");
  ASSERT_TRUE(a->SaveHistory(file.string()));
  EXPECT_EQ(contents(file), "z\nw\nx\nv\n");
  ASSERT_TRUE(b->SaveHistory(file.string()));  // b keeps copies: nothing more to merge
  EXPECT_EQ(contents(file), "z\nw\nx\nv\n");
}

// A line that could not be appended is appended with the next one, or by a
// save; a save to another file writes the history as it always has.
TEST_F(SharedHistory, ALineNotAppendedYetIsNotLost) {
  fs::path later = dir / "later" / "history";
  Quiet a;
  ASSERT_TRUE(a->ShareHistory(later.string()));  // missing: no entries yet
  EXPECT_TRUE(a->AddHistory("one"));             // the directory is not there
  fs::create_directories(later.parent_path());
  EXPECT_TRUE(a->AddHistory("two"));
  EXPECT_EQ(contents(later), "one\ntwo\n");

  fs::remove_all(later.parent_path());
  a->AddHistory("three");
  fs::create_directories(later.parent_path());
  ASSERT_TRUE(a->SaveHistory(later.string()));
  EXPECT_EQ(contents(later), "three\n");  // the file is what others saw: it was gone
  ASSERT_TRUE(a->SaveHistory(file.string()));
  EXPECT_EQ(contents(file), "one\ntwo\nthree\n");
}

// What cannot be loaded is not shared; an empty path stops sharing.
TEST_F(SharedHistory, AFileThatCannotBeLoadedIsNotSharedAndSharingStops) {
  fs::create_directories(dir / "a-directory");
  Quiet a;
  HistoryFileResult r = a->ShareHistory((dir / "a-directory").string());
  EXPECT_FALSE(r);
  EXPECT_NE(r.error, "");
  ASSERT_TRUE(a->ShareHistory(file.string()));
  a->AddHistory("shared");
  ASSERT_TRUE(a->ShareHistory(""));
  a->AddHistory("not shared");
  EXPECT_EQ(contents(file), "shared\n");
  ASSERT_TRUE(a->SaveHistory(file.string()));
  EXPECT_EQ(contents(file), "shared\nnot shared\n");  // a plain save of the history
}

// A save under another spelling of the shared file's path is a save to the
// shared file: it merges, and the other editor's line stays.
TEST_F(SharedHistory, ASaveUnderAnotherSpellingOfThePathMerges) {
  fs::create_directories(dir / "sub");
  std::vector<fs::path> spellings{dir / "sub" / ".." / "history"};
  std::error_code linkError;
  fs::create_symlink(file, dir / "link", linkError);
#ifndef _WIN32
  ASSERT_FALSE(linkError) << linkError.message();
#endif
  if (!linkError) spellings.push_back(dir / "link");
  for (const fs::path& spelling : spellings) {
    fs::remove(file);
    Quiet a, b;
    ASSERT_TRUE(a->ShareHistory(file.string()));
    ASSERT_TRUE(b->ShareHistory(file.string()));
    a->AddHistory("a");
    b->AddHistory("b");
    HistoryFileResult saved = a->SaveHistory(spelling.string());
    EXPECT_TRUE(saved) << saved.error;
    EXPECT_EQ(contents(file), "a\nb\n") << spelling;
  }
}

// Four editors (as four programs) on one file, each saving every 5 lines
// while the others append: every call succeeds and no line is lost.
TEST_F(SharedHistory, EditorsSavingWhileOthersAppendAllSucceed) {
  constexpr int Editors = 4, Lines = 40;
  std::vector<std::string> failures(Editors);
  {
    std::vector<std::jthread> threads;
    for (int n = 0; n < Editors; ++n)
      threads.emplace_back([&, n] {
        Quiet q;
        if (HistoryFileResult r = q->ShareHistory(file.string()); !r) failures[n] += r.error + "\n";
        for (int i = 0; i < Lines; ++i) {
          q->AddHistory(std::string(1, static_cast<char>('a' + n)) + std::to_string(i));
          if (HistoryFileResult r = q->GetHistoryFileStatus(); !r) failures[n] += r.error + "\n";
          if (i % 5 == 4)
            if (HistoryFileResult r = q->SaveHistory(file.string()); !r) failures[n] += r.error + "\n";
        }
      });
  }
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  std::vector<int> next(Editors, 0);
  std::ifstream in(file);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    ASSERT_TRUE(line.size() > 1 && line[0] >= 'a' && line[0] < 'a' + Editors) << line;
    EXPECT_EQ(line.substr(1), std::to_string(next[line[0] - 'a']++)) << "line " << lines;
  }
  EXPECT_EQ(lines, Editors * Lines);
}

}  // namespace
}  // namespace tamro::test

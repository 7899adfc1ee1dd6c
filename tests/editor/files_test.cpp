// The platform's whole-file read and atomic replace, and loading a history
// file with them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files.h"
#include "history_entries.h"
#include "history_store.h"
#include "support.h"

namespace tamro::test {
namespace {

using detail::History;

namespace fs = std::filesystem;

// A fresh directory of its own for each test, removed afterwards.
class HistoryDisk : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("tamro-history-" + std::string(info->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Paths go to the library as UTF-8, whatever the platform's own form.
  static fs::path fromUtf8(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }
  static std::string toUtf8(const fs::path& p) {
    std::u8string u = p.u8string();
    return {u.begin(), u.end()};
  }
  std::string path(std::string_view name) const { return toUtf8(dir / fromUtf8(name)); }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(toUtf8(e.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string contents(const std::string& p) {
    std::ifstream in(fromUtf8(p), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // readFile, the bytes and the number of pieces kept.
  std::string readBytes;
  std::size_t pieces = 0;
  detail::FileRead read(const std::string& p) {
    readBytes.clear();
    pieces = 0;
    return detail::readFile(p, [&](std::string_view piece) {
      EXPECT_LE(piece.size(), detail::ReadPiece);
      readBytes += piece;
      ++pieces;
    });
  }
};

TEST_F(HistoryDisk, ReplaceWritesOrReplacesAndLeavesNoTemporaryFile) {
  std::string file = path("history");
  EXPECT_EQ(detail::saveFile(file, "one\n"), "");
  EXPECT_EQ(contents(file), "one\n");
  std::string big(100000, 'x');  // more than one write's worth
  EXPECT_EQ(detail::saveFile(file, big), "");
  EXPECT_EQ(contents(file), big);
  EXPECT_EQ(detail::saveFile(file, ""), "");
  EXPECT_EQ(contents(file), "");
  EXPECT_EQ(listing(), (std::vector<std::string>{"history"}));
}

TEST_F(HistoryDisk, ReadGivesTheBytesOrSaysMissing) {
  std::string file = path("history");
  std::string bytes("a\0\xFF\r\n", 5);
  ASSERT_EQ(detail::saveFile(file, bytes), "");
  EXPECT_EQ(read(file).status, detail::FileRead::Status::Read);
  EXPECT_EQ(readBytes, bytes);
  std::string big = rep("0123456789", 20000);  // several pieces
  ASSERT_EQ(detail::saveFile(file, big), "");
  EXPECT_EQ(read(file).status, detail::FileRead::Status::Read);
  EXPECT_EQ(readBytes, big);
  EXPECT_EQ(pieces, (big.size() + detail::ReadPiece - 1) / detail::ReadPiece);

  EXPECT_EQ(read(path("absent")).status, detail::FileRead::Status::Missing);
  EXPECT_EQ(read(path("no-such-dir/history")).status, detail::FileRead::Status::Missing);

  // A directory is no regular file, and so an error, which names it.
  fs::create_directory(dir / "a-directory");
  detail::FileRead r = read(path("a-directory"));
  EXPECT_EQ(r.status, detail::FileRead::Status::Failed);
  EXPECT_EQ(r.error, path("a-directory") + " is not a regular file");
  EXPECT_EQ(readBytes, "");
}

// A history file that is the null device (or a link to it) is switched off:
// loading it adds nothing, and that is no error.
TEST_F(HistoryDisk, TheNullDeviceLoadsAsNoEntries) {
#ifdef _WIN32
  const std::string null = "NUL";
#else
  const std::string null = "/dev/null";
#endif
  History h = with({"kept"});
  HistoryFileResult r = detail::loadHistoryFile(h, null);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.entries, 0u);
  EXPECT_EQ(entries(h), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(read(null).status, detail::FileRead::Status::Read);
}

TEST_F(HistoryDisk, LoadKeepsTheNewestEntriesOrNoneOnAnError) {
  std::string file = path("history");
  std::string lines;
  for (int i = 0; i < 2500; ++i) lines += "line " + std::to_string(i) + "\n";
  ASSERT_EQ(detail::saveFile(file, lines + "last"), "");
  History h = with({"before"});
  h.setCapacity(1000);
  HistoryFileResult r = detail::loadHistoryFile(h, file);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.entries, 1000u);
  ASSERT_EQ(h.size(), 1000u);
  EXPECT_EQ(h.utf8(0), "line 1501");
  EXPECT_EQ(h.utf8(999), "last");

  // Loading adds as add does: the file's first line repeats the newest entry.
  History small = with({"last but one", "line 0"});
  ASSERT_EQ(detail::saveFile(file, "line 0\nx\n"), "");
  EXPECT_EQ(detail::loadHistoryFile(small, file).entries, 1u);
  EXPECT_EQ(entries(small), (std::vector<std::string>{"last but one", "line 0", "x"}));

  fs::create_directory(dir / "a-directory");
  r = detail::loadHistoryFile(h, path("a-directory"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.entries, 0u);
  EXPECT_EQ(h.size(), 1000u);
  EXPECT_EQ(h.utf8(999), "last");
  r = detail::loadHistoryFile(h, path("absent"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.entries, 0u);
}

TEST_F(HistoryDisk, AFailedReplaceLeavesTheTargetAndNoTemporaryFile) {
  // A directory in the file's place cannot be replaced by a file.
  fs::create_directory(dir / "history");
  std::ofstream(dir / "history" / "keep") << "kept";
  std::string error = detail::saveFile(path("history"), "new\n");
  EXPECT_NE(error, "");
  EXPECT_EQ(contents((dir / "history" / "keep").string()), "kept");
  EXPECT_EQ(listing(), (std::vector<std::string>{"history"}));

  // No directory to put the temporary file in.
  EXPECT_NE(detail::saveFile(path("missing/history"), "x"), "");
  EXPECT_NE(detail::saveFile("", "x"), "");
  EXPECT_NE(detail::saveFile(path("nul") + std::string(1, '\0') + "x", "x"), "");
  EXPECT_EQ(read(path("nul") + std::string(1, '\0')).status, detail::FileRead::Status::Failed);
  EXPECT_EQ(listing(), (std::vector<std::string>{"history"}));
}

TEST_F(HistoryDisk, PathsAreUtf8) {
  std::string file = path("h\u00E9\u4E00");
  ASSERT_EQ(detail::saveFile(file, "x\n"), "");
  read(file);
  EXPECT_EQ(readBytes, "x\n");
  EXPECT_EQ(listing(), (std::vector<std::string>{"h\u00E9\u4E00"}));
}

// An editor with a validator keeps a multi-row entry's line ends in its
// files, saved and shared alike; one without writes them as spaces, as before.
TEST_F(HistoryDisk, AMultiRowEntryRoundTripsThroughTheEditorsFiles) {
  auto lines = [](Editor& e) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < e.GetHistorySize(); ++i) out.push_back(e.GetHistoryEntry(i));
    return out;
  };
  auto silent = [](std::span<char>, std::chrono::milliseconds) -> std::ptrdiff_t { return -1; };
  Editor e(silent, [](std::string_view) {});
  e.SetValidator([](std::string_view) { return true; });
  ASSERT_TRUE(e.ShareHistory(path("shared")));
  e.AddHistory("(a\nb)");
  e.AddHistory("plain");
  EXPECT_EQ(contents(path("shared")), "(a\x1Fnb)\nplain\n");
  ASSERT_TRUE(e.SaveHistory(path("saved")));
  EXPECT_EQ(contents(path("saved")), "(a\x1Fnb)\nplain\n");

  Editor loaded(silent, [](std::string_view) {});
  ASSERT_TRUE(loaded.LoadHistory(path("saved")));
  EXPECT_EQ(lines(loaded), (std::vector<std::string>{"(a\nb)", "plain"}));
  ASSERT_TRUE(loaded.SaveHistory(path("spaces")));
  EXPECT_EQ(contents(path("spaces")), "(a b)\nplain\n");
}

}  // namespace
}  // namespace tamro::test

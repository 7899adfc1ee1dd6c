// The key tables: usable from static initialisers, and editable.
#include <gtest/gtest.h>

#include <string>

#include "tamro/readline.h"

namespace {

// Runs during static initialisation, in whatever order the linker chose.
const std::size_t keyMapSizeAtStart = tamro::KeyMap.size();
const tamro::KeyFunc enterAtStart = tamro::KeyMap.lookup(0x0D).Function();

TEST(KeyTable, IsFilledBeforeAnyStaticInitialiserRuns) {
  EXPECT_EQ(keyMapSizeAtStart, 8u);
  EXPECT_EQ(enterAtStart, tamro::KeyFuncEnter);
}

TEST(KeyTable, AddReplaceAndRemove) {
  using Table = tamro::KeyTable<int, tamro::KeyBinding, tamro::KeyFunc>;
  const Table::SeedRow defaults[] = {{5, tamro::KeyFuncPass}, {1, tamro::KeyFuncEnter}};
  Table table{defaults};
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.lookup(1), tamro::KeyFuncEnter);
  EXPECT_EQ(table.lookup(3), nullptr);

  table[3] = tamro::KeyFuncHead;
  table[5] = tamro::KeyFuncTail;
  EXPECT_EQ(table.lookup(3), tamro::KeyFuncHead);
  EXPECT_EQ(table.lookup(5), tamro::KeyFuncTail);
  EXPECT_TRUE(table.erase(1));
  EXPECT_FALSE(table.erase(1));
  EXPECT_FALSE(table.contains(1));

  std::vector<int> keys;
  for (const auto& row : table) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<int>{3, 5}));

  // A copy is a table of its own; reset() goes back to the rows it started with.
  Table copy = table;
  copy[9] = tamro::KeyFuncPass;
  EXPECT_FALSE(table.contains(9));
  table.reset();
  EXPECT_EQ(table.lookup(1), tamro::KeyFuncEnter);
  EXPECT_FALSE(table.contains(3));
}

// A binding may be any callable: one with state of its own, and one that
// rebinds its own key while it runs (it stays alive until it returns).
TEST(KeyBinding, CallablesWithState) {
  using Table = tamro::KeyTable<int, tamro::KeyBinding, tamro::KeyFunc>;
  Table table{std::span<const Table::SeedRow>{}};
  tamro::ReadLineBuffer line;
  int calls = 0;
  table[1] = [&calls](tamro::ReadLineBuffer&) { return static_cast<tamro::KeyFuncResult>(++calls); };
  EXPECT_EQ(table.lookup(1)(line), 1);
  EXPECT_EQ(table.lookup(1)(line), 2);
  EXPECT_NE(table.lookup(1), tamro::KeyFuncPass);  // not a plain function

  std::string words = "kept alive";
  table[2] = [&table, words](tamro::ReadLineBuffer&) {
    table[2] = tamro::KeyFuncPass;                           // destroys the table's copy of this callable
    return static_cast<tamro::KeyFuncResult>(words.size());  // its captures are still there
  };
  EXPECT_EQ(table[2](line), 10);
  EXPECT_EQ(table.lookup(2), tamro::KeyFuncPass);
}

}  // namespace

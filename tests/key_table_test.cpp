// The key tables: usable from static initialisers, and editable.
#include <gtest/gtest.h>

#include "tamro/readline.h"

namespace {

// Runs during static initialisation, in whatever order the linker chose.
const std::size_t keyMapSizeAtStart = tamro::KeyMap.size();
// Read by a dynamic initialiser, so if another file filled the table the same way, this could run
// first and find no row for 0x0D.
const tamro::KeyFunc enterAtStart = tamro::KeyMap.lookup(0x0D);

TEST(KeyTable, IsFilledBeforeAnyStaticInitialiserRuns) {
  EXPECT_EQ(keyMapSizeAtStart, 8u);
  EXPECT_EQ(enterAtStart, tamro::KeyFuncEnter);
}

TEST(KeyTable, AddReplaceAndRemove) {
  // Key 5 comes before 1 on purpose: the walk at the end must still give ascending keys.
  tamro::KeyTable<int, tamro::KeyFunc>::Row defaults[] = {{5, tamro::KeyFuncPass}, {1, tamro::KeyFuncEnter}};
  tamro::KeyTable<int, tamro::KeyFunc> table{defaults};
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table.lookup(1), tamro::KeyFuncEnter);
  EXPECT_EQ(table.lookup(3), nullptr);

  // Indexing adds a row for the missing key 3, but replaces the function already held for 5.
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
}

}  // namespace

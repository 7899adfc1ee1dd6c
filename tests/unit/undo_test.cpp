// The undo model: changes folded one after another, steps undone and redone,
// a line changed outside any step, and the memory the steps may hold.
#include "undo.h"

#include <gtest/gtest.h>

#include <random>

namespace tamro::detail {
namespace {

Text text(std::string_view s) { return {s.begin(), s.end()}; }

// Random changes made one after another on a text, folded into one: the
// fold takes the first text to the last, and back.
TEST(UndoChange, FollowingChangesFoldIntoOneThatTakesTheTextAcross) {
  std::mt19937 random(30);
  for (int round = 0; round < 2000; ++round) {
    Text first = text(std::string_view("abcdefghijklmnop").substr(0, random() % 17));
    Text now = first;
    Change folded;
    for (int k = 0, n = 1 + static_cast<int>(random() % 6); k < n; ++k) {
      auto pos = static_cast<std::ptrdiff_t>(random() % (now.size() + 1));
      auto out = static_cast<std::ptrdiff_t>(random() % (now.size() - static_cast<std::size_t>(pos) + 1));
      Text removed(now.begin() + pos, now.begin() + pos + out);
      Text inserted(random() % 4, static_cast<Char>('A' + k));
      now.erase(now.begin() + pos, now.begin() + pos + out);
      now.insert(now.begin() + pos, inserted.begin(), inserted.end());
      follow(folded, pos, removed, inserted, now);
    }
    EXPECT_EQ(applied(first, folded), now) << round;
    EXPECT_EQ(applied(now, folded.inverse()), first) << round;
    Change trimmed = folded;
    trim(trimmed);
    EXPECT_EQ(applied(first, trimmed), now) << round;
    EXPECT_LE(trimmed.size(), folded.size());
  }
}

// A line changed outside any step (drifted): undo still reaches the line
// before the top step, and redo the line as undo found it.
TEST(UndoList, ALineChangedOutsideAStepIsUndoneWithTheTopStep) {
  UndoList list;
  Text line = text("ab");
  list.record({0, {}, text("ab")}, 0, 2, line, false);
  list.drifted(2, {}, text("XY"), text("abXY"));  // the line is now "abXY"
  EXPECT_EQ(list.undo(text("abXY")), text(""));
  EXPECT_EQ(list.redo(text("")), text("abXY"));
  EXPECT_EQ(list.undo(text("abXY")), text(""));
  EXPECT_EQ(list.undo(text("")), std::nullopt);
}

// The steps hold at most MaxSteps and MaxBytes of text, however long the
// line; a step bigger than the budget is kept alone.
TEST(UndoList, StepsAreBoundedByCountAndBytes) {
  Text line(60000, 'a');
  UndoList list;
  for (int i = 0; i < 100000; ++i) {
    std::ptrdiff_t at = i % 60000;
    list.record({at, text("a"), text("b")}, at, at, line, false);
  }
  EXPECT_EQ(list.steps(), UndoList::MaxSteps);
  EXPECT_EQ(list.bytes(), UndoList::MaxSteps * 2 * sizeof(Char));

  for (int i = 0; i < 10; ++i) list.record({0, {}, Text(100000, 'x')}, 0, 0, line, false);
  EXPECT_LE(list.bytes(), UndoList::MaxBytes);
  EXPECT_EQ(list.steps(), UndoList::MaxBytes / (100000 * sizeof(Char)));
  list.record({0, {}, Text(UndoList::MaxBytes, 'y')}, 0, 0, line, false);
  EXPECT_EQ(list.steps(), 1U);
}

}  // namespace
}  // namespace tamro::detail

// The history store's incremental search: narrowing, searching again and
// widening, step by step.
#include "history_search.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>

#include "history_entries.h"
#include "history_store.h"
#include "keys.h"

namespace tamro::test {
namespace {

using detail::History;

void runSearch(const History& h, std::initializer_list<HistorySearchStep> steps) {
  detail::HistorySearch s(h);
  int n = 0;
  for (const HistorySearchStep& st : steps) {
    bool ok = st.op == '<' ? s.widen() : st.op == '^' ? s.again() : s.narrow(st.op);
    SCOPED_TRACE(::testing::Message() << "step " << n++ << " '" << st.op << "'");
    EXPECT_EQ(ok, st.ok);
    EXPECT_EQ(utf8(s.needle()), st.needle);
    EXPECT_EQ(s.match(), st.match);
    EXPECT_EQ(s.failing(), st.failing);
  }
}

TEST(HistorySearch, NarrowAgainAndWiden) {
  using M = History::Match;
  History h = with({"make test", "git commit", "make all", "ls", "make all", "vim"});
  runSearch(h, {
                   {'^', false, "", std::nullopt, false},  // nothing to repeat yet
                   {'<', false, "", std::nullopt, false},  // nothing to undo
                   {'m', true, "m", M{5, 2}, false},       // "vim", the newest with an m
                   {'a', true, "ma", M{4, 0}, false},      // narrowing moves on to older entries
                   {'^', true, "ma", M{0, 0}, false},      // entry 2 is skipped: the text shown already
                   {'^', false, "ma", M{0, 0}, false},     // no older match: nothing changes
                   {'x', false, "max", M{0, 0}, true},     // no match: the text grows, the match stays
                   {'y', false, "maxy", M{0, 0}, true},
                   {'^', false, "maxy", M{0, 0}, true},
                   {'<', true, "max", M{0, 0}, true},
                   {'<', true, "ma", M{0, 0}, false},
                   {'<', true, "ma", M{4, 0}, false},  // widening undoes an again too
                   {'k', true, "mak", M{4, 0}, false},
                   {'<', true, "ma", M{4, 0}, false},
                   {'<', true, "m", M{5, 2}, false},
                   {'<', true, "", std::nullopt, false},
                   {'<', false, "", std::nullopt, false},
               });
  // Narrowing keeps to the current match and older ones, never newer.
  runSearch(with({"abc", "ab"}),
            {{'a', true, "a", M{1, 0}, false}, {'b', true, "ab", M{1, 0}, false}, {'c', true, "abc", M{0, 0}, false}});
  runSearch(History{}, {{'a', false, "a", std::nullopt, true}, {'^', false, "a", std::nullopt, true}});
}

}  // namespace
}  // namespace tamro::test

// What a read keeps of a numeric argument (Alt+digits, Alt+-): the count
// being typed, shown in the prompt's place, or carried past a prefix key to
// the key after it, and the count the key being run was given.
#pragma once

#include <cstddef>

namespace tamro::detail {

struct ArgumentState {
  static constexpr int Most = 1000000;  // a count past it is dropped, with the bell

  bool typing = false;    // begun and the next key not come: digits extend it
  bool carried = false;   // a prefix key took it: the key after that one gets it
  bool negative = false;  // Alt+- began it
  bool digits = false;    // a digit is in it (else it counts 1, or -1)
  int value = 0;          // its digits' value

  // While it is shown: the view as the prompt had it, and the width given
  // to the view in the text's place (a fitted view narrows by its extra
  // columns).
  bool shown = false;
  std::ptrdiff_t viewwidth = 0;
  std::ptrdiff_t viewstart = 0;
  std::ptrdiff_t narrowed = 0;

  // The count of the key being run: 1 when it was given none.
  int count = 1;

  bool pending() const { return typing || carried; }
  int total() const {
    int n = digits ? value : 1;
    return negative ? -n : n;
  }
};

}  // namespace tamro::detail

// What an editor keeps for its inputrc: the program's name that `$if name`
// tests, and the values an inputrc gave the variables the library takes
// without acting on, which `$if variable == value` tests. Guarded by the
// editor's lock.
#pragma once

#include <map>
#include <string>

namespace tamro::detail {

struct InputrcState {
  std::string programName;
  std::map<std::string, std::string> values;  // by variable name, lower case
};

}  // namespace tamro::detail

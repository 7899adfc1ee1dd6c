// What the prefix keys keep during one read: a quoted insert or Ctrl+X
// waiting for the key after it.
#pragma once

namespace tamro::detail {

struct PrefixKeys {
  bool quoting = false;   // the next key is inserted as it is
  bool prefixed = false;  // the next key goes by the Ctrl+X table
};

}  // namespace tamro::detail

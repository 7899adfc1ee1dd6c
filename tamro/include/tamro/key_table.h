// KeyTable: a small mutable map from a key to a key function, usable from any
// static initialiser because it is constant-initialised.
#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace tamro {

template <typename Key, typename Func>
class KeyTable {
 public:
  // One binding; a null `func` means unbound.
  struct Row {
    Key key;
    Func func;
  };

  // The table starts with `defaults`, which must outlive it (a static array).
  constexpr explicit KeyTable(std::span<const Row> defaults) noexcept : defaults_(defaults) {}
  KeyTable(const KeyTable&) = delete;
  KeyTable& operator=(const KeyTable&) = delete;

  // The function bound to `key`, or nullptr when it has none.
  Func lookup(Key key) const {
    const auto& r = rows();
    auto it = find(r, key);
    return it != r.end() && it->key == key ? it->func : nullptr;
  }

  // True when `key` has a row, even one bound to nullptr.
  bool contains(Key key) const {
    const auto& r = rows();
    auto it = find(r, key);
    return it != r.end() && it->key == key;
  }

  // The binding of `key`, created unbound (nullptr) when absent. The reference
  // stays valid until the next insertion or erasure.
  Func& operator[](Key key) {
    auto& r = rows();
    auto it = find(r, key);
    if (it == r.end() || it->key != key) it = r.insert(it, Row{key, nullptr});
    return it->func;
  }

  // Removes the binding of `key`; false when it had none.
  bool erase(Key key) {
    auto& r = rows();
    auto it = find(r, key);
    if (it == r.end() || it->key != key) return false;
    r.erase(it);
    return true;
  }

  // The number of rows, unbound ones included.
  std::size_t size() const { return rows().size(); }

  // The bindings in ascending key order.
  auto begin() const { return rows().begin(); }
  auto end() const { return rows().end(); }

 private:
  // The defaults are copied in on first use, so constant initialisation needs
  // no allocation and the table works before any dynamic initialiser has run.
  std::vector<Row>& rows() const {
    if (!ready_) {
      rows_.assign(defaults_.begin(), defaults_.end());
      std::sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
      ready_ = true;
    }
    return rows_;
  }

  template <typename Rows>
  static auto find(Rows& r, Key key) {
    return std::lower_bound(r.begin(), r.end(), key, [](const Row& row, Key k) { return row.key < k; });
  }

  std::span<const Row> defaults_;
  mutable std::vector<Row> rows_;
  mutable bool ready_ = false;
};

}  // namespace tamro

// Continuation rows: the validator set and asked, Alt+Enter's new row, and
// the input the rows make.
#include "continuation_keys.h"

#include <memory>
#include <mutex>
#include <utility>

#include "editor.h"
#include "read.h"
#include "tamro/readline.h"
#include "text.h"

namespace tamro {

KeyFuncResult KeyFuncNewRow(ReadLineBuffer& line) {
  detail::EditBuffer& b = detail::edit(line);
  if (!detail::roomForRow(b.read())) {
    b.put(detail::BEL);
    return Continue;
  }
  b.read().continuation.newRow = true;
  return Enter;
}

namespace {
constexpr Modifiers Alt = Modifiers::Alt;

// Alt+Enter as a terminal sends it (ESC CR), and ESC LF where LF is Enter.
void bindNewRow(Editor& e, bool on) {
  ModifiedTable& modified = e.GetModifiedMap();
  for (Char end : {detail::CR, detail::LF}) {
    ModifiedKey key = ModifiedKey::Character(Alt, end);
    if (on) {
      if (end == detail::CR || e.GetKeyMap().lookup(end) == KeyFuncEnter) modified[key] = KeyFuncNewRow;
    } else if (modified.lookup(key) == KeyFuncNewRow) {
      modified.erase(key);
    }
  }
}
}  // namespace

void Editor::SetValidator(Validator validate) {
  bool on = static_cast<bool>(validate);
  {
    std::lock_guard hold(core_->lock);
    core_->validator = on ? std::make_shared<const Validator>(std::move(validate)) : nullptr;
  }
  bindNewRow(*this, on);
}
void Editor::SetValidator(std::nullptr_t) { SetValidator(Validator{}); }

namespace detail {

bool roomForRow(const Read& read) {
  auto capacity = static_cast<std::ptrdiff_t>(read.settings.lineCapacity);
  return read.continuation.characters + read.edit.length + 1 < capacity;
}

std::string inputOf(const Read& read) {
  std::string row = read.buffer.String();
  const std::string& rows = read.continuation.rows;
  // Ended on an empty continuation row: the rows before it.
  if (row.empty() && !rows.empty() && read.end == LineEnd::InputEnded) return rows.substr(0, rows.size() - 1);
  return rows + row;
}

std::optional<bool> askComplete(EditorCore& e, Read& read) {
  std::shared_ptr<const Validator> validate = e.validator;
  if (!validate || !*validate) return true;
  std::string input = inputOf(read);
  e.out.flush();  // the row shows while the validator runs
  bool complete = false;
  {
    DrawLock::Released released(e.lock);
    complete = (*validate)(input);
  }
  // Stopped meanwhile, or another read innermost now: the answer is dropped.
  if (e.stopping || e.current() != &read) return std::nullopt;
  return complete;
}

}  // namespace detail
}  // namespace tamro

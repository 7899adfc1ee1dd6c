// The Editor's constructors and its calls for reading, for its key tables
// and for its settings: each hands the work to the read loop or the
// editor's state. (Its history calls are editor_history.cpp's, its
// completion calls completion_key.cpp's.)
#include "tamro/readline.h"

#include <mutex>

#include "editor.h"
#include "editor_settings.h"
#include "read.h"
#include "read_loop.h"

namespace tamro {

namespace detail {
EditorCore& EditorAccess::core(const Editor& e) { return *e.core_; }
std::unique_ptr<Editor> EditorAccess::over(std::unique_ptr<EditorCore> core) {
  return std::unique_ptr<Editor>(new Editor(std::move(core)));
}

EditorCore& defaultCore() { return EditorAccess::core(DefaultEditor()); }
}  // namespace detail

// A buffer of its own draws on the default editor's console.
ReadLineBuffer::ReadLineBuffer() : edit_(nullptr), own_(std::make_unique<detail::EditBuffer>()) {
  own_->owner = &detail::looseRead();
  own_->output = own_->owner->edit.output;
  edit_ = own_.get();
}

Editor& ReadLineBuffer::GetEditor() const { return *edit_->editor().face; }

using detail::EditorCore;
using detail::Tables;

Editor::Editor() : Editor(std::make_unique<EditorCore>(detail::makeStandardConsole(), Tables::Own)) {}

// Descriptors may be a socket or a terminal in raw output: their newline
// is the output's own. An editor over the process's console keeps LF, its
// terminal's output processing adding the CR as it does for the program.
Editor::Editor(NativeHandle input, NativeHandle output)
    : Editor(std::make_unique<EditorCore>(detail::makeHandleConsole(input, output), Tables::Own)) {
  core_->settings.set(&detail::Settings::newline, Newline::Automatic);
}

Editor::Editor(ReadFunction read, WriteFunction write) : Editor(std::move(read), std::move(write), nullptr) {}

Editor::Editor(ReadFunction read, WriteFunction write, ColumnsFunction columns)
    : Editor(std::make_unique<EditorCore>(
          detail::makeFunctionConsole(std::move(read), std::move(write), std::move(columns)), Tables::Own)) {}

Editor::Editor(std::unique_ptr<EditorCore> core) : core_(std::move(core)) { core_->face = this; }

Editor::~Editor() = default;

Editor& DefaultEditor() {
  // Never destroyed, so that a thread still printing while the process
  // exits finds it whole.
  static Editor* editor = new Editor(std::make_unique<EditorCore>(detail::makeStandardConsole(), Tables::Process));
  return *editor;
}

// ---- Reading ----

std::string Editor::ReadLine() { return detail::readLine(*core_); }
std::string Editor::ReadLine(std::string_view prompt) { return detail::enteredText(detail::readLine(*core_, prompt)); }
LineResult Editor::GetLine(std::string_view prompt, const LineStart& start) {
  return detail::readLine(*core_, prompt, start);
}
KeyPress Editor::GetKey() { return detail::getKey(*core_); }
bool Editor::InputEnded() const { return core_->keys.ended(); }
void Editor::Print(std::string_view text) { detail::print(*core_, text); }
void Editor::PrintAbove(std::string_view text) { detail::printAbove(*core_, text); }

bool Editor::StartLine(std::string_view prompt, const LineStart& start) {
  return detail::startFedLine(*core_, prompt, start);
}
std::optional<LineResult> Editor::Feed() { return detail::feed(*core_); }
std::optional<LineResult> Editor::Feed(std::string_view bytes) { return detail::feed(*core_, bytes); }
std::optional<LineResult> Editor::Feed(std::span<const KeyPress> keys) { return detail::feed(*core_, keys); }
NativeHandle Editor::WaitHandle() const { return core_->console->waitHandle(); }
std::optional<std::chrono::milliseconds> Editor::WakeIn() const { return detail::wakeIn(*core_); }
bool Editor::Reading() const {
  std::lock_guard hold(core_->lock);
  return core_->current() != nullptr;
}
bool Editor::Stop() { return detail::stop(*core_); }

// ---- Key tables ----

CharTable& Editor::GetKeyMap() { return *core_->tables.keyMap; }
CodeTable& Editor::GetZeroMap() { return *core_->tables.zeroMap; }
ModifiedTable& Editor::GetModifiedMap() { return *core_->tables.modifiedMap; }
SearchTable& Editor::GetSearchMap() { return *core_->tables.searchMap; }
CharTable& Editor::GetCtrlXMap() { return *core_->tables.ctrlXMap; }
CharTable& Editor::GetViCommandMap() { return *core_->tables.viCommandMap; }
CharTable& Editor::GetViInsertMap() { return *core_->tables.viInsertMap; }

// ---- Settings: a pair of calls for each row of the settings list ----

#define TAMRO_SETTING_CALLS(Name, field, Type, Param, param, initial, Result, accept)                 \
  Result Editor::Set##Name(Param param) {                                                             \
    auto take = [](auto& x) { return detail::accept(x); };                                            \
    return detail::settingResult<Result>(core_->settings.set(&detail::Settings::field, param, take)); \
  }                                                                                                   \
  Type Editor::Get##Name() const { return core_->settings.get().field; }
TAMRO_SETTINGS(TAMRO_SETTING_CALLS)
#undef TAMRO_SETTING_CALLS

}  // namespace tamro

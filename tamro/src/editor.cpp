// EditorCore, the Editor's calls for its key tables and settings, and the
// default editor with the free calls that act on it.
#include "editor.h"

#include <algorithm>
#include <mutex>

#include "line.h"
#include "tamro/readline.h"

namespace tamro {

namespace detail {

struct EditorCore::OwnTables {
  CharTable keyMap = defaultKeyMap();
  CodeTable zeroMap = defaultZeroMap();
  ModifiedTable modifiedMap = defaultModifiedMap();
  SearchTable searchMap = defaultSearchMap();
  CharTable ctrlXMap = defaultCtrlXMap();
};

EditorCore::EditorCore(std::unique_ptr<Console> c, Tables tables) : EditorCore(*c, tables) {
  ownedConsole = std::move(c);
}

EditorCore::EditorCore(Console& c, Tables tables)
    : console(&c), out(c), keys(c, lock), shortDrawing(tables == Tables::Own) {
  if (tables == Tables::Process) {
    keyMap = &KeyMap;
    zeroMap = &ZeroMap;
    modifiedMap = &ModifiedMap;
    searchMap = &SearchMap;
    ctrlXMap = &CtrlXMap;
  } else {
    own_ = std::make_unique<OwnTables>();
    keyMap = &own_->keyMap;
    zeroMap = &own_->zeroMap;
    modifiedMap = &own_->modifiedMap;
    searchMap = &own_->searchMap;
    ctrlXMap = &own_->ctrlXMap;
  }
}

EditorCore::~EditorCore() {
  std::lock_guard hold(lock);
  out.flush();
}

EditorCore& defaultCore() { return DefaultEditor().Core(); }

}  // namespace detail

using detail::EditorCore;
using detail::Tables;

Editor::Editor() : Editor(std::make_unique<EditorCore>(detail::makeStandardConsole(), Tables::Own)) {}

Editor::Editor(NativeHandle input, NativeHandle output)
    : Editor(std::make_unique<EditorCore>(detail::makeHandleConsole(input, output), Tables::Own)) {}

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

// ---- Key tables ----

CharTable& Editor::GetKeyMap() { return *core_->keyMap; }
CodeTable& Editor::GetZeroMap() { return *core_->zeroMap; }
ModifiedTable& Editor::GetModifiedMap() { return *core_->modifiedMap; }
SearchTable& Editor::GetSearchMap() { return *core_->searchMap; }
CharTable& Editor::GetCtrlXMap() { return *core_->ctrlXMap; }

// ---- Settings ----

void Editor::SetWidthRule(WidthRule rule) { core_->widthRule = rule; }
void Editor::SetBracketedPaste(BracketedPaste paste) { core_->paste = paste; }
BracketedPaste Editor::GetBracketedPaste() const { return core_->paste; }
WidthRule Editor::GetWidthRule() const { return core_->widthRule; }
bool Editor::SetViewWidth(int columns) {
  if (columns != FitTerminal && columns < MinViewWidth) return false;
  core_->viewColumns = columns;
  return true;
}
int Editor::GetViewWidth() const { return core_->viewColumns; }
void Editor::SetPromptWidth(int columns) { core_->printedPromptWidth = std::max(columns, 0); }
int Editor::GetPromptWidth() const { return core_->printedPromptWidth; }
void Editor::SetShortDrawing(bool on) { core_->shortDrawing = on; }
bool Editor::GetShortDrawing() const { return core_->shortDrawing; }

// ---- The default editor's free calls ----

void SetWidthRule(WidthRule rule) { DefaultEditor().SetWidthRule(rule); }
void SetBracketedPaste(BracketedPaste paste) { DefaultEditor().SetBracketedPaste(paste); }
BracketedPaste GetBracketedPaste() { return DefaultEditor().GetBracketedPaste(); }
WidthRule GetWidthRule() { return DefaultEditor().GetWidthRule(); }
bool SetViewWidth(int columns) { return DefaultEditor().SetViewWidth(columns); }
int GetViewWidth() { return DefaultEditor().GetViewWidth(); }
void SetPromptWidth(int columns) { DefaultEditor().SetPromptWidth(columns); }
int GetPromptWidth() { return DefaultEditor().GetPromptWidth(); }
void SetShortDrawing(bool on) { DefaultEditor().SetShortDrawing(on); }
bool GetShortDrawing() { return DefaultEditor().GetShortDrawing(); }

}  // namespace tamro

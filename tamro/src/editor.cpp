// EditorCore: one editor's state, its tables, and a Read made over its
// history and output.
#include "editor.h"

#include <mutex>

#include "read.h"
#include "search_state.h"
#include "tamro/keys.h"

namespace tamro {

namespace detail {

struct EditorCore::OwnTables {
  CharTable keyMap = defaultKeyMap();
  CodeTable zeroMap = defaultZeroMap();
  ModifiedTable modifiedMap = defaultModifiedMap();
  SearchTable searchMap = defaultSearchMap();
  CharTable ctrlXMap = defaultCtrlXMap();
  CharTable viCommandMap = defaultViCommandMap();
  CharTable viInsertMap = defaultViInsertMap();
};

namespace {
// An editor with tables of its own draws with the fewest bytes; the
// process's default editor keeps the bytes it always wrote.
Settings initialSettings(Tables tables) {
  Settings s;
  s.shortDrawing = tables == Tables::Own;
  return s;
}
}  // namespace

EditorCore::EditorCore(std::unique_ptr<Console> c, Tables which) : EditorCore(*c, which) {
  ownedConsole = std::move(c);
}

EditorCore::EditorCore(Console& c, Tables which)
    : console(&c), out(c), keys(c, lock), settings(initialSettings(which)) {
  if (which == Tables::Process) {
    tables = {&KeyMap, &ZeroMap, &ModifiedMap, &SearchMap, &CtrlXMap, &ViCommandMap, &ViInsertMap};
  } else {
    own_ = std::make_unique<OwnTables>();
    tables = {&own_->keyMap,   &own_->zeroMap,      &own_->modifiedMap, &own_->searchMap,
              &own_->ctrlXMap, &own_->viCommandMap, &own_->viInsertMap};
  }
}

EditorCore::~EditorCore() {
  std::lock_guard hold(lock);
  out.flush();
}

KeyBinding EditorCore::bindingOf(KeyPress key) const {
  ModifiedKey k = ModifiedKey::Of(key);
  bool modified = HasModifiers(k.modifiers, Modifiers::Alt) || HasModifiers(k.modifiers, Modifiers::Ctrl);
  if (modified) {
    if (KeyBinding f = tables.modifiedMap->lookup(k)) return f;
  }
  // Shift+Tab: a terminal's has no character, the Windows console's has
  // Tab's; ZeroMap's Tab row binds both, and without one the console's
  // goes as Tab.
  if (key.keycode == vk::Tab && key.unicode != 0 && HasModifiers(key.modifiers, Modifiers::Shift)) {
    if (KeyBinding f = tables.zeroMap->lookup(vk::Tab)) return f;
  }
  // Only the character decides the table; keys without one go by key code.
  KeyBinding f = key.unicode != 0 ? tables.keyMap->lookup(key.unicode) : tables.zeroMap->lookup(key.keycode);
  if (!f) f = key.unicode != 0 ? KeyFuncInsertSelf : KeyFuncPass;
  return f;
}

Read::Read(EditorCore& e) : editor(e), buffer(edit), history(e.history) {
  edit.owner = this;
  edit.output = &e.out;
}

Read& looseRead() {
  static Read* read = new Read(defaultCore());  // never destroyed: buffers may outlive static destruction
  return *read;
}

}  // namespace detail
}  // namespace tamro

// The free calls: each acts on the process's default editor.
#include "editor_settings.h"
#include "tamro/readline.h"

namespace tamro {

// ---- Reading and printing ----

std::string ReadLine() { return DefaultEditor().ReadLine(); }
// No reference to the editor is kept here. Each call asks DefaultEditor() again, so these
// functions hold no state of their own, and a static initializer elsewhere can't find a cached
// reference still unset.
std::string ReadLine(std::string_view prompt) { return DefaultEditor().ReadLine(prompt); }
LineResult GetLine(std::string_view prompt, const LineStart& start) { return DefaultEditor().GetLine(prompt, start); }
void Print(std::string_view text) { DefaultEditor().Print(text); }
void PrintAbove(std::string_view text) { DefaultEditor().PrintAbove(text); }
KeyPress GetKey() { return DefaultEditor().GetKey(); }
bool InputEnded() { return DefaultEditor().InputEnded(); }

// ---- Completion ----

void SetCompletion(Completer complete) { DefaultEditor().SetCompletion(std::move(complete)); }
// Taken by value and then moved, so whatever the callable captured is handed on to the editor's
// setter instead of being copied again here.
void SetCompletion(CandidateCompleter complete) { DefaultEditor().SetCompletion(std::move(complete)); }
// A literal nullptr matches this overload exactly, so the call never has to choose between
// converting it to a Completer or to a CandidateCompleter.
void SetCompletion(std::nullptr_t) { DefaultEditor().SetCompletion(nullptr); }
void SetHinter(Hinter hinter) { DefaultEditor().SetHinter(std::move(hinter)); }
void SetHinter(std::nullptr_t) { DefaultEditor().SetHinter(nullptr); }

// ---- Colour ----

void SetHighlighter(Highlighter highlight) { DefaultEditor().SetHighlighter(std::move(highlight)); }

// ---- Continuation rows ----

void SetValidator(Validator validate) { DefaultEditor().SetValidator(std::move(validate)); }
// Ends up as SetValidator(Validator{}) in the editor: the stored validator becomes null,
// askComplete then answers true for every input, and Alt+Enter is unbound only where it still runs
// KeyFuncNewRow.
void SetValidator(std::nullptr_t) { DefaultEditor().SetValidator(nullptr); }

// ---- History ----

bool AddHistory(std::string_view line) { return DefaultEditor().AddHistory(line); }
void SetHistoryCapacity(std::size_t n) { DefaultEditor().SetHistoryCapacity(n); }
std::size_t GetHistoryCapacity() { return DefaultEditor().GetHistoryCapacity(); }
std::size_t GetHistorySize() { return DefaultEditor().GetHistorySize(); }
// The index goes through unchecked; what an out-of-range one gives is decided by the editor's
// method alone.
std::string GetHistoryEntry(std::size_t i) { return DefaultEditor().GetHistoryEntry(i); }
void ClearHistory() { DefaultEditor().ClearHistory(); }
HistoryFileResult LoadHistory(std::string_view path) { return DefaultEditor().LoadHistory(path); }
HistoryFileResult SaveHistory(std::string_view path) { return DefaultEditor().SaveHistory(path); }
void SetHistoryUnique(bool on) { DefaultEditor().SetHistoryUnique(on); }
bool GetHistoryUnique() { return DefaultEditor().GetHistoryUnique(); }
HistoryFileResult ShareHistory(std::string_view path) { return DefaultEditor().ShareHistory(path); }
HistoryFileResult GetHistoryFileStatus() { return DefaultEditor().GetHistoryFileStatus(); }

// ---- Key bindings ----

void BindLineEndKeys() { BindLineEndKeys(DefaultEditor()); }
// The argument selects the overload that takes an Editor, so this is not a call to itself.
void BindHistoryKeys() { BindHistoryKeys(DefaultEditor()); }
void BindSearchKeys() { BindSearchKeys(DefaultEditor()); }
void BindKillKeys() { BindKillKeys(DefaultEditor()); }
void BindWordKeys() { BindWordKeys(DefaultEditor()); }
void BindUndoKeys() { BindUndoKeys(DefaultEditor()); }
void BindEditingKeys() { BindEditingKeys(DefaultEditor()); }
void BindArgumentKeys() { BindArgumentKeys(DefaultEditor()); }
void BindMacroKeys() { BindMacroKeys(DefaultEditor()); }
void BindAll() { BindAll(DefaultEditor()); }

// ---- Settings: a pair for each row of the settings list ----

#define TAMRO_SETTING_FREE_CALLS(Name, field, Type, Param, param, initial, Result, accept) \
  Result Set##Name(Param param) { return DefaultEditor().Set##Name(param); }               \
  Type Get##Name() { return DefaultEditor().Get##Name(); }
// Each row expands to two functions: one whose Name is X gives SetX, which returns the editor's
// Result unchanged, and GetX. The field, initial and accept columns go unused here, but the macro
// must still take all eight in the list's order.
TAMRO_SETTINGS(TAMRO_SETTING_FREE_CALLS)
#undef TAMRO_SETTING_FREE_CALLS

}  // namespace tamro

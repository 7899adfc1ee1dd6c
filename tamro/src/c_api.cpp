// The C interface (tamro/tamro.h) over the C++ Editor. Every call catches
// whatever the C++ side throws: no exception crosses into C. A failure is
// kept as this thread's last error and comes back as a code.
#include <algorithm>
#include <chrono>
#include <climits>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tamro/readline.h"
#include "tamro/tamro.h"
#include "tamro/version.h"

struct tamro_editor {
  template <typename... Args>
  explicit tamro_editor(Args&&... args) : editor(std::forward<Args>(args)...) {}
  tamro::Editor editor;
  std::string line;  // the text of the last line read, for tamro_line
};

struct tamro_completions {
  tamro::Completions answer;
};

struct tamro_buffer {
  tamro::ReadLineBuffer& line;
  tamro_editor* editor;
  std::string text;  // tamro_buffer_text's
};

namespace {

thread_local std::string lastError;

int fail(int code, const char* what) noexcept {
  try {
    lastError = what;
  } catch (...) {
    lastError.clear();  // out of memory: no message
  }
  return code;
}

// Runs `f`, which returns a code, turning anything it throws into one.
template <typename F>
int guarded(F&& f) noexcept {
  try {
    return f();
  } catch (const std::exception& e) {
    return fail(TAMRO_EFAIL, e.what());
  } catch (...) {
    return fail(TAMRO_EFAIL, "unknown failure");
  }
}

int invalid(const char* what) noexcept { return fail(TAMRO_EINVAL, what); }

template <typename... Args>
tamro_editor* make(Args... args) noexcept {
  tamro_editor* made = nullptr;
  guarded([&]() -> int {
    made = new tamro_editor(args...);  // NOLINT(bugprone-unhandled-exception-at-new): guarded catches it
    return TAMRO_OK;
  });
  return made;
}

int historyFile(const tamro::HistoryFileResult& r, size_t* entries) {
  if (entries) *entries = r.entries;
  return r.ok ? TAMRO_OK : fail(TAMRO_EFILE, r.error.c_str());
}

// Keeps a read's result in the editor and points `line` at it.
void fillLine(tamro_editor& editor, tamro::LineResult&& r, tamro_line& line) {
  editor.line = std::move(r.text);
  line.text = editor.line.c_str();
  line.length = editor.line.size();
  line.end = static_cast<tamro_line_end>(r.end);
}

int flag(bool on) { return on ? 1 : 0; }

constexpr unsigned AllModifiers = TAMRO_MOD_SHIFT | TAMRO_MOD_ALT | TAMRO_MOD_CTRL;

}  // namespace

const char* tamro_last_error(void) { return lastError.c_str(); }

const char* tamro_version(void) { return tamro::Version; }

// ---- Editors ----

tamro_editor* tamro_editor_new(void) { return make(); }

tamro_editor* tamro_editor_new_handles(intptr_t input, intptr_t output) {
  return make(tamro::NativeHandle{input}, tamro::NativeHandle{output});
}

void tamro_editor_free(tamro_editor* editor) {
  guarded([&]() -> int {
    delete editor;
    return TAMRO_OK;
  });
}

// ---- Reading a line ----

int tamro_read_line(tamro_editor* editor, const char* prompt, tamro_line* line) {
  if (!editor || !line) return invalid("tamro_read_line: editor and line may not be NULL");
  return guarded([&]() -> int {
    fillLine(*editor, editor->editor.GetLine(prompt ? prompt : ""), *line);
    return TAMRO_OK;
  });
}

int tamro_stop(tamro_editor* editor) {
  if (!editor) return invalid("tamro_stop: editor may not be NULL");
  return guarded([&]() -> int { return editor->editor.Stop() ? 1 : 0; });
}

int tamro_print(tamro_editor* editor, const char* text) {
  if (!editor || !text) return invalid("tamro_print: editor and text may not be NULL");
  return guarded([&]() -> int {
    editor->editor.Print(text);
    return TAMRO_OK;
  });
}

int tamro_print_above(tamro_editor* editor, const char* text) {
  if (!editor || !text) return invalid("tamro_print_above: editor and text may not be NULL");
  return guarded([&]() -> int {
    editor->editor.PrintAbove(text);
    return TAMRO_OK;
  });
}

// ---- Reading a line inside the program's own event loop ----

int tamro_start_line(tamro_editor* editor, const char* prompt) {
  if (!editor) return invalid("tamro_start_line: editor may not be NULL");
  return guarded([&]() -> int {
    if (!editor->editor.StartLine(prompt ? prompt : "")) {
      return invalid("tamro_start_line: a line is already being read");
    }
    return TAMRO_OK;
  });
}

int tamro_feed(tamro_editor* editor, tamro_line* line) {
  if (!editor || !line) return invalid("tamro_feed: editor and line may not be NULL");
  return guarded([&]() -> int {
    if (std::optional<tamro::LineResult> r = editor->editor.Feed()) {
      fillLine(*editor, std::move(*r), *line);
      return 1;
    }
    if (!editor->editor.Reading()) return invalid("tamro_feed: no line was started");
    return 0;
  });
}

intptr_t tamro_wait_handle(const tamro_editor* editor) { return editor ? editor->editor.WaitHandle() : -1; }

int tamro_wake_in(const tamro_editor* editor) {
  if (!editor) return -1;
  std::optional<std::chrono::milliseconds> in = editor->editor.WakeIn();
  if (!in) return -1;
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(in->count(), 0, INT_MAX));
}

int tamro_reading(const tamro_editor* editor) { return editor ? flag(editor->editor.Reading()) : 0; }

// ---- History ----

int tamro_history_add(tamro_editor* editor, const char* line) {
  if (!editor || !line) return invalid("tamro_history_add: editor and line may not be NULL");
  return guarded([&]() -> int { return editor->editor.AddHistory(line) ? 1 : 0; });
}

int tamro_history_set_capacity(tamro_editor* editor, size_t entries) {
  if (!editor) return invalid("tamro_history_set_capacity: editor may not be NULL");
  return guarded([&]() -> int {
    editor->editor.SetHistoryCapacity(entries);
    return TAMRO_OK;
  });
}

size_t tamro_history_get_capacity(const tamro_editor* editor) {
  return editor ? editor->editor.GetHistoryCapacity() : 0;
}

size_t tamro_history_size(const tamro_editor* editor) { return editor ? editor->editor.GetHistorySize() : 0; }

int tamro_history_load(tamro_editor* editor, const char* path, size_t* entries) {
  if (!editor || !path) return invalid("tamro_history_load: editor and path may not be NULL");
  return guarded([&]() -> int { return historyFile(editor->editor.LoadHistory(path), entries); });
}

int tamro_history_save(tamro_editor* editor, const char* path, size_t* entries) {
  if (!editor || !path) return invalid("tamro_history_save: editor and path may not be NULL");
  return guarded([&]() -> int { return historyFile(editor->editor.SaveHistory(path), entries); });
}

int tamro_set_history_unique(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_history_unique: editor may not be NULL");
  editor->editor.SetHistoryUnique(on != 0);
  return TAMRO_OK;
}

int tamro_get_history_unique(const tamro_editor* editor) {
  return editor ? flag(editor->editor.GetHistoryUnique()) : 0;
}

int tamro_set_history_skip_space(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_history_skip_space: editor may not be NULL");
  editor->editor.SetHistorySkipLeadingSpace(on != 0);
  return TAMRO_OK;
}

int tamro_get_history_skip_space(const tamro_editor* editor) {
  return editor ? flag(editor->editor.GetHistorySkipLeadingSpace()) : 0;
}

int tamro_history_share(tamro_editor* editor, const char* path, size_t* entries) {
  if (!editor || !path) return invalid("tamro_history_share: editor and path may not be NULL");
  return guarded([&]() -> int { return historyFile(editor->editor.ShareHistory(path), entries); });
}

int tamro_history_file_status(tamro_editor* editor, size_t* waiting) {
  if (!editor) return invalid("tamro_history_file_status: editor may not be NULL");
  return guarded([&]() -> int { return historyFile(editor->editor.GetHistoryFileStatus(), waiting); });
}

// ---- Completion ----

int tamro_set_completion(tamro_editor* editor, tamro_completer complete, void* user) {
  if (!editor) return invalid("tamro_set_completion: editor may not be NULL");
  return guarded([&]() -> int {
    if (!complete) {
      editor->editor.SetCompletion(nullptr);
      return TAMRO_OK;
    }
    editor->editor.SetCompletion([complete, user](std::string_view line, std::size_t cursor) {
      std::string text(line);
      tamro_completions found;
      complete(text.c_str(), cursor, &found, user);
      std::vector<std::string> texts;
      for (tamro::Candidate& c : found.answer.candidates) texts.push_back(std::move(c.text));
      return texts;
    });
    return TAMRO_OK;
  });
}

int tamro_set_candidate_completion(tamro_editor* editor, tamro_candidate_completer complete, void* user) {
  if (!editor) return invalid("tamro_set_candidate_completion: editor may not be NULL");
  return guarded([&]() -> int {
    if (!complete) {
      editor->editor.SetCompletion(nullptr);
      return TAMRO_OK;
    }
    editor->editor.SetCompletion([complete, user](const tamro::CompletionRequest& r) {
      std::string text(r.line);
      tamro_completions found;
      complete(text.c_str(), r.cursor, r.wordStart, r.wordEnd, &found, user);
      return std::move(found.answer);
    });
    return TAMRO_OK;
  });
}

int tamro_add_completion(tamro_completions* completions, const char* candidate) {
  if (!completions || !candidate) return invalid("tamro_add_completion: completions and candidate may not be NULL");
  return guarded([&]() -> int {
    completions->answer.candidates.push_back({candidate, {}, {}});
    return TAMRO_OK;
  });
}

int tamro_add_candidate(tamro_completions* completions, const char* text, const char* display,
                        const char* description) {
  if (!completions || !text) return invalid("tamro_add_candidate: completions and text may not be NULL");
  return guarded([&]() -> int {
    completions->answer.candidates.push_back({text, display ? display : "", description ? description : ""});
    return TAMRO_OK;
  });
}

int tamro_completions_no_space(tamro_completions* completions) {
  if (!completions) return invalid("tamro_completions_no_space: completions may not be NULL");
  completions->answer.noSpace = true;
  return TAMRO_OK;
}

int tamro_set_completion_space(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_completion_space: editor may not be NULL");
  editor->editor.SetCompletionSpace(on != 0);
  return TAMRO_OK;
}

int tamro_get_completion_space(const tamro_editor* editor) {
  return editor ? flag(editor->editor.GetCompletionSpace()) : 0;
}

// ---- Key bindings ----

int tamro_bind_key(tamro_editor* editor, unsigned modifiers, uint32_t character, uint16_t keycode,
                   tamro_key_function function, void* user) {
  if (!editor) return invalid("tamro_bind_key: editor may not be NULL");
  if ((character == 0) == (keycode == 0)) {
    return invalid("tamro_bind_key: a key is named by its character or by its key code, not both");
  }
  if (character > 0x10FFFF || (modifiers & ~AllModifiers) != 0) {
    return invalid("tamro_bind_key: no such character or modifier");
  }
  return guarded([&]() -> int {
    tamro::KeyBinding binding;
    if (function) {
      binding = [function, user, editor](tamro::ReadLineBuffer& line) {
        tamro_buffer b{line, editor, {}};
        return function(&b, user) == TAMRO_ENTER ? tamro::Enter : tamro::Continue;
      };
    }
    auto mods = static_cast<tamro::Modifiers>(modifiers);
    auto c = static_cast<tamro::Char>(character);
    auto set = [&](auto& table, auto key) {
      if (binding) {
        table[key] = binding;
      } else {
        table.erase(key);
      }
    };
    if (tamro::HasModifiers(mods, tamro::Modifiers::Alt) || tamro::HasModifiers(mods, tamro::Modifiers::Ctrl)) {
      set(editor->editor.GetModifiedMap(),
          c != 0 ? tamro::ModifiedKey::Character(mods, c) : tamro::ModifiedKey::Code(mods, keycode));
    } else if (c != 0) {
      set(editor->editor.GetKeyMap(), c);
    } else {
      set(editor->editor.GetZeroMap(), keycode);
    }
    return TAMRO_OK;
  });
}

int tamro_bind_all(tamro_editor* editor) {
  if (!editor) return invalid("tamro_bind_all: editor may not be NULL");
  return guarded([&]() -> int {
    tamro::BindAll(editor->editor);
    return TAMRO_OK;
  });
}

const char* tamro_buffer_text(tamro_buffer* line) {
  if (!line) return "";
  int r = guarded([&]() -> int {
    line->text = line->line.String();
    return TAMRO_OK;
  });
  return r == TAMRO_OK ? line->text.c_str() : "";
}

size_t tamro_buffer_length(const tamro_buffer* line) { return line ? static_cast<size_t>(line->line.Length()) : 0; }

size_t tamro_buffer_cursor(const tamro_buffer* line) { return line ? static_cast<size_t>(line->line.Cursor()) : 0; }

void tamro_buffer_key(const tamro_buffer* line, uint32_t* character, uint16_t* keycode, unsigned* modifiers) {
  tamro::KeyPress k = line ? line->line.Key() : tamro::KeyPress{0, 0};
  if (character) *character = static_cast<uint32_t>(k.unicode);
  if (keycode) *keycode = k.keycode;
  if (modifiers) *modifiers = static_cast<unsigned>(k.modifiers);
}

int tamro_buffer_insert(tamro_buffer* line, const char* text) {
  if (!line || !text) return invalid("tamro_buffer_insert: line and text may not be NULL");
  return guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    std::ptrdiff_t at = b.Cursor();
    std::ptrdiff_t n = b.InsertString(at, text);
    if (n < 0) return fail(TAMRO_ERANGE, "tamro_buffer_insert: the text does not fit in the line");
    b.Repaint(at, 0);
    b.MoveCursor(at + n);
    return TAMRO_OK;
  });
}

int tamro_buffer_delete(tamro_buffer* line, size_t count) {
  if (!line) return invalid("tamro_buffer_delete: line may not be NULL");
  return guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    std::ptrdiff_t at = b.Cursor();
    if (count > static_cast<size_t>(b.Length() - at)) {
      return fail(TAMRO_ERANGE, "tamro_buffer_delete: fewer characters after the cursor");
    }
    b.Repaint(at, b.Delete(at, static_cast<std::ptrdiff_t>(count)));
    return TAMRO_OK;
  });
}

void tamro_buffer_set_cursor(tamro_buffer* line, size_t position) {
  if (!line) return;
  guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    b.MoveCursor(static_cast<std::ptrdiff_t>(std::min(position, static_cast<size_t>(b.Length()))));
    return TAMRO_OK;
  });
}

tamro_editor* tamro_buffer_editor(tamro_buffer* line) { return line ? line->editor : nullptr; }

// ---- Settings ----

int tamro_set_width_rule(tamro_editor* editor, int rule) {
  if (!editor) return invalid("tamro_set_width_rule: editor may not be NULL");
  if (rule != TAMRO_WIDTH_FIXED && rule != TAMRO_WIDTH_TERMINAL) return invalid("tamro_set_width_rule: no such rule");
  editor->editor.SetWidthRule(rule == TAMRO_WIDTH_TERMINAL ? tamro::WidthRule::Terminal : tamro::WidthRule::Fixed);
  return TAMRO_OK;
}

tamro_width_rule tamro_get_width_rule(const tamro_editor* editor) {
  return editor && editor->editor.GetWidthRule() == tamro::WidthRule::Terminal ? TAMRO_WIDTH_TERMINAL
                                                                               : TAMRO_WIDTH_FIXED;
}

int tamro_set_view_width(tamro_editor* editor, int columns) {
  if (!editor) return invalid("tamro_set_view_width: editor may not be NULL");
  if (!editor->editor.SetViewWidth(columns)) {
    return invalid("tamro_set_view_width: the columns must be at least 3, or TAMRO_FIT_TERMINAL");
  }
  return TAMRO_OK;
}

int tamro_get_view_width(const tamro_editor* editor) { return editor ? editor->editor.GetViewWidth() : 0; }

int tamro_set_prompt_width(tamro_editor* editor, int columns) {
  if (!editor) return invalid("tamro_set_prompt_width: editor may not be NULL");
  editor->editor.SetPromptWidth(columns);
  return TAMRO_OK;
}

int tamro_get_prompt_width(const tamro_editor* editor) { return editor ? editor->editor.GetPromptWidth() : 0; }

int tamro_set_line_capacity(tamro_editor* editor, size_t characters) {
  if (!editor) return invalid("tamro_set_line_capacity: editor may not be NULL");
  if (!editor->editor.SetLineCapacity(characters)) {
    return invalid("tamro_set_line_capacity: the capacity must be 1 to TAMRO_MAX_LINE_CAPACITY");
  }
  return TAMRO_OK;
}

size_t tamro_get_line_capacity(const tamro_editor* editor) { return editor ? editor->editor.GetLineCapacity() : 0; }

int tamro_set_bracketed_paste(tamro_editor* editor, int paste) {
  if (!editor) return invalid("tamro_set_bracketed_paste: editor may not be NULL");
  switch (paste) {
    case TAMRO_PASTE_OFF:
      editor->editor.SetBracketedPaste(tamro::BracketedPaste::Off);
      return TAMRO_OK;
    case TAMRO_PASTE_LINE_SPACES:
      editor->editor.SetBracketedPaste(tamro::BracketedPaste::LineEndsAsSpaces);
      return TAMRO_OK;
    case TAMRO_PASTE_LINE_ENDS:
      editor->editor.SetBracketedPaste(tamro::BracketedPaste::LineEndsKept);
      return TAMRO_OK;
    default:
      return invalid("tamro_set_bracketed_paste: no such paste mode");
  }
}

tamro_paste tamro_get_bracketed_paste(const tamro_editor* editor) {
  switch (editor ? editor->editor.GetBracketedPaste() : tamro::BracketedPaste::Off) {
    case tamro::BracketedPaste::LineEndsAsSpaces:
      return TAMRO_PASTE_LINE_SPACES;
    case tamro::BracketedPaste::LineEndsKept:
      return TAMRO_PASTE_LINE_ENDS;
    case tamro::BracketedPaste::Off:
      break;
  }
  return TAMRO_PASTE_OFF;
}

int tamro_set_redraw_on_resize(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_redraw_on_resize: editor may not be NULL");
  editor->editor.SetRedrawOnResize(on != 0);
  return TAMRO_OK;
}

int tamro_get_redraw_on_resize(const tamro_editor* editor) {
  return editor ? flag(editor->editor.GetRedrawOnResize()) : 0;
}

int tamro_set_short_drawing(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_short_drawing: editor may not be NULL");
  editor->editor.SetShortDrawing(on != 0);
  return TAMRO_OK;
}

int tamro_get_short_drawing(const tamro_editor* editor) { return editor ? flag(editor->editor.GetShortDrawing()) : 0; }

int tamro_set_bell_when_full(tamro_editor* editor, int on) {
  if (!editor) return invalid("tamro_set_bell_when_full: editor may not be NULL");
  editor->editor.SetBellWhenFull(on != 0);
  return TAMRO_OK;
}

int tamro_get_bell_when_full(const tamro_editor* editor) { return editor ? flag(editor->editor.GetBellWhenFull()) : 0; }

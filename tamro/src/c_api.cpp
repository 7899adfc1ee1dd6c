// The C interface (tamro/tamro.h) over the C++ Editor. Every call catches
// whatever the C++ side throws: no exception crosses into C. A failure is
// kept as this thread's last error and comes back as a code.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "c_api_settings.h"
#include "editor.h"
#include "tamro/readline.h"
#include "tamro/tamro.h"
#include "tamro/version.h"

// Lets C code drive a tamro::Editor through an opaque handle: exported functions check their
// arguments, turn C ints, structs and callbacks into the C++ types, and call the Editor held
// inside. Work that may throw goes through guarded, which leaves its message where
// tamro_last_error finds it. Callbacks are wrapped in lambdas that lend the C function a
// short-lived object to read from or add answers to. The handle also owns the text of the last
// line read, so a filled tamro_line is good only until the next one is filled or the editor is
// freed. The table at the end tries out setters with their getters on a live editor.
struct tamro_editor {
  // Passes its arguments straight to the Editor's constructor, so make can build an editor from
  // nothing or from two handles with the same code.
  template <typename... Args>
  explicit tamro_editor(Args&&... args) : editor(std::forward<Args>(args)...) {}
  tamro::Editor editor;
  // A tamro_line carries only a pointer and a length, so the characters have to be owned by
  // something that outlives the call. The next fillLine replaces this string, and pointers given
  // out earlier end there.
  std::string line;  // the text of the last line read, for tamro_line
};

// Sits on the stack of a completion wrapper while the C function runs. C sees only its address and
// passes it back to the calls that add candidates; once the wrapper returns, that address is dead.
struct tamro_completions {
  tamro::Completions answer;
};

// The highlighter's counterpart of tamro_completions: tamro_add_span appends to it during the
// callback, and the wrapper moves the spans out afterwards.
struct tamro_spans {
  std::vector<tamro::StyledSpan> spans;
};

// What a C key function is given. It refers to the live line rather than a copy, so edits made
// through it take effect at once, and it must not be kept after the key function returns.
struct tamro_buffer {
  tamro::ReadLineBuffer& line;
  // Not owned; here so that tamro_buffer_editor can give a key function the editor it was bound
  // on.
  tamro_editor* editor;
  // Refilled by each tamro_buffer_text call, so a pointer from one call does not outlast the next,
  // nor the key function itself.
  std::string text;  // tamro_buffer_text's
};

namespace {

// One per thread, so a failure on one thread cannot replace the message another is about to read.
// Success does not clear it: the text says something only right after a call that failed.
thread_local std::string lastError;

// Gives the code straight back, so callers can store the message and return in one step. It must
// not throw, because guarded calls it from its catch handlers, where a second exception would have
// nothing to stop it.
int fail(int code, const char* what) noexcept {
  try {
    // Copies the characters, so callers may pass the c_str() of a temporary string.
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
    // what() points into the exception, which is gone when this handler ends, so the text has to
    // be copied now.
    return fail(TAMRO_EFAIL, e.what());
  } catch (...) {
    // Something not derived from std::exception, such as a thrown int, has no text to pass on.
    return fail(TAMRO_EFAIL, "unknown failure");
  }
}

int invalid(const char* what) noexcept { return fail(TAMRO_EINVAL, what); }

// Answers NULL on failure. The code from guarded can be dropped, since the null pointer tells the
// caller and the reason is already kept as the last error.
template <typename... Args>
tamro_editor* make(Args... args) noexcept {
  // Still null if the allocation or the Editor's constructor throws, because the assignment comes
  // after both. When the constructor throws, the language itself gives the memory back.
  tamro_editor* made = nullptr;
  guarded([&]() -> int {
    made = new tamro_editor(args...);  // NOLINT(bugprone-unhandled-exception-at-new): guarded catches it
    return TAMRO_OK;
  });
  return made;
}

// The common end of the calls that load, save, share or ask about a history file.
int historyFile(const tamro::HistoryFileResult& r, size_t* entries) {
  // Written before the outcome is looked at, so the caller gets the count even when the file
  // failed. NULL means it is not wanted.
  if (entries) *entries = r.entries;
  return r.ok ? TAMRO_OK : fail(TAMRO_EFILE, r.error.c_str());
}

// Keeps a read's result in the editor and points `line` at it.
void fillLine(tamro_editor& editor, tamro::LineResult&& r, tamro_line& line) {
  // The move has to come first: the pointer and length taken below must describe the string in its
  // final place, not in the result that is about to go away.
  editor.line = std::move(r.text);
  line.text = editor.line.c_str();
  // Given besides the pointer so that text with a NUL byte inside can still be read whole.
  line.length = editor.line.size();
  // Nothing maps one enum to the other here, so both must number their values alike.
  line.end = static_cast<tamro_line_end>(r.end);
}

int flag(bool on) { return on ? 1 : 0; }

// Puts the call's name in front, so that helpers shared by many calls still say which one was
// refused. The joined string lives until fail has copied it.
int noEditor(const char* call) { return invalid((std::string(call) + ": editor may not be NULL").c_str()); }

// A setting that is on or off, through the Editor's pair.
int setOn(tamro_editor* editor, const char* call, void (tamro::Editor::*set)(bool), int on) {
  // The name serves only this message; the setting itself is picked by the member pointer. Any
  // non-zero `on` counts as on, so 5 is passed to the Editor as true.
  if (!editor) return noEditor(call);
  (editor->editor.*set)(on != 0);
  return TAMRO_OK;
}
// A null editor reads as off and leaves the last error alone, so a caller cannot tell it from a
// setting that is really off.
int getOn(const tamro_editor* editor, bool (tamro::Editor::*get)() const) {
  return editor ? flag((editor->editor.*get)()) : 0;
}

// An enum of `count` values from a C int, checked before it is used.
template <typename E>
bool enumFrom(int value, int count, E& out) {
  // Takes the values to run from 0 to count - 1 without gaps. With a count of 3, 0 to 2 pass,
  // while -1 and 3 are refused and leave `out` as it was. The test must precede the cast, or a
  // number outside the enum would reach the Editor.
  if (value < 0 || value >= count) return false;
  out = static_cast<E>(value);
  return true;
}
// The caller has to name E, as none of the arguments tells it; Set is deduced from the member
// pointer.
template <typename E, typename Set>
int setEnum(tamro_editor* editor, const char* call, int value, int count, Set set) {
  if (!editor) return noEditor(call);
  E e{};
  // A refused value returns before the setter is called, so the old setting stands.
  if (!enumFrom(value, count, e)) return invalid((std::string(call) + ": no such value").c_str());
  (editor->editor.*set)(e);
  return TAMRO_OK;
}

// Text set from C: NULL is refused.
int setText(tamro_editor* editor, const char* call, const char* text, void (tamro::Editor::*set)(const std::string&)) {
  if (!editor || !text) return invalid((std::string(call) + ": editor and text may not be NULL").c_str());
  // Guarded, unlike setOn, because turning `text` into a std::string can run out of memory.
  return guarded([&]() -> int {
    (editor->editor.*set)(text);
    return TAMRO_OK;
  });
}

// Copies `text` out as snprintf does: as much as fits, NUL-terminated; its
// whole length back.
int copyOut(const char* call, const std::string& text, char* out, size_t size) {
  // NULL with a size of 0 is allowed: a caller can ask for the length first, allocate that plus 1,
  // and call again.
  if (!out && size > 0) return invalid((std::string(call) + ": out may not be NULL with a size").c_str());
  if (size > 0) {
    // One byte is kept for the NUL. For "[x]" and a size of 3, n is 2: `out` receives "[x" and the
    // call returns 3. A size of 0 does not get here, so size - 1 cannot wrap round.
    size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
  }
  // A result of `size` or more tells the caller the text was cut. The length is capped before the
  // cast because an int may not hold it.
  return static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
}
template <typename Get>
int getText(const tamro_editor* editor, const char* call, char* out, size_t size, Get get) {
  if (!editor) return noEditor(call);
  // If the getter returns its string by value, the temporary lives until copyOut has returned, so
  // the characters are still there while they are copied.
  return guarded([&]() -> int { return copyOut(call, (editor->editor.*get)(), out, size); });
}

// One past the last colour, for enumFrom. It holds only while BrightWhite has the highest number
// and there are no gaps below it.
constexpr int ColourCount = static_cast<int>(tamro::Colour::BrightWhite) + 1;
// These asserts tie the last value of an enum to its C twin. A value inserted earlier on one side
// only shifts the numbers and stops the build. A value added after the last one does not trip
// them: then the assert and the count given to enumFrom or setEnum have to move on together.
static_assert(ColourCount == TAMRO_COLOUR_BRIGHT_WHITE + 1);
static_assert(static_cast<int>(tamro::Newline::Automatic) == TAMRO_NEWLINE_AUTOMATIC);
static_assert(static_cast<int>(tamro::EditingMode::Vi) == TAMRO_MODE_VI);
static_assert(static_cast<int>(tamro::ColourMode::Auto) == TAMRO_COLOUR_MODE_AUTO);
static_assert(static_cast<int>(tamro::BellStyle::Visible) == TAMRO_BELL_VISIBLE);

// False when a colour is out of range. By then `style` is partly written, and a bad foreground
// stops the && before the background is looked at, so callers fill a local and drop it on failure.
bool styleFrom(const tamro_style& c, tamro::Style& style) {
  style.bold = c.bold != 0;
  style.dim = c.dim != 0;
  style.underline = c.underline != 0;
  style.reverse = c.reverse != 0;
  return enumFrom(c.foreground, ColourCount, style.foreground) && enumFrom(c.background, ColourCount, style.background);
}
// The way back from styleFrom. A flag comes out as exactly 0 or 1, so a bold set as 7 is read back
// as 1.
tamro_style styleOf(const tamro::Style& s) {
  // The values go in by position, so their order must follow the fields of tamro_style.
  return {flag(s.bold),
          flag(s.dim),
          flag(s.underline),
          flag(s.reverse),
          static_cast<int>(s.foreground),
          static_cast<int>(s.background)};
}
// Shared by the prompt, hint and description styles; only the name and the member pointer differ.
int setStyle(tamro_editor* editor, const char* call, const tamro_style* style,
             void (tamro::Editor::*set)(const tamro::Style&)) {
  if (!editor || !style) return invalid((std::string(call) + ": editor and style may not be NULL").c_str());
  tamro::Style s;
  // Checked on the local copy, so a style with one bad colour changes nothing in the editor, not
  // even its flags.
  if (!styleFrom(*style, s)) return invalid((std::string(call) + ": no such colour").c_str());
  (editor->editor.*set)(s);
  return TAMRO_OK;
}
// A refused call leaves `style` untouched, so the caller must look at the code before reading it.
int getStyle(const tamro_editor* editor, const char* call, tamro_style* style,
             tamro::Style (tamro::Editor::*get)() const) {
  if (!editor || !style) return invalid((std::string(call) + ": editor and style may not be NULL").c_str());
  *style = styleOf((editor->editor.*get)());
  return TAMRO_OK;
}

// Hands an inputrc's messages to the caller and says how loading went.
int inputrcResult(const tamro::InputrcResult& r, tamro_inputrc_message message, void* user) {
  // Messages go out before the error is looked at, so the caller hears them even when loading
  // failed. With no callback they are dropped.
  if (message) {
    // The strings belong to `r`, so a callback that wants to keep them has to copy them.
    for (const tamro::InputrcMessage& m : r.messages) message(m.file.c_str(), m.line, m.text.c_str(), user);
  }
  // Messages alone do not make a failure; only a filled error does.
  if (!r.error.empty()) return fail(TAMRO_EFILE, r.error.c_str());
  return TAMRO_OK;
}

// The bits tamro_bind_key accepts. A modifier added to the C header is refused until it is added
// here too.
constexpr unsigned AllModifiers = TAMRO_MOD_SHIFT | TAMRO_MOD_ALT | TAMRO_MOD_CTRL;

}  // namespace

// Points into this thread's string: the next failure on the thread may overwrite or move it, so
// copy it to keep it. Before the first failure it is empty.
const char* tamro_last_error(void) { return lastError.c_str(); }

const char* tamro_version(void) { return tamro::Version; }

// ---- Editors ----

tamro_editor* tamro_editor_new(void) { return make(); }

tamro_editor* tamro_editor_new_handles(intptr_t input, intptr_t output) {
  // Both integers are wrapped in the Editor's own handle type, input first; nothing but this order
  // tells them apart.
  return make(tamro::NativeHandle{input}, tamro::NativeHandle{output});
}

void tamro_editor_free(tamro_editor* editor) {
  guarded([&]() -> int {
    // Deleting NULL does nothing, so a null editor is fine here. The text behind the last
    // tamro_line goes with the editor.
    delete editor;
    return TAMRO_OK;
  });
}

// ---- Reading a line ----

int tamro_read_line(tamro_editor* editor, const char* prompt, tamro_line* line) {
  if (!editor || !line) return invalid("tamro_read_line: editor and line may not be NULL");
  return guarded([&]() -> int {
    // A null prompt counts as an empty one. `line` is written only after GetLine has returned, so
    // if that throws, the caller's struct keeps what it had.
    fillLine(*editor, editor->editor.GetLine(prompt ? prompt : ""), *line);
    return TAMRO_OK;
  });
}

int tamro_stop(tamro_editor* editor) {
  if (!editor) return invalid("tamro_stop: editor may not be NULL");
  // 1 and 0 are both answers from Stop, while a throw gives an error code instead, so the caller
  // should compare with 1 rather than test for non-zero.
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
    // StartLine refuses while another line is under way, and that line is left to go on. A started
    // line is then moved along by tamro_feed.
    if (!editor->editor.StartLine(prompt ? prompt : "")) {
      return invalid("tamro_start_line: a line is already being read");
    }
    return TAMRO_OK;
  });
}

int tamro_feed(tamro_editor* editor, tamro_line* line) {
  if (!editor || !line) return invalid("tamro_feed: editor and line may not be NULL");
  return guarded([&]() -> int {
    // A finished line gives 1 and fills `line`; in the other cases `line` is not touched.
    if (std::optional<tamro::LineResult> r = editor->editor.Feed()) {
      fillLine(*editor, std::move(*r), *line);
      return 1;
    }
    // Feed is empty both when the line is unfinished and when none was started, and Reading tells
    // these apart. It is asked only after an empty answer, so that a line which has just ended is
    // not taken for one never started.
    if (!editor->editor.Reading()) return invalid("tamro_feed: no line was started");
    return 0;
  });
}

// -1 stands for a null editor.
intptr_t tamro_wait_handle(const tamro_editor* editor) { return editor ? editor->editor.WaitHandle() : -1; }

// -1 means there is no time to wake at, also for a null editor. It fits poll's timeout, where a
// negative number waits without limit.
int tamro_wake_in(const tamro_editor* editor) {
  if (!editor) return -1;
  std::optional<std::chrono::milliseconds> in = editor->editor.WakeIn();
  if (!in) return -1;
  // A moment already past would come out negative and look like the -1 for none, so -5 ms becomes
  // 0: wake at once. Clamping in the count's own wide type cuts a very long wait to INT_MAX before
  // the cast narrows it.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(in->count(), 0, INT_MAX));
}

int tamro_reading(const tamro_editor* editor) { return editor ? flag(editor->editor.Reading()) : 0; }

// ---- History ----

int tamro_history_add(tamro_editor* editor, const char* line) {
  if (!editor || !line) return invalid("tamro_history_add: editor and line may not be NULL");
  // 0 means that AddHistory turned the line down. That is not a failure, and the last error is
  // left as it was.
  return guarded([&]() -> int { return editor->editor.AddHistory(line) ? 1 : 0; });
}

int tamro_history_set_capacity(tamro_editor* editor, size_t entries) {
  if (!editor) return invalid("tamro_history_set_capacity: editor may not be NULL");
  return guarded([&]() -> int {
    editor->editor.SetHistoryCapacity(entries);
    return TAMRO_OK;
  });
}

// 0 for a null editor, which looks the same as a capacity of 0.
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
  // The count that goes out here is the result's `entries`, under the name `waiting`, and a failed
  // status comes back as TAMRO_EFILE with its text.
  return guarded([&]() -> int { return historyFile(editor->editor.GetHistoryFileStatus(), waiting); });
}

// ---- Completion ----

int tamro_set_completion(tamro_editor* editor, tamro_completer complete, void* user) {
  if (!editor) return invalid("tamro_set_completion: editor may not be NULL");
  return guarded([&]() -> int {
    // A null function takes the completer away, and `user` is then ignored.
    if (!complete) {
      editor->editor.SetCompletion(nullptr);
      return TAMRO_OK;
    }
    // The function and `user` are captured by value and used whenever the Editor completes, so
    // whatever `user` points at must live as long as this completer is set.
    editor->editor.SetCompletion([complete, user](std::string_view line, std::size_t cursor) {
      // A string_view need not end in a NUL, which a C string must, so the line is copied first.
      std::string text(line);
      tamro_completions found;
      complete(text.c_str(), cursor, &found, user);
      std::vector<std::string> texts;
      // Only the texts go on from here. A display, a description or the no-space mark set on
      // `found` has no place in a list of strings and is dropped; tamro_set_candidate_completion
      // keeps them.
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
    // Also tells the C function where the word starts and ends, and hands back the whole answer,
    // with displays, descriptions and the no-space mark. As above, `user` must live as long as the
    // completer.
    editor->editor.SetCompletion([complete, user](const tamro::CompletionRequest& r) {
      std::string text(r.line);
      tamro_completions found;
      complete(text.c_str(), r.cursor, r.wordStart, r.wordEnd, &found, user);
      // The move is needed because `answer` is a member of a local, not a local itself: a plain
      // return would copy the candidates.
      return std::move(found.answer);
    });
    return TAMRO_OK;
  });
}

int tamro_add_completion(tamro_completions* completions, const char* candidate) {
  if (!completions || !candidate) return invalid("tamro_add_completion: completions and candidate may not be NULL");
  return guarded([&]() -> int {
    // The empty pair is the display and the description, in the order tamro_add_candidate fills
    // them.
    completions->answer.candidates.push_back({candidate, {}, {}});
    return TAMRO_OK;
  });
}

int tamro_add_candidate(tamro_completions* completions, const char* text, const char* display,
                        const char* description) {
  if (!completions || !text) return invalid("tamro_add_candidate: completions and text may not be NULL");
  return guarded([&]() -> int {
    // A std::string cannot be made from NULL, so a missing display or description is stored as
    // empty.
    completions->answer.candidates.push_back({text, display ? display : "", description ? description : ""});
    return TAMRO_OK;
  });
}

int tamro_completions_no_space(tamro_completions* completions) {
  if (!completions) return invalid("tamro_completions_no_space: completions may not be NULL");
  // Applies to the whole answer, not to one candidate, and it may come before or after the
  // candidates are added.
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
  // Exactly one of the two must be non-zero. Character 97 with key code 0 compares false with true
  // and goes on; two zeros, or 97 with key code 38, compare equal and are refused.
  if ((character == 0) == (keycode == 0)) {
    return invalid("tamro_bind_key: a key is named by its character or by its key code, not both");
  }
  // 0x10FFFF is the last Unicode code point. Unknown modifier bits are refused here, before the
  // cast below turns the number into Modifiers.
  if (character > 0x10FFFF || (modifiers & ~AllModifiers) != 0) {
    return invalid("tamro_bind_key: no such character or modifier");
  }
  return guarded([&]() -> int {
    tamro::KeyBinding binding;
    // With no function the binding stays empty, which `set` below takes as a request to unbind.
    if (function) {
      binding = [function, user, editor](tamro::ReadLineBuffer& line) {
        // Made afresh for each key press and gone when the function returns. The captured editor
        // pointer is the handle that holds the binding itself.
        tamro_buffer b{line, editor, {}};
        // Any answer other than TAMRO_ENTER goes on with the line, so an unknown number does not
        // end it.
        return function(&b, user) == TAMRO_ENTER ? tamro::Enter : tamro::Continue;
      };
    }
    auto mods = static_cast<tamro::Modifiers>(modifiers);
    auto c = static_cast<tamro::Char>(character);
    // Generic because the three maps have different key types.
    auto set = [&](auto& table, auto key) {
      if (binding) {
        table[key] = binding;
      } else {
        // Takes the entry out rather than storing an empty function, which could not be called.
        table.erase(key);
      }
    };
    // Alt or Ctrl sends the key to the modified map with all its bits. Shift alone falls through
    // to the plain maps, whose keys carry no modifiers, so Shift with the character 'A' is the
    // same binding as 'A'.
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
  // A null line and a failed copy both give "", so the result can be used as a string without a
  // check.
  if (!line) return "";
  int r = guarded([&]() -> int {
    // A snapshot: later inserts and deletes do not show in it until this is called again.
    line->text = line->line.String();
    return TAMRO_OK;
  });
  return r == TAMRO_OK ? line->text.c_str() : "";
}

size_t tamro_buffer_length(const tamro_buffer* line) { return line ? static_cast<size_t>(line->line.Length()) : 0; }

size_t tamro_buffer_cursor(const tamro_buffer* line) { return line ? static_cast<size_t>(line->line.Cursor()) : 0; }

void tamro_buffer_key(const tamro_buffer* line, uint32_t* character, uint16_t* keycode, unsigned* modifiers) {
  // A null line reads as a key of zeros, so the outputs that were given are written in any case.
  tamro::KeyPress k = line ? line->line.Key() : tamro::KeyPress{0, 0};
  if (character) *character = static_cast<uint32_t>(k.unicode);
  if (keycode) *keycode = k.keycode;
  if (modifiers) *modifiers = static_cast<unsigned>(k.modifiers);
}

int tamro_buffer_insert(tamro_buffer* line, const char* text) {
  if (!line || !text) return invalid("tamro_buffer_insert: line and text may not be NULL");
  return guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    // Taken before the insert, as it is the place to insert, the place to repaint from and the
    // base for the new cursor.
    std::ptrdiff_t at = b.Cursor();
    // The count comes from the buffer, not from strlen, because the cursor has to move in the
    // buffer's own units. A negative one means there was no room.
    std::ptrdiff_t n = b.InsertString(at, text);
    if (n < 0) return fail(TAMRO_ERANGE, "tamro_buffer_insert: the text does not fit in the line");
    // Repaints from where the text went in. The 0 stands where tamro_buffer_delete passes the
    // result of Delete: nothing was removed here.
    b.Repaint(at, 0);
    // Leaves the cursor after the new text: from 4, with 3 inserted, it goes to 7, and the next
    // insert follows on.
    b.MoveCursor(at + n);
    return TAMRO_OK;
  });
}

int tamro_buffer_delete(tamro_buffer* line, size_t count) {
  if (!line) return invalid("tamro_buffer_delete: line may not be NULL");
  return guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    std::ptrdiff_t at = b.Cursor();
    // Comparing with what is left avoids adding `count` to the cursor, which could overflow. In a
    // line of 10 with the cursor at 7, deleting 3 is allowed and 4 is refused with nothing
    // removed.
    if (count > static_cast<size_t>(b.Length() - at)) {
      return fail(TAMRO_ERANGE, "tamro_buffer_delete: fewer characters after the cursor");
    }
    // As an argument, Delete runs before Repaint, which needs its result to redraw what was
    // removed. The cursor need not move, since only text after it goes.
    b.Repaint(at, b.Delete(at, static_cast<std::ptrdiff_t>(count)));
    return TAMRO_OK;
  });
}

void tamro_buffer_set_cursor(tamro_buffer* line, size_t position) {
  if (!line) return;
  guarded([&]() -> int {
    tamro::ReadLineBuffer& b = line->line;
    // A position past the end becomes the end: 99 in a line of 10 gives 10. The smaller is taken
    // before the cast, so a huge position cannot turn negative.
    b.MoveCursor(static_cast<std::ptrdiff_t>(std::min(position, static_cast<size_t>(b.Length()))));
    return TAMRO_OK;
  });
}

tamro_editor* tamro_buffer_editor(tamro_buffer* line) { return line ? line->editor : nullptr; }

// ---- Settings ----

int tamro_set_width_rule(tamro_editor* editor, int rule) {
  if (!editor) return invalid("tamro_set_width_rule: editor may not be NULL");
  // Both rules are compared by name, so the C numbers need not match those of tamro::WidthRule.
  if (rule != TAMRO_WIDTH_FIXED && rule != TAMRO_WIDTH_TERMINAL) return invalid("tamro_set_width_rule: no such rule");
  editor->editor.SetWidthRule(rule == TAMRO_WIDTH_TERMINAL ? tamro::WidthRule::Terminal : tamro::WidthRule::Fixed);
  return TAMRO_OK;
}

tamro_width_rule tamro_get_width_rule(const tamro_editor* editor) {
  // The && binds tighter than the ?:, so a null editor ends up at the fixed rule.
  return editor && editor->editor.GetWidthRule() == tamro::WidthRule::Terminal ? TAMRO_WIDTH_TERMINAL
                                                                               : TAMRO_WIDTH_FIXED;
}

int tamro_set_view_width(tamro_editor* editor, int columns) {
  if (!editor) return invalid("tamro_set_view_width: editor may not be NULL");
  // The range is checked by the Editor, which answers false. The message spells the limits out
  // again, so a change there has to be made here as well.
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
  // As with the view width, the Editor decides and this text only describes its limits.
  if (!editor->editor.SetLineCapacity(characters)) {
    return invalid("tamro_set_line_capacity: the capacity must be 1 to TAMRO_MAX_LINE_CAPACITY");
  }
  return TAMRO_OK;
}

size_t tamro_get_line_capacity(const tamro_editor* editor) { return editor ? editor->editor.GetLineCapacity() : 0; }

int tamro_set_bracketed_paste(tamro_editor* editor, int paste) {
  if (!editor) return invalid("tamro_set_bracketed_paste: editor may not be NULL");
  // A switch rather than setEnum's cast, so the C and C++ paste modes may be numbered differently.
  // A new mode needs a case here and one in the getter.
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
  // A null editor is treated as Off. There is no default case, so a compiler that checks enum
  // switches can point out a mode that was not added.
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

// ---- Line ends, telnet and writes ----

int tamro_set_newline(tamro_editor* editor, int newline) {
  // The count is the last value plus 1, so TAMRO_NEWLINE_AUTOMATIC has to stay the highest of its
  // enum.
  return setEnum<tamro::Newline>(editor, "tamro_set_newline", newline, TAMRO_NEWLINE_AUTOMATIC + 1,
                                 &tamro::Editor::SetNewline);
}

tamro_newline tamro_get_newline(const tamro_editor* editor) {
  return editor ? static_cast<tamro_newline>(editor->editor.GetNewline()) : TAMRO_NEWLINE_LF;
}

int tamro_set_telnet(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_telnet", &tamro::Editor::SetTelnet, on);
}

int tamro_get_telnet(const tamro_editor* editor) { return getOn(editor, &tamro::Editor::GetTelnet); }

int tamro_set_write_bound(tamro_editor* editor, int milliseconds) {
  if (!editor) return noEditor("tamro_set_write_bound");
  // -1 is let through as the word for no bound, so the first refused number is -2.
  if (milliseconds < -1) return invalid("tamro_set_write_bound: the bound must be 0 or more, or -1 for none");
  // No bound and a bound of 0 are different settings: -1 becomes an empty optional, 0 a bound of
  // zero milliseconds.
  editor->editor.SetWriteBound(milliseconds < 0 ? std::nullopt
                                                : std::optional<std::chrono::milliseconds>(milliseconds));
  return TAMRO_OK;
}

int tamro_get_write_bound(const tamro_editor* editor) {
  std::optional<std::chrono::milliseconds> bound = editor ? editor->editor.GetWriteBound() : std::nullopt;
  if (!bound) return -1;
  // Kept at 0 or more so that a bound cannot be mistaken for the -1 that means none. 250 set comes
  // back as 250.
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(bound->count(), 0, INT_MAX));
}

// ---- Measuring, scrolling and the bell ----

int tamro_set_width_profile(tamro_editor* editor, const tamro_width_profile* profile) {
  if (!editor || !profile) return invalid("tamro_set_width_profile: editor and profile may not be NULL");
  // Both widths are checked before a profile is built, so one bad number leaves the old profile
  // whole.
  auto width = [](int w) { return w == 1 || w == 2; };
  if (!width(profile->ambiguous_width) || !width(profile->regional_indicator_width)) {
    return invalid("tamro_set_width_profile: a width must be 1 or 2");
  }
  tamro::WidthProfile p;
  p.oneCellPerCluster = profile->one_cell_per_cluster != 0;
  p.joinZwj = profile->join_zwj != 0;
  p.joinRegionalPairs = profile->join_regional_pairs != 0;
  p.joinModifiers = profile->join_modifiers != 0;
  p.vs16Widens = profile->vs16_widens != 0;
  p.ambiguousWidth = profile->ambiguous_width;
  p.regionalIndicatorWidth = profile->regional_indicator_width;
  p.spacingJamo = profile->spacing_jamo != 0;
  editor->editor.SetWidthProfile(p);
  return TAMRO_OK;
}

int tamro_get_width_profile(const tamro_editor* editor, tamro_width_profile* profile) {
  if (!editor || !profile) return invalid("tamro_get_width_profile: editor and profile may not be NULL");
  // Read once, so that the fields all come from the same profile. They are then listed by
  // position, in the order of the C struct.
  tamro::WidthProfile p = editor->editor.GetWidthProfile();
  *profile = {flag(p.oneCellPerCluster), flag(p.joinZwj),  flag(p.joinRegionalPairs), flag(p.joinModifiers),
              flag(p.vs16Widens),        p.ambiguousWidth, p.regionalIndicatorWidth,  flag(p.spacingJamo)};
  return TAMRO_OK;
}

int tamro_set_jump_scroll(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_jump_scroll", &tamro::Editor::SetJumpScroll, on);
}

int tamro_get_jump_scroll(const tamro_editor* editor) { return getOn(editor, &tamro::Editor::GetJumpScroll); }

int tamro_set_bell_style(tamro_editor* editor, int style) {
  return setEnum<tamro::BellStyle>(editor, "tamro_set_bell_style", style, TAMRO_BELL_VISIBLE + 1,
                                   &tamro::Editor::SetBellStyle);
}

tamro_bell_style tamro_get_bell_style(const tamro_editor* editor) {
  return editor ? static_cast<tamro_bell_style>(editor->editor.GetBellStyle()) : TAMRO_BELL_AUDIBLE;
}

int tamro_set_key_sequence_timeout(tamro_editor* editor, int milliseconds) {
  if (!editor) return noEditor("tamro_set_key_sequence_timeout");
  // The number is passed on as it came; the Editor refuses a bad one, and the text below has to
  // follow its limits.
  if (!editor->editor.SetKeySequenceTimeout(std::chrono::milliseconds(milliseconds))) {
    return invalid("tamro_set_key_sequence_timeout: the timeout must be 1 to 60000 milliseconds");
  }
  return TAMRO_OK;
}

int tamro_get_key_sequence_timeout(const tamro_editor* editor) {
  return editor ? static_cast<int>(editor->editor.GetKeySequenceTimeout().count()) : 0;
}

// ---- vi mode ----

int tamro_set_editing_mode(tamro_editor* editor, int mode) {
  return setEnum<tamro::EditingMode>(editor, "tamro_set_editing_mode", mode, TAMRO_MODE_VI + 1,
                                     &tamro::Editor::SetEditingMode);
}

tamro_editing_mode tamro_get_editing_mode(const tamro_editor* editor) {
  return editor ? static_cast<tamro_editing_mode>(editor->editor.GetEditingMode()) : TAMRO_MODE_EMACS;
}

int tamro_set_show_mode_in_prompt(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_show_mode_in_prompt", &tamro::Editor::SetShowModeInPrompt, on);
}

int tamro_get_show_mode_in_prompt(const tamro_editor* editor) {
  return getOn(editor, &tamro::Editor::GetShowModeInPrompt);
}

int tamro_set_vi_ins_mode_string(tamro_editor* editor, const char* text) {
  return setText(editor, "tamro_set_vi_ins_mode_string", text, &tamro::Editor::SetViInsModeString);
}

int tamro_get_vi_ins_mode_string(const tamro_editor* editor, char* out, size_t size) {
  return getText(editor, "tamro_get_vi_ins_mode_string", out, size, &tamro::Editor::GetViInsModeString);
}

int tamro_set_vi_cmd_mode_string(tamro_editor* editor, const char* text) {
  return setText(editor, "tamro_set_vi_cmd_mode_string", text, &tamro::Editor::SetViCmdModeString);
}

int tamro_get_vi_cmd_mode_string(const tamro_editor* editor, char* out, size_t size) {
  return getText(editor, "tamro_get_vi_cmd_mode_string", out, size, &tamro::Editor::GetViCmdModeString);
}

int tamro_set_emacs_mode_string(tamro_editor* editor, const char* text) {
  return setText(editor, "tamro_set_emacs_mode_string", text, &tamro::Editor::SetEmacsModeString);
}

int tamro_get_emacs_mode_string(const tamro_editor* editor, char* out, size_t size) {
  return getText(editor, "tamro_get_emacs_mode_string", out, size, &tamro::Editor::GetEmacsModeString);
}

// ---- Completion listing ----

int tamro_set_completion_query_items(tamro_editor* editor, int items) {
  if (!editor) return noEditor("tamro_set_completion_query_items");
  // There is no answer to check, so any int is accepted here, and the table at the end lists no
  // refused value for this setting.
  editor->editor.SetCompletionQueryItems(items);
  return TAMRO_OK;
}

int tamro_get_completion_query_items(const tamro_editor* editor) {
  return editor ? editor->editor.GetCompletionQueryItems() : 0;
}

int tamro_set_page_completions(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_page_completions", &tamro::Editor::SetPageCompletions, on);
}

int tamro_get_page_completions(const tamro_editor* editor) { return getOn(editor, &tamro::Editor::GetPageCompletions); }

int tamro_set_show_all_if_ambiguous(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_show_all_if_ambiguous", &tamro::Editor::SetShowAllIfAmbiguous, on);
}

int tamro_get_show_all_if_ambiguous(const tamro_editor* editor) {
  return getOn(editor, &tamro::Editor::GetShowAllIfAmbiguous);
}

int tamro_set_completion_ignore_case(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_completion_ignore_case", &tamro::Editor::SetCompletionIgnoreCase, on);
}

int tamro_get_completion_ignore_case(const tamro_editor* editor) {
  return getOn(editor, &tamro::Editor::GetCompletionIgnoreCase);
}

// ---- Colour ----

int tamro_set_colour(tamro_editor* editor, int mode) {
  return setEnum<tamro::ColourMode>(editor, "tamro_set_colour", mode, TAMRO_COLOUR_MODE_AUTO + 1,
                                    &tamro::Editor::SetColour);
}

tamro_colour_mode tamro_get_colour(const tamro_editor* editor) {
  return editor ? static_cast<tamro_colour_mode>(editor->editor.GetColour()) : TAMRO_COLOUR_MODE_OFF;
}

int tamro_set_prompt_style(tamro_editor* editor, const tamro_style* style) {
  return setStyle(editor, "tamro_set_prompt_style", style, &tamro::Editor::SetPromptStyle);
}

int tamro_get_prompt_style(const tamro_editor* editor, tamro_style* style) {
  return getStyle(editor, "tamro_get_prompt_style", style, &tamro::Editor::GetPromptStyle);
}

int tamro_set_hint_style(tamro_editor* editor, const tamro_style* style) {
  return setStyle(editor, "tamro_set_hint_style", style, &tamro::Editor::SetHintStyle);
}

int tamro_get_hint_style(const tamro_editor* editor, tamro_style* style) {
  return getStyle(editor, "tamro_get_hint_style", style, &tamro::Editor::GetHintStyle);
}

int tamro_set_description_style(tamro_editor* editor, const tamro_style* style) {
  return setStyle(editor, "tamro_set_description_style", style, &tamro::Editor::SetDescriptionStyle);
}

int tamro_get_description_style(const tamro_editor* editor, tamro_style* style) {
  return getStyle(editor, "tamro_get_description_style", style, &tamro::Editor::GetDescriptionStyle);
}

int tamro_set_highlighter(tamro_editor* editor, tamro_highlighter highlight, void* user) {
  if (!editor) return noEditor("tamro_set_highlighter");
  return guarded([&]() -> int {
    if (!highlight) {
      // An empty Highlighter takes the current one away.
      editor->editor.SetHighlighter(tamro::Highlighter{});
      return TAMRO_OK;
    }
    // `user` must stay good for as long as this highlighter is set, since it is passed on at every
    // call.
    editor->editor.SetHighlighter([highlight, user](std::string_view line) {
      // Copied to gain a closing NUL. The size is passed as well, so a NUL inside the line does
      // not hide the rest of it.
      std::string text(line);
      tamro_spans found;
      highlight(text.c_str(), text.size(), &found, user);
      // Moved out of the local, and in the order the C function added them; nothing here sorts or
      // merges spans.
      return std::move(found.spans);
    });
    return TAMRO_OK;
  });
}

int tamro_add_span(tamro_spans* spans, size_t begin, size_t end, const tamro_style* style) {
  if (!spans || !style) return invalid("tamro_add_span: spans and style may not be NULL");
  // An empty span, with begin equal to end, is accepted. The end is not compared with the line's
  // length, which this call does not know.
  if (begin > end) return invalid("tamro_add_span: begin is after end");
  tamro::Style s;
  if (!styleFrom(*style, s)) return invalid("tamro_add_span: no such colour");
  return guarded([&]() -> int {
    // The style is kept as a converted copy, so the caller may reuse its tamro_style for the next
    // span.
    spans->spans.push_back({begin, end, s});
    return TAMRO_OK;
  });
}

// ---- Hints ----

int tamro_set_hinter(tamro_editor* editor, tamro_hinter hint, void* user) {
  if (!editor) return noEditor("tamro_set_hinter");
  return guarded([&]() -> int {
    if (!hint) {
      editor->editor.SetHinter(nullptr);
      return TAMRO_OK;
    }
    editor->editor.SetHinter([hint, user](std::string_view line, std::size_t cursor) {
      std::string text(line);
      // The returned text stays the C side's: it is copied at once and not freed here. It may sit
      // in a static buffer that the next call overwrites, but it must still be good after the
      // function returns.
      const char* found = hint(text.c_str(), cursor, user);
      // NULL means no hint and becomes an empty string, as a std::string may not be built from
      // NULL.
      return found ? std::string(found) : std::string();
    });
    return TAMRO_OK;
  });
}

int tamro_set_history_hints(tamro_editor* editor, int on) {
  return setOn(editor, "tamro_set_history_hints", &tamro::Editor::SetHistoryHints, on);
}

int tamro_get_history_hints(const tamro_editor* editor) { return getOn(editor, &tamro::Editor::GetHistoryHints); }

// ---- Continuation rows ----

int tamro_set_validator(tamro_editor* editor, tamro_validator validate, void* user) {
  if (!editor) return noEditor("tamro_set_validator");
  return guarded([&]() -> int {
    if (!validate) {
      editor->editor.SetValidator(nullptr);
      return TAMRO_OK;
    }
    editor->editor.SetValidator([validate, user](std::string_view input) {
      std::string text(input);
      // Any non-zero answer counts as true. The C function gets no length, so for it the input
      // ends at the first NUL.
      return validate(text.c_str(), user) != 0;
    });
    return TAMRO_OK;
  });
}

int tamro_set_continuation_prompt(tamro_editor* editor, const char* prompt) {
  return setText(editor, "tamro_set_continuation_prompt", prompt, &tamro::Editor::SetContinuationPrompt);
}

int tamro_get_continuation_prompt(const tamro_editor* editor, char* out, size_t size) {
  return getText(editor, "tamro_get_continuation_prompt", out, size, &tamro::Editor::GetContinuationPrompt);
}

// ---- Keys by name and the inputrc ----

int tamro_bind_keyseq(tamro_editor* editor, const char* keyseq, const char* function_name) {
  if (!editor || !keyseq || !function_name) {
    return invalid("tamro_bind_keyseq: editor, keyseq and function_name may not be NULL");
  }
  return guarded([&]() -> int {
    // An empty answer means the key was bound; anything else is the reason, kept as the last error
    // without the call's name in front.
    std::string why = editor->editor.BindKey(keyseq, function_name);
    return why.empty() ? TAMRO_OK : invalid(why.c_str());
  });
}

int tamro_bind_macro(tamro_editor* editor, const char* keyseq, const char* text) {
  if (!editor || !keyseq || !text) return invalid("tamro_bind_macro: editor, keyseq and text may not be NULL");
  return guarded([&]() -> int {
    // Reports as tamro_bind_keyseq does: the text that comes back is the reason for a refusal.
    std::string why = editor->editor.BindMacro(keyseq, text);
    return why.empty() ? TAMRO_OK : invalid(why.c_str());
  });
}

namespace {
// The names as C strings, made once.
const std::vector<std::string>& functionNames() {
  // A static local is initialised once even if several threads arrive together, and is tried again
  // later if making it throws. The list does not change afterwards, so pointers into its strings
  // stay good while the program runs.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (const tamro::KeyFunctionName& n : tamro::KeyFunctionNames()) all.emplace_back(n.name);
    return all;
  }();
  return names;
}
}  // namespace

// Counts the same list that functionNames copies, so each index below this number has a name.
size_t tamro_key_function_count(void) { return tamro::KeyFunctionNames().size(); }

const char* tamro_key_function_name(size_t index) {
  const char* name = nullptr;
  guarded([&]() -> int {
    const std::vector<std::string>& names = functionNames();
    // An index past the end leaves NULL, so a caller can also loop until NULL. If making the list
    // throws, the answer is NULL too, but then the last error is set.
    if (index < names.size()) name = names[index].c_str();
    return TAMRO_OK;
  });
  return name;
}

int tamro_load_inputrc(tamro_editor* editor, const char* path, tamro_inputrc_message message, void* user) {
  if (!editor || !path) return invalid("tamro_load_inputrc: editor and path may not be NULL");
  // The temporary result lives until inputrcResult returns, so its strings are good during every
  // callback.
  return guarded([&]() -> int { return inputrcResult(editor->editor.LoadInputrc(path), message, user); });
}

int tamro_load_user_inputrc(tamro_editor* editor, tamro_inputrc_message message, void* user) {
  if (!editor) return noEditor("tamro_load_user_inputrc");
  return guarded([&]() -> int {
    tamro::InputrcResult r = editor->editor.LoadUserInputrc();
    // Reports messages and errors first, so the answer below is given only when loading went well.
    int code = inputrcResult(r, message, user);
    if (code != TAMRO_OK) return code;
    // With no error, an empty `file` gives 0 and a named one gives 1. Having no file is thus told
    // apart from TAMRO_EFILE, and neither 0 nor 1 is a failure.
    return r.file.empty() ? 0 : 1;
  });
}

int tamro_set_program_name(tamro_editor* editor, const char* name) {
  if (!editor || !name) return invalid("tamro_set_program_name: editor and name may not be NULL");
  return guarded([&]() -> int {
    editor->editor.SetProgramName(name);
    return TAMRO_OK;
  });
}

int tamro_get_program_name(const tamro_editor* editor, char* out, size_t size) {
  return getText(editor, "tamro_get_program_name", out, size, &tamro::Editor::GetProgramName);
}

// ---- The C pair of each setting, for the test that holds them to TAMRO_SETTINGS ----

namespace tamro::detail {
namespace {

// Marks a setting with no refused value to try. It lies outside the range of an int, so it cannot
// clash with a real one.
constexpr long long NoBadValue = LLONG_MIN;

// A pair of numbers (an on/off int, an enum's int, a count): `value` set
// and read back, `bad` (where there is one) refused with nothing changed.
template <auto Set, auto Get, long long Value, long long Bad = NoBadValue>
bool number(tamro_editor* editor) {
  using Param = decltype(Value);
  // Param is long long, which lets getters that return an int, an enum or a size_t be compared
  // with Value in the same way.
  auto get = [&] { return static_cast<Param>(Get(editor)); };
  // The && runs left to right: a null editor is refused, the value is set, then read back. The
  // first step that fails stops the rest.
  bool ok = Set(nullptr, Value) == TAMRO_EINVAL && Set(editor, Value) == TAMRO_OK && get() == Value;
  // Left out at compile time where nothing is refused. Reading again shows that the refusal kept
  // the old value: for the view width, 40 is set, 2 is refused and 40 is still there.
  if constexpr (Bad != NoBadValue) ok = ok && Set(editor, Bad) == TAMRO_EINVAL && get() == Value;
  return ok;
}

template <auto Set, auto Get>
bool text(tamro_editor* editor) {
  // Room for two characters and the NUL, and filled beforehand so that a getter which wrote
  // nothing would not pass.
  char cut[3] = "zz";
  // "[x]" is 3 long, so the buffer of 3 receives "[x" while 3 comes back. NULL with size 0 asks
  // for the length alone; NULL with size 1 must be refused. The setter has to run before the
  // getters in this chain.
  return Set(nullptr, "x") == TAMRO_EINVAL && Set(editor, nullptr) == TAMRO_EINVAL && Set(editor, "[x]") == TAMRO_OK &&
         Get(editor, cut, sizeof cut) == 3 && std::strcmp(cut, "[x") == 0 && Get(editor, nullptr, 0) == 3 &&
         Get(editor, nullptr, 1) == TAMRO_EINVAL && Get(nullptr, cut, sizeof cut) == TAMRO_EINVAL;
}

template <auto Set, auto Get>
bool style(tamro_editor* editor) {
  // Neighbouring flags and the two colours differ, so a mix-up between them would show. The flags
  // have to be 0 or 1, since the getter gives back nothing else and the bytes are compared.
  tamro_style s = {1, 0, 1, 0, TAMRO_COLOUR_RED, TAMRO_COLOUR_BRIGHT_WHITE};
  tamro_style bad = s;
  // One past the last colour, with the foreground left valid, so that it is the background's check
  // which has to refuse it.
  bad.background = TAMRO_COLOUR_BRIGHT_WHITE + 1;
  tamro_style back{};
  return Set(nullptr, &s) == TAMRO_EINVAL && Set(editor, nullptr) == TAMRO_EINVAL && Set(editor, &s) == TAMRO_OK &&
         Set(editor, &bad) == TAMRO_EINVAL && Get(editor, &back) == TAMRO_OK && std::memcmp(&s, &back, sizeof s) == 0 &&
         Get(editor, nullptr) == TAMRO_EINVAL;
}

bool widthProfile(tamro_editor* editor) {
  // The sixth and seventh values are the two widths, 2 and 1: both allowed, and different so that
  // a swap would show.
  tamro_width_profile p = {1, 1, 0, 1, 0, 2, 1, 1};
  tamro_width_profile bad = p;
  // The first width above the allowed 1 and 2; the rest of the profile stays valid.
  bad.ambiguous_width = 3;
  tamro_width_profile back{};
  return tamro_set_width_profile(nullptr, &p) == TAMRO_EINVAL &&
         tamro_set_width_profile(editor, nullptr) == TAMRO_EINVAL && tamro_set_width_profile(editor, &p) == TAMRO_OK &&
         tamro_set_width_profile(editor, &bad) == TAMRO_EINVAL && tamro_get_width_profile(editor, &back) == TAMRO_OK &&
         std::memcmp(&p, &back, sizeof p) == 0;
}

// Each row holds the C++ name, the name used in the C calls and a check to run on an editor. Where
// a last number is given, the setter must refuse it: -2 for the write bound, since -1 means none,
// and 2 for the view width, whose least is 3. The checks do not put the old values back, so an
// editor leaves them with its settings changed.
constexpr CSetting CSettings[] = {
    {"WidthRule", "width_rule", number<tamro_set_width_rule, tamro_get_width_rule, TAMRO_WIDTH_TERMINAL, 2>},
    {"ViewWidth", "view_width", number<tamro_set_view_width, tamro_get_view_width, 40, 2>},
    {"PromptWidth", "prompt_width", number<tamro_set_prompt_width, tamro_get_prompt_width, 5>},
    {"BracketedPaste", "bracketed_paste",
     number<tamro_set_bracketed_paste, tamro_get_bracketed_paste, TAMRO_PASTE_LINE_ENDS, 3>},
    {"ShortDrawing", "short_drawing", number<tamro_set_short_drawing, tamro_get_short_drawing, 0>},
    {"WidthProfile", "width_profile", widthProfile},
    {"LineCapacity", "line_capacity", number<tamro_set_line_capacity, tamro_get_line_capacity, 1000, 0>},
    {"BellWhenFull", "bell_when_full", number<tamro_set_bell_when_full, tamro_get_bell_when_full, 1>},
    {"RedrawOnResize", "redraw_on_resize", number<tamro_set_redraw_on_resize, tamro_get_redraw_on_resize, 1>},
    {"CompletionSpace", "completion_space", number<tamro_set_completion_space, tamro_get_completion_space, 1>},
    {"HistorySkipLeadingSpace", "history_skip_space",
     number<tamro_set_history_skip_space, tamro_get_history_skip_space, 1>},
    {"WriteBound", "write_bound", number<tamro_set_write_bound, tamro_get_write_bound, 250, -2>},
    {"Newline", "newline", number<tamro_set_newline, tamro_get_newline, TAMRO_NEWLINE_CRLF, 3>},
    {"Telnet", "telnet", number<tamro_set_telnet, tamro_get_telnet, 1>},
    {"EditingMode", "editing_mode", number<tamro_set_editing_mode, tamro_get_editing_mode, TAMRO_MODE_VI, 2>},
    {"ShowModeInPrompt", "show_mode_in_prompt",
     number<tamro_set_show_mode_in_prompt, tamro_get_show_mode_in_prompt, 1>},
    {"ViInsModeString", "vi_ins_mode_string", text<tamro_set_vi_ins_mode_string, tamro_get_vi_ins_mode_string>},
    {"ViCmdModeString", "vi_cmd_mode_string", text<tamro_set_vi_cmd_mode_string, tamro_get_vi_cmd_mode_string>},
    {"EmacsModeString", "emacs_mode_string", text<tamro_set_emacs_mode_string, tamro_get_emacs_mode_string>},
    {"HistoryHints", "history_hints", number<tamro_set_history_hints, tamro_get_history_hints, 1>},
    {"Colour", "colour", number<tamro_set_colour, tamro_get_colour, TAMRO_COLOUR_MODE_ON, 3>},
    {"PromptStyle", "prompt_style", style<tamro_set_prompt_style, tamro_get_prompt_style>},
    {"HintStyle", "hint_style", style<tamro_set_hint_style, tamro_get_hint_style>},
    {"DescriptionStyle", "description_style", style<tamro_set_description_style, tamro_get_description_style>},
    {"ContinuationPrompt", "continuation_prompt", text<tamro_set_continuation_prompt, tamro_get_continuation_prompt>},
    {"CompletionQueryItems", "completion_query_items",
     number<tamro_set_completion_query_items, tamro_get_completion_query_items, 100>},
    {"PageCompletions", "page_completions", number<tamro_set_page_completions, tamro_get_page_completions, 1>},
    {"ShowAllIfAmbiguous", "show_all_if_ambiguous",
     number<tamro_set_show_all_if_ambiguous, tamro_get_show_all_if_ambiguous, 1>},
    {"CompletionIgnoreCase", "completion_ignore_case",
     number<tamro_set_completion_ignore_case, tamro_get_completion_ignore_case, 1>},
    {"BellStyle", "bell_style", number<tamro_set_bell_style, tamro_get_bell_style, TAMRO_BELL_NONE, 3>},
    {"KeySequenceTimeout", "key_sequence_timeout",
     number<tamro_set_key_sequence_timeout, tamro_get_key_sequence_timeout, 500, 0>},
    {"JumpScroll", "jump_scroll", number<tamro_set_jump_scroll, tamro_get_jump_scroll, 1>},
};

}  // namespace

// The array is static, so the span stays good for the whole run.
std::span<const CSetting> cSettings() { return CSettings; }

// Goes through EditorAccess to the Editor's core and returns the settings by value, so the result
// does not follow later changes. `editor` is used without a check and must not be NULL.
Settings settingsOf(const tamro_editor* editor) { return EditorAccess::core(editor->editor).settings.get(); }

}  // namespace tamro::detail

// Colour: the SGR each style is written as, the highlighter's spans drawn in
// their styles and drawn again when a key changes them, the prompt's and the
// listing's styles, no escape at all with colour off or Auto where the
// output is no terminal, and the screen the same with colour as without.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_console.h"
#include "highlight.h"
#include "keys.h"
#include "output.h"

#ifndef _WIN32
#include <stdlib.h>

#include "pty.h"
#endif

namespace tamro::test {
namespace {

using detail::Settings;
using detail::sgrBetween;

const Style Bold{.bold = true};

TEST(Sgr, EachStyleFromPlainAndBetweenStyles) {
  struct Case {
    Style from, to;
    std::string sgr;
  };
  const Case cases[] = {
      {{}, Bold, "\x1b[1m"},
      {{}, {.dim = true}, "\x1b[2m"},
      {{}, {.underline = true}, "\x1b[4m"},
      {{}, {.reverse = true}, "\x1b[7m"},
      {{}, {.foreground = Colour::Black}, "\x1b[30m"},
      {{}, {.foreground = Colour::White}, "\x1b[37m"},
      {{}, {.foreground = Colour::BrightBlack}, "\x1b[90m"},
      {{}, {.foreground = Colour::BrightWhite}, "\x1b[97m"},
      {{}, {.background = Colour::Red}, "\x1b[41m"},
      {{}, {.background = Colour::BrightCyan}, "\x1b[106m"},
      {{},
       {.bold = true, .underline = true, .foreground = Colour::Green, .background = Colour::Blue},
       "\x1b[1;4;32;44m"},
      {Bold, {}, "\x1b[0m"},                                                     // to plain: a reset
      {Bold, {.bold = true, .underline = true}, "\x1b[4m"},                      // only what is added
      {{.foreground = Colour::Red}, {.foreground = Colour::Green}, "\x1b[32m"},  // a colour replaces a colour
      {Bold, {.dim = true}, "\x1b[0;2m"},                                        // taken away: reset, then the rest
      {{.background = Colour::Red}, {.foreground = Colour::Red}, "\x1b[0;31m"},
      {Bold, Bold, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sgrBetween(c.from, c.to), c.sgr) << c.sgr;
}

TEST(Sgr, SpansAreByteOffsetsOfTheFirstByteAndTheLastSpanWins) {
  // "é" is two bytes: the span [0, 1) holds its first byte, [1, 3) the
  // second byte of it and "x".
  std::vector<StyledSpan> spans = {{1, 3, Bold}, {2, 3, {.dim = true}}, {0, 1, {.underline = true}}};
  std::vector<Style> styles = detail::stylesOf("\u00e9xy", 3, spans);
  EXPECT_EQ(styles, (std::vector<Style>{{.underline = true}, {.dim = true}, {}}));
}

// The spans of every word "hello" in the line, bold; counts its calls.
struct BoldHello {
  int calls = 0;
  std::vector<StyledSpan> operator()(std::string_view line) {
    ++calls;
    std::vector<StyledSpan> spans;
    for (std::size_t at = line.find("hello"); at != std::string_view::npos; at = line.find("hello", at + 1)) {
      bool starts = at == 0 || line[at - 1] == ' ';
      bool ends = at + 5 == line.size() || line[at + 5] == ' ';
      if (starts && ends) spans.push_back({at, at + 5, Bold});
    }
    return spans;
  }
};

// An in-memory editor with colour set to `mode` and BoldHello as its highlighter.
struct ColourSession : FakeSession {
  std::shared_ptr<BoldHello> hello = std::make_shared<BoldHello>();
  explicit ColourSession(ColourMode mode = ColourMode::On) {
    setting(editor, &Settings::colour, mode);
    editor.highlighter = std::make_shared<const Highlighter>([h = hello](std::string_view l) { return (*h)(l); });
  }
  // Each key read on its own, then the line entered.
  std::string typed(const Keys& keys, std::string_view prompt = {}) {
    for (const KeyPress& k : keys) batch({k});
    batch({EnterKey});
    getLine(prompt);
    return drawn();
  }
};

TEST(Colour, SpansAreDrawnWithSgrOnlyAroundThem) {
  ColourSession s;
  s.batch(text("a hello b"));
  s.batch({EnterKey});
  EXPECT_EQ(s.getLine().text, "a hello b");
  // Back to the word, drawn bold, and on over " b" to the cursor.
  EXPECT_EQ(s.drawn(), "a hello b" + bs(7) + "\x1b[1mhello\x1b[0m b\n");
  EXPECT_EQ(s.hello->calls, 1);  // the keys that were there together: one call
}

TEST(Colour, ALineEnteredWithTheKeysBeforeItIsLeftInItsColour) {
  // Enter in the same batch as the word: the row the line leaves is drawn
  // in the colour of what was entered before the line feed.
  ColourSession s;
  s.batch(text("a hello") + EnterKey);
  EXPECT_EQ(s.getLine().text, "a hello");
  EXPECT_EQ(s.drawn(), "a hello" + bs(5) + "\x1b[1mhello\x1b[0m\n");
}

TEST(Colour, TypingTheLastLetterOfAWordMakesItBoldAndAnotherTakesItBack) {
  ColourSession s;
  std::string out = s.typed(text("hello") + text("s"));
  // "o" typed plain, then the word drawn again bold; "s" ends it: plain again.
  EXPECT_EQ(out, "hello" + bs(5) + "\x1b[1mhello\x1b[0m" + "s" + bs(6) + "hello" + "s" + "\n");
}

TEST(Colour, ErasedAndRedrawnCellsKeepTheirStyle) {
  ColourSession s;
  // "xhello": the word is "hello" only once the x goes; it stays bold as
  // the cells after a deletion are drawn again, and no second drawing follows.
  std::string out =
      s.typed(text("x hello") + Keys{HomeKey, DeleteKey, DeleteKey, EndKey, LeftKey, LeftKey, BackspaceKey});
  std::size_t deleted = out.find("\x1b[1mhello\x1b[0m \b");
  ASSERT_NE(deleted, std::string::npos) << out;
  EXPECT_EQ(s.hello->calls, 10);  // after each key that changed the line, none for the moves
  // Backspace in the middle of the word draws what follows it bold as it
  // was, then the whole of what is no longer a word plain.
  EXPECT_NE(out.find("\b\x1b[1mlo\x1b[0m \b\b\b"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with(bs(2) + "helo" + bs(2) + "\n")) << out;
}

TEST(Colour, OffAndAutoWhereTheOutputIsNoTerminalWriteNoEscape) {
  FakeSession plain;
  for (const KeyPress& k : text("hello x")) plain.batch({k});
  plain.batch({EnterKey});
  plain.getLine("> ");
  std::string without = plain.drawn();
  for (ColourMode mode : {ColourMode::Off, ColourMode::Auto}) {
    ColourSession s(mode);
    setting(s.editor, &Settings::promptStyle, Bold);
    EXPECT_EQ(s.typed(text("hello x"), "> "), without);
    EXPECT_EQ(s.hello->calls, 0);
  }
}

TEST(Colour, ThePromptAndTheListingsDescriptionsAreDrawnInTheirStyles) {
  ColourSession s;
  setting(s.editor, &Settings::promptStyle, {.underline = true});
  setting(s.editor, &Settings::descriptionStyle, {.dim = true});
  s.editor.completers.rich = std::make_shared<const CandidateCompleter>([](const CompletionRequest&) {
    return Completions{{{"help", {}, "show help"}, {"hello", {}, "say hi"}}};
  });
  ScopedBinding tab(KeyMap, Ctrl('I'), KeyFuncComplete);
  std::string out = s.typed(text("he") + Keys{Tab, Tab}, "> ");
  EXPECT_TRUE(out.starts_with("\x1b[4m> \x1b[0mhe")) << out;
  EXPECT_NE(out.find("hello  -- \x1b[2msay hi\x1b[0m\n"), std::string::npos) << out;
  EXPECT_NE(out.find("help   -- \x1b[2mshow help\x1b[0m\n\x1b[4m> \x1b[0mhel"), std::string::npos) << out;
}

TEST(Colour, AHighlighterThatThrowsLeavesTheReadWithTheTerminalGivenBack) {
  ColourSession s;
  s.editor.highlighter = std::make_shared<const Highlighter>(
      [](std::string_view) -> std::vector<StyledSpan> { throw std::runtime_error("no spans"); });
  s.batch(text("a"));
  EXPECT_THROW(s.getLine(), std::runtime_error);
  EXPECT_EQ(s.console.lines, 0);
  EXPECT_EQ(s.drawn().find('\x1b'), std::string::npos);
}

// A terminal's screen as a person sees it under the fixed rule, rows and
// columns; SGR sequences change nothing on it, any other escape fails.
class Screen {
 public:
  std::vector<std::string> rows{""};
  void feed(std::string_view bytes) {
    std::string plain;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] != '\x1b') {
        plain += bytes[i];
        continue;
      }
      std::size_t m = bytes.find_first_not_of("0123456789;", i + 2);
      ASSERT_TRUE(bytes.substr(i + 1, 1) == "[" && m != std::string_view::npos && bytes[m] == 'm')
          << "not SGR at " << i;
      i = m;
    }
    row_.feed(plain.substr(0, plain.find('\n')));
    for (std::size_t lf = plain.find('\n'); lf != std::string::npos; lf = plain.find('\n', lf + 1)) {
      rows.back() = row_.row();
      rows.emplace_back();
      row_ = FixedScreen{};
      row_.feed(plain.substr(lf + 1, plain.find('\n', lf + 1) - lf - 1));
    }
    rows.back() = row_.row();
  }

 private:
  FixedScreen row_;
};

TEST(Colour, TheScreenIsTheSameCellForCellAsWithColourOff) {
  struct Case {
    const char* what;
    Keys keys;
    int view;
  };
  const Case cases[] = {
      {"typing, moving and deleting",
       text("hello say hello") + Keys{HomeKey, DeleteKey, RightKey, BackspaceKey} + text("h") + Keys{EndKey} +
           times(3, BackspaceKey) + text("llo"),
       60},
      {"a view that scrolls",
       text("hello hello hello hello") + Keys{HomeKey} + times(8, RightKey) + Keys{EndKey} + times(6, LeftKey) +
           text("x"),
       10},
      {"wide characters", text(W + "hello" + W2 + " hello") + Keys{HomeKey, DeleteKey, EndKey}, 12},
      {"a kill and a yank", text("say hello") + Keys{CtrlU, CtrlY, CtrlY}, 60},
  };
  for (const Case& c : cases) {
    std::vector<std::string> screens;
    for (ColourMode mode : {ColourMode::Off, ColourMode::On}) {
      ColourSession s(mode);
      setting(s.editor, &Settings::viewColumns, c.view);
      setting(s.editor, &Settings::promptStyle, {.reverse = true});
      Screen screen;
      std::string out = s.typed(c.keys, "> ");
      screen.feed(out);
      if (mode == ColourMode::On) {
        EXPECT_NE(out.find("\x1b[1mhello"), std::string::npos) << c.what;
      }
      std::string all;
      for (const std::string& r : screen.rows) all += r + "|";
      screens.push_back(all);
    }
    EXPECT_EQ(screens[0], screens[1]) << c.what;
  }
}

#ifndef _WIN32
// Sets an environment variable for the life of the object, then puts back
// what it was.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* was = getenv(name)) old_ = was;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Colour, AutoIsOnOnlyOnATerminalWithATermAndNoNoColor) {
  PtyPair pty;
  ASSERT_GE(pty.slave, 0);
  struct Case {
    const char* term;
    const char* noColor;
    bool on;
  };
  const Case cases[] = {
      {"xterm-256color", nullptr, true}, {"xterm", "", true},  {"dumb", nullptr, false},
      {nullptr, nullptr, false},         {"", nullptr, false}, {"xterm", "1", false},
  };
  for (const Case& c : cases) {
    ScopedEnv term("TERM", c.term);
    ScopedEnv noColor("NO_COLOR", c.noColor);
    std::unique_ptr<detail::Console> console = detail::makeHandleConsole(pty.slave, pty.slave);
    EXPECT_EQ(console->colourWanted(), c.on) << (c.term ? c.term : "(unset)") << " " << (c.noColor ? c.noColor : "");
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ScopedEnv term("TERM", "xterm");
  EXPECT_FALSE(detail::makeHandleConsole(pty.slave, fds[1])->colourWanted());  // output a pipe
  close(fds[0]);
  close(fds[1]);
}
#endif

}  // namespace
}  // namespace tamro::test

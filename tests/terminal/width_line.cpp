// tamro-width-line: reads lines after the prompt "> " and prints each as
// "Result=<line>" until input ends, with the display settings given:
//   --rule fixed|terminal   the width rule (default terminal)
//   --view N|fit            the view's width (default fit)
//   --profile NAME          the width profile: per-code-point (default),
//                           tmux, unicode, or pyte (per code point with a
//                           lone regional indicator 1 column and spacing
//                           Hangul jamo, as pyte's wcwidth draws them)
//   --ambiguous 1|2         ambiguous-width characters' columns
#include <cstdlib>
#include <string>
#include <string_view>

#include "tamro/readline.h"

int main(int argc, char** argv) {
  tamro::WidthRule rule = tamro::WidthRule::Terminal;
  int view = tamro::FitTerminal;
  tamro::WidthProfile profile = tamro::PerCodePointProfile;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    std::string_view value = argv[i + 1];
    if (name == "--rule") {
      rule = value == "fixed" ? tamro::WidthRule::Fixed : tamro::WidthRule::Terminal;
    } else if (name == "--view") {
      view = value == "fit" ? tamro::FitTerminal : std::atoi(argv[i + 1]);
    } else if (name == "--profile") {
      if (value == "tmux") profile = tamro::TmuxProfile;
      if (value == "unicode") profile = tamro::UnicodeProfile;
      if (value == "pyte") {
        profile.regionalIndicatorWidth = 1;
        profile.spacingJamo = true;
      }
    } else if (name == "--ambiguous") {
      profile.ambiguousWidth = std::atoi(argv[i + 1]);
    }
  }
  tamro::SetWidthRule(rule);
  tamro::SetWidthProfile(profile);
  if (!tamro::SetViewWidth(view)) return 2;
  const std::string prompt = "> ";
  tamro::SetPromptWidth(static_cast<int>(prompt.size()));
  while (!tamro::InputEnded()) {
    tamro::Print(prompt);
    std::string line = tamro::ReadLine();
    tamro::Print("Result=" + line + "\n");
  }
  return 0;
}

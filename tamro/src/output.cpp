#include "output.h"

#include <cstdio>
#include <iostream>

#include "standard_streams.h"
#include "text.h"
#include "utf.h"
#include "width.h"

namespace tamro::detail {

namespace {

// What the program has written to standard output but its streams still
// hold. Their locks are taken only when there is something to write: a
// program that never writes to them has the editor write as it always has,
// and no lock of theirs can be left held by a signal handler that jumps out
// of the editor. A stream that fails keeps its
// error state for the program to see; an exception it was told to throw for
// it is not the editor's to pass on.
void flushStandardStreams() {
  if (!coutIntoStdout()) {
    try {
      std::cout.flush();
    } catch (const std::ios_base::failure&) {
    }
  }
  if (stdoutPending()) std::fflush(stdout);
}

}  // namespace

namespace {
void appendNumber(std::string& s, int n) {
  if (n >= 100) s += static_cast<char>('0' + n / 100);
  if (n >= 10) s += static_cast<char>('0' + n / 10 % 10);
  s += static_cast<char>('0' + n % 10);
}

// The SGR parameter of colour `c` as a foreground (base 30) or background
// (base 40); the bright ones are 60 above.
int colourParameter(Colour c, int base) {
  auto k = static_cast<int>(c) - 1;
  return k < 8 ? base + k : base + 60 + k - 8;
}

// Whether `to` keeps every attribute of `from` and a colour wherever it
// had one: parameters can be added (a colour's replaces a colour).
bool addsTo(const Style& from, const Style& to) {
  auto kept = [](bool was, bool is) { return !was || is; };
  auto sameOrSet = [](Colour was, Colour is) { return was == Colour::Default || is != Colour::Default; };
  return kept(from.bold, to.bold) && kept(from.dim, to.dim) && kept(from.underline, to.underline) &&
         kept(from.reverse, to.reverse) && sameOrSet(from.foreground, to.foreground) &&
         sameOrSet(from.background, to.background);
}
}  // namespace

std::string sgrBetween(const Style& from, const Style& to) {
  if (from == to) return {};
  std::string s = "\x1b[";
  if (to.plain()) return s + "0m";
  Style base = from;
  if (!addsTo(from, to)) {
    s += "0;";
    base = Style{};
  }
  auto param = [&s](int n) {
    appendNumber(s, n);
    s += ';';
  };
  if (to.bold && !base.bold) param(1);
  if (to.dim && !base.dim) param(2);
  if (to.underline && !base.underline) param(4);
  if (to.reverse && !base.reverse) param(7);
  if (to.foreground != base.foreground) param(colourParameter(to.foreground, 30));
  if (to.background != base.background) param(colourParameter(to.background, 40));
  s.back() = 'm';
  return s;
}

void drawStyled(Output& out, const Style& style, std::span<const Char> text) {
  out.setStyle(style);
  for (Char c : text)
    if (Char d = drawable(c)) out.putRep(d, 1);
  out.setStyle({});
}

void Output::setColour(bool on) {
  if (!on) setStyle({});
  colour_ = on;
}

void Output::setStyle(const Style& style) {
  if (style == style_ || (!colour_ && !styled_)) return;
  claim();
  if (console_.stylesInBand()) {
    changes_.emplace_back(pending_.size(), style_);
    pending_ += sgrBetween(style_, style);
  } else {
    writeOut();
    console_.setStyle(style);
  }
  style_ = style;
  styled_ = !style.plain();
}

void Output::putRep(Char ch, std::ptrdiff_t n) {
  if (n <= 0) return;
  claim();
  ++pieces_;
  if (ch == BEL) {
    bells_ += static_cast<std::uint64_t>(n);  // counted as rung, heard or not
    if (!bell_) return;
  }
  if (styled_ && ch == LF) setStyle({});
  auto count = static_cast<std::size_t>(n);
  if (ch == LF && crlf_) {
    for (std::size_t i = 0; i < count; ++i) pending_.append("\r\n");
  } else if (ch >= 0 && ch < 0x80) {  // one byte, as most of what is drawn
    pending_.append(count, static_cast<char>(ch));
  } else {
    std::string one;
    appendUtf8(one, ch);
    for (std::size_t i = 0; i < count; ++i) pending_.append(one);
  }
  flushIfFull();
}

Newline Output::setNewline(Newline newline) {
  if (newline == Newline::Automatic) newline = console_.outputNewline();
  crlf_ = newline == Newline::CRLF;
  return crlf_ ? Newline::CRLF : Newline::LF;
}

void Output::putText(std::string_view text) {
  claim();
  ++pieces_;
  if (styled_) setStyle({});
  pending_.append(text);
  flushIfFull();
}

std::string Output::cutTo(std::size_t size) {
  claim();
  if (size >= pending_.size()) return {};
  std::string cut = pending_.substr(size);
  pending_.resize(size);
  while (!changes_.empty() && changes_.back().first >= size) {
    style_ = changes_.back().second;
    changes_.pop_back();
  }
  styled_ = !style_.plain();
  return cut;
}

void Output::flush() {
  claim();
  if (styled_) setStyle({});
  writeOut();
}

void Output::writeOut() {
  changes_.clear();
  if (pending_.empty()) return;
  if (console_.sharesStandardOutput()) flushStandardStreams();
  console_.write(pending_);
  pending_.clear();
}

}  // namespace tamro::detail

#include "key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tamro/types.h"

namespace tamro {
// Readable failure output: (U+XXXX, vk 0xYY) or (U+XXXX, vk 0xYY, modifiers M).
void PrintTo(const KeyPress& k, std::ostream* os) {
  *os << "(U+" << std::hex << std::uppercase << k.unicode << ", vk 0x" << k.keycode << std::dec;
  if (k.modifiers != Modifiers::None) *os << ", modifiers " << static_cast<int>(k.modifiers);
  *os << ")";
}
}  // namespace tamro

namespace {

using namespace std::chrono_literals;
using tamro::Char;
using tamro::KeyCode;
using tamro::KeyPress;
using tamro::Modifiers;
using tamro::detail::KeyDecoder;
namespace vk = tamro::vk;

// Byte notation: "{ESC}", "{CR}", "{LF}", "{TAB}", "{DEL}" or two hex digits
// in braces ("{E4}") stand for one byte; every other character is itself.
// A literal '{' is written "{7B}".
std::string bytes(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '{') {
      r += s[i];
      continue;
    }
    const std::size_t close = s.find('}', i);
    const std::string name(s.substr(i + 1, close - i - 1));
    i = close;
    if (name == "ESC")
      r += '\x1b';
    else if (name == "CR")
      r += '\r';
    else if (name == "LF")
      r += '\n';
    else if (name == "TAB")
      r += '\t';
    else if (name == "DEL")
      r += '\x7f';
    else
      r += static_cast<char>(std::stoi(name, nullptr, 16));
  }
  return r;
}

std::span<const unsigned char> asSpan(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Feeds `chunks` one after another, then finishes.
std::vector<KeyPress> decode(std::initializer_list<std::string_view> chunks) {
  KeyDecoder d;
  std::vector<KeyPress> out;
  for (std::string_view c : chunks) d.feed(asSpan(c), out);
  d.finish(out);
  EXPECT_FALSE(d.awaitingEscape());
  return out;
}

constexpr KeyPress key(KeyCode k) { return {0, k}; }
constexpr KeyPress uc(Char c) { return {c, 0}; }
constexpr KeyPress ch(char c, KeyCode k) { return {static_cast<unsigned char>(c), k}; }

constexpr KeyPress Bad = uc(0xFFFD);
constexpr KeyPress Esc{0x1B, vk::Escape};
constexpr KeyPress Ret{0x0D, vk::Return};
constexpr KeyPress Up = key(vk::Up), Down = key(vk::Down), Right = key(vk::Right), Left = key(vk::Left),
                   Home = key(vk::Home), End = key(vk::End), Ins = key(vk::Insert), Del = key(vk::Delete),
                   PgUp = key(vk::Prior), PgDn = key(vk::Next);
constexpr KeyPress F(int n) { return key(static_cast<KeyCode>(vk::F1 + n - 1)); }
// `k` with modifiers: from a sequence's modifier parameter, an rxvt form, or an ESC before it (alt).
constexpr KeyPress with(Modifiers m, KeyPress k) { return {k.unicode, k.keycode, m}; }
constexpr KeyPress alt(KeyPress k) { return with(Modifiers::Alt, k); }
constexpr Modifiers Shift = Modifiers::Shift, Alt = Modifiers::Alt, Ctrl = Modifiers::Ctrl;

struct Case {
  std::string bytes;  // in the notation above
  std::vector<KeyPress> keys;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.bytes; }

const std::string Digits40(40, '1');

const Case cases[] = {
    // Printable ASCII.
    {"azAZ", {ch('a', 0x41), ch('z', 0x5A), ch('A', 0x41), ch('Z', 0x5A)}},
    {"09 ", {ch('0', 0x30), ch('9', 0x39), ch(' ', 0x20)}},
    {")!@#$%^&*(",
     {ch(')', 0x30), ch('!', 0x31), ch('@', 0x32), ch('#', 0x33), ch('$', 0x34), ch('%', 0x35), ch('^', 0x36),
      ch('&', 0x37), ch('*', 0x38), ch('(', 0x39)}},
    {";:=+,<-_./?",
     {ch(';', 0xBA), ch(':', 0xBA), ch('=', 0xBB), ch('+', 0xBB), ch(',', 0xBC), ch('<', 0xBC), ch('-', 0xBD),
      ch('_', 0xBD), ch('.', 0xBE), ch('/', 0xBF), ch('?', 0xBF)}},
    {">`~[{7B}\\|]}'\"",
     {ch('>', 0xBE), ch('`', 0xC0), ch('~', 0xC0), ch('[', 0xDB), ch('{', 0xDB), ch('\\', 0xDC), ch('|', 0xDC),
      ch(']', 0xDD), ch('}', 0xDD), ch('\'', 0xDE), ch('"', 0xDE)}},

    // Control bytes.
    // A LF right after a CR is part of the same line end; alone it is Enter.
    {"{CR}{LF}", {Ret}},
    {"a{CR}{LF}b{LF}{CR}{CR}{LF}{LF}", {ch('a', 0x41), Ret, ch('b', 0x42), Ret, Ret, Ret, Ret}},
    {"{CR}{ESC}{LF}", {Ret, alt(Ret)}},  // the ESC makes the line feed Alt+Enter
    {"{DEL}{TAB}", {{0x08, vk::Back}, {0x09, vk::Tab}}},
    {"{00}", {{0, vk::Space}}},
    {"{01}{03}{08}{0B}{0C}{1A}", {{1, 0x41}, {3, 0x43}, {8, 0x48}, {0x0B, 0x4B}, {0x0C, 0x4C}, {0x1A, 0x5A}}},
    {"{1C}{1D}{1E}{1F}", {{0x1C, 0xDC}, {0x1D, 0xDD}, {0x1E, 0x36}, {0x1F, 0xBD}}},

    // A lone ESC is the Escape key; one before a key that starts no sequence
    // makes that key Alt.
    {"{ESC}", {Esc}},
    {"{ESC}x", {alt(ch('x', 0x58))}},
    {"{ESC}{ESC}", {Esc, Esc}},
    {"{ESC}{ESC}x", {Esc, alt(ch('x', 0x58))}},
    {"{ESC}{CR}", {alt(Ret)}},
    {"{ESC}{DEL}{ESC}{01}", {alt({0x08, vk::Back}), alt({1, 0x41})}},
    {"{ESC}{00}", {Esc, {0, vk::Space}}},  // no character to carry the Alt
    {"{ESC}{E4}{B8}{AD}x", {alt(uc(0x4E2D)), ch('x', 0x58)}},
    {"{ESC}{80}", {alt(Bad)}},
    {"{ESC}{E4}{B8}", {alt(Bad), Bad}},  // cut off at the end
    {"{ESC}{E4}{ESC}", {alt(Bad), Esc}},

    // Navigation and function keys in each form.
    {"{ESC}[A{ESC}[B{ESC}[C{ESC}[D", {Up, Down, Right, Left}},
    {"{ESC}OA{ESC}OB{ESC}OC{ESC}OD", {Up, Down, Right, Left}},
    {"{ESC}[H{ESC}OH{ESC}[1~{ESC}[7~", {Home, Home, Home, Home}},
    {"{ESC}[F{ESC}OF{ESC}[4~{ESC}[8~", {End, End, End, End}},
    {"{ESC}[2~{ESC}[3~{ESC}[5~{ESC}[6~", {Ins, Del, PgUp, PgDn}},
    {"{ESC}OP{ESC}OQ{ESC}OR{ESC}OS", {F(1), F(2), F(3), F(4)}},
    {"{ESC}[11~{ESC}[12~{ESC}[13~{ESC}[14~{ESC}[15~", {F(1), F(2), F(3), F(4), F(5)}},
    {"{ESC}[17~{ESC}[18~{ESC}[19~{ESC}[20~{ESC}[21~", {F(6), F(7), F(8), F(9), F(10)}},
    {"{ESC}[23~{ESC}[24~", {F(11), F(12)}},
    {"{ESC}[03~", {Del}},  // leading zero

    // The second parameter is 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8 (as Alt).
    {"{ESC}[1;5D{ESC}[1;2A{ESC}[1;3H{ESC}[1;7F",
     {with(Ctrl, Left), with(Shift, Up), with(Alt, Home), with(Alt | Ctrl, End)}},
    {"{ESC}[3;2~{ESC}[15;5~{ESC}[24;8~", {with(Shift, Del), with(Ctrl, F(5)), with(Shift | Alt | Ctrl, F(12))}},
    {"{ESC}[1;2P{ESC}[1;6S", {with(Shift, F(1)), with(Shift | Ctrl, F(4))}},
    {"{ESC}[1;9C{ESC}[1;16C{ESC}[1;1C{ESC}[1;17C{ESC}[1;5;3C",
     {with(Alt, Right), with(Shift | Alt | Ctrl, Right), Right, Right, with(Ctrl, Right)}},
    {"{ESC}[a{ESC}[d{ESC}Ob{ESC}Oc",
     {with(Shift, Up), with(Shift, Left), with(Ctrl, Down), with(Ctrl, Right)}},  // rxvt
    {"{ESC}[[A{ESC}[[E{ESC}[[Zx{ESC}[[{CR}", {F(1), F(5), ch('x', 0x58), Ret}},   // the Linux console's F1-F5
    {"{ESC}[Zx", {with(Shift, key(vk::Tab)), ch('x', 0x58)}},  // Shift+Tab: no character, as the arrows

    // Other complete sequences are dropped whole.
    {"{ESC}[200~hi{ESC}[201~", {ch('h', 0x48), ch('i', 0x49)}},
    {"{ESC}[99~{ESC}[16~{ESC}[22~{ESC}[25~{ESC}[~{ESC}[;5~", {}},
    {"{ESC}[99999999999999999999~", {}},  // huge number, no key
    {"{ESC}[?1;2c{ESC}[<0;1;2M{ESC}[1 q{ESC}[1;2$y", {}},
    {"{ESC}OZ{ESC}O~{ESC}O x", {ch('x', 0x58)}},
    {"{ESC}[1 2~x", {ch('x', 0x58)}},  // parameter after intermediate

    // rxvt's Shift, Ctrl and Ctrl+Shift forms end in '$', '^' and '@'.
    {"{ESC}[3$x{ESC}[2$~{ESC}[7$",
     {with(Shift, Del), ch('x', 0x58), with(Shift, Ins), ch('~', 0xC0), with(Shift, Home)}},
    {"{ESC}[3^{ESC}[8@{ESC}[23$", {with(Ctrl, Del), with(Ctrl | Shift, End), with(Shift, F(11))}},

    // X10 mouse reports: "ESC [ M" and three bytes of any value.
    {"{ESC}[M !!x{ESC}[M{FF}{80}{0D}y", {ch('x', 0x58), ch('y', 0x59)}},

    // OSC, DCS, APC, PM and SOS strings, ended by BEL or ST, are dropped.
    {"a{ESC}]0;title{07}b", {ch('a', 0x41), ch('b', 0x42)}},
    {"{ESC}]52;c;{E4}{B8}{AD}{0D}{ESC}\\x", {ch('x', 0x58)}},
    {"{ESC}P1$r0m{ESC}\\{ESC}_app{07}{ESC}^pm{ESC}\\{ESC}Xsos{07}x", {ch('x', 0x58)}},
    // An ESC that is not ST ends the string and starts afresh.
    {"{ESC}]0;t{ESC}[Ax", {Up, ch('x', 0x58)}},
    {"{ESC}]0;t{ESC}{ESC}", {Esc, Esc}},

    // Length limit: 32 bytes (ESC and final included) decode, 33 are dropped.
    {"{ESC}[" + std::string(28, '0') + "3~", {Del}},
    {"{ESC}[" + std::string(29, '0') + "3~x", {ch('x', 0x58)}},
    {"{ESC}[" + std::string(29, '0') + "A", {Up}},
    {"{ESC}[" + std::string(30, '0') + "Ax", {ch('x', 0x58)}},
    // An over-long sequence is dropped with its tail, up to its final byte...
    {"{ESC}[" + Digits40 + ";" + Digits40 + "~x", {ch('x', 0x58)}},
    {"{ESC}[" + Digits40 + " $qx", {ch('x', 0x58)}},
    // ...or up to a byte that aborts it, which is then decoded.
    {"{ESC}[" + Digits40 + "{CR}", {Ret}},
    {"{ESC}[" + Digits40 + "{ESC}[A", {Up}},

    // Aborted sequences: the partial sequence is dropped, the byte decoded.
    {"{ESC}[1{CR}", {Ret}},
    {"{ESC}[1;{ESC}[B", {Down}},
    {"{ESC}[{ESC}", {Esc}},
    {"{ESC}[{DEL}", {{0x08, vk::Back}}},
    {"{ESC}[{00}", {{0, vk::Space}}},
    {"{ESC}[{E4}{B8}{AD}", {uc(0x4E2D)}},
    {"{ESC}O{CR}", {Ret}},
    {"{ESC}O{ESC}OP", {F(1)}},
    {"{ESC}O{C3}{A9}", {uc(0xE9)}},
    {"{ESC}O{DEL}", {{0x08, vk::Back}}},

    // Unfinished sequences at end of input are dropped.
    {"a{ESC}[", {ch('a', 0x41)}},
    {"{ESC}[1;5", {}},
    {"{ESC}O", {}},

    // Well-formed UTF-8, including the edges of each length.
    {"{C3}{A9}{E4}{B8}{AD}{F0}{9F}{98}{80}", {uc(0xE9), uc(0x4E2D), uc(0x1F600)}},
    {"{C2}{80}{DF}{BF}", {uc(0x80), uc(0x7FF)}},
    {"{E0}{A0}{80}{ED}{9F}{BF}{EE}{80}{80}{EF}{BF}{BF}", {uc(0x800), uc(0xD7FF), uc(0xE000), uc(0xFFFF)}},
    {"{F0}{90}{80}{80}{F4}{8F}{BF}{BF}", {uc(0x10000), uc(0x10FFFF)}},

    // Malformed UTF-8: one U+FFFD per byte at which no sequence begins.
    {"{80}{BF}a", {Bad, Bad, ch('a', 0x41)}},    // stray continuations
    {"{C0}{80}{C1}{BF}", {Bad, Bad, Bad, Bad}},  // overlong 2-byte
    {"{E0}{80}{AF}", {Bad, Bad, Bad}},           // overlong 3-byte
    {"{F0}{8F}{BF}{BF}", {Bad, Bad, Bad, Bad}},  // overlong 4-byte
    {"{ED}{A0}{80}", {Bad, Bad, Bad}},           // surrogate
    {"{F4}{90}{80}{80}", {Bad, Bad, Bad, Bad}},  // past U+10FFFF
    {"{F5}{80}{80}{80}{FE}{FF}", {Bad, Bad, Bad, Bad, Bad, Bad}},
    {"{E4}{B8}A", {Bad, Bad, ch('A', 0x41)}},  // truncated
    {"{E4}{B8}", {Bad, Bad}},                  // truncated at end
    {"{F0}{9F}{98}", {Bad, Bad, Bad}},
    {"{C3}{C3}{A9}", {Bad, uc(0xE9)}},  // new lead aborts
    {"{F0}{9F}{98}{E4}{B8}{AD}", {Bad, Bad, Bad, uc(0x4E2D)}},
    {"{E4}{B8}{ESC}[A", {Bad, Bad, Up}},  // ESC aborts
    {"{E4}{ESC}", {Bad, Esc}},
};

class KeyDecoderTable : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, WholeInput) {
  const std::string in = bytes(GetParam().bytes);
  const std::vector<KeyPress> got = decode({in});
  EXPECT_EQ(got, GetParam().keys);
  EXPECT_LE(got.size(), in.size());
}

TEST_P(KeyDecoderTable, SplitAnywhereDecodesTheSame) {
  const std::string in = bytes(GetParam().bytes);
  const std::string_view v = in;
  for (std::size_t at = 0; at <= v.size(); ++at) {
    SCOPED_TRACE(testing::Message() << "split at " << at);
    EXPECT_EQ(decode({v.substr(0, at), v.substr(at)}), GetParam().keys);
  }
  KeyDecoder d;
  std::vector<KeyPress> out;
  for (unsigned char b : in) d.feed(std::span(&b, 1), out);
  d.finish(out);
  EXPECT_EQ(out, GetParam().keys) << "byte by byte";
}

// Names the rows by their place in the table, so ctest lists them readably.
INSTANTIATE_TEST_SUITE_P(Cases, KeyDecoderTable, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& row) { return "row" + std::to_string(row.index); });

// One decoder and the keys it has given so far.
struct Decoder {
  KeyDecoder d;
  std::vector<KeyPress> out;

  Decoder& feed(std::string_view s) {
    d.feed(asSpan(s), out);
    return *this;
  }
  Decoder& idle(std::chrono::milliseconds quiet) {
    d.idle(quiet, out);
    return *this;
  }
  Decoder& finish() {
    d.finish(out);
    return *this;
  }
};

TEST(KeyDecoderTiming, LoneEscWaitsForTimeout) {
  Decoder t;
  EXPECT_FALSE(t.d.awaitingEscape());
  t.feed("\x1b");
  EXPECT_TRUE(t.d.awaitingEscape());
  t.idle(49ms);
  EXPECT_TRUE(t.out.empty());
  EXPECT_TRUE(t.d.awaitingEscape());
  t.idle(1ms);
  EXPECT_EQ(t.out, std::vector<KeyPress>{Esc});
  EXPECT_FALSE(t.d.awaitingEscape());
  // Nothing is left for finish or further idling to emit.
  t.idle(1000ms).finish();
  EXPECT_EQ(t.out.size(), 1u);
}

TEST(KeyDecoderTiming, QuietTimeAddsUpAndBytesResetIt) {
  EXPECT_EQ(Decoder().feed("\x1b").idle(50ms).out, std::vector<KeyPress>{Esc});
  // No byte, no reset.
  EXPECT_EQ(Decoder().feed("\x1b").idle(30ms).feed("").idle(20ms).out, std::vector<KeyPress>{Esc});
  {
    // The second ESC makes the first one Escape and starts its own wait.
    Decoder t;
    t.idle(100ms);  // quiet before an ESC does not count
    t.feed("\x1b").idle(30ms).feed("\x1b");
    EXPECT_EQ(t.out, std::vector<KeyPress>{Esc});
    t.idle(30ms);
    EXPECT_EQ(t.out.size(), 1u);
    t.idle(20ms);
    EXPECT_EQ(t.out, (std::vector<KeyPress>{Esc, Esc}));
  }
  {
    // A negative quiet time counts as none; a huge one does not overflow.
    Decoder t;
    t.feed("\x1b").idle(-1000ms).idle(49ms);
    EXPECT_TRUE(t.out.empty());
    t.idle(1ms);
    EXPECT_EQ(t.out, std::vector<KeyPress>{Esc});
    t.feed("\x1b").idle(30ms).idle(std::chrono::milliseconds::max());
    EXPECT_EQ(t.out, (std::vector<KeyPress>{Esc, Esc}));
  }
}

// An unfinished sequence or string waits as long as a lone ESC, then is
// dropped, and the next byte is a key of its own.
TEST(KeyDecoderTiming, UnfinishedSequencesTimeOut) {
  const std::string prefixes[] = {
      bytes("{ESC}["),   bytes("{ESC}O"),    bytes("{ESC}[1;5"),    bytes("{ESC}[["), bytes("{ESC}[") + Digits40,
      bytes("{ESC}[M!"), bytes("{ESC}]0;t"), bytes("{ESC}Pq{ESC}"), bytes("{ESC}_")};
  for (const std::string& p : prefixes) {
    SCOPED_TRACE(testing::Message() << "prefix length " << p.size());
    Decoder t;
    t.feed(p);
    EXPECT_TRUE(t.d.waiting());
    t.idle(49ms);
    EXPECT_TRUE(t.d.waiting());
    t.idle(1ms);
    EXPECT_FALSE(t.d.waiting());
    t.feed("A");
    EXPECT_EQ(t.out, std::vector<KeyPress>{ch('A', 0x41)});
  }
}

// A LF joins the CR before it only when it follows without a pause.
TEST(KeyDecoderTiming, LineFeedAfterAPauseIsEnter) {
  Decoder t;
  EXPECT_FALSE(t.d.waiting());
  t.feed("\r");
  EXPECT_TRUE(t.d.waiting());
  t.idle(49ms).feed("\n");
  EXPECT_FALSE(t.d.waiting());
  t.feed("\r").idle(50ms);
  EXPECT_FALSE(t.d.waiting());
  t.feed("\n");
  EXPECT_EQ(t.out, (std::vector<KeyPress>{Ret, Ret, Ret}));
}

// Inside a paste, an ESC or a start of the end marker waits for the rest
// however long the pause: a slow link splits the marker anywhere. Anything
// else, or the same bytes outside a paste, still times out.
struct PauseCase {
  std::string before, after;  // fed with the markers on, a long pause between
  bool held;                  // the pause ended nothing: no quiet time matters
  std::vector<KeyPress> keys;
};

TEST(KeyDecoderTiming, InsideAPasteTheEndMarkerWaitsOutAnyPause) {
  constexpr KeyPress Start = key(vk::PasteStart), Stop = key(vk::PasteEnd);
  constexpr KeyPress a = ch('a', 0x41), b = ch('b', 0x42), tilde = ch('~', 0xC0);
  const PauseCase pauses[] = {
      {"{ESC}[200~ab{ESC}", "[201~{CR}", true, {Start, a, b, Stop, Ret}},
      {"{ESC}[200~ab{ESC}[", "201~{CR}", true, {Start, a, b, Stop, Ret}},
      {"{ESC}[200~ab{ESC}[2", "01~{CR}", true, {Start, a, b, Stop, Ret}},
      {"{ESC}[200~ab{ESC}[20", "1~{CR}", true, {Start, a, b, Stop, Ret}},
      {"{ESC}[200~ab{ESC}[201", "~{CR}", true, {Start, a, b, Stop, Ret}},
      {"{ESC}[200~a{ESC}]0;t{ESC}", "[201~", true, {Start, a, Stop}},  // the marker breaks a string off
      {"{ESC}[200~a{ESC}{ESC}", "[201~", true, {Start, a, Esc, Stop}},
      // Not a start of the end marker, or not inside a paste: timed out.
      {"{ESC}[200~a{ESC}[3", "~", false, {Start, a, tilde}},
      {"{ESC}[200~a{ESC}[2001", "~", false, {Start, a, tilde}},
      {"{ESC}[200~a{ESC}[201~{ESC}", "b", false, {Start, a, Stop, Esc, b}},
      {"{ESC}[20", "1~", false, {ch('1', '1'), tilde}},
      {"{ESC}", "b", false, {Esc, b}},
  };
  for (const PauseCase& c : pauses) {
    SCOPED_TRACE(c.before + " | " + c.after);
    Decoder t;
    t.d.setPasteMarkers(true);
    t.feed(bytes(c.before));
    EXPECT_EQ(t.d.waiting(), !c.held);
    t.idle(1000ms).feed(bytes(c.after)).finish();
    EXPECT_EQ(t.out, c.keys);
  }
  // A paste left open closes when the markers go off: an ESC times out again.
  Decoder t;
  t.d.setPasteMarkers(true);
  t.feed(bytes("{ESC}[200~"));
  t.d.setPasteMarkers(false);
  t.d.setPasteMarkers(true);
  t.feed(bytes("{ESC}")).idle(50ms);
  EXPECT_EQ(t.out, (std::vector<KeyPress>{Start, Esc}));
}

TEST(KeyDecoderFinish, ReturnsToGroundState) {
  const std::string prefixes[] = {bytes("{ESC}"),    bytes("{ESC}[1;"),          bytes("{ESC}O"),
                                  bytes("{E4}{B8}"), bytes("{ESC}[") + Digits40, bytes("{ESC}[1 ")};
  for (const std::string& p : prefixes) {
    SCOPED_TRACE(testing::Message() << "prefix length " << p.size());
    Decoder t;
    t.feed(p).finish();
    t.out.clear();
    // '[' would end a CSI sequence and 'A' would end "ESC [" or "ESC O".
    t.feed("[A").finish();
    EXPECT_EQ(t.out, (std::vector<KeyPress>{ch('[', 0xDB), ch('A', 0x41)}));
  }
}

// Random bytes, weighted towards the ones that drive the state machine, fed
// in random chunks: never more keys than bytes, always the same keys as one
// whole feed, and every key either a character or a known virtual key.
TEST(KeyDecoderRobustness, RandomInputInRandomChunks) {
  const unsigned char interesting[] = {0x1B, '[',  'O',  ';',  '1',  '2',  '~',  'A',  'P',  ' ', 0x80,
                                       0xBF, 0xC3, 0xE0, 0xED, 0xF0, 0xF4, 0xFF, 0x0D, 0x00, 0x7F};
  std::mt19937 rng(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string in(rng() % 80, '\0');
    for (char& c : in) {
      c = static_cast<char>(rng() % 2 ? interesting[rng() % sizeof interesting] : rng() % 256);
    }
    const std::vector<KeyPress> whole = decode({in});
    ASSERT_LE(whole.size(), in.size()) << "round " << round;
    for (const KeyPress& k : whole) {
      ASSERT_TRUE(k.keycode != 0 || (k.unicode >= 0x80 && k.unicode <= 0x10FFFF)) << "round " << round;
    }

    KeyDecoder d;
    std::vector<KeyPress> chunked;
    for (std::size_t pos = 0; pos < in.size();) {
      const std::size_t n = std::min<std::size_t>(rng() % 8 + 1, in.size() - pos);
      d.feed(asSpan(std::string_view(in).substr(pos, n)), chunked);
      // Each chunk has a byte, so this quiet never adds up to a timeout.
      d.idle(std::chrono::milliseconds(rng() % 49), chunked);
      pos += n;
    }
    d.finish(chunked);
    ASSERT_EQ(chunked, whole) << "round " << round;
  }
}

}  // namespace

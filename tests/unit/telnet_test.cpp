#include "telnet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <map>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using tamro::detail::Telnet;

// Byte notation: words separated by spaces. A command or option name (IAC,
// WILL, SB, NAWS, ...) or CR, LF, NUL is its byte; 0xNN is that byte;
// 'text' is the text's bytes (spaces allowed inside).
std::string bytes(std::string_view s) {
  static const std::map<std::string, unsigned char, std::less<>> names = {
      {"SE", Telnet::Se},     {"NOP", Telnet::Nop},
      {"DM", Telnet::Dm},     {"BRK", Telnet::Brk},
      {"IP", Telnet::Ip},     {"AO", Telnet::Ao},
      {"AYT", Telnet::Ayt},   {"EC", Telnet::Ec},
      {"EL", Telnet::El},     {"GA", Telnet::Ga},
      {"SB", Telnet::Sb},     {"WILL", Telnet::Will},
      {"WONT", Telnet::Wont}, {"DO", Telnet::Do},
      {"DONT", Telnet::Dont}, {"IAC", Telnet::Iac},
      {"ECHO", Telnet::Echo}, {"SGA", Telnet::SuppressGoAhead},
      {"NAWS", Telnet::Naws}, {"CR", '\r'},
      {"LF", '\n'},           {"NUL", 0},
  };
  std::string r;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ') {
      ++i;
    } else if (s[i] == '\'') {
      const std::size_t close = s.find('\'', i + 1);
      r += s.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      std::size_t end = s.find(' ', i);
      if (end == std::string_view::npos) end = s.size();
      const std::string_view word = s.substr(i, end - i);
      if (word.starts_with("0x"))
        r += static_cast<char>(std::stoi(std::string(word.substr(2)), nullptr, 16));
      else
        r += static_cast<char>(names.find(word)->second);
      i = end;
    }
  }
  return r;
}

std::span<const unsigned char> asSpan(std::string_view s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Readable failure output: each byte in hex.
std::string hex(std::string_view s) {
  std::string r;
  for (unsigned char c : s) {
    static const char digits[] = "0123456789ABCDEF";
    if (!r.empty()) r += ' ';
    r += digits[c >> 4];
    r += digits[c & 15];
  }
  return r;
}

struct Result {
  std::string data, replies;
};

// Feeds `input` cut at each of `cuts` (offsets, ascending).
Result run(Telnet& t, std::string_view input, const std::vector<std::size_t>& cuts = {}) {
  Result r;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    t.feed(asSpan(input.substr(from, cut - from)), r.data, r.replies);
    from = cut;
  }
  t.feed(asSpan(input.substr(from)), r.data, r.replies);
  return r;
}

// Input to data and replies, from a fresh Telnet (no start), in the notation.
struct Case {
  const char* input;
  const char* data;
  const char* replies;
};

const Case cases[] = {
    // Data, with IAC IAC for 0xFF.
    {"'abc'", "'abc'", ""},
    {"'a' IAC IAC 'b' IAC IAC IAC IAC", "'a' 0xFF 'b' 0xFF 0xFF", ""},
    {"0xC3 IAC NOP 0xA9", "0xC3 0xA9", ""},  // a command inside a UTF-8 character
    // Line ends: CR NUL and CR LF are CR; a lone CR stays; a NUL alone passes.
    {"'ls' CR NUL 'a' CR LF", "'ls' CR 'a' CR", ""},
    {"CR 'a' CR CR LF LF", "CR 'a' CR CR LF", ""},
    {"CR IAC IAC NUL", "CR 0xFF NUL", ""},
    {"NUL 'a' LF", "NUL 'a' LF", ""},
    {"CR IAC NOP LF", "CR", ""},  // a command between CR and LF does not part them
    // Commands that take no action are stripped, as is IAC with a byte that
    // is no command.
    {"'a' IAC NOP IAC DM IAC BRK IAC IP IAC AO IAC AYT IAC EC IAC EL IAC GA IAC SE 'b'", "'a' 'b'", ""},
    {"IAC 'A' 'b' IAC 0x00 IAC 0xEF", "'b'", ""},
    // Options we do: ECHO and SGA on our side, SGA and NAWS on the peer's.
    {"IAC DO ECHO IAC DO SGA IAC WILL SGA IAC WILL NAWS", "", "IAC WILL ECHO IAC WILL SGA IAC DO SGA IAC DO NAWS"},
    // A request that changes nothing gets no answer.
    {"IAC DO ECHO IAC DO ECHO IAC WILL NAWS IAC WILL NAWS", "", "IAC WILL ECHO IAC DO NAWS"},
    {"IAC DONT ECHO IAC WONT SGA IAC WONT NAWS IAC DONT SGA", "", ""},
    // Turned off once on: acknowledged, and on again.
    {"IAC DO ECHO IAC DONT ECHO IAC DO ECHO", "", "IAC WILL ECHO IAC WONT ECHO IAC WILL ECHO"},
    {"IAC WILL NAWS IAC WONT NAWS IAC WONT NAWS", "", "IAC DO NAWS IAC DONT NAWS"},
    // Everything else is refused, the peer's ECHO and our NAWS among them,
    // every time it is asked; turning it off needs no answer.
    {"IAC WILL ECHO IAC DO NAWS IAC DO 0x18 IAC WILL 0x18 IAC DO 0x00 IAC WILL IAC", "",
     "IAC DONT ECHO IAC WONT NAWS IAC WONT 0x18 IAC DONT 0x18 IAC WONT 0x00 IAC DONT IAC"},
    {"IAC DO 0x27 IAC DO 0x27", "", "IAC WONT 0x27 IAC WONT 0x27"},
    {"IAC WONT 0x18 IAC DONT 0x18 IAC DONT ECHO", "", ""},
    // Subnegotiation of an unknown option is skipped, IAC IAC inside it too.
    {"'a' IAC SB 0x18 0x01 IAC SE 'b'", "'a' 'b'", ""},
    {"IAC SB 0x18 IAC IAC 'x' IAC SE 'b' IAC SB IAC SE", "'b'", ""},
    {"IAC SB IAC IAC SE 'x' IAC SE", "", ""},  // option 255, and an SE without IAC inside
    // An IAC inside one that is neither IAC nor SE ends it, as a command.
    {"IAC SB 0x18 'junk' IAC DO ECHO 'b'", "'b'", "IAC WILL ECHO"},
    {"IAC SB 0x18 'junk' IAC NOP 'b'", "'b'", ""},
    {"IAC SB 0x18 IAC SB 0x18 IAC SE 'b'", "'b'", ""},
};

// Every case gives the same whole, cut at any one point, and a byte at a time.
TEST(Telnet, InputGivesDataAndRepliesHoweverItIsCut) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string input = bytes(c.input);
    const std::string data = bytes(c.data), replies = bytes(c.replies);
    {
      Telnet t;
      const Result r = run(t, input);
      EXPECT_EQ(hex(r.data), hex(data));
      EXPECT_EQ(hex(r.replies), hex(replies));
      EXPECT_FALSE(t.inSequence());
    }
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      SCOPED_TRACE(cut);
      Telnet t;
      const Result r = run(t, input, {cut});
      EXPECT_EQ(hex(r.data), hex(data));
      EXPECT_EQ(hex(r.replies), hex(replies));
    }
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < input.size(); ++i) everyByte.push_back(i);
    Telnet t;
    const Result r = run(t, input, everyByte);
    EXPECT_EQ(hex(r.data), hex(data));
    EXPECT_EQ(hex(r.replies), hex(replies));
  }
}

TEST(Telnet, StartOffersEchoAndSgaAndAsksForNawsOnce) {
  Telnet t;
  std::string replies;
  t.start(replies);
  EXPECT_EQ(hex(replies), hex(bytes("IAC WILL ECHO IAC WILL SGA IAC DO NAWS")));
  replies.clear();
  t.start(replies);
  EXPECT_EQ(replies, "");
  // The peer's agreement settles our requests without an answer.
  const Result r = run(t, bytes("IAC DO ECHO IAC DO SGA IAC WILL NAWS"));
  EXPECT_EQ(r.replies, "");
  EXPECT_TRUE(t.echoing());
  EXPECT_TRUE(t.nawsOn());

  // A peer that asked first gets no second offer.
  Telnet asked;
  run(asked, bytes("IAC DO ECHO"));
  replies.clear();
  asked.start(replies);
  EXPECT_EQ(hex(replies), hex(bytes("IAC WILL SGA IAC DO NAWS")));
}

// What Debian's telnet sent, its window 100x30 and then 132x40, with "hi"
// and "ok" typed, each with Enter, after our opening bytes (captured).
TEST(Telnet, ARealClientsSessionGivesItsLinesAndWidths) {
  const std::string session = bytes(
      "0xff 0xfd 0x01 0xff 0xfd 0x03 0xff 0xfb 0x1f 0xff 0xfa 0x1f 0x00 0x64 0x00 0x1e "
      "0xff 0xf0 0x68 0x69 0x0d 0x00 0xff 0xfa 0x1f 0x00 0x84 0x00 0x28 0xff 0xf0 0x6f "
      "0x6b 0x0d 0x00");
  Telnet t;
  std::string replies;
  t.start(replies);
  EXPECT_EQ(t.width(), 0);  // unknown before NAWS
  Result r;
  const std::size_t firstLine = session.find("hi");
  t.feed(asSpan(std::string_view(session).substr(0, firstLine)), r.data, r.replies);
  EXPECT_EQ(t.width(), 100);
  EXPECT_EQ(t.height(), 30);
  EXPECT_TRUE(t.takeSizeChange());
  EXPECT_FALSE(t.takeSizeChange());
  t.feed(asSpan(std::string_view(session).substr(firstLine)), r.data, r.replies);
  EXPECT_EQ(hex(r.data), hex("hi\rok\r"));
  EXPECT_EQ(r.replies, "");
  EXPECT_EQ(t.width(), 132);
  EXPECT_EQ(t.height(), 40);
  EXPECT_TRUE(t.takeSizeChange());
  EXPECT_TRUE(t.echoing());
}

struct NawsCase {
  const char* sb;  // what stands between IAC SB NAWS and IAC SE
  std::uint16_t width, height;
};

TEST(Telnet, NawsSetsTheSize) {
  const NawsCase naws[] = {
      {"0x00 0x50 0x00 0x18", 80, 24},
      {"0x00 IAC IAC 0x00 0x18", 255, 24},       // 0xFF doubled inside
      {"IAC IAC 0x00 0x00 IAC IAC", 4096, 255},  // absurd: cut to MaxSize
      {"IAC IAC IAC IAC IAC IAC IAC IAC", 4096, 4096},
      {"0x01 0x00 0x00 0x01", 256, 1},
      {"0x00 0x00 0x00 0x00", 0, 0},  // unknown again
      // Too short or too long: ignored, the size before kept.
      {"0x00 0x50 0x00", 7, 7},
      {"0x00 0x50 0x00 0x18 0x00", 7, 7},
  };
  for (const NawsCase& c : naws) {
    SCOPED_TRACE(c.sb);
    Telnet t;
    run(t, bytes("IAC WILL NAWS IAC SB NAWS 0x00 0x07 0x00 0x07 IAC SE"));
    EXPECT_TRUE(t.takeSizeChange());
    const Result r = run(t, bytes(std::string("IAC SB NAWS ") + c.sb + " IAC SE 'x'"));
    EXPECT_EQ(r.data, "x");
    EXPECT_EQ(t.width(), c.width);
    EXPECT_EQ(t.height(), c.height);
    EXPECT_EQ(t.takeSizeChange(), c.width != 7 || c.height != 7);
  }
}

TEST(Telnet, NawsCountsOnlyWhileOn) {
  Telnet before;  // the peer never agreed
  run(before, bytes("IAC SB NAWS 0x00 0x50 0x00 0x18 IAC SE"));
  EXPECT_EQ(before.width(), 0);
  EXPECT_FALSE(before.takeSizeChange());

  Telnet refused;
  std::string replies;
  refused.start(replies);
  const Result r = run(refused, bytes("IAC WONT NAWS IAC SB NAWS 0x00 0x50 0x00 0x18 IAC SE"));
  EXPECT_EQ(r.replies, "");  // the refusal settles the request
  EXPECT_FALSE(refused.nawsOn());
  EXPECT_EQ(refused.width(), 0);
}

// A peer that answers every WILL with DO and every DO with WILL (and each
// WONT with DONT, each DONT with WONT), however the talk starts.
TEST(Telnet, NegotiationWithAnAgreeingPeerSettles) {
  auto peerAnswer = [](std::string_view replies) {
    std::string answer;
    for (std::size_t i = 0; i + 2 < replies.size(); i += 3) {
      const auto verb = static_cast<unsigned char>(replies[i + 1]);
      const unsigned char mirrored = verb == Telnet::Will   ? Telnet::Do
                                     : verb == Telnet::Do   ? Telnet::Will
                                     : verb == Telnet::Wont ? Telnet::Dont
                                                            : Telnet::Wont;
      answer += {static_cast<char>(Telnet::Iac), static_cast<char>(mirrored), replies[i + 2]};
    }
    return answer;
  };
  // The peer asks for every option on both sides, or refuses every one.
  auto opening = [](unsigned char ours, unsigned char its) {
    std::string r;
    for (int option = 0; option < 256; ++option)
      for (unsigned char verb : {ours, its})
        r += {static_cast<char>(Telnet::Iac), static_cast<char>(verb), static_cast<char>(option)};
    return r;
  };
  for (int variant = 0; variant < 4; ++variant) {
    const bool started = variant % 2 == 1;
    const std::string asks = variant < 2 ? opening(Telnet::Will, Telnet::Do) : opening(Telnet::Wont, Telnet::Dont);
    SCOPED_TRACE(variant);
    Telnet t;
    std::string replies;
    if (started) t.start(replies);
    std::string data, answers;
    t.feed(asSpan(asks), data, answers);
    replies += answers;
    int rounds = 0;
    while (!replies.empty() && rounds < 10) {
      ASSERT_EQ(replies.size() % 3, 0u);
      const std::string answer = peerAnswer(replies);
      replies.clear();
      t.feed(asSpan(answer), data, replies);
      ++rounds;
    }
    EXPECT_EQ(replies, "");
    EXPECT_LE(rounds, 2);  // our offers cross the peer's refusals, then are agreed
    EXPECT_EQ(data, "");
  }
}

TEST(Telnet, AnOverlongSubnegotiationIsBoundedAndSkipped) {
  Telnet t;
  Result r;
  std::string start = bytes("'a' IAC SB NAWS 0x00 0x50 0x00 0x18");
  t.feed(asSpan(start), r.data, r.replies);
  const std::string filler(100000, 'x');
  t.feed(asSpan(filler), r.data, r.replies);
  EXPECT_LE(t.held(), Telnet::MaxSubnegotiation);
  t.feed(asSpan(bytes("IAC SE 'b'")), r.data, r.replies);
  EXPECT_EQ(r.data, "ab");
  EXPECT_EQ(t.width(), 0);
  EXPECT_EQ(t.held(), 0u);
  EXPECT_FALSE(t.inSequence());
}

// Random bytes, in random pieces: what is held stays bounded, and after
// NUL IAC SE (which ends whatever sequence is open) a line gets through.
TEST(Telnet, GarbageStaysBoundedAndLetsTheNextLineThrough) {
  std::mt19937 rng(27);
  for (int round = 0; round < 50; ++round) {
    Telnet t;
    std::string data, replies;
    std::size_t fed = 0;
    // Dense in IAC and commands half the time, uniform the rest.
    const bool dense = round % 2 == 0;
    for (int piece = 0; piece < 200; ++piece) {
      std::string bytesIn(rng() % 64, '\0');
      for (char& c : bytesIn) {
        const unsigned v = rng();
        c = static_cast<char>(dense && v % 3 != 0 ? 0xF0 + (v >> 8) % 16 : v >> 8);
      }
      fed += bytesIn.size();
      t.feed(asSpan(bytesIn), data, replies);
      ASSERT_LE(t.held(), Telnet::MaxSubnegotiation);
    }
    EXPECT_LE(data.size(), fed);
    EXPECT_EQ(replies.size() % 3, 0u);
    const std::size_t before = data.size();
    t.feed(asSpan(bytes("NUL IAC SE 'line' CR LF")), data, replies);
    EXPECT_FALSE(t.inSequence());
    EXPECT_EQ(data.substr(data.size() - 5), "line\r");
    EXPECT_LE(data.size() - before, 6u);  // at most the NUL besides
  }
}

TEST(Telnet, EscapeDoublesEveryFF) {
  std::string out = "k";
  Telnet::escape(bytes("'a' 0xFF 0xFF 'b' 0xFE CR LF 0xFF"), out);
  EXPECT_EQ(hex(out), hex(bytes("'ka' 0xFF 0xFF 0xFF 0xFF 'b' 0xFE CR LF 0xFF 0xFF")));
  // What is escaped comes back as it was.
  Telnet t;
  const std::string text = bytes("'x' 0xFF CR 0xFF IAC");
  std::string escaped;
  Telnet::escape(text, escaped);
  EXPECT_EQ(hex(run(t, escaped).data), hex(text));
}

}  // namespace

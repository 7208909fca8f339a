// The key decoder: what the program receives for the bytes terminals send.
#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krt {
namespace {

using namespace keys;

std::vector<Key> DecodeAll(KeyDecoder& decoder, long nowMs) {
  std::vector<Key> result;
  while (const auto key = decoder.Next(nowMs)) result.push_back(*key);
  return result;
}

// Bytes that arrive together, decoded long after the escape delay.
std::vector<Key> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes, 0);
  return DecodeAll(decoder, 1000);
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<Key> keys;
};

TEST(KeyDecoder, MapsTerminalBytesToConsoleKeys) {
  const Key aUmlaut{0x84};
  const std::vector<Case> cases = {
      {"F1 xterm", "\x1bOP", {kF1}},
      {"F1 vt220", "\x1b[11~", {kF1}},
      {"F1 linux console", "\x1b[[A", {kF1}},
      {"F1 with shift", "\x1b[1;2P", {kF1}},
      {"F4 xterm", "\x1bOS", {Function(4)}},
      {"F5", "\x1b[15~", {Function(5)}},
      {"F6", "\x1b[17~", {Function(6)}},
      {"F10", "\x1b[21~", {Function(10)}},
      {"F5 linux console", "\x1b[[E", {Function(5)}},
      {"Up", "\x1b[A", {kUp}},
      {"Down application mode", "\x1bOB", {kDown}},
      {"Right with ctrl", "\x1b[1;5C", {kRight}},
      {"Left", "\x1b[D", {kLeft}},
      {"Home", "\x1b[H", {kHome}},
      {"Home vt", "\x1b[1~", {kHome}},
      {"End", "\x1bOF", {kEnd}},
      {"End vt", "\x1b[4~", {kEnd}},
      {"PgUp", "\x1b[5~", {kPageUp}},
      {"PgDn", "\x1b[6~", {kPageDown}},
      {"Ins", "\x1b[2~", {kInsert}},
      {"Del", "\x1b[3~", {kDelete}},
      {"Enter CR", "\r", {kEnter}},
      {"Enter LF", "\n", {kEnter}},
      {"keypad Enter", "\x1bOM", {kEnter}},
      {"Backspace DEL", "\x7f", {kBackspace}},
      {"Backspace BS", "\b", {kBackspace}},
      {"letters and digits", "jn;H7", {Char('j'), Char('n'), Char(';'), Char('H'), Char('7')}},
      {"umlauts",
       "äöüÄÖÜß",
       {aUmlaut, Key{0x94}, Key{0x81}, Key{0x8E}, Key{0x99}, Key{0x9A}, Key{0xE1}}},
      {"accented e", "é", {Key{0x82}}},
      {"euro sign has no byte", "€", {}},
      {"euro sign between letters", "a€b", {Char('a'), Char('b')}},
      {"glyph of a control byte is no key", "♪↑⌂", {}},
      {"NUL ignored", std::string("\0x", 2), {Char('x')}},
      {"invalid UTF-8 dropped", "\xff\xc3(x", {Char('('), Char('x')}},
      {"overlong UTF-8 dropped", "\xc0\xaf\xe0\x80\xafz", {Char('z')}},
      {"unknown sequence dropped", "\x1b[99~x", {Char('x')}},
      {"bracketed paste marker dropped", "\x1b[200~a", {Char('a')}},
      {"Esc before a sequence", "\x1b\x1b[A", {kEscape, kUp}},
      {"Esc before a letter", "\x1bx", {kEscape, Char('x')}},
      {"Esc then broken sequence", "\x1b[\x01", {kEscape, Char('['), Key{1}}},
      {"several keys at once", "\x1b[B\x1b[Bä\r", {kDown, kDown, aUmlaut, kEnter}},
      {"X10 mouse report dropped", "\x1b[M !!x", {Char('x')}},
      {"X10 mouse report with bytes from 0x80",
       "\x1b[M\xe0\xff\xc3"
       "a",
       {Char('a')}},
      {"X10 mouse report with Esc inside",
       "\x1b[M\x1b\x1b\x1b"
       "b",
       {Char('b')}},
      {"SGR mouse report dropped", "\x1b[<0;10;5Mc", {Char('c')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

TEST(KeyDecoder, MouseReportSplitWithinTheDelayIsDroppedWhole) {
  KeyDecoder decoder(25);
  decoder.Feed("\x1b[M", 0);
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed(" !", 10);
  EXPECT_FALSE(decoder.Next(20));
  decoder.Feed("!z", 20);
  EXPECT_EQ(DecodeAll(decoder, 20), std::vector<Key>{Char('z')});
}

// A terminal in a Latin-1 locale sends one byte per character; the reader the terminal edge
// passes in says what each byte is.
utf8::Decoded ReadLatin1(std::string_view bytes) {
  return utf8::Decoded{utf8::Status::kCharacter, static_cast<unsigned char>(bytes[0]), 1};
}

TEST(KeyDecoder, ReadsCharactersInTheCharacterSetItIsGiven) {
  struct ReaderCase {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;
  };
  const std::vector<ReaderCase> cases = {
      {"umlaut", "M\xfcller", {Char('M'), Key{0x81}, Char('l'), Char('l'), Char('e'), Char('r')}},
      {"sharp s and capital umlaut", "\xdf\xc4", {Key{0xE1}, Key{0x8E}}},
      {"UTF-8 bytes are two Latin-1 characters", "\xc3\xbc", {Key{0xAC}}},  // Ã has no byte; ¼
      {"currency sign has no byte", "\xa4x", {Char('x')}},
      {"C1 controls are no keys",
       "\x85\x9b"
       "A",
       {Char('A')}},
      {"sequences still decoded", "\x1b[A\xf6", {kUp, Key{0x94}}},
  };
  for (const ReaderCase& c : cases) {
    KeyDecoder decoder(25, ReadLatin1);
    decoder.Feed(c.bytes, 0);
    EXPECT_EQ(DecodeAll(decoder, 1000), c.keys) << c.name;
  }
}

TEST(KeyDecoder, EscAloneIsAKeyOnlyAfterTheDelay) {
  KeyDecoder decoder(25);
  decoder.Feed("\x1b", 100);
  EXPECT_FALSE(decoder.Next(100));
  EXPECT_EQ(decoder.MillisecondsUntilDecided(110), 15);
  EXPECT_FALSE(decoder.Next(124));
  EXPECT_EQ(decoder.Next(125), kEscape);
  EXPECT_FALSE(decoder.MillisecondsUntilDecided(125));
  EXPECT_FALSE(decoder.Next(1000));
}

TEST(KeyDecoder, SequenceSplitWithinTheDelayIsOneKey) {
  KeyDecoder decoder(25);
  decoder.Feed("\x1b", 0);
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed("[", 20);
  EXPECT_FALSE(decoder.Next(40));  // the delay counts from the last byte
  decoder.Feed("1;5", 40);
  decoder.Feed("A", 60);
  EXPECT_EQ(DecodeAll(decoder, 60), std::vector<Key>{kUp});
}

TEST(KeyDecoder, SequenceCutByTheDelayGivesEscAndItsBytes) {
  KeyDecoder decoder(25);
  decoder.Feed("\x1b[", 0);
  EXPECT_EQ(DecodeAll(decoder, 30), (std::vector<Key>{kEscape, Char('[')}));
}

TEST(KeyDecoder, CharacterSplitAcrossReadsWaitsForItsLastByte) {
  KeyDecoder decoder(25);
  decoder.Feed("\xc3", 0);
  EXPECT_FALSE(decoder.Next(500));
  EXPECT_FALSE(decoder.MillisecondsUntilDecided(500));  // nothing to time out
  decoder.Feed("\xbc", 600);
  EXPECT_EQ(decoder.Next(600), Key{0x81});
}

TEST(KeyDecoder, ZeroDelayDecidesEscAtOnce) {
  KeyDecoder decoder(0);
  decoder.Feed("\x1b", 5);
  EXPECT_EQ(decoder.Next(5), kEscape);
}

// Every key of the tables arrives as its sequence: after CSI and SS3 for a final byte, as
// "CSI number ~" for a number; no entry hides another.
TEST(KeyDecoder, EveryKeyOfTheTablesIsDecoded) {
  for (const auto& [final, key] : kKeysOfFinal) {
    EXPECT_EQ(Decode(std::string("\x1b[") + final), std::vector<Key>{key}) << "CSI " << final;
    EXPECT_EQ(Decode(std::string("\x1bO") + final), std::vector<Key>{key}) << "SS3 " << final;
    EXPECT_EQ(Decode(std::string("\x1b[1;2") + final), std::vector<Key>{key}) << "with shift";
  }
  for (const auto& [number, key] : kKeysOfNumber) {
    EXPECT_EQ(Decode("\x1b[" + std::to_string(number) + "~"), std::vector<Key>{key})
        << "CSI " << number << " ~";
  }
}

// Reports and pasted escape sequences of any length are dropped whole: not one byte of their
// tails is typed, in one piece or in the pieces a terminal's reads deliver.
TEST(KeyDecoder, LongSequencesAreDroppedWhole) {
  const std::string tenKb(10000, '1');
  const std::string text(10000, 'a');
  const std::vector<Case> cases = {
      {"long CSI", "\x1b[" + tenKb + "~x", {Char('x')}},
      {"long CSI with intermediates", "\x1b[" + tenKb + "  " + tenKb + "qx", {Char('x')}},
      {"long CSI cut by another key", "\x1b[" + tenKb + "\x1b[Ax", {kUp, Char('x')}},
      {"OSC ended by BEL", "\x1b]52;c;" + text + "\ax", {Char('x')}},
      {"OSC ended by ST", "\x1b]0;" + text + "\x1b\\x", {Char('x')}},
      {"DCS ended by ST", "\x1bP1$r" + text + "\x1b\\x", {Char('x')}},
      {"APC, PM and SOS", "\x1b_a\x1b\\\x1b^b\x1b\\\x1bXc\x1b\\x", {Char('x')}},
      {"string cancelled by CAN", "\x1bP" + text + "\x18x", {Char('x')}},
      {"string cut by a key", "\x1b]" + text + "\x1b[By", {kDown, Char('y')}},
      {"string with UTF-8 and controls inside", "\x1b]2;äö\r\n\x1b\\z", {Char('z')}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (std::size_t at = 0; at < c.bytes.size(); at += 256) {
      decoder.Feed(std::string_view(c.bytes).substr(at, 256), 0);
      const std::vector<Key> read = DecodeAll(decoder, 0);
      keys.insert(keys.end(), read.begin(), read.end());
    }
    const std::vector<Key> rest = DecodeAll(decoder, 1000);
    keys.insert(keys.end(), rest.begin(), rest.end());
    EXPECT_EQ(keys, c.keys) << c.name << ", in reads of 256 bytes";
  }
}

// Esc and a capital P typed quickly (P moves the menu bar) are two keys: the introducer of a
// string counts only when more of the string follows within the escape delay.
TEST(KeyDecoder, EscBeforeAStringIntroducerAloneIsTwoKeys) {
  for (const char introducer : std::string("PX]^_")) {
    EXPECT_EQ(Decode(std::string("\x1b") + introducer),
              (std::vector<Key>{kEscape, Char(introducer)}))
        << introducer;
  }
  KeyDecoder decoder(25);
  decoder.Feed("\x1bP", 0);
  EXPECT_FALSE(decoder.Next(10));
  decoder.Feed("1$r" + std::string(1000, 'a') + "\x1b\\x", 20);
  EXPECT_EQ(DecodeAll(decoder, 20), std::vector<Key>{Char('x')});
}

// An Esc inside a control string ends it; alone, it is the Esc key once the delay has passed,
// so a string that never ends cannot swallow the keys after it.
TEST(KeyDecoder, EscEndsAnUnterminatedString) {
  KeyDecoder decoder(25);
  decoder.Feed("\x1b]0;title", 0);
  EXPECT_FALSE(decoder.Next(100));
  decoder.Feed("\x1b", 200);
  EXPECT_FALSE(decoder.Next(210));
  EXPECT_EQ(decoder.Next(225), kEscape);
  decoder.Feed("n", 300);
  EXPECT_EQ(decoder.Next(300), Char('n'));
}

}  // namespace
}  // namespace krt

// Inputs read piece by piece give what the whole-file readers give: the same addresses, and
// the same messages at the same lines, wherever the pieces are cut.
#include "krt_convert/import_stream.h"

#include <gtest/gtest.h>

#include "krt_convert/csv.h"
#include "krt_convert/vcard.h"
#include "tools/convert_test_support.h"

namespace krt::convert {
namespace {

// What an input gave, in the order given: addresses with their lines, then the messages.
struct Outcome {
  std::vector<Texts> addresses;
  std::vector<int> lines;
  std::vector<std::pair<int, std::string>> skipped, notices;
  std::optional<std::pair<int, std::string>> error;
  bool operator==(const Outcome&) const = default;
};

std::vector<Texts> Fitted(const std::vector<ImportedAddress>& addresses) {
  AddressTable table;
  FitAddresses(addresses, table);
  return AddressesOf(table);
}

Outcome Whole(const ParsedInput& parsed) {
  Outcome outcome;
  if (parsed.error) outcome.error = {parsed.error->line, parsed.error->message};
  outcome.addresses = Fitted(parsed.addresses);
  for (const auto& address : parsed.addresses) outcome.lines.push_back(address.line);
  for (const auto& m : parsed.skipped) outcome.skipped.emplace_back(m.line, m.message);
  for (const auto& m : parsed.notices) outcome.notices.emplace_back(m.line, m.message);
  return outcome;
}

using StreamMaker = std::unique_ptr<ImportStream> (*)(ImportEvents);

Outcome InPieces(std::string_view input, std::size_t piece, StreamMaker make = VcardStream) {
  std::vector<ImportedAddress> addresses;
  Outcome outcome;
  auto stream = make(
      ImportEvents{[&](ImportedAddress address) { addresses.push_back(std::move(address)); },
                   [&](const InputError& m) { outcome.skipped.emplace_back(m.line, m.message); },
                   [&](const InputError& m) { outcome.notices.emplace_back(m.line, m.message); }});
  for (std::size_t at = 0; at < input.size(); at += piece) {
    if (!stream->Feed(input.substr(at, piece))) break;
  }
  if (auto error = stream->Finish()) {
    outcome.error = {error->line, error->message};
    addresses.clear();
  }
  outcome.addresses = Fitted(addresses);
  for (const auto& address : addresses) outcome.lines.push_back(address.line);
  return outcome;
}

std::string NulsBetween(int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += std::string("\0a", 2);
  return text;
}

std::string UnicodeCards() {
  std::string cards;
  for (int k = 0; k < 20; ++k) {
    cards +=
        "BEGIN:VCARD\r\nN:M\u00FCller " + std::to_string(k) + ";\U0001F600;;;\r\nEND:VCARD\r\n";
  }
  return cards;
}

TEST(VcardStreamTest, GivesWhatTheWholeFileGives) {
  const std::vector<std::string> inputs = {
      // Lines outside the cards before, between and after them; a trailing blank on BEGIN; a
      // folded line; a card in an unknown character set; CR alone, LF alone and CR LF.
      "\xEF\xBB\xBFvorweg\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\n"
      "TEL:0711\r\n 123\r\nEND:VCARD\r\nzwischen\r\n\r\nbegin:vcard \rVERSION:2.1\r"
      "N;CHARSET=X-KLINGON:Qapla;;;;\rEND:VCARD\rBEGIN:VCARD\nVERSION:4.0\nFN:Eva Schulz\n"
      "ADR:;;Weg 1;Ulm;;89073;\nkeine Eigenschaft\nEND:VCARD\nnachher\n",
      // A card inside a card, and a last card that does not end.
      "BEGIN:VCARD\r\nN:A;;;;\r\nBEGIN:VCARD\r\nN:B;;;;\r\nEND:VCARD\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nN:C;;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:D;;;;\r\n",
      // BEGIN:VCARD with a line folded onto it, or after a soft line break, is none (found by
      // the fuzz target).
      "BEGIN:VCARD\r\n HARS=X;;;\r\nN:A;;;;\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nNOTE;ENCODING=QUOTED-PRINTABLE:a=\r\nBEGIN:VCARD\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nN:B;;;;\r\nEND:VCARD\r\n",
      // END:VCARD folded onto the line before it is none either, and a BEGIN with a line
      // folded onto it is still a BEGIN (found by the fuzz target).
      "BEGIN:VCARD\nBEGIN:\n END:VCARD\rBEGIN:VCARD\r",
      "BEGIN:VCARD\rAGENT:\nBEGIN:\n \nEND:VCARD\rBEGIN:VCARD\r",
      "BEGIN:VCARD\r\nAGENT:\r\nBEG\r\n IN:VCARD\r\nN:X;;;;\r\nEND:VCARD\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nN:Y;;;;\r\nEND:VCARD\r\n",
      "BEGIN:VCARD\r\nN:A;;;;\r\nNOTE:x\r\n\tEND:VCARD\r\nBEGIN:VCARD\r\nN:B;;;;\r\n"
      "END:VCARD\r\n",
      // BEGIN of another part (here a misspelt one) inside a card, which only END:VCARD ends.
      "BEGIN:VCARD\r\n:\r\nBEGIN:VCRAD\r\nN:X;;;;\r\nEND:VCARD\r\nORG:F\nAGENT:\r\n"
      "BEGIN:VCARD\r\nN:Y;;;;\r\nEND:VCARD\r\nEND:VCARD\r\n",
      // UTF-16 with and without its mark, longer than the bytes that tell it, with a
      // character beyond 16 bits and an odd byte at the end.
      Utf16(UnicodeCards(), true),
      Utf16(UnicodeCards(), false).substr(2) + "x",
      // A later card that, converted, holds a zero byte in every other place: read as the
      // whole file reads it, not taken for UTF-16 once more (found by the fuzz target).
      Utf16("BEGIN:VCARD\r\nN:A;;;;\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:" + NulsBetween(60) +
                ";;;;\r\nEND:VCARD\r\n",
            true),
      // No card at all; an empty file.
      "Name,Vorname\r\nA,B\r\n",
      "",
  };
  for (const std::string& input : inputs) {
    const Outcome whole = Whole(ParseVcard(input));
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{13}, input.size() + 1}) {
      EXPECT_EQ(InPieces(input, piece), whole) << "piece " << piece << ":\n" << input;
    }
  }
}

// A file longer than the start that decides its character set and separator: plain ASCII
// there, with a "ü" cut by the start's end, then a row in windows-1252, one in UTF-8, a quoted
// field with line breaks and a field of 100 000 bytes.
std::string LongCsv() {
  std::string csv = "Name,Vorname,Notiz\r\n";
  while (csv.size() < 64 * 1024 - 40) csv += "Meier,Anna,\r\n";
  csv += std::string(64 * 1024 - 3 - csv.size(), 'x') + ",M\xC3\xBC,\r\n";
  csv += "M\xFCller,J\xFCrgen,\r\nM\xC3\xBCller,\"J\xC3\xBCrgen\r\nKarl\",\r\n";
  csv += "Weit," + std::string(100'000, 'y') + ",\r\nSchulz,Eva,z\r\n";
  return csv;
}

TEST(CsvStreamTest, GivesWhatTheWholeFileGives) {
  const std::vector<std::string> inputs = {
      // A byte-order mark; CR LF, CR and LF; a quoted field with line breaks and doubled
      // quotes; an empty line; a row with a field too many; text after a closing quote; a
      // column of no meaning with text.
      "\xEF\xBB\xBFName,Vorname,Notiz\r\nM\xC3\xBCller,\"J\"\"\r\nK\",a\r\rB,C\n\n"
      "D,E,f,g\r\n\"F\"x,G\r\nH,\"I\r\n",
      "sep=;;\r\nName;Vorname\r\nA,B;C\r\nD",
      "Name\tTelefon\nA\t1\n",
      "M\xFCller;Vorname\nM\xFCller;J\xFCrgen\n",  // windows-1252, no known column
      "Name;Vorname\nM\xFCller;J\xFCrgen\n",
      Utf16("Name;Vorname\r\nMüller;Jürgen\r\n", true),
      Utf16("Name;Vorname\r\nMüller;Jürgen\r\n", false).substr(2),
      Utf16("Name;Vorname\r\nM\U0001F600ller;J\r\n", true) + "\x3D",  // a byte short
      LongCsv(),
      "",
  };
  for (const std::string& input : inputs) {
    const Outcome whole = Whole(ParseCsv(input));
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{2}, std::size_t{13}, std::size_t{4096}, input.size() + 1}) {
      EXPECT_EQ(InPieces(input, piece, CsvStream), whole) << "piece " << piece << ":\n"
                                                          << input.substr(0, 200);
    }
  }
}

// Beyond its start, a row that is no UTF-8 is read as windows-1252, a UTF-8 row as UTF-8; a
// huge field is cut, and the lines stay the file's own.
TEST(CsvStreamTest, ReadsRowsAfterTheStartInTheirOwnCharacterSet) {
  const ParsedInput parsed = ParseCsv(LongCsv());
  ASSERT_FALSE(parsed.error);
  ASSERT_GE(parsed.addresses.size(), 5u);
  const auto last = parsed.addresses.end() - 5;
  const Outcome tail = Whole(ParsedInput{{last, parsed.addresses.end()}, {}, {}, {}});
  EXPECT_EQ(tail.addresses, (std::vector<Texts>{{std::string(30, 'x'), "Mü", "", "", ""},
                                                {"Müller", "Jürgen", "", "", ""},
                                                {"Müller", "Jürgen Karl", "", "", ""},
                                                {"Weit", std::string(30, 'y'), "", "", ""},
                                                {"Schulz", "Eva", "", "", ""}}));
  const int lines = static_cast<int>(parsed.addresses.size()) + 1;
  EXPECT_EQ(tail.lines, (std::vector<int>{lines - 4, lines - 3, lines - 2, lines, lines + 1}));
  EXPECT_EQ(parsed.notices.size(), 1u);  // "Notiz", named once
}

}  // namespace
}  // namespace krt::convert

// Inputs read piece by piece give what the whole-file readers give: the same addresses, and
// the same messages at the same lines, wherever the pieces are cut.
#include "krt_convert/import_stream.h"

#include <gtest/gtest.h>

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

Outcome InPieces(std::string_view input, std::size_t piece) {
  std::vector<ImportedAddress> addresses;
  Outcome outcome;
  auto stream = VcardStream(
      ImportEvents{[&](ImportedAddress address) { addresses.push_back(std::move(address)); },
                   [&](const InputError& m) { outcome.skipped.emplace_back(m.line, m.message); },
                   [&](const InputError& m) { outcome.notices.emplace_back(m.line, m.message); }});
  for (std::size_t at = 0; at < input.size(); at += piece) {
    EXPECT_TRUE(stream->Feed(input.substr(at, piece)));
  }
  if (auto error = stream->Finish()) {
    outcome.error = {error->line, error->message};
    addresses.clear();
  }
  outcome.addresses = Fitted(addresses);
  for (const auto& address : addresses) outcome.lines.push_back(address.line);
  return outcome;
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
      // BEGIN of another part (here a misspelt one) inside a card, which only END:VCARD ends.
      "BEGIN:VCARD\r\n:\r\nBEGIN:VCRAD\r\nN:X;;;;\r\nEND:VCARD\r\nORG:F\nAGENT:\r\n"
      "BEGIN:VCARD\r\nN:Y;;;;\r\nEND:VCARD\r\nEND:VCARD\r\n",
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

TEST(VcardStreamTest, UnicodeSixteenIsReadWhole) {
  const std::string input = Utf16("BEGIN:VCARD\r\nN:Müller;;;;\r\nEND:VCARD\r\n", true);
  EXPECT_EQ(InPieces(input, 3).addresses, (std::vector<Texts>{{"Müller", "", "", "", ""}}));
}

}  // namespace
}  // namespace krt::convert

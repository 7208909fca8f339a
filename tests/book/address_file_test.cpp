// The address file reader and writer: what a file's bytes give as a table, read whole or in
// pieces, the 400-address limit, and that writing then reading gives the same table back.
#include "book/address_file.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.h"

namespace krt {
namespace {

using Address = std::array<std::string, 5>;

// Copies the five texts of each record, numbered 1 to RecordCount, into plain arrays so a whole
// table can be compared with one EXPECT_EQ; an empty table gives an empty vector.
std::vector<Address> AddressesOf(const AddressTable& table) {
  std::vector<Address> addresses;
  for (int r = 1; r <= table.RecordCount(); ++r) {
    Address address;
    for (int k = 0; k < 5; ++k) address[k] = table.Address(r)[k];
    addresses.push_back(address);
  }
  return addresses;
}

// One reading case: `what` names it in the trace, `bytes` is the whole file and `expected` the
// addresses the reader must give, in order.
struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<Address> expected;
};

// Thirty characters, the longest text a field keeps; it marks where a longer line is cut and is
// also used whole as a line that must be kept entire.
const std::string kThirty = "123456789012345678901234567890";

// Shared by the whole-file test and the piecewise test, so both ways of reading must give the same
// table for every case. For example, the LF-only file is one line cut to 30 bytes: "Meier\n" is 6,
// "Hans\n" brings it to 11, "Weg 1\n" to 17 and "12345 Ort\n" to 27, so "012" fills it to 30.
// Seven CR LF lines give two addresses, the second holding F and G and three empty texts.
std::vector<ReadCase> ReadCases() {
  return {
      {"empty file", "", {}},
      {"first byte Ctrl-Z",
       "\x1a"
       "Meier\r\nHans\r\n",
       {}},
      {"five lines with CR LF",
       "Meier\r\nHans\r\nWeg 1\r\n12345 Ort\r\n0123\r\n",
       {{"Meier", "Hans", "Weg 1", "12345 Ort", "0123"}}},
      {"five lines, the last without a line end",
       "Meier\r\nHans\r\nWeg 1\r\n12345 Ort\r\n0123",
       {{"Meier", "Hans", "Weg 1", "12345 Ort", "0123"}}},
      {"five lines and one empty line give a second, empty address",
       "A\r\nB\r\nC\r\nD\r\nE\r\n\r\n",
       {{"A", "B", "C", "D", "E"}, {"", "", "", "", ""}}},
      {"seven lines",
       "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\n",
       {{"A", "B", "C", "D", "E"}, {"F", "G", "", "", ""}}},
      {"a 45-character line gives its first 30",
       kThirty + "ABCDEFGHIJKLMNO\r\nB\r\nC\r\nD\r\nE\r\n",
       {{kThirty, "B", "C", "D", "E"}}},
      {"exactly 30 characters", kThirty + "\r\nB\r\n", {{kThirty, "B", "", "", ""}}},
      {"CR LF LF: the second LF starts the next field",
       "A\r\n\nB\r\nC\r\nD\r\nE\r\n",
       {{"A", "\nB", "C", "D", "E"}}},
      {"CR alone ends a line", "A\rB\rC\rD\rE\r", {{"A", "B", "C", "D", "E"}}},
      {"LF-only line ends read as one line",
       "A\nB\nC\nD\nE\n",
       {{"A\nB\nC\nD\nE\n", "", "", "", ""}}},
      {"a long LF-only file gives its first 30 bytes",
       "Meier\nHans\nWeg 1\n12345 Ort\n0123\nSchulz\n",
       {{"Meier\nHans\nWeg 1\n12345 Ort\n012", "", "", "", ""}}},
      {"Ctrl-Z in a line ends the data there",
       "A\r\nMei\x1a"
       "er\r\nC\r\nD\r\nE\r\nF\r\n",
       {{"A", "Mei", "", "", ""}}},
      {"Ctrl-Z past the limit of a long line",
       kThirty + "XYZ\x1a"
                 "B\r\n",
       {{kThirty, "", "", "", ""}}},
      {"Ctrl-Z after a whole address",
       "A\r\nB\r\nC\r\nD\r\nE\r\n\x1a"
       "F\r\nG\r\n",
       {{"A", "B", "C", "D", "E"}}},
      {"blanks and code page 437 bytes are kept",
       "  M\x81ller \r\n\x84\x94\x81\x8e\x99\x9a\xe1\r\n\r\n \r\nE\r\n",
       {{"  M\x81ller ", "\x84\x94\x81\x8e\x99\x9a\xe1", "", " ", "E"}}},
  };
}

// Builds a file of `count` addresses, five CR LF lines each, whose texts name their own record and
// field: count 2 gives ten lines from "R1F1" to "R2F5". A count of 0 gives an empty file. Tests
// can check any record by its text.
std::string FileOfAddresses(int count) {
  std::string bytes;
  for (int r = 1; r <= count; ++r) {
    for (int k = 1; k <= 5; ++k) {
      bytes += 'R';
      bytes += std::to_string(r);
      bytes += 'F';
      bytes += std::to_string(k);
      bytes += "\r\n";
    }
  }
  return bytes;
}

// Every case has fewer than 400 addresses, so none may report truncation; the record count is
// checked on its own so that a wrong count shows plainly.
TEST(AddressFileReader, GivesTheTableTheFormatDescribes) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    const auto table = std::make_unique<AddressTable>();
    const AddressFileReading reading = ReadAddressFile(c.bytes, *table);
    EXPECT_FALSE(reading.truncated);
    EXPECT_EQ(table->RecordCount(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(AddressesOf(*table), c.expected);
  }
}

// The file read in pieces: byte by byte, and cut in two at every place (a CR LF, a long line or
// a Ctrl-Z split between two pieces).
std::vector<std::vector<std::string_view>> Piecings(std::string_view bytes) {
  std::vector<std::vector<std::string_view>> piecings;
  std::vector<std::string_view> single;
  // The byte-by-byte piecing; an empty file gives a piecing with no pieces at all.
  for (std::size_t i = 0; i < bytes.size(); ++i) single.push_back(bytes.substr(i, 1));
  piecings.push_back(single);
  // The cut runs up to and including the size, so the first and last splits each have an empty
  // piece: a file of n bytes gives n + 1 two-piece splits plus the byte-by-byte one.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    piecings.push_back({bytes.substr(0, cut), bytes.substr(cut)});
  }
  return piecings;
}

// Feeds the pieces in order as a caller would, then lets Finish fill a fresh table; the truncation
// flag comes back through the out-parameter.
std::vector<Address> ReadInPieces(const std::vector<std::string_view>& pieces, bool& truncated) {
  AddressFileReader reader;
  for (const std::string_view piece : pieces) {
    // A false return means the reader wants no more bytes, so the remaining pieces are never
    // passed.
    if (!reader.Feed(piece)) break;
  }
  const auto table = std::make_unique<AddressTable>();
  truncated = reader.Finish(*table).truncated;
  return AddressesOf(*table);
}

TEST(AddressFileReader, GivesTheSameTableForTheFileInAnyPieces) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.what);
    for (const auto& pieces : Piecings(c.bytes)) {
      bool truncated = true;
      EXPECT_EQ(ReadInPieces(pieces, truncated), c.expected) << pieces.size() << " pieces";
      EXPECT_FALSE(truncated);
    }
  }
}

// Feed alone must not touch the table: "Alt" stays until Finish replaces it with the fed file's
// single address.
TEST(AddressFileReader, LeavesTheTableAloneUntilTheFileEnds) {
  const auto table = std::make_unique<AddressTable>();
  ReadAddressFile("Alt\r\n", *table);
  AddressFileReader reader;
  EXPECT_TRUE(reader.Feed("Neu\r\nNina\r\n"));
  EXPECT_EQ(AddressesOf(*table), (std::vector<Address>{{"Alt", "", "", "", ""}}));
  reader.Finish(*table);
  EXPECT_EQ(AddressesOf(*table), (std::vector<Address>{{"Neu", "Nina", "", "", ""}}));
}

// What decides the end is the byte after the last line the table can use: the reader wants
// nothing after it, however much follows.
TEST(AddressFileReader, WantsNoMoreBytesAfterTheDataEndOrThe2000thLine) {
  // Feed returns true while more bytes may matter; the piece holding Ctrl-Z returns false, and so
  // does every later piece.
  AddressFileReader atDataEnd;
  EXPECT_TRUE(atDataEnd.Feed("A\r\nB"));
  EXPECT_FALSE(
      atDataEnd.Feed("\x1a"
                     "C\r\n"));
  EXPECT_FALSE(atDataEnd.Feed("D\r\n"));

  // 400 addresses are 2000 lines. Leaving off the final LF tests that a CR at the end of a piece
  // still waits for its LF.
  const std::string full = FileOfAddresses(400);
  AddressFileReader after400;
  EXPECT_TRUE(after400.Feed(std::string_view(full).substr(0, full.size() - 1)));
  EXPECT_TRUE(after400.Feed("\n")) << "the LF of the last line end may still come";
  // Once the 401st address begins, the reader stops, so the 100000 bytes after it never count;
  // Finish then reports truncation with the first 400 kept.
  EXPECT_FALSE(after400.Feed("R401F1\r\n" + std::string(100000, 'x')));
  const auto table = std::make_unique<AddressTable>();
  EXPECT_TRUE(after400.Finish(*table).truncated);
  EXPECT_EQ(table->RecordCount(), 400);
  EXPECT_EQ(table->Address(400)[AddressTable::kPhone], "R400F5");
}

// A line of megabytes gives its first 30 bytes; the rest is passed over, not kept.
TEST(AddressFileReader, KeepsTheFirst30BytesOfALineOfAnyLength) {
  AddressFileReader reader;
  const std::string piece(1 << 20, 'x');
  // Sixteen pieces of one MiB each, a 16 MiB line; the reader must keep asking for bytes
  // throughout, or the line end after it would go unread.
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(reader.Feed(piece));
  EXPECT_TRUE(reader.Feed("\r\nVorname\r\n"));
  const auto table = std::make_unique<AddressTable>();
  reader.Finish(*table);
  EXPECT_EQ(AddressesOf(*table),
            (std::vector<Address>{{std::string(30, 'x'), "Vorname", "", "", ""}}));
}

// A run of NUL bytes cut to kNulRunNeeded gives the same table, wherever it stands: in a text,
// after a text's 30th byte, between lines or addresses.
TEST(AddressFileReader, ReadsARunOfNulBytesCutTo30AsTheWholeRun) {
  // Places for the NUL run: at the file start, inside a text, after a full 30-byte text, after a
  // lone CR that already ended line B, and after a whole address.
  const std::string_view around[] = {"", "Meier", kThirty, "A\r\nB\r", "A\r\nB\r\nC\r\nD\r\nE\r\n"};
  for (const std::string_view before : around) {
    // Each length is compared with a run of exactly kNulRunNeeded bytes in the same place,
    // followed by the same line end and line "X".
    for (const std::size_t length : {31u, 45u, 100000u}) {
      SCOPED_TRACE(std::string(before) + " and " + std::to_string(length) + " NUL bytes");
      const std::string whole = std::string(before) + std::string(length, '\0') + "\r\nX\r\n";
      const std::string cut =
          std::string(before) + std::string(AddressFileReader::kNulRunNeeded, '\0') + "\r\nX\r\n";
      const auto fromWhole = std::make_unique<AddressTable>();
      const auto fromCut = std::make_unique<AddressTable>();
      ReadAddressFile(whole, *fromWhole);
      ReadAddressFile(cut, *fromCut);
      EXPECT_EQ(AddressesOf(*fromWhole), AddressesOf(*fromCut));
    }
  }
}

// A second read replaces all ten earlier lines rather than overwriting only the first, and an
// empty file leaves zero records.
TEST(AddressFileReader, ReplacesWhatTheTableHeld) {
  const auto table = std::make_unique<AddressTable>();
  ReadAddressFile("A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH\r\nI\r\nJ\r\n", *table);
  ReadAddressFile("X\r\n", *table);
  EXPECT_EQ(AddressesOf(*table), (std::vector<Address>{{"X", "", "", "", ""}}));
  ReadAddressFile("", *table);
  EXPECT_EQ(table->RecordCount(), 0);
}

// With 401 addresses the first record and the 400th record's last field are checked, so the kept
// range is exactly 1 to 400.
TEST(AddressFileReader, KeepsTheFirst400AddressesOfALongerFile) {
  const auto table = std::make_unique<AddressTable>();
  const AddressFileReading reading = ReadAddressFile(FileOfAddresses(401), *table);
  EXPECT_TRUE(reading.truncated);
  EXPECT_EQ(table->RecordCount(), 400);
  EXPECT_EQ(table->Address(1)[AddressTable::kSurname], "R1F1");
  EXPECT_EQ(table->Address(400)[AddressTable::kPhone], "R400F5");
}

TEST(AddressFileReader, Reports400AddressesAsComplete) {
  const auto table = std::make_unique<AddressTable>();
  EXPECT_FALSE(ReadAddressFile(FileOfAddresses(400), *table).truncated);
  EXPECT_EQ(table->RecordCount(), 400);
  // A Ctrl-Z after the 400th address ends the data, so the following "more" line does not count as
  // a 401st address.
  EXPECT_FALSE(ReadAddressFile(FileOfAddresses(400) + "\x1a"
                                                      "more\r\n",
                               *table)
                   .truncated);
  // An empty line after the 400th address begins a 401st.
  EXPECT_TRUE(ReadAddressFile(FileOfAddresses(400) + "\r\n", *table).truncated);
  EXPECT_EQ(table->RecordCount(), 400);
}

// ASSERT_TRUE in a void helper only returns from the helper on failure. The five texts go into the
// record just appended, field 0 to 4.
void Append(AddressTable& table, const Address& address) {
  ASSERT_TRUE(table.AppendAddress());
  for (int k = 0; k < 5; ++k) table.SetText(table.RecordCount(), k, address[k]);
}

// Each address becomes five lines, each with CR LF. An empty text is a bare CR LF, and leading or
// trailing blanks are written unchanged.
TEST(AddressFileWriter, WritesFiveLinesWithCrLfPerAddress) {
  const auto table = std::make_unique<AddressTable>();
  Append(*table, {"Meier", "Hans", "Weg 1", "12345 Ort", ""});
  Append(*table, {" M\x81ller ", "", "", "", "0"});
  EXPECT_EQ(WriteAddressFile(*table),
            "Meier\r\nHans\r\nWeg 1\r\n12345 Ort\r\n\r\n M\x81ller \r\n\r\n\r\n\r\n0\r\n");
}

// An empty table writes no bytes. After DiscardLastAddress only the counted records are written,
// although the discarded slot still holds F to J.
TEST(AddressFileWriter, WritesNothingForAnEmptyTableAndNoLeftovers) {
  const auto table = std::make_unique<AddressTable>();
  EXPECT_EQ(WriteAddressFile(*table), "");
  Append(*table, {"A", "B", "C", "D", "E"});
  Append(*table, {"F", "G", "H", "I", "J"});
  table->DiscardLastAddress();
  EXPECT_EQ(WriteAddressFile(*table), "A\r\nB\r\nC\r\nD\r\nE\r\n");
}

// Texts that stress the format, filled up to the 400-address limit, must be written and read back
// unchanged and without truncation.
TEST(AddressFileWriter, ThenReaderGivesTheSameTable) {
  const auto written = std::make_unique<AddressTable>();
  Append(*written, {"  Meier", "Hans  ", " ", "", "M\x81ller \x84\x94\xe1"});
  Append(*written, {kThirty, "\x8e\x99\x9a", "", "", kThirty});
  Append(*written, {"", "", "", "", ""});
  // A text that is just "\n" comes back because an LF right after a CR LF begins the next field,
  // as in the CR LF LF read case.
  Append(*written, {"\n", "a\nb", "\xff\x7f\x01", "Tab\there", "~"});
  while (written->RecordCount() < 400) {
    const std::string n = std::to_string(written->RecordCount() + 1);
    Append(*written, {"Name " + n, "Vorname " + n, "", " " + n + " ", n});
  }
  const std::string bytes = WriteAddressFile(*written);
  // Counts CR LF pairs: 400 addresses times 5 fields gives 2000. A lone LF inside a text is not
  // counted, and no text here holds a CR.
  int lineEnds = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    lineEnds += bytes[i] == '\r' && bytes[i + 1] == '\n';
  EXPECT_EQ(lineEnds, 2000);
  EXPECT_TRUE(bytes.ends_with("\r\n"));

  const auto read = std::make_unique<AddressTable>();
  EXPECT_FALSE(ReadAddressFile(bytes, *read).truncated);
  EXPECT_EQ(read->RecordCount(), 400);
  EXPECT_EQ(AddressesOf(*read), AddressesOf(*written));
}

}  // namespace
}  // namespace krt

// The address files of one import: 400 addresses a file, further files under names the load
// dialog takes, no file replaced without --force, and backups that never share a name.
#include "krt_convert/address_series.h"

#include <gtest/gtest.h>

#include <sstream>

#include "book/address_file.h"
#include "krt_convert/files.h"
#include "support/scratch_directory.h"

namespace krt::convert {
namespace {

TEST(FurtherFileNameTest, NumbersTheBaseCutToEightCharacters) {
  std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"NEU.KRT", 2, "NEU2.KRT"},
      {"NEU.KRT", 10, "NEU10.KRT"},
      {"ADRESSEN.KRT", 2, "ADRESSE2.KRT"},
      {"ADRESSEN.KRT", 12, "ADRESS12.KRT"},
      {"neu.krt", 3, "neu3.krt"},  // the dialog finds it whatever the case
      {"neue-adressen.krt", 2, "neue-ad2.krt"},
      {"MÜLLEREI.KRT", 2, "MÜLLERE2.KRT"},  // one character of code page 437 each
      {"kontakte", 2, "kontakt2.KRT"},
      {"liste.txt", 2, "liste2.KRT"},
      {"sub/dir/ALT.KRT", 4, "sub/dir/ALT4.KRT"},
  };
#ifdef _WIN32
  // The folders as a Windows user writes them, and a drive.
  cases.push_back({"C:\\Daten\\M\u00dcLLER.KRT", 2, "C:\\Daten\\M\u00dcLLER2.KRT"});
  cases.push_back({"D:kontakte.krt", 3, "D:kontakt3.krt"});
#endif
  for (const auto& [first, number, expected] : cases) {
    EXPECT_EQ(FurtherFileName(first, number), expected) << first << " " << number;
  }
}

TEST(BackupPathTest, AddressFilesKeepTheirRuleOthersKeepTheirExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ADRESSEN.KRT", "ADRESSEN.BAK"}, {"neu.krt", "neu.BAK"},
      {"liste.csv", "liste.csv.BAK"},   {"liste.vcf", "liste.vcf.BAK"},
      {"liste.xlsx", "liste.xlsx.BAK"}, {"dir/liste", "dir/liste.BAK"},
  };
  for (const auto& [path, backup] : cases) EXPECT_EQ(BackupPath(path).string(), backup) << path;
}

FittedAddress Numbered(int number) {
  FittedAddress address;
  // Formatted, not added: GCC 12 warns falsely about "N" + std::to_string at -O3.
  std::ostringstream name;
  name << 'N' << number;
  address.texts[AddressTable::kSurname] = name.str();
  return address;
}

// Feeds `count` addresses; the failure of the first Add or of Finish that fails.
std::optional<std::string> Feed(AddressFileSeries& series, int count) {
  for (int number = 1; number <= count; ++number) {
    if (auto failure = series.Add(Numbered(number))) return failure;
  }
  return series.Finish();
}

// The surnames of an address file's addresses, first and last.
std::pair<std::string, std::string> Ends(const std::string& bytes, int& count) {
  AddressTable table;
  ReadAddressFile(bytes, table);
  count = table.RecordCount();
  if (count == 0) return {};
  return {table.Address(1)[AddressTable::kSurname], table.Address(count)[AddressTable::kSurname]};
}

TEST(AddressFileSeriesTest, WritesEveryAddressIntoFilesOf400) {
  const testing::ScratchDirectory directory("series");
  // ADRESSE3.KRT is someone else's file; ADRESSE2.KRT is not the named file's own name.
  directory.Put("ADRESSE3.KRT", "fremd");
  std::ostringstream out;
  AddressFileSeries series((directory.Path() / "ADRESSEN.KRT").string(), false, out);
  ASSERT_EQ(Feed(series, 1001), std::nullopt);
  const std::vector<std::tuple<std::string, int, std::string, std::string>> expected = {
      {"ADRESSEN.KRT", 400, "N1", "N400"},
      {"ADRESSE2.KRT", 400, "N401", "N800"},
      {"ADRESSE4.KRT", 201, "N801", "N1001"},
  };
  ASSERT_EQ(series.Written().size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& [name, count, first, last] = expected[k];
    EXPECT_EQ(series.Written()[k].path, (directory.Path() / name).string());
    EXPECT_EQ(series.Written()[k].addressCount, count);
    int read = 0;
    EXPECT_EQ(Ends(directory.Content(name), read), std::make_pair(first, last)) << name;
    EXPECT_EQ(read, count) << name;
  }
  EXPECT_EQ(directory.Content("ADRESSE3.KRT"), "fremd");
  EXPECT_EQ(series.AddressCount(), 1001);
  EXPECT_EQ(out.str(), "");
}

TEST(AddressFileSeriesTest, ANumberedFirstNameIsNotTakenAgainForTheSecondFile) {
  const testing::ScratchDirectory directory("series");
  std::ostringstream out;
  AddressFileSeries series((directory.Path() / "ADRESSE2.KRT").string(), true, out);
  ASSERT_EQ(Feed(series, 401), std::nullopt);
  ASSERT_EQ(series.Written().size(), 2u);
  EXPECT_EQ(series.Written()[1].path, (directory.Path() / "ADRESSE3.KRT").string());
  int read = 0;
  EXPECT_EQ(Ends(directory.Content("ADRESSE2.KRT"), read).second, "N400");
}

TEST(AddressFileSeriesTest, WithForceReplacesFurtherFilesAndKeepsTheirBackups) {
  const testing::ScratchDirectory directory("series");
  directory.Put("NEU.KRT", "alt1");
  directory.Put("NEU2.KRT", "alt2");
  std::ostringstream out;
  AddressFileSeries series((directory.Path() / "NEU.KRT").string(), true, out);
  ASSERT_EQ(Feed(series, 401), std::nullopt);
  EXPECT_EQ(directory.Content("NEU.BAK"), "alt1");
  EXPECT_EQ(directory.Content("NEU2.BAK"), "alt2");
  int read = 0;
  EXPECT_EQ(Ends(directory.Content("NEU2.KRT"), read).first, "N401");
}

TEST(AddressFileSeriesTest, StandardOutputTakes400AndRefusesMoreBeforeWritingAny) {
  std::ostringstream out;
  AddressFileSeries fits("-", false, out);
  ASSERT_EQ(Feed(fits, 400), std::nullopt);
  int read = 0;
  EXPECT_EQ(Ends(out.str(), read).second, "N400");
  std::ostringstream more;
  AddressFileSeries tooMany("-", false, more);
  const auto failure = Feed(tooMany, 401);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("mehr als 400 Adressen"), std::string::npos) << *failure;
  EXPECT_EQ(more.str(), "");
  EXPECT_TRUE(tooMany.Written().empty());
}

TEST(AddressFileSeriesTest, AFailedFurtherFileNamesTheFilesWritten) {
  const testing::ScratchDirectory directory("series");
  const std::filesystem::path folder = directory.Path() / "liste";
  std::filesystem::create_directory(folder);
  std::ostringstream out;
  AddressFileSeries series((folder / "NEU.KRT").string(), false, out);
  for (int number = 1; number <= 401; ++number)
    ASSERT_EQ(series.Add(Numbered(number)), std::nullopt);
  // The first file is out; the folder goes away before the second.
  std::filesystem::remove_all(folder);
  const auto failure = series.Finish();
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find("NEU2.KRT"), std::string::npos) << *failure;
  EXPECT_NE(
      failure->find("geschrieben sind nur " + (folder / "NEU.KRT").string() + " (400 Adressen)"),
      std::string::npos)
      << *failure;
}

}  // namespace
}  // namespace krt::convert

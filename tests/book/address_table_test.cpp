#include "book/address_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krt {
namespace {

// A table holding the given surnames, the other texts derived from them.
AddressTable TableOf(const std::vector<std::string>& surnames) {
  AddressTable table;
  for (const std::string& surname : surnames) {
    table.AppendAddress();
    table.SetField(table.lastFieldIndex, surname);
    for (int k = 1; k < 5; ++k) table.SetField(table.lastFieldIndex + k, surname + char('0' + k));
  }
  return table;
}

std::vector<std::string> Surnames(const AddressTable& table) {
  std::vector<std::string> names;
  for (int r = 1; r <= table.recordCount; ++r) names.push_back(table.Field(5 * r - 4));
  return names;
}

TEST(AddressTableTest, AppendTakesTheNextSlotAndDiscardGivesItBack) {
  AddressTable table;
  EXPECT_EQ(table.recordCount, 0);
  EXPECT_EQ(table.lastFieldIndex, -4);
  ASSERT_TRUE(table.AppendAddress());
  EXPECT_EQ(table.recordCount, 1);
  EXPECT_EQ(table.lastFieldIndex, 1);
  table.SetField(1, "Meier");
  table.DiscardLastAddress();
  EXPECT_EQ(table.recordCount, 0);
  EXPECT_EQ(table.lastFieldIndex, -4);
  table.AppendAddress();
  EXPECT_EQ(table.lastFieldIndex, 1) << "the same slot is taken again";
}

TEST(AddressTableTest, TextsAreCutToThirtyBytes) {
  AddressTable table;
  table.AppendAddress();
  table.SetField(1, std::string(45, 'x'));
  EXPECT_EQ(table.Field(1), std::string(30, 'x'));
}

TEST(AddressTableTest, FourHundredAndFirstAddressIsRefusedAndNothingChanges) {
  AddressTable table;
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(table.AppendAddress());
  table.SetField(2000, "last");
  EXPECT_TRUE(table.IsFull());
  EXPECT_FALSE(table.AppendAddress());
  EXPECT_EQ(table.recordCount, 400);
  EXPECT_EQ(table.lastFieldIndex, 1996);
  EXPECT_EQ(table.Field(2000), "last");
  EXPECT_THROW(table.Field(2001), std::out_of_range);
}

TEST(AddressTableTest, ClearingBlanksTheListAndTheNextAppendStartsAtTheFront) {
  AddressTable table = TableOf({"A", "B", "C"});
  table.ClearAllAddresses();
  EXPECT_EQ(table.recordCount, 0);
  EXPECT_EQ(table.lastFieldIndex, -4);
  EXPECT_EQ(table.Field(15), " ");
  table.AppendAddress();
  EXPECT_EQ(table.lastFieldIndex, 1);
}

struct MatchCase {
  std::string typed;
  bool matches;
  friend void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" " << (c.matches ? "matches" : "does not match");
  }
};

class SurnameMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SurnameMatching, ComparesTheWholeTextExactly) {
  AddressTable table = TableOf({"Meier"});
  table.BeginNameRun();
  EXPECT_EQ(table.SurnameMatches(GetParam().typed), GetParam().matches) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Cases, SurnameMatching,
                         ::testing::Values(MatchCase{"Meier", true}, MatchCase{"meier", false},
                                           MatchCase{"MEIER", false}, MatchCase{"Meier ", false},
                                           MatchCase{" Meier", false}, MatchCase{"Meie", false},
                                           MatchCase{"Meierhof", false}, MatchCase{"", false}));

TEST(AddressTableTest, AnEmptyNameMatchesOnlyAnEmptySurname) {
  AddressTable table = TableOf({"", "Meier"});
  table.BeginNameRun();
  EXPECT_TRUE(table.SurnameMatches(""));
  table.NextAddress();
  EXPECT_FALSE(table.SurnameMatches(""));
}

// A deletion by browsing as the dialog runs it: every position of the run is visited, the
// answer for the shown address decides, removals are committed at the end.
struct BrowseCase {
  std::string name;
  std::vector<std::string> table;
  std::vector<bool> remove;             // answer per run position
  std::vector<std::string> shownNames;  // the surname shown at each position
  std::vector<std::string> remaining;
};

class DeletionByBrowsing : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(DeletionByBrowsing, ShowsEveryAddressOnceAndKeepsTheOrder) {
  const BrowseCase& c = GetParam();
  AddressTable table = TableOf(c.table);
  table.BeginShowAllRun();
  std::vector<std::string> shown;
  for (int position = 1; position <= table.browseTotal; ++position) {
    shown.push_back(table.Shown(AddressTable::kSurname));
    if (c.remove[position - 1]) {
      table.RemoveShownAddress(position);
      ++table.hitCount;
    }
    table.NextAddress();
  }
  table.CommitRemovals(table.hitCount);
  EXPECT_EQ(shown, c.shownNames);
  EXPECT_EQ(Surnames(table), c.remaining);
  EXPECT_EQ(table.lastFieldIndex, 5 * table.recordCount - 4);
  for (int r = 1; r <= table.recordCount; ++r) {
    EXPECT_EQ(table.Field(5 * r), table.Field(5 * r - 4) + "4") << "slot " << r << " stays whole";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionByBrowsing,
    ::testing::Values(
        BrowseCase{"RemoveSecondOfFive",
                   {"A", "B", "C", "D", "E"},
                   {false, true, false, false, false},
                   {"A", "B", "C", "D", "E"},
                   {"A", "C", "D", "E"}},
        BrowseCase{"RemoveSecondAndThird",
                   {"A", "B", "C", "D", "E"},
                   {false, true, true, false, false},
                   {"A", "B", "C", "D", "E"},
                   {"A", "D", "E"}},
        BrowseCase{
            "RemoveTheLast", {"A", "B", "C"}, {false, false, true}, {"A", "B", "C"}, {"A", "B"}},
        BrowseCase{"RemoveAll", {"A", "B", "C"}, {true, true, true}, {"A", "B", "C"}, {}},
        BrowseCase{
            "FirstAndThirdOfThree", {"A", "B", "C"}, {true, false, true}, {"A", "B", "C"}, {"B"}},
        BrowseCase{"RemoveNone", {"A", "B"}, {false, false}, {"A", "B"}, {"A", "B"}}),
    [](const ::testing::TestParamInfo<BrowseCase>& info) { return info.param.name; });

TEST(AddressTableTest, RemovingSecondOfFiveLeavesTheCountersForTheEnd) {
  AddressTable table = TableOf({"A", "B", "C", "D", "E"});
  table.BeginShowAllRun();
  table.NextAddress();
  table.RemoveShownAddress(2);
  EXPECT_EQ(table.recordCount, 5) << "counters keep their values during the run";
  table.NextAddress();
  EXPECT_EQ(table.browseCursor, 6);
  EXPECT_EQ(table.Shown(AddressTable::kSurname), "C") << "shown next, as number 3";
  table.CommitRemovals(1);
  EXPECT_EQ(table.recordCount, 4);
  EXPECT_EQ(table.lastFieldIndex, 16);
}

// A deletion by name: only matching positions are shown, each removal committed at once.
struct NameCase {
  std::string name;
  std::vector<std::string> table;
  std::string typed;
  std::vector<int> shownPositions;
  std::vector<std::string> remaining;
};

class DeletionByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DeletionByName, RemovesEveryMatchAndShowsItsStartPosition) {
  const NameCase& c = GetParam();
  AddressTable table = TableOf(c.table);
  table.BeginNameRun();
  table.moveLimit = table.recordCount;
  const int last = table.recordCount;
  std::vector<int> shown;
  for (int position = 1; position <= last; ++position) {
    if (table.SurnameMatches(c.typed)) {
      shown.push_back(position);
      table.RemoveShownAddress(position);
      table.CommitRemovals(1);
    }
    table.NextAddress();
  }
  EXPECT_EQ(shown, c.shownPositions);
  EXPECT_EQ(Surnames(table), c.remaining);
  EXPECT_EQ(table.lastFieldIndex, 5 * table.recordCount - 4);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeletionByName,
    ::testing::Values(
        NameCase{"SecondAndFourthOfFive", {"A", "X", "B", "X", "C"}, "X", {2, 4}, {"A", "B", "C"}},
        NameCase{"FirstAndSecond", {"X", "X", "A"}, "X", {1, 2}, {"A"}},
        NameCase{"AllOfThem", {"X", "X", "X"}, "X", {1, 2, 3}, {}},
        NameCase{"Nobody", {"A", "B"}, "X", {}, {"A", "B"}}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

}  // namespace
}  // namespace krt

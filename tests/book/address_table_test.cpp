/*
 * Tests the table's fixed set of 400 slots of five texts, each cut to thirty bytes, and the runs
 * over it. A name run shows only addresses whose surname equals the typed text exactly. In a
 * browsing run each position is visited and the shown address can be removed: later slots move up
 * at once, but the record count keeps its value until CommitRemovals. A name deletion commits each
 * removal as soon as it is made, and reports positions counted in the table as it stood at the
 * start.
 */
#include "book/address_table.h"

#include "book/address_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krt {
namespace {

// A table holding the given surnames, the other texts derived from them.
AddressTable TableOf(const std::vector<std::string>& surnames) {
  // For each surname the other four fields get the surname plus their field digit: "A" gives "A",
  // "A1", "A2", "A3", "A4". The browsing test relies on this to check that moved slots stay whole.
  AddressTable table;
  for (const std::string& surname : surnames) {
    table.AppendAddress();
    table.SetText(table.RecordCount(), AddressTable::kSurname, surname);
    for (int k = 1; k < 5; ++k) table.SetText(table.RecordCount(), k, surname + char('0' + k));
  }
  return table;
}

std::vector<std::string> Surnames(const AddressTable& table) {
  std::vector<std::string> names;
  for (int r = 1; r <= table.RecordCount(); ++r) {
    names.push_back(table.Address(r)[AddressTable::kSurname]);
  }
  return names;
}

// DiscardLastAddress only gives the slot back; its texts stay, so the next append sees "Meier"
// again.
TEST(AddressTableTest, AppendTakesTheNextSlotAndDiscardGivesItBack) {
  AddressTable table;
  EXPECT_EQ(table.RecordCount(), 0);
  ASSERT_TRUE(table.AppendAddress());
  EXPECT_EQ(table.RecordCount(), 1);
  table.SetText(1, AddressTable::kSurname, "Meier");
  table.DiscardLastAddress();
  EXPECT_EQ(table.RecordCount(), 0);
  table.AppendAddress();
  EXPECT_EQ(table.RecordCount(), 1);
  EXPECT_EQ(table.Address(1)[AddressTable::kSurname], "Meier") << "the same slot is taken again";
}

// A 45-byte text set into a field is stored as its first 30 bytes.
TEST(AddressTableTest, TextsAreCutToThirtyBytes) {
  AddressTable table;
  table.AppendAddress();
  table.SetText(1, AddressTable::kStreet, std::string(45, 'x'));
  EXPECT_EQ(table.Address(1)[AddressTable::kStreet], std::string(30, 'x'));
}

TEST(AddressTableTest, FourHundredAndFirstAddressIsRefusedAndNothingChanges) {
  AddressTable table;
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(table.AppendAddress());
  table.SetText(400, AddressTable::kPhone, "last");
  EXPECT_TRUE(table.IsFull());
  EXPECT_FALSE(table.AppendAddress());
  EXPECT_EQ(table.RecordCount(), 400);
  EXPECT_EQ(table.Address(400)[AddressTable::kPhone], "last");
  // The bound of Address is the 400 slots rather than the record count: the clearing test below
  // reads slot 3 of an empty table.
  EXPECT_THROW(table.Address(401), std::out_of_range);
}

// Clearing sets the count to 0 and blanks each text: the phone field of slot 3 then reads as a
// single blank.
TEST(AddressTableTest, ClearingBlanksTheListAndTheNextAppendStartsAtTheFront) {
  AddressTable table = TableOf({"A", "B", "C"});
  table.ClearAllAddresses();
  EXPECT_EQ(table.RecordCount(), 0);
  EXPECT_EQ(table.Address(3)[AddressTable::kPhone], " ");
  table.AppendAddress();
}

struct MatchCase {
  std::string typed;
  bool matches;
  // Prints the case as the typed text and the expected outcome in failure messages.
  friend void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << '"' << c.typed << "\" " << (c.matches ? "matches" : "does not match");
  }
};

class SurnameMatching : public ::testing::TestWithParam<MatchCase> {};

// The match is exact and case-sensitive, with no trimming and no prefix match; an empty text does
// not match "Meier".
TEST_P(SurnameMatching, ComparesTheWholeTextExactly) {
  AddressTable table = TableOf({"Meier"});
  const AddressRun run = AddressRun::BeginNameRun(table, GetParam().typed);
  EXPECT_EQ(run.ShowsAddress(), GetParam().matches) << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(Cases, SurnameMatching,
                         ::testing::Values(MatchCase{"Meier", true}, MatchCase{"meier", false},
                                           MatchCase{"MEIER", false}, MatchCase{"Meier ", false},
                                           MatchCase{" Meier", false}, MatchCase{"Meie", false},
                                           MatchCase{"Meierhof", false}, MatchCase{"", false}));

// Position 1 has an empty surname and matches; position 2 does not. After stepping past the last
// position the run has ended, and exactly one address was shown.
TEST(AddressRunTest, AnEmptyNameMatchesOnlyAnEmptySurname) {
  AddressTable table = TableOf({"", "Meier"});
  AddressRun run = AddressRun::BeginNameRun(table, "");
  EXPECT_TRUE(run.ShowsAddress());
  run.NextAddress();
  EXPECT_FALSE(run.ShowsAddress());
  run.NextAddress();
  EXPECT_FALSE(run.InRun());
  EXPECT_EQ(run.ShownCount(), 1);
}

// With no records, both kinds of run have ended as soon as they begin.
TEST(AddressRunTest, ARunOverAnEmptyTableVisitsNothing) {
  AddressTable table;
  EXPECT_FALSE(AddressRun::BeginShowAllRun(table).InRun());
  EXPECT_FALSE(AddressRun::BeginNameRun(table, "").InRun());
}

// A deletion by browsing as the dialog runs it: every position of the run is visited, the
// answer for the shown address decides, removals are committed at the end.
struct BrowseCase {
  std::string name;
  std::vector<std::string> table;
  // Indexed by Position() - 1, because run positions start at 1.
  std::vector<bool> remove;             // answer per run position
  std::vector<std::string> shownNames;  // the surname shown at each position
  std::vector<std::string> remaining;
};
void PrintTo(const BrowseCase& c, std::ostream* out) {
  *out << c.name;
}

class DeletionByBrowsing : public ::testing::TestWithParam<BrowseCase> {};

// Every address must be shown, in the table's order, whatever is removed along the way.
TEST_P(DeletionByBrowsing, ShowsEveryAddressOnceAndKeepsTheOrder) {
  const BrowseCase& c = GetParam();
  AddressTable table = TableOf(c.table);
  std::vector<std::string> shown;
  int removed = 0;
  for (AddressRun run = AddressRun::BeginShowAllRun(table); run.InRun(); run.NextAddress()) {
    ASSERT_TRUE(run.ShowsAddress());
    shown.push_back(run.Address()[AddressTable::kSurname]);
    if (c.remove[run.Position() - 1]) {
      run.RemoveShownAddress();
      ++removed;
    }
  }
  // The count must not drop during the run; CommitRemovals then takes off as many records as were
  // removed.
  EXPECT_EQ(table.RecordCount(), static_cast<int>(c.table.size())) << "the count waits for the end";
  table.CommitRemovals(removed);
  EXPECT_EQ(shown, c.shownNames);
  EXPECT_EQ(Surnames(table), c.remaining);
  // Moving up must carry all five texts of a slot, so each remaining phone still matches its own
  // surname plus "4".
  for (int r = 1; r <= table.RecordCount(); ++r) {
    const AddressTable::Texts texts = table.Address(r);
    EXPECT_EQ(texts[AddressTable::kPhone], texts[AddressTable::kSurname] + "4")
        << "slot " << r << " stays whole";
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

// Removing B at position 2 moves C into slot 2, and the next step shows C as position 3. Slot 5
// still holds a copy of E until the commit lowers the count from 5 to 4.
TEST(AddressRunTest, AfterARemovalTheAddressThatMovedUpIsNextWithItsOldNumber) {
  AddressTable table = TableOf({"A", "B", "C", "D", "E"});
  AddressRun run = AddressRun::BeginShowAllRun(table);
  run.NextAddress();
  run.RemoveShownAddress();
  EXPECT_EQ(table.RecordCount(), 5) << "counters keep their values during the run";
  run.NextAddress();
  EXPECT_EQ(run.Position(), 3);
  EXPECT_EQ(run.Address()[AddressTable::kSurname], "C");
  EXPECT_EQ(table.Address(2)[AddressTable::kSurname], "C") << "C moved into slot 2";
  EXPECT_EQ(table.Address(5)[AddressTable::kSurname], "E") << "the old last slot keeps a copy";
  table.CommitRemovals(1);
  EXPECT_EQ(table.RecordCount(), 4);
}

// A deletion by name: only matching positions are shown, each removal committed at once.
struct NameCase {
  std::string name;
  std::vector<std::string> table;
  std::string typed;
  // Positions in the starting table: in A X B X C the second X is shown as 4, although after the
  // first removal it sits in slot 3.
  std::vector<int> shownPositions;
  std::vector<std::string> remaining;
};
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.name << ": " << ::testing::PrintToString(c.typed);
}

class DeletionByName : public ::testing::TestWithParam<NameCase> {};

// Each removal is committed at once, so the count drops in step while the run goes on.
TEST_P(DeletionByName, RemovesEveryMatchAndShowsItsStartPosition) {
  const NameCase& c = GetParam();
  AddressTable table = TableOf(c.table);
  std::vector<int> shown;
  AddressRun run = AddressRun::BeginNameRun(table, c.typed);
  for (; run.InRun(); run.NextAddress()) {
    if (!run.ShowsAddress()) continue;
    shown.push_back(run.Position());
    run.RemoveShownAddress();
    table.CommitRemovals(1);
  }
  EXPECT_EQ(run.ShownCount(), static_cast<int>(c.shownPositions.size()));
  EXPECT_EQ(shown, c.shownPositions);
  EXPECT_EQ(Surnames(table), c.remaining);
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

// Search and the delete-or-change submenu refuse to start without addresses: only the timed
// box, then the main screen as it was, with the chosen item highlighted.
#include <gtest/gtest.h>

#include "support/dialog_driver.h"

namespace krt::testing {
namespace {

bool InsideMessageBox(int column, int row) {
  return column >= 20 && column <= 58 && row >= 11 && row <= 14;
}

class NoAddresses : public ::testing::TestWithParam<MenuItem> {};

TEST_P(NoAddresses, ShowsOnlyTheBoxForTwoSecondsAndReturns) {
  const MenuItem item = GetParam();
  DialogDriver d;
  d.OpenMenuItem(item).Run();

  // The screens kept: the menu's key waits, the pause, the next menu pass.
  ASSERT_EQ(d.Waits().size(), static_cast<std::size_t>(MenuIndex(item)) + 2)
      << "the dialog asked for a key";
  EXPECT_EQ(d.Console().ElapsedMilliseconds(), 2000);
  const Screen& box = d.Waits()[MenuIndex(item)];
  EXPECT_EQ(RowText(box, 12, 20, 58), "║   Es sind keine Adressen vorhanden. ║");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (InsideMessageBox(column, row)) continue;
      ASSERT_EQ(box.At(column, row), d.Before().At(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(FirstDifference(d.Before(), d.After()), "");
  EXPECT_EQ(d.GetProgram().rememberedItem, item);
}

INSTANTIATE_TEST_SUITE_P(SearchAndDeleteOrChange, NoAddresses,
                         ::testing::Values(MenuItem::kSearch, MenuItem::kDeleteOrChange));

}  // namespace
}  // namespace krt::testing

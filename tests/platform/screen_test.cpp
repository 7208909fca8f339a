/*
 * A new Screen starts with the full 80 by 25 window and blank cells of attribute 0x07.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include "support/test_program.h"

namespace krt {
namespace {

using testing::RowText;

TEST(ScreenTest, StartsBlankLightGreyOnBlackWithTheWholeScreenAsWindow) {
  Screen screen;
  EXPECT_EQ(screen.CurrentWindow(), (Window{1, 1, 80, 25}));
  EXPECT_EQ(screen.At(80, 25), (Cell{' ', 0x07}));
}
}  // namespace
}  // namespace krt

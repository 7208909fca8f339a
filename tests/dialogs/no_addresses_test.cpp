// Search and the delete-or-change submenu refuse to start without addresses: only the timed
// box, then the main screen as it was, with the chosen item highlighted.
#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "shell/main_menu.h"

namespace krt::testing {
namespace {

// Keeps the screen as it stands when each pause begins.
class PauseWatchingConsole : public ScriptedConsole {
 public:
  std::vector<Screen> atPause;
  void Pause(int milliseconds) override {
    atPause.push_back(GetScreen());
    ScriptedConsole::Pause(milliseconds);
  }
};

bool InsideMessageBox(int column, int row) {
  return column >= 20 && column <= 58 && row >= 11 && row <= 14;
}

class NoAddresses : public ::testing::TestWithParam<int> {};

TEST_P(NoAddresses, ShowsOnlyTheBoxForTwoSecondsAndReturns) {
  const int item = GetParam();
  PauseWatchingConsole console;
  MemoryFileSystem files;
  RecordingPrinterPorts ports;
  Program program(console, files, ports);
  StartUp(program);
  program.stateCode = 42;
  std::vector<Screen> waits;
  console.OnWait([&waits](const Screen& screen) { waits.push_back(screen); });
  for (int i = 1; i < item; ++i) console.Press(keys::kDown);
  console.Press(keys::kEnter);
  EXPECT_THROW(
      {
        for (;;) RunMenuPass(program);
      },
      ScriptExhausted);

  ASSERT_EQ(console.atPause.size(), 1u);
  EXPECT_EQ(console.ElapsedMilliseconds(), 2000);
  const Screen& before = waits.at(item - 1);
  const Screen& box = console.atPause[0];
  EXPECT_EQ(RowText(box, 12, 20, 58), "║   Es sind keine Adressen vorhanden. ║");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (InsideMessageBox(column, row)) continue;
      ASSERT_EQ(box.At(column, row), before.At(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(waits.size(), static_cast<std::size_t>(item) + 1) << "the dialog asked for a key";
  EXPECT_EQ(FirstVisibleDifference(before, waits.back()), "");
  EXPECT_EQ(program.stateCode, 1000);
  EXPECT_EQ(program.rememberedIndex, item);
}

INSTANTIATE_TEST_SUITE_P(SearchAndDeleteOrChange, NoAddresses, ::testing::Values(3, 4));

}  // namespace
}  // namespace krt::testing

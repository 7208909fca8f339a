// Polling for a key with a time limit: the console's default, the scripted console's timed keys.
#include <gtest/gtest.h>

#include "console/scripted_console.h"

namespace krt {
namespace {

using namespace keys;

// A backend that only knows blocking reads and pauses.
class BlockingOnlyConsole : public Console {
 public:
  long pausedMs = 0;
  void Pause(int milliseconds) override { pausedMs += milliseconds; }
  Date GetDate() override { return {}; }

 protected:
  Key WaitForKey() override { return kEscape; }
};

TEST(PollKeyTest, DefaultPausesAndSeesNoKey) {
  BlockingOnlyConsole console;
  EXPECT_EQ(console.PollKey(200), std::nullopt);
  EXPECT_EQ(console.pausedMs, 200);
}

TEST(PollKeyTest, KeysForBlockingReadsAreNotPolled) {
  ScriptedConsole console;
  console.Type("j");
  EXPECT_EQ(console.PollKey(200), std::nullopt);
  EXPECT_EQ(console.ElapsedMilliseconds(), 200);
  EXPECT_EQ(console.ReadKey(), 'j');
}

TEST(PollKeyTest, TimedKeyArrivesAfterItsDelay) {
  ScriptedConsole console;
  console.PressAfter(500, kEscape);
  int polls = 0;
  std::optional<Key> key;
  while (!(key = console.PollKey(200))) ++polls;
  EXPECT_EQ(*key, kEscape);
  EXPECT_EQ(polls, 2);  // nothing at 200 and 400 ms; the key comes during the third poll
  EXPECT_EQ(console.ElapsedMilliseconds(), 500);
}

TEST(PollKeyTest, PendingKeyCodeComesWhole) {
  ScriptedConsole console;
  console.Press(kDown);
  EXPECT_EQ(console.ReadKey(), 0);
  EXPECT_EQ(console.PollKey(200), kDown);
  EXPECT_EQ(console.ElapsedMilliseconds(), 0);
}

TEST(PollKeyTest, BlockingReadWaitsForATimedKey) {
  ScriptedConsole console;
  console.PressAfter(700, Char('x'));
  EXPECT_EQ(console.ReadKey(), 'x');
  EXPECT_EQ(console.ElapsedMilliseconds(), 700);
}

TEST(PollKeyTest, EndlessPollingFailsInsteadOfHanging) {
  ScriptedConsole console;
  EXPECT_THROW(for (;;) console.PollKey(200), ScriptExhausted);
}

}  // namespace
}  // namespace krt

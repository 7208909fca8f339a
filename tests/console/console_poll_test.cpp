// Polling for a key with a time limit and dropping keys typed ahead: the console's defaults, the
// scripted console's timed keys.
#include <gtest/gtest.h>

#include <vector>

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

// Keys typed ahead are dropped; keys still to come, and keys that answer blocking reads (pressed
// only when the program waits), are not.
TEST(DiscardTypeaheadTest, DropsTheTimedKeysThatHaveArrived) {
  ScriptedConsole console;
  console.PressAfter(100, Char('a')).PressAfter(0, Char('b')).PressAfter(500, Char('c'));
  console.Type("d");
  console.Pause(300);
  console.DiscardTypeahead();
  EXPECT_EQ(console.KeysLeft(), 2u);
  EXPECT_EQ(console.ElapsedMilliseconds(), 300);
  EXPECT_EQ(console.ReadKey(), 'c');
  EXPECT_EQ(console.ElapsedMilliseconds(), 800);
  console.DiscardTypeahead();
  EXPECT_EQ(console.ReadKey(), 'd');
}

TEST(DiscardTypeaheadTest, DropsTheCodeAReadLeftPending) {
  ScriptedConsole console;
  console.Press(kDown).Type("x");
  EXPECT_EQ(console.ReadKey(), 0);
  console.DiscardTypeahead();
  EXPECT_EQ(console.ReadKey(), 'x');
}

// A backend whose keys have all arrived: the default reads them away without waiting.
class ArrivedKeysConsole : public Console {
 public:
  std::vector<Key> arrived;
  int waitedMs = 0;
  void Pause(int) override {}
  Date GetDate() override { return {}; }

 protected:
  Key WaitForKey() override { return kEnter; }
  std::optional<Key> WaitForKeyWithin(int milliseconds) override {
    waitedMs += milliseconds;
    if (arrived.empty()) return std::nullopt;
    const Key key = arrived.front();
    arrived.erase(arrived.begin());
    return key;
  }
};

TEST(DiscardTypeaheadTest, DefaultReadsArrivedKeysWithoutWaiting) {
  ArrivedKeysConsole console;
  console.arrived = {Char('a'), kEscape, kDown};
  console.DiscardTypeahead();
  EXPECT_TRUE(console.arrived.empty());
  EXPECT_EQ(console.waitedMs, 0);
}

}  // namespace
}  // namespace krt

// Thousands of random keys drive the whole program from the main menu. After every key the
// program's invariants must hold; no step may throw or hang. The seed is fixed and printed.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "support/test_program.h"
#include "text/cp437.h"

namespace krt {
namespace {

using testing::TestProgram;

// The keys a user might press anywhere, weighted so that dialogs are entered and answered.
std::vector<Key> KeyPool() {
  using namespace keys;
  std::vector<Key> pool = {kUp,       kDown,     kDown,      kEnter,    kEnter,      kEnter,
                           kF1,       kEscape,   kBackspace, kLeft,     kRight,      kHome,
                           kEnd,      kPageUp,   kPageDown,  kDelete,   Function(5), Char('j'),
                           Char('j'), Char('n'), Char('n'),  Char('n'), Char('H'),   Char('P'),
                           Char(';'), Char('*'), Char('a'),  Char('M'), Char(' '),   Char('1'),
                           Char('t'), Char('v'), Char('s'),  Char('p'), Char('/'),   Char('.')};
  for (const char* umlaut : {"ä", "Ö", "ß"})
    pool.push_back(Key{static_cast<std::uint8_t>(Utf8ToCp437(umlaut)[0])});
  return pool;
}

// Describes what is wrong with the program's state, or "" when all invariants hold.
std::string BrokenInvariant(const Program& program, const Screen& screen) {
  const AddressTable& table = program.table;
  std::ostringstream out;
  if (table.RecordCount() < 0 || table.RecordCount() > AddressTable::kCapacity) {
    out << "record count " << table.RecordCount();
  }
  for (int record = 1; record <= AddressTable::kCapacity; ++record) {
    for (const std::string& text : table.Address(record)) {
      if (text.size() > AddressTable::kFieldLength) out << "a text of address " << record;
    }
  }
  const Window& window = screen.CurrentWindow();
  if (screen.CursorColumn() < window.left || screen.CursorColumn() > window.right ||
      screen.CursorRow() < window.top || screen.CursorRow() > window.bottom) {
    out << "cursor outside the window";
  }
  const int remembered = MenuIndex(program.rememberedItem);
  if (remembered < 1 || remembered > kMenuItemCount) {
    out << "remembered bar " << remembered;
  }
  return out.str();
}

void Soak(unsigned seed, int keyCount) {
  TestProgram t;
  t.ports.notReadyWrites = 2;  // each port needs two retries before it takes output
  std::mt19937 random(seed);
  const std::vector<Key> pool = KeyPool();
  std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
  for (int i = 0; i < keyCount; ++i) t.console.Press(pool[pick(random)]);

  std::string failure;
  long checks = 0;
  t.console.OnWait([&](const Screen& screen) {
    ++checks;
    if (failure.empty()) failure = BrokenInvariant(t.program, screen);
  });
  int runs = 0;
  while (t.console.KeysLeft() > 0 && failure.empty()) {
    ++runs;
    t.StartUp();
    t.RunMenuUntilKeysRunOut();
  }
  EXPECT_EQ(failure, "") << "seed " << seed << ", after " << t.console.KeysRead() << " keys";
  EXPECT_GT(checks, keyCount / 2) << "seed " << seed;
  ::testing::Test::RecordProperty("runs", runs);
}

TEST(SoakTest, RandomKeysKeepEveryInvariant) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) Soak(seed, 5000);
}

}  // namespace
}  // namespace krt

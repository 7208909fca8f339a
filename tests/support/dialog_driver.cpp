/*
 * Builds expected frame rows in UTF-8 for comparison with screen rows, and drives a started test
 * program whose every wait is recorded with the virtual time at which it happened. Keys queued by
 * Press, Type and OpenMenuItem are only read when Run runs the menu, so the screens kept in waits_
 * come into being then. Pauses, ShownAddresses and the Before, Prompt and After accessors all read
 * those kept screens afterwards. Holding puts addresses into the table and repaints the status
 * line without running the menu.
 */
#include "support/dialog_driver.h"

#include "program/main_screen.h"
#include "text/cp437.h"

namespace krt::testing {

// Only trailing blanks go; leading blanks stay.
std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// `row` and `fromColumn` count from 1 inside the window; a window with top 5 reads row 4 from
// screen row 8, up to the window's right edge.
std::string WindowText(const Screen& screen, const Window& window, int row, int fromColumn) {
  return TrimRight(
      RowText(screen, window.top + row - 1, window.left + fromColumn - 1, window.right));
}

std::string FramedRow(const Window& window, std::vector<std::pair<int, std::string_view>> texts) {
  // The window's interior, between its two frame cells.
  std::string inside(window.Width() - 2, ' ');
  for (const auto& [column, utf8] : texts) {
    const std::string bytes = Utf8ToCp437(utf8);
    // Column 1 is the left frame cell, so window column 2 is index 0 of the interior.
    inside.replace(column - 2, bytes.size(), bytes);
  }
  // A text running past the right edge makes the string longer, so it is cut back to the
  // interior's width before the frame is added.
  return "║" + Cp437ToUtf8(inside.substr(0, window.Width() - 2)) + "║";
}

std::string FramedRow(int column, std::string_view utf8) {
  return FramedRow(kDialogArea, {{column, utf8}});
}

std::string TitledEdge(int column, std::string_view utf8) {
  // CP437 double-line box characters: 0xCD is the horizontal line, 0xC9 the top-left corner and
  // 0xBB the top-right corner.
  std::string edge(kDialogArea.Width(), '\xcd');
  edge.front() = '\xc9';
  edge.back() = '\xbb';
  const std::string title = Utf8ToCp437(utf8);
  // `column` counts from 1 at the left corner.
  edge.replace(column - 1, title.size(), title);
  return Cp437ToUtf8(edge);
}

std::string MessageBoxRow(int column, std::string_view utf8) {
  return FramedRow(kMessageBox, {{column, utf8}});
}

DialogDriver::DialogDriver() {
  KeepWaits();
}

DialogDriver::DialogDriver(const std::vector<AddressTexts>& addresses) {
  KeepWaits();
  Holding(addresses);
}

DialogDriver::DialogDriver(FileSystem& files) : test_(files) {
  KeepWaits();
}

void DialogDriver::KeepWaits() {
  test_.StartUp();
  // waits_ and clock_ both grow by one at every wait, so index i of one belongs to index i of the
  // other.
  test_.console.OnWait([this](const Screen& screen) {
    waits_.push_back(screen);
    clock_.push_back(test_.console.ElapsedMilliseconds());
  });
}

DialogDriver& DialogDriver::Holding(const std::vector<AddressTexts>& addresses,
                                    std::string_view fileName) {
  for (const AddressTexts& a : addresses) {
    test_.AddAddress(a.surname, a.firstName, a.street, a.postcodeCity, a.phone);
  }
  Program& program = test_.program;
  program.currentFileName = Utf8ToCp437(fileName);
  program.NoteAddressesInFile();
  // Blanks the status line first, as a dialog's cleared area does, so that no character of
  // the longer name painted at start-up stays.
  SelectMainWindow(program.console);
  test_.console.WriteText(std::string(50, ' '));
  SelectMainWindow(program.console);
  RedrawStatusAndMenu(program);
  return *this;
}

DialogDriver& DialogDriver::OpenMenuItem(MenuItem item) {
  for (int i = 1; i < MenuIndex(item); ++i) test_.console.Press(keys::kDown);
  test_.console.Press(keys::kEnter);
  // The bar starts on item 1 and each Down is read at one wait, so the wait with the bar on `item`
  // before Enter is wait MenuIndex - 1; for item 3 the Downs are read at waits 0 and 1 and Enter
  // at wait 2.
  openedAtWait_ = static_cast<std::size_t>(MenuIndex(item) - 1);
  return *this;
}

DialogDriver& DialogDriver::Press(Key key) {
  test_.console.Press(key);
  return *this;
}

DialogDriver& DialogDriver::Press(std::initializer_list<Key> keys) {
  test_.console.Press(keys);
  return *this;
}

DialogDriver& DialogDriver::Type(std::string_view utf8) {
  test_.console.TypeUtf8(utf8);
  return *this;
}

DialogDriver& DialogDriver::TypeLine(std::string_view utf8) {
  test_.console.TypeUtf8(utf8);
  test_.console.Press(keys::kEnter);
  return *this;
}

void DialogDriver::Run() {
  test_.RunMenuUntilKeysRunOut();
}

std::vector<Screen> DialogDriver::Pauses() const {
  std::vector<Screen> pauses;
  for (std::size_t i = 0; i < waits_.size(); ++i) {
    // A wait counts as a pause when the clock moved on before the next wait, or before now for the
    // last one; with times 100, 100, 600 the first wait is a key wait and the second a pause.
    const long next = i + 1 < clock_.size() ? clock_[i + 1] : test_.console.ElapsedMilliseconds();
    if (next > clock_[i]) pauses.push_back(waits_[i]);
  }
  return pauses;
}

std::vector<ShownAddress> DialogDriver::ShownAddresses(const Window& window) const {
  std::vector<ShownAddress> shown;
  // Only waits after the dialog opened are read, so the menu screens before it are skipped.
  for (std::size_t i = openedAtWait_ + 1; i < waits_.size(); ++i) {
    const std::string label = WindowText(waits_[i], window, 4, 3);
    if (!label.starts_with("Satznummer : ")) continue;
    const std::string surname = RowText(waits_[i], window.top + 6, window.left + 12,
                                        window.left + 12 + AddressTable::kFieldLength - 1);
    // "Satznummer : " is 13 characters long, so the number starts at index 13. The surname is read
    // from window row 7, starting at window column 13.
    shown.push_back({std::stoi(label.substr(13)), TrimRight(surname)});
  }
  return shown;
}

std::string DialogDriver::Surname(int record) const {
  // Text 0 of an address is its surname.
  return Cp437ToUtf8(test_.Address(record)[0]);
}

std::vector<std::vector<std::string>> HeldAddresses(const TestProgram& test) {
  std::vector<std::vector<std::string>> held;
  // Records are numbered from 1 to the record count.
  for (int r = 1; r <= test.program.table.RecordCount(); ++r) {
    std::vector<std::string> texts;
    for (const std::string& text : test.Address(r)) texts.push_back(Cp437ToUtf8(text));
    held.push_back(texts);
  }
  return held;
}

std::vector<std::string> TextsOf(const AddressTexts& a) {
  return {std::string(a.surname), std::string(a.firstName), std::string(a.street),
          std::string(a.postcodeCity), std::string(a.phone)};
}

Screen MainScreenWith(int count, MenuItem item, std::string_view fileName) {
  DialogDriver reference;
  // Builds the reference with `count` addresses whose surname is X. It presses no Enter, so its
  // last wait is the menu with the bar on `item`.
  reference.Holding(std::vector<AddressTexts>(count, AddressTexts{"X"}), fileName);
  for (int i = 1; i < MenuIndex(item); ++i) reference.Press(keys::kDown);
  reference.Run();
  return reference.After();
}

}  // namespace krt::testing

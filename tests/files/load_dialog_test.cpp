// The load dialog through scripted keys: its screen, the listing, how a typed line becomes a
// file name, cancelling, wrong names, and the failures that keep the addresses in memory.
#include "files/load_dialog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "posix/posix_file_system.h"
#include "support/dialog_driver.h"
#include "support/scratch_directory.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace krt::testing {
namespace {

// Two held addresses that a successful load must replace and a failed one must keep; Surname(1) is
// "Meier" and Surname(2) is "Schulz".
const std::vector<AddressTexts> kTwoAddresses = {{"Meier", "Hans", "Weg 1", "1234 Ort", "01"},
                                                 {"Schulz", "Eva", "", "", ""}};

// "F" and 7 give "F7": built by appending, which keeps GCC's -Wrestrict quiet.
std::string Numbered(std::string_view prefix, int number, std::string_view suffix = "") {
  std::string text(prefix);
  text += std::to_string(number);
  text += suffix;
  return text;
}

std::string OneAddressFile(std::string_view surname) {
  // One address as the file holds it: five lines, each ended by CR LF, with the surname in CP437
  // first.
  return Utf8ToCp437(surname) + "\r\nVorname\r\nStrasse\r\nOrt\r\nTelefon\r\n";
}

std::string AddressesFile(int count) {
  std::string bytes;
  // Surnames N1 to N<count> let a test tell which record was loaded last, for example Surname(400)
  // == "N400".
  for (int r = 1; r <= count; ++r) bytes += OneAddressFile(Numbered("N", r));
  return bytes;
}

TEST(LoadDialog, ShowsFrameDirectoryAndPromptWhenNoFileIsThere) {
  MemoryFileSystem files;
  DialogDriver d(files);
  // With no key scripted, Run stops at the first key read, so Prompt() shows the dialog as first
  // drawn.
  d.OpenMenuItem(MenuItem::kLoad).Run();

  EXPECT_TRUE(LooksLike(d.Prompt(), "files/screens/load_no_files.screen"));
}

TEST(LoadDialog, CutsTheDirectoryTo30Characters) {
  MemoryFileSystem files;
  // 37 characters long; its first 30 characters end exactly at "/privat".
  files.directory = "/home/anwender/adressen/privat/verein";
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).Run();
  EXPECT_EQ(WindowRowText(d.Prompt(), kFileDialog, 5),
            FramedRow(kFileDialog, {{3, "/home/anwender/adressen/privat"}}));
}

// Four columns of ten names hold 40; the 41st name is drawn in the first name's place, which the
// screen picture records.
TEST(LoadDialog, ListsTenNamesPerColumnAndWritesThe41stOverTheFirst) {
  MemoryFileSystem files;
  files.Put("LONGNAME.KRT", "");
  for (int i = 2; i <= 40; ++i) files.Put(Numbered("F", i, ".KRT"), "");
  files.Put("B.KRT", "");
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).Run();

  EXPECT_TRUE(LooksLike(d.Prompt(), "files/screens/load_41_files.screen"));
}

TEST(LoadDialog, WritesALongNameNoFurtherThanTheFrame) {
  MemoryFileSystem files;
  // Thirty names fill the first three columns, at columns 3, 21 and 39, so the long name starts
  // the fourth column at 57.
  for (int i = 1; i <= 30; ++i) files.Put(Numbered("F", i, ".KRT"), "");
  files.Put("A-NAME-OF-TWENTY-SIX-CHARS.KRT", "");
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).Run();
  // Row 5 holds the directory and row 6 the first listing row. From column 57, only 15 characters
  // fit before the frame at column 72, giving "A-NAME-OF-TWENT".
  EXPECT_EQ(WindowRowText(d.Prompt(), kFileDialog, 6),
            FramedRow(kFileDialog,
                      {{3, "F1.KRT"}, {21, "F11.KRT"}, {39, "F21.KRT"}, {57, "A-NAME-OF-TWENT"}}));
  EXPECT_EQ(WindowRowText(d.Prompt(), kFileDialog, 7),
            FramedRow(kFileDialog, {{3, "F2.KRT"}, {21, "F12.KRT"}, {39, "F22.KRT"}}));
}

// A name may hold any byte but '/' and NUL; one that would move the cursor shows its control
// bytes as '?', and the frame and the other names stay where they are.
TEST(LoadDialog, ShowsControlBytesInNamesAndTheDirectoryAsQuestionMarks) {
  MemoryFileSystem files;
  // A directory with LF and CR in it, which must not move the cursor either.
  files.directory = "/home/a\nb\rc";
  for (const char* name : {"LF\n.KRT", "CR\r.KRT", "BS\b\b\b.KRT", "ESC\x1b[2J.KRT", "DEL\x7f.KRT",
                           "TAB\tBEL\a.KRT", "NACH.KRT"}) {
    files.Put(name, "");
  }
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).Run();
  // Each control byte becomes exactly one '?', so every row keeps its text's length.
  const std::vector<std::string> expected = {
      FramedRow(kFileDialog, {{3, "/home/a?b?c"}}),  FramedRow(kFileDialog, {{3, "LF?.KRT"}}),
      FramedRow(kFileDialog, {{3, "CR?.KRT"}}),      FramedRow(kFileDialog, {{3, "BS???.KRT"}}),
      FramedRow(kFileDialog, {{3, "ESC?[2J.KRT"}}),  FramedRow(kFileDialog, {{3, "DEL?.KRT"}}),
      FramedRow(kFileDialog, {{3, "TAB?BEL?.KRT"}}), FramedRow(kFileDialog, {{3, "NACH.KRT"}})};
  // Rows 5 to 12 hold the directory row and then the seven names, one per row, in the order they
  // were put.
  for (int row = 5; row <= 12; ++row) {
    EXPECT_EQ(WindowRowText(d.Prompt(), kFileDialog, row), expected[row - 5]) << row;
  }
  // Nothing else moved: the screen is the one of the same names with '?' in their place.
  MemoryFileSystem plain;
  // The reference uses the same names with '?' already in place, so any shift caused by a control
  // byte would show up as a difference.
  plain.directory = "/home/a?b?c";
  for (const char* name :
       {"LF?.KRT", "CR?.KRT", "BS???.KRT", "ESC?[2J.KRT", "DEL?.KRT", "TAB?BEL?.KRT", "NACH.KRT"}) {
    plain.Put(name, "");
  }
  DialogDriver p(plain);
  p.OpenMenuItem(MenuItem::kLoad).Run();
  EXPECT_EQ(FirstDifference(d.Prompt(), p.Prompt()), "");
}

// A typed line and the file name the dialog must build from it.
struct TypedName {
  std::string_view typed;     // UTF-8
  std::string_view fileName;  // UTF-8
};
// Lets gtest show a failing case as the quoted typed text, an arrow and the expected name.
void PrintTo(const TypedName& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.typed)) << " -> " << c.fileName;
}

class LoadDialogName : public ::testing::TestWithParam<TypedName> {};

// The typed text is cut to eight characters, ASCII letters are raised to capitals and ".KRT" is
// appended. Umlauts stay as typed ("müller" gives "MüLLER.KRT"), and only "*" alone cancels, so
// "*x", " *" and "**" are names.
TEST_P(LoadDialogName, OpensTheFirstEightCharactersWithLettersInCapitals) {
  MemoryFileSystem files;
  // The file exists only under the expected name, so one address is loaded only if the name was
  // built exactly that way.
  files.Put(Utf8ToCp437(GetParam().fileName), OneAddressFile("Geladen"));
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT")
      .OpenMenuItem(MenuItem::kLoad)
      .TypeLine(GetParam().typed)
      .Run();

  EXPECT_EQ(Cp437ToUtf8(d.GetProgram().currentFileName), GetParam().fileName);
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 1);
  EXPECT_EQ(d.Surname(1), "Geladen");
  // No pause means no message box was shown.
  EXPECT_TRUE(d.Pauses().empty());
  // The screen must equal a fresh start holding one address under the new name, with the bar on
  // the load item.
  EXPECT_EQ(FirstDifference(d.After(), MainScreenWith(1, MenuItem::kLoad, GetParam().fileName)),
            "");
}

INSTANTIATE_TEST_SUITE_P(Typed, LoadDialogName,
                         ::testing::Values(TypedName{"abc", "ABC.KRT"},
                                           TypedName{"meier123xyz", "MEIER123.KRT"},
                                           TypedName{"müller", "MüLLER.KRT"},
                                           TypedName{"äöüß-z", "äöüß-Z.KRT"},
                                           TypedName{"*x", "*X.KRT"}, TypedName{" *", " *.KRT"},
                                           TypedName{"**", "**.KRT"}, TypedName{"", ".KRT"}));

TEST(LoadDialog, StarAloneCancelsAndRestoresTheNameAfterFailedAttempts) {
  MemoryFileSystem files;
  files.Put("NEU.KRT", OneAddressFile("Neu"));
  DialogDriver d(files);
  // "nix" opens no file and shows the wrong-name message for 2000 ms; "*" then cancels.
  d.Holding(kTwoAddresses, "ALT.KRT")
      .OpenMenuItem(MenuItem::kLoad)
      .TypeLine("nix")
      .TypeLine("*")
      .Run();

  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
  EXPECT_EQ(d.Surname(2), "Schulz");
  EXPECT_EQ(d.Console().ElapsedMilliseconds(), 2000);
  EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
  // The cursor is hidden again after the dialog.
  EXPECT_FALSE(d.After().CursorVisible());
}

TEST(LoadDialog, CancelsWithAnEmptyTableAsWell) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).TypeLine("*").Run();
  // Cancelling keeps the start-up name.
  EXPECT_EQ(d.GetProgram().currentFileName, "NONAME.KRT");
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 0);
  EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
}

TEST(LoadDialog, ShowsAWrongNameForTwoSecondsAndStartsAgain) {
  MemoryFileSystem files;
  files.Put("A.KRT", "");
  DialogDriver d(files);
  // "nix" and "" (which becomes ".KRT") both name missing files, so there are two pauses of 2000
  // ms, 4000 ms in all.
  d.OpenMenuItem(MenuItem::kLoad).TypeLine("nix").TypeLine("").TypeLine("*").Run();

  ASSERT_EQ(d.Pauses().size(), 2u);
  EXPECT_EQ(d.Console().ElapsedMilliseconds(), 4000);
  EXPECT_TRUE(LooksLike(d.Pauses()[0], "files/screens/load_wrong_name.screen"));
  for (const Screen& pause : d.Pauses()) {
    EXPECT_EQ(RowText(pause, 11, 20, 58), "╔═════════════════════════════════════╗");
    EXPECT_EQ(RowText(pause, 12, 20, 58), MessageBoxRow(5, "Dateiname falsch eingegeben."));
    EXPECT_EQ(RowText(pause, 13, 20, 58), "╚═════════════════════════════════════╝");
  }
  // Each new attempt shows the same dialog as the first, with no trace of the message.
  const std::size_t second = d.PromptIndex() + 4 + 1;  // after the keys n i x Enter, the pause
  ASSERT_GT(d.Waits().size(), second);
  EXPECT_EQ(FirstDifference(d.Waits()[second], d.Prompt()), "");
}

TEST(LoadDialog, RefusesANameWithASlashLikeAWrongName) {
  // A real directory with a subdirectory A holding B.KRT. The typed "a/b" would name "A/B.KRT",
  // which does exist there, yet the dialog answers with the wrong-name message.
  const ScratchDirectory directory("load");
  std::filesystem::create_directory(directory.Path() / "A");
  directory.Put("A/B.KRT", OneAddressFile("Versteckt"));

  PosixFileSystem files(directory.Path());
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT")
      .OpenMenuItem(MenuItem::kLoad)
      .TypeLine("a/b")
      .TypeLine("*")
      .Run();

  ASSERT_EQ(d.Pauses().size(), 1u);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58), MessageBoxRow(5, "Dateiname falsch eingegeben."));
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
}

TEST(LoadDialog, ShowsADriveThatIsNotReadyAsDiskError) {
  MemoryFileSystem files;
  // Every open fails with the drive-not-ready code.
  files.failOpenWith = kDriveNotReady;
  DialogDriver d(files);
  // "a" fails and shows the message, and "*" then leaves the dialog.
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kLoad).TypeLine("a").TypeLine("*").Run();

  ASSERT_EQ(d.Pauses().size(), 1u);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58), MessageBoxRow(13, "Diskettenfehler"));
  EXPECT_EQ(d.Console().ElapsedMilliseconds(), 2000);
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
}

TEST(LoadDialog, KeepsTheAddressesWhenTheFileCannotBeRead) {
  // A read failure and a drive-not-ready failure during reading both give the same message.
  for (const int code : {kReadFailed, kDriveNotReady}) {
    SCOPED_TRACE(code);
    MemoryFileSystem files;
    files.Put("NEU.KRT", OneAddressFile("Neu"));
    files.failReadWith = code;
    DialogDriver d(files);
    // No "*" is needed: after the read failure the dialog returns to the menu on its own.
    d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kLoad).TypeLine("neu").Run();

    ASSERT_EQ(d.Pauses().size(), 1u);
    EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58),
              MessageBoxRow(4, "Lesefehler: Adressen unverändert."));
    EXPECT_GT(files.bytesRead, 0u) << "the failure came after the first chunk was read";
    EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
    EXPECT_EQ(d.Surname(1), "Meier");
    EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
    // The program goes on: the menu waits again, on the screen it showed before.
    EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
  }
}

// Reading stops at the byte that shows a 401st address follows, however long the file is.
TEST(LoadDialog, ReadsNoMoreOfALongFileThanTheTableCanUse) {
  MemoryFileSystem files;
  const std::string full = AddressesFile(400);
  // 400 full records, then the surname line of a 401st, then 1 MiB of padding, read in chunks of
  // 4096 bytes.
  files.Put("LANG.KRT", full + "N401\r\n" + std::string(1 << 20, 'x'));
  files.readChunk = 4096;
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).TypeLine("lang").Run();
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 400);
  EXPECT_EQ(d.Surname(400), "N400");
  // At most one chunk beyond the 400 records was read, so the padding was never read through.
  EXPECT_LE(files.bytesRead, full.size() + 4096);
}

TEST(LoadDialog, LoadsTheFirst400AddressesOfALongerFileAndSaysSo) {
  MemoryFileSystem files;
  // One address too many: the first 400 are kept and the message says so.
  files.Put("GROSS.KRT", AddressesFile(401));
  DialogDriver d(files);
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kLoad).TypeLine("gross").Run();

  ASSERT_EQ(d.Pauses().size(), 1u);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58),
            MessageBoxRow(2, "Nur die ersten 400 Adressen geladen."));
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 400);
  EXPECT_EQ(d.Surname(400), "N400");
  EXPECT_EQ(FirstDifference(d.After(), MainScreenWith(400, MenuItem::kLoad, "GROSS.KRT")), "");
}

TEST(LoadDialog, LoadsAnEmptyFileAsNoAddresses) {
  MemoryFileSystem files;
  files.Put("LEER.KRT", "");
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kLoad).TypeLine("leer").Run();
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 0);
  // Status line row 4 shows the new name and a count of 0.
  EXPECT_EQ(RowText(d.After(), 4, 15, 59), "Aktuelle Datei : LEER.KRT        Einträge : 0");
  EXPECT_EQ(FirstDifference(d.After(), MainScreenWith(0, MenuItem::kLoad, "LEER.KRT")), "");
}

// scratch is declared before directory, so it is built first and directory can take its path.
class LoadFromDirectory : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) { scratch.Put(name, bytes); }
  ScratchDirectory scratch{"load"};
  const std::filesystem::path directory = scratch.Path();
};

TEST_F(LoadFromDirectory, ListsAndOpensAFileWhoseNameIsNotInCapitals) {
  // On disk the file's name is in lower case.
  Put("schulz.krt", OneAddressFile("Schulz"));
  PosixFileSystem files(directory);
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).TypeLine("schulz").Run();
  EXPECT_EQ(WindowRowText(d.Prompt(), kFileDialog, 6), FramedRow(kFileDialog, {{3, "schulz.krt"}}));
  EXPECT_EQ(
      WindowRowText(d.Prompt(), kFileDialog, 5),
      FramedRow(kFileDialog, {{3, Cp437ToUtf8(Utf8ToCp437(directory.string()).substr(0, 30))}}));
  // The current name is built from the typed text in capitals, while the file found and read is
  // the lower-case one on disk.
  EXPECT_EQ(d.GetProgram().currentFileName, "SCHULZ.KRT");
  EXPECT_EQ(d.Surname(1), "Schulz");
}

TEST_F(LoadFromDirectory, ReportsAFileItMayNotOpenAndKeepsTheAddresses) {
  // Root can open a file of mode 000, so the failing open this test needs would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root may read a file of mode 000";
  Put("GEHEIM.KRT", OneAddressFile("Geheim"));
  // Mode 000 makes opening fail, which the dialog reports as a wrong name.
  std::filesystem::permissions(directory / "GEHEIM.KRT", std::filesystem::perms::none);
  PosixFileSystem files(directory);
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT")
      .OpenMenuItem(MenuItem::kLoad)
      .TypeLine("geheim")
      .TypeLine("*")
      .Run();
  ASSERT_EQ(d.Pauses().size(), 1u);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58), MessageBoxRow(5, "Dateiname falsch eingegeben."));
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
}

}  // namespace
}  // namespace krt::testing

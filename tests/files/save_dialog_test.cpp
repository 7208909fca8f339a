// The save dialog through scripted keys: its screen, the name rules it shares with the load
// dialog, the question before replacing a file, and failures that keep both the old file and
// the addresses in memory.
#include "files/save_dialog.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "files/load_dialog.h"
#include "posix/posix_file_system.h"
#include "support/dialog_driver.h"
#include "support/scratch_directory.h"
#include "support/screen_picture.h"
#include "text/cp437.h"

namespace krt::testing {
namespace {

const std::vector<AddressTexts> kTwoAddresses = {
    {"Meier", "Hans", "Hauptstraße 1", "12345 Köln", "0221 123"}, {" Schulz ", "", "", "", ""}};
// The two addresses as the file holds them: five lines each, CR LF after every line, code page
// 437 (ß 225, ö 148).
const std::string kTwoAddressesFile =
    "Meier\r\nHans\r\nHauptstra\xe1"
    "e 1\r\n12345 K\x94ln\r\n0221 123\r\n"
    " Schulz \r\n\r\n\r\n\r\n\r\n";

// With one .KRT file and one other file in the directory, the prompt is compared against a stored
// screen picture; no name is typed, so the keys run out and the screen is captured at the name
// prompt.
TEST(SaveDialog, AsksForTheNameInTheLoadDialogsFrame) {
  MemoryFileSystem files;
  files.Put("ALT.KRT", "");
  files.Put("NOTIZ.TXT", "");
  DialogDriver d(files);
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kSave).Run();

  EXPECT_TRUE(LooksLike(d.Prompt(), "files/screens/save_prompt.screen"));
}

// Row 2 of the dialog states how many addresses will be saved, in the singular for one. Row 6
// reports that no *.KRT files exist, because the memory file system is empty. With no addresses
// held, the dialog still offers to save, as an empty file.
TEST(SaveDialog, SaysWhatIsSavedForOneAddressAndForNone) {
  MemoryFileSystem files;
  DialogDriver one(files);
  one.Holding({{"A"}}).OpenMenuItem(MenuItem::kSave).Run();
  EXPECT_EQ(WindowRowText(one.Prompt(), kFileDialog, 2),
            FramedRow(kFileDialog, {{3, "1 Adresse wird gespeichert. Unter welchem Namen?"}}));
  EXPECT_EQ(WindowRowText(one.Prompt(), kFileDialog, 6),
            FramedRow(kFileDialog, {{5, "Keine *.KRT Dateien vorhanden."}}));
  DialogDriver none(files);
  none.OpenMenuItem(MenuItem::kSave).Run();
  EXPECT_EQ(WindowRowText(none.Prompt(), kFileDialog, 2),
            FramedRow(kFileDialog,
                      {{3, "Keine Adressen vorhanden: gespeichert wird eine leere Datei."}}));
}

// Typing "meier" with no existing file saves at once: no replace question and no message. The name
// is raised to capitals and given .KRT, and it becomes the current file name shown on the main
// screen.
TEST(SaveDialog, WritesTheFileAndShowsItsNameOnTheMainScreen) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kSave).TypeLine("meier").Run();

  ASSERT_NE(files.Find("MEIER.KRT"), nullptr);
  EXPECT_EQ(*files.Find("MEIER.KRT"), kTwoAddressesFile);
  EXPECT_EQ(files.files.size(), 1u);
  EXPECT_EQ(d.GetProgram().currentFileName, "MEIER.KRT");
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
  // An empty list of pauses means no message box was shown during the save.
  EXPECT_TRUE(d.Pauses().empty());
  EXPECT_EQ(FirstDifference(d.After(), MainScreenWith(2, MenuItem::kSave, "MEIER.KRT")), "");
  EXPECT_FALSE(d.After().CursorVisible());
}

// Both texts are UTF-8; the expected file name is converted to code page 437 before it is looked
// up, because the file system holds names in that encoding.
struct TypedName {
  std::string_view typed;     // UTF-8
  std::string_view fileName;  // UTF-8
};
// gtest uses this overload to name a parameter in failure output. The typed text is quoted so that
// a leading space stays visible.
void PrintTo(const TypedName& c, std::ostream* out) {
  *out << ::testing::PrintToString(std::string(c.typed)) << " -> " << c.fileName;
}

class SaveDialogName : public ::testing::TestWithParam<TypedName> {};

// Each case types one name and checks that the file lands under the expected name, which also
// becomes the current file name.
TEST_P(SaveDialogName, WritesTheFirstEightCharactersWithLettersInCapitals) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kSave).TypeLine(GetParam().typed).Run();
  // The memory file system stores names as code page 437 bytes, so the UTF-8 expectation has to be
  // converted to find the file.
  const std::string name = Utf8ToCp437(GetParam().fileName);
  ASSERT_NE(files.Find(name), nullptr);
  EXPECT_EQ(*files.Find(name), kTwoAddressesFile);
  EXPECT_EQ(d.GetProgram().currentFileName, name);
}

// Eleven letters are cut to eight. The ü is kept but not raised to a capital, so only ASCII
// letters change case. A star with another character is a name, not a cancel, and a leading space
// is kept as part of the name.
INSTANTIATE_TEST_SUITE_P(Typed, SaveDialogName,
                         ::testing::Values(TypedName{"abcdefghijk", "ABCDEFGH.KRT"},
                                           TypedName{"müller", "MüLLER.KRT"},
                                           TypedName{"*x", "*X.KRT"}, TypedName{" *", " *.KRT"}));

// A lone "*" cancels the dialog: nothing is written, ALT.KRT stays the current name, and the
// screen after is identical to the screen before.
TEST(SaveDialog, StarAloneWritesNothingAndLeavesTheScreenAsItWas) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("*").Run();
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
  EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
}

// An empty line and a name containing a slash are each refused with the same message and a fresh
// prompt, which gives two pauses. The final "*" then cancels the dialog.
TEST(SaveDialog, RefusesAnEmptyNameAndASlashAndAsksAgain) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("").TypeLine("a/b");
  d.TypeLine("*").Run();
  ASSERT_EQ(d.Pauses().size(), 2u);
  for (const Screen& pause : d.Pauses()) {
    EXPECT_EQ(RowText(pause, 12, 20, 58), MessageBoxRow(5, "Dateiname falsch eingegeben."));
  }
  EXPECT_TRUE(files.files.empty());
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
  EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
}

// Only the lowercase n, coming after a capital J, a capital N and Enter, brings the name prompt
// back. The second "meier" with j then replaces the file and keeps the old one as MEIER.BAK.
TEST(SaveDialog, ReplacesAnExistingFileOnlyAfterYes) {
  MemoryFileSystem files;
  files.Put("MEIER.KRT", "alt\r\n");
  DialogDriver d(files);
  d.Holding(kTwoAddresses).OpenMenuItem(MenuItem::kSave).TypeLine("meier");
  d.Press({keys::Char('J'), keys::Char('N'), keys::kEnter, keys::Char('n')});
  d.TypeLine("meier").Press({keys::Char('j')}).Run();

  // The question stands on the hint row, with the cursor hidden.
  const std::size_t question = d.PromptIndex() + 6;  // after the keys m e i e r Enter
  // This guards the index before the vector is read, so a dialog that stopped early fails cleanly.
  ASSERT_GT(d.Waits().size(), question);
  EXPECT_EQ(WindowRowText(d.Waits()[question], kFileDialog, 16),
            FramedRow(kFileDialog,
                      {{3, "MEIER.KRT gibt es schon. Ersetzen (alte als MEIER.BAK) <J/N>?"}}));
  EXPECT_FALSE(d.Waits()[question].CursorVisible());
  // After n the dialog asks for a name again, as at first.
  const std::size_t again = question + 4;  // J N Enter n
  EXPECT_EQ(FirstDifference(d.Waits()[again], d.Prompt()), "");

  EXPECT_EQ(*files.Find("MEIER.KRT"), kTwoAddressesFile);
  ASSERT_NE(files.Find("MEIER.BAK"), nullptr);
  EXPECT_EQ(*files.Find("MEIER.BAK"), "alt\r\n");
  EXPECT_EQ(d.GetProgram().currentFileName, "MEIER.KRT");
}

// Another program saves the same new name between the check and the save: its file is not
// replaced unseen; the question comes as for a file that was there, and the answer decides.
TEST(SaveDialog, AsksBeforeReplacingAFileThatAppearedAfterTheCheck) {
  // Both answers are run on fresh state. The afterExists hook runs after the dialog's existence
  // check and inserts a foreign file only if none is there. The check therefore saw no NEU.KRT,
  // but the save finds one.
  for (const bool replace : {true, false}) {
    SCOPED_TRACE(replace ? "answered j" : "answered n");
    MemoryFileSystem files;
    files.afterExists = [&files](const std::string& name) {
      if (files.Find(name) == nullptr) files.Put(name, "fremd\r\n");
    };
    DialogDriver d(files);
    d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("neu");
    d.Press(keys::Char(replace ? 'j' : 'n'));
    // After n the name prompt returns, and "*" ends the dialog without saving.
    if (!replace) d.TypeLine("*");
    d.Run();

    // Counting from the prompt, the keys n, e, u and Enter take four waits.
    const std::size_t question = d.PromptIndex() + 4;  // after the keys n e u Enter
    ASSERT_GT(d.Waits().size(), question);
    EXPECT_EQ(
        WindowRowText(d.Waits()[question], kFileDialog, 16),
        FramedRow(kFileDialog, {{3, "NEU.KRT gibt es schon. Ersetzen (alte als NEU.BAK) <J/N>?"}}));
    // The file that appeared is handled by the usual question, not reported as a failure.
    EXPECT_TRUE(d.Pauses().empty()) << "no failure was reported";
    if (replace) {
      EXPECT_EQ(*files.Find("NEU.KRT"), kTwoAddressesFile);
      ASSERT_NE(files.Find("NEU.BAK"), nullptr);
      EXPECT_EQ(*files.Find("NEU.BAK"), "fremd\r\n");
      EXPECT_EQ(d.GetProgram().currentFileName, "NEU.KRT");
    } else {
      EXPECT_EQ(*files.Find("NEU.KRT"), "fremd\r\n");
      EXPECT_EQ(files.Find("NEU.BAK"), nullptr);
      EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
    }
  }
}

// True when one of the screens shows the text in the file dialog's row.
bool AnyShows(const std::vector<Screen>& screens, int row, std::string_view utf8) {
  // The search is for a substring, so a partial text such as "inzwischen" matches anywhere in the
  // row.
  return std::any_of(screens.begin(), screens.end(), [&](const Screen& screen) {
    return WindowRowText(screen, kFileDialog, row).find(utf8) != std::string::npos;
  });
}

// Two programs load one file, and each adds an address. The second to save is asked in a
// question of its own, since the file is no longer what it loaded; n leads back to the name,
// and the other program's address stays in the file.
TEST(SaveDialog, AsksBeforeReplacingAFileAnotherProgramChangedSinceItWasLoaded) {
  // The loaded file holds one address: "Alt" followed by four empty fields.
  const std::string loaded = "Alt\r\n\r\n\r\n\r\n\r\n";
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "answered j" : "answered n");
    MemoryFileSystem files;
    files.Put("ADR.KRT", loaded);
    // Both drivers share one memory file system, so each sees the other's writes.
    DialogDriver first(files);
    DialogDriver second(files);
    for (DialogDriver* d : {&first, &second})
      d->OpenMenuItem(MenuItem::kLoad).TypeLine("adr").Run();
    first.Test().AddAddress("Erster");
    second.Test().AddAddress("Zweiter");
    // The first program replaces ADR.KRT after j. Its file is still what it loaded, so it never
    // sees the "inzwischen" question.
    first.OpenMenuItem(MenuItem::kSave).TypeLine("adr").Press(keys::Char('j')).Run();
    const std::string firstSaved = *files.Find("ADR.KRT");
    ASSERT_EQ(firstSaved, loaded + "Erster\r\n\r\n\r\n\r\n\r\n");
    EXPECT_FALSE(AnyShows(first.Waits(), 16, "inzwischen"));

    // On n the name prompt returns, and ADR2.KRT does not exist yet, so it is written without a
    // question.
    second.OpenMenuItem(MenuItem::kSave).TypeLine("adr").Press(keys::Char(replace ? 'j' : 'n'));
    if (!replace) second.TypeLine("adr2");
    second.Run();
    EXPECT_TRUE(AnyShows(second.Waits(), 16,
                         "ADR.KRT wurde inzwischen geändert. Trotzdem ersetzen <J/N>?"));
    const std::string secondsFile = loaded + "Zweiter\r\n\r\n\r\n\r\n\r\n";
    if (replace) {
      EXPECT_EQ(*files.Find("ADR.KRT"), secondsFile);
      // The backup holds the first program's save, the bytes that were replaced.
      EXPECT_EQ(*files.Find("ADR.BAK"), firstSaved);
    } else {
      EXPECT_EQ(*files.Find("ADR.KRT"), firstSaved);
      ASSERT_NE(files.Find("ADR2.KRT"), nullptr);
      EXPECT_EQ(*files.Find("ADR2.KRT"), secondsFile);
    }
    // Its own save is no change by another program: the next save (the bar is still on the
    // item) asks as usual.
    second.Press(keys::kEnter).TypeLine(replace ? "adr" : "adr2").Press(keys::Char('n'));
    second.TypeLine("*").Run();
    EXPECT_TRUE(AnyShows(second.Waits(), 16, "gibt es schon. Ersetzen"));
  }
}

TEST(SaveDialog, AnsweringNoKeepsTheFileAndTheName) {
  MemoryFileSystem files;
  files.Put("MEIER.KRT", "alt\r\n");
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("meier");
  d.Press({keys::Char('n')}).TypeLine("*").Run();
  EXPECT_EQ(*files.Find("MEIER.KRT"), "alt\r\n");
  EXPECT_EQ(files.Find("MEIER.BAK"), nullptr);
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
}

// An empty table writes a zero-byte file after j to the replace question, and the main screen then
// shows a count of 0.
TEST(SaveDialog, SavesAnEmptyTableAsAnEmptyFile) {
  MemoryFileSystem files;
  files.Put("LEER.KRT", "alt\r\n");
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kSave).TypeLine("leer").Press({keys::Char('j')}).Run();
  EXPECT_EQ(*files.Find("LEER.KRT"), "");
  EXPECT_EQ(d.GetProgram().currentFileName, "LEER.KRT");
  EXPECT_EQ(FirstDifference(d.After(), MainScreenWith(0, MenuItem::kSave, "LEER.KRT")), "");
}

// 400 addresses of five lines each make the 2000 lines named in the test; each line ends in CR LF
// and empty fields still take a line.
TEST(SaveDialog, WritesAFullTableAs2000Lines) {
  MemoryFileSystem files;
  DialogDriver d(files);
  d.Holding(std::vector<AddressTexts>(400, AddressTexts{"Name", "Vorname", "", "Ort", "1"}));
  d.OpenMenuItem(MenuItem::kSave).TypeLine("voll").Run();
  ASSERT_NE(files.Find("VOLL.KRT"), nullptr);
  std::string expected;
  for (int i = 0; i < 400; ++i) expected += "Name\r\nVorname\r\n\r\nOrt\r\n1\r\n";
  EXPECT_EQ(*files.Find("VOLL.KRT"), expected);
}

// The failure code and the step at which it strikes are given to the memory file system. The
// message and the column passed to MessageBoxRow are the expected message-box row.
struct Failure {
  int code;
  std::string_view message;  // UTF-8
  int column;
  IoStep step = IoStep::kWrite;
};
void PrintTo(const Failure& c, std::ostream* out) {
  *out << "code " << c.code << ": " << c.message;
}

class SaveDialogFailure : public ::testing::TestWithParam<Failure> {};

// After j the save fails, one message is shown, and the name prompt returns, where "*" cancels.
// The old file, the current name, the held addresses and the screen must all be as before.
TEST_P(SaveDialogFailure, SaysSoKeepsEverythingAndAsksAgain) {
  MemoryFileSystem files;
  files.Put("MEIER.KRT", "alt\r\n");
  files.failSaveWith = GetParam().code;
  files.failSaveAt = GetParam().step;
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("meier");
  d.Press({keys::Char('j')}).TypeLine("*").Run();

  ASSERT_EQ(d.Pauses().size(), 1u);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58),
            MessageBoxRow(GetParam().column, GetParam().message));
  // The single message stays up for 2000 milliseconds on the console's clock.
  EXPECT_EQ(d.Console().ElapsedMilliseconds(), 2000);
  EXPECT_EQ(*files.Find("MEIER.KRT"), "alt\r\n");
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
  EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
}

// The link errors are raised at the open step. A full disk during the backup step still reports
// the full disk, while a write fault there is reported as a .BAK failure.
INSTANTIATE_TEST_SUITE_P(
    Codes, SaveDialogFailure,
    ::testing::Values(
        Failure{kDiskFull, "Datenträger voll: nicht gespeichert.", 2},
        Failure{kDriveNotReady, "Diskettenfehler: nicht gespeichert.", 3},
        Failure{kWriteProtected, "Schreibschutz: nicht gespeichert.", 4},
        Failure{kAccessDenied, "Kein Zugriff: nicht gespeichert.", 4},
        Failure{kWriteFault, "Schreibfehler: nicht gespeichert.", 4},
        Failure{kLinkLoop, "Link-Schleife: nicht gespeichert.", 4, IoStep::kOpen},
        Failure{kForeignLink, "Fremder Link: nicht gespeichert.", 4, IoStep::kOpen},
        // The step at which it failed does not hide the cause.
        Failure{kDiskFull, "Datenträger voll: nicht gespeichert.", 2, IoStep::kBackup},
        Failure{kWriteFault, "Fehler bei .BAK: nicht gespeichert.", 3, IoStep::kBackup}));

// A write in place failed and the old bytes could not be put back: the user learns that the
// file is damaged and where the old addresses are.
TEST(SaveDialog, SaysWhenTheFileIsDamagedAndWhereTheOldAddressesAre) {
  // At the kDamaged step, three messages follow one another: the cause, the damaged file, and
  // where the backup holds the old addresses.
  MemoryFileSystem files;
  files.Put("MEIER.KRT", "alt\r\n");
  files.failSaveWith = kDiskFull;
  files.failSaveAt = IoStep::kDamaged;
  DialogDriver d(files);
  d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("meier");
  d.Press({keys::Char('j')}).TypeLine("*").Run();

  std::vector<std::string> said;
  // A slightly narrower span of row 12 is read, with trailing spaces trimmed, and the next line
  // drops the leading spaces, so each message is compared without its placement in the box.
  for (const Screen& pause : d.Pauses()) said.push_back(TrimRight(RowText(pause, 12, 21, 57)));
  for (std::string& text : said) text.erase(0, text.find_first_not_of(' '));
  EXPECT_EQ(said, (std::vector<std::string>{"Datenträger voll: nicht gespeichert.",
                                            "MEIER.KRT ist beschädigt.",
                                            "Alte Adressen stehen in MEIER.BAK."}));
  EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
  EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
}

// Saving into a real directory, and the failures the operating system gives.
class SaveToDirectory : public ::testing::Test {
 protected:
  // Each test starts with MEIER.KRT holding oldBytes, so a successful save must produce a backup.
  void SetUp() override { scratch.Put("MEIER.KRT", oldBytes); }
  std::string Content(const std::string& name) const { return scratch.Content(name); }
  // Counting every directory entry catches a leftover temporary or backup file next to MEIER.KRT.
  std::size_t EntryCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                  std::filesystem::directory_iterator()));
  }
  // Saves the two addresses as MEIER, answering yes to the replace question, then cancels the
  // attempt that follows a failure.
  void SaveMeier(DialogDriver& d) {
    d.Holding(kTwoAddresses, "ALT.KRT").OpenMenuItem(MenuItem::kSave).TypeLine("meier");
    d.Press({keys::Char('j')}).TypeLine("*").Run();
  }
  // Exactly one message, the old file's bytes, a single directory entry, both held addresses with
  // the spaces around " Schulz " intact, and an unchanged screen together show that the failed
  // save touched nothing.
  void ExpectNothingChanged(DialogDriver& d) {
    ASSERT_EQ(d.Pauses().size(), 1u);
    EXPECT_EQ(Content("MEIER.KRT"), oldBytes);
    EXPECT_EQ(EntryCount(), 1u) << "a temporary file or a backup was left";
    EXPECT_EQ(d.GetProgram().table.RecordCount(), 2);
    EXPECT_EQ(d.Surname(2), " Schulz ");
    EXPECT_EQ(d.GetProgram().currentFileName, "ALT.KRT");
    EXPECT_EQ(FirstDifference(d.After(), d.Before()), "");
  }

  ScratchDirectory scratch{"save"};
  const std::filesystem::path directory = scratch.Path();
  // One address, "Alt" and "Anna" with empty fields, whose fifth field is the single code page 437
  // byte 0x94.
  const std::string oldBytes = "Alt\r\nAnna\r\n\r\n\r\n\x94\r\n";
};

// A real save leaves the old bytes in MEIER.BAK. A second driver then loads MEIER and must hold
// the same addresses as the saving one.
TEST_F(SaveToDirectory, WritesTheFileThatTheLoadDialogReadsBack) {
  PosixFileSystem files(directory);
  DialogDriver save(files);
  SaveMeier(save);
  EXPECT_EQ(Content("MEIER.KRT"), kTwoAddressesFile);
  EXPECT_EQ(Content("MEIER.BAK"), oldBytes);

  DialogDriver load(files);
  load.OpenMenuItem(MenuItem::kLoad).TypeLine("meier").Run();
  EXPECT_EQ(load.GetProgram().currentFileName, "MEIER.KRT");
  EXPECT_EQ(HeldAddresses(load.Test()), HeldAddresses(save.Test()));
  EXPECT_EQ(load.GetProgram().table.RecordCount(), 2);
}

TEST_F(SaveToDirectory, KeepsTheOldFileWhenTheDiskIsFull) {
  PosixFileSystem files(directory);
  DialogDriver d(files);
  // The current file-size limit is kept so it can be restored after the save.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // At 16 bytes the limit is shorter than kTwoAddressesFile, so writing the new file fails
  // partway.
  small.rlim_cur = 16;
  // SIGXFSZ is ignored so that going over the limit makes the write fail with an error instead of
  // ending the test process.
  auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the signal are restored right after the save, before any assertion that could
  // return early.
  SaveMeier(d);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  ExpectNothingChanged(d);
  // The operating system's file-size error is reported with the full-disk message.
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58),
            MessageBoxRow(2, "Datenträger voll: nicht gespeichert."));
}

TEST_F(SaveToDirectory, KeepsTheOldFileInAReadOnlyDirectory) {
  // A process running as root can write despite directory permissions, so the test is skipped.
  if (::geteuid() == 0) {
    std::cout << "skipped: root may write into a read-only directory\n";
    GTEST_SKIP() << "root may write into a read-only directory";
  }
  // Mode 0555 removes write permission from the directory, so no temporary file, backup or new
  // file can be created in it.
  std::filesystem::permissions(directory, std::filesystem::perms(0555));
  PosixFileSystem files(directory);
  DialogDriver d(files);
  SaveMeier(d);
  ExpectNothingChanged(d);
  EXPECT_EQ(RowText(d.Pauses()[0], 12, 20, 58),
            MessageBoxRow(4, "Kein Zugriff: nicht gespeichert."));
}

}  // namespace
}  // namespace krt::testing

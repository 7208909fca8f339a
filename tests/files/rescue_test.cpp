// The rescue on an ending the user did not choose: what it writes, where, and what it tells the
// user; nothing when nothing would be lost, and never over a file that is there.
#include "files/rescue.h"

#include <gtest/gtest.h>

#include "posix/posix_file_system.h"
#include "support/dialog_driver.h"
#include "support/scratch_directory.h"

namespace krt::testing {
namespace {

// Two addresses as they were typed, and as the file holds them (code page 437: ü 129).
void TypeTwoAddresses(TestProgram& t) {
  t.AddAddress("Meier", "Hans", "Weg 1", "12345 Ort", "0123");
  t.AddAddress("Müller");
}
const std::string kTwoAddressesFile =
    "Meier\r\nHans\r\nWeg 1\r\n12345 Ort\r\n0123\r\nM\x81ller\r\n\r\n\r\n\r\n\r\n";

TEST(Rescue, WritesTypedAddressesToRettungKrtAndSaysWhere) {
  TestProgram t;
  TypeTwoAddresses(t);
  const Rescue rescue = RescueAddresses(t.program);
  EXPECT_EQ(rescue.outcome, Rescue::Outcome::kRescued);
  ASSERT_NE(t.files.Find("RETTUNG.KRT"), nullptr);
  EXPECT_EQ(*t.files.Find("RETTUNG.KRT"), kTwoAddressesFile);
  EXPECT_EQ(t.files.files.size(), 1u);
  EXPECT_EQ(RescueReport(rescue),
            "K.R.T.: Nicht gespeicherte Änderungen gerettet: 2 Adressen stehen in RETTUNG.KRT im "
            "Verzeichnis C:\\KRT.");
  EXPECT_EQ(t.program.currentFileName, "NONAME.KRT");

  // Rescued once, the addresses count as saved.
  EXPECT_EQ(RescueAddresses(t.program).outcome, Rescue::Outcome::kNothingToRescue);
  EXPECT_EQ(t.files.files.size(), 1u);
}

TEST(Rescue, SaysOneAddressInTheSingular) {
  TestProgram t;
  t.AddAddress("Allein");
  EXPECT_EQ(RescueReport(RescueAddresses(t.program)),
            "K.R.T.: Nicht gespeicherte Änderungen gerettet: 1 Adresse steht in RETTUNG.KRT im "
            "Verzeichnis C:\\KRT.");
}

// Nothing is lost when the addresses are those of the last load or save, or none are held.
TEST(Rescue, WritesNothingWhenNothingWouldBeLost) {
  MemoryFileSystem files;
  files.Put("ADR.KRT", kTwoAddressesFile);
  DialogDriver loaded(files);
  loaded.OpenMenuItem(MenuItem::kLoad).TypeLine("adr").Run();
  ASSERT_EQ(loaded.GetProgram().table.RecordCount(), 2);
  DialogDriver saved(files);
  saved.Test().AddAddress("Neu");
  saved.OpenMenuItem(MenuItem::kSave).TypeLine("neu").Run();
  ASSERT_NE(files.Find("NEU.KRT"), nullptr);
  DialogDriver untouched(files);
  TestProgram enteredAndRemoved(files);
  enteredAndRemoved.AddAddress("Weg");
  enteredAndRemoved.program.table.DiscardLastAddress();
  TestProgram emptied(files);
  TypeTwoAddresses(emptied);
  emptied.program.table.ClearAllAddresses();

  const std::size_t filesBefore = files.files.size();
  for (Program* program : {&loaded.GetProgram(), &saved.GetProgram(), &untouched.GetProgram(),
                           &enteredAndRemoved.program, &emptied.program}) {
    const Rescue rescue = RescueAddresses(*program);
    EXPECT_EQ(rescue.outcome, Rescue::Outcome::kNothingToRescue);
    EXPECT_EQ(RescueReport(rescue), "");
  }
  EXPECT_EQ(files.files.size(), filesBefore);
  EXPECT_EQ(files.Find("RETTUNG.KRT"), nullptr);
}

TEST(Rescue, ChangesAfterALoadAreRescuedWithTheLoadedAddresses) {
  MemoryFileSystem files;
  files.Put("ADR.KRT", "Alt\r\n\r\n\r\n\r\n\r\n");
  DialogDriver d(files);
  d.OpenMenuItem(MenuItem::kLoad).TypeLine("adr").Run();
  d.Test().AddAddress("Neu");
  const Rescue rescue = RescueAddresses(d.GetProgram());
  EXPECT_EQ(rescue.addressCount, 2);
  EXPECT_EQ(*files.Find("RETTUNG.KRT"), "Alt\r\n\r\n\r\n\r\n\r\nNeu\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(*files.Find("ADR.KRT"), "Alt\r\n\r\n\r\n\r\n\r\n");
}

// The ending comes while an entry form is open: a form with nothing typed in it is no address
// and is left out; one with something typed is kept, since that was typed.
TEST(Rescue, LeavesOutAnEntryFormThatWasStillEmpty) {
  struct Case {
    std::string_view typedInTheOpenForm;
    std::string expectedFile;
  };
  const std::string first = "Erste\r\n\r\n\r\n\r\n\r\n";
  for (const Case& c : {Case{"", first}, Case{"Teil", first + "Teil\r\n\r\n\r\n\r\n\r\n"}}) {
    SCOPED_TRACE(c.typedInTheOpenForm);
    MemoryFileSystem files;
    DialogDriver d(files);
    d.OpenMenuItem(MenuItem::kEntry).TypeLine("Erste");
    for (int field = 1; field < 5; ++field) d.TypeLine("");
    d.Press({keys::Char('n'), keys::Char('j')});  // not again; another address
    if (!c.typedInTheOpenForm.empty()) d.TypeLine(c.typedInTheOpenForm);
    d.Run();  // the keys run out in the open form, as when a signal comes
    ASSERT_TRUE(d.GetProgram().entryFormOpen);

    const Rescue rescue = RescueAddresses(d.GetProgram());
    EXPECT_EQ(rescue.outcome, Rescue::Outcome::kRescued);
    ASSERT_NE(files.Find("RETTUNG.KRT"), nullptr);
    EXPECT_EQ(*files.Find("RETTUNG.KRT"), c.expectedFile);
    EXPECT_EQ(rescue.addressCount, c.typedInTheOpenForm.empty() ? 1 : 2);
  }
}

// RETTUNG1.KRT, RETTUN10.KRT, RETTU100.KRT: eight characters before the extension.
std::string Numbered(int n) {
  const std::string digits = std::to_string(n);
  return std::string("RETTUNG").substr(0, 8 - digits.size()) + digits + ".KRT";
}

// The names that are taken stay as they are; the next free one, still a name that can be
// typed (eight characters), takes the addresses.
TEST(Rescue, NeverReplacesAFileAndTakesTheNextFreeName) {
  struct Case {
    int taken;  // RETTUNG.KRT and the numbered names up to this one exist
    std::string expected;
  };
  for (const Case& c : {Case{0, "RETTUNG1.KRT"}, Case{1, "RETTUNG2.KRT"}, Case{9, "RETTUN10.KRT"},
                        Case{99, "RETTU100.KRT"}}) {
    SCOPED_TRACE(c.expected);
    TestProgram t;
    t.files.Put("RETTUNG.KRT", "alt");
    for (int n = 1; n <= c.taken; ++n) t.files.Put(Numbered(n), "alt");
    TypeTwoAddresses(t);
    const Rescue rescue = RescueAddresses(t.program);
    EXPECT_EQ(rescue.outcome, Rescue::Outcome::kRescued);
    EXPECT_EQ(rescue.fileName, c.expected);
    ASSERT_NE(t.files.Find(c.expected), nullptr);
    EXPECT_EQ(*t.files.Find(c.expected), kTwoAddressesFile);
    for (const auto& [name, bytes] : t.files.files) {
      if (name != c.expected) {
        EXPECT_EQ(bytes, "alt") << name;
      }
    }
    EXPECT_EQ(t.files.files.size(), static_cast<std::size_t>(c.taken + 2));
  }
}

// The working directory takes no file (read-only, full, removed, every name taken): the next
// place that does takes the addresses, and the report names where they are and why the places
// before failed; only when no place takes them are they lost, with each place's reason.
TEST(Rescue, TriesTheNextPlaceAndSaysWhereTheAddressesWentOrWhyNot) {
  TestProgram t;
  t.files.otherRescuePlaces = {"/home/anna", "/tmp"};
  t.files.failSaveWith = kWriteProtected;
  TypeTwoAddresses(t);
  const Rescue rescued = RescueAddresses(t.program);
  EXPECT_EQ(rescued.outcome, Rescue::Outcome::kRescued);
  EXPECT_TRUE(t.files.files.empty());
  EXPECT_EQ(t.files.rescuedElsewhere["/home/anna"]["RETTUNG.KRT"], kTwoAddressesFile);
  EXPECT_FALSE(t.files.rescuedElsewhere.contains("/tmp"));
  EXPECT_EQ(RescueReport(rescued),
            "K.R.T.: Nicht gespeicherte Änderungen gerettet: 2 Adressen stehen in RETTUNG.KRT im "
            "Verzeichnis /home/anna. (C:\\KRT: RETTUNG.KRT ließ sich nicht speichern: "
            "Dateisystem nur lesbar.)");

  TestProgram lost;
  lost.files.otherRescuePlaces = {"/home/anna", "/tmp"};
  lost.files.failSaveWith = kDiskFull;
  lost.files.failRescueIn = {{"/home/anna", kFileNotFound}, {"/tmp", kWriteProtected}};
  TypeTwoAddresses(lost);
  const Rescue failed = RescueAddresses(lost.program);
  EXPECT_EQ(failed.outcome, Rescue::Outcome::kFailed);
  EXPECT_TRUE(lost.files.files.empty());
  EXPECT_TRUE(lost.files.rescuedElsewhere.empty());
  EXPECT_EQ(RescueReport(failed),
            "K.R.T.: Nicht gespeicherte Änderungen gingen verloren (C:\\KRT: RETTUNG.KRT ließ sich "
            "nicht speichern: kein Platz mehr auf dem Datenträger; /home/anna: RETTUNG.KRT ließ "
            "sich nicht speichern: Verzeichnis nicht gefunden; /tmp: RETTUNG.KRT ließ sich nicht "
            "speichern: Dateisystem nur lesbar).");
  EXPECT_TRUE(lost.program.AddressesChanged());

  TestProgram crowded;
  crowded.files.otherRescuePlaces = {"/tmp"};
  crowded.files.Put("RETTUNG.KRT", "");
  for (int n = 1; n <= 999; ++n) crowded.files.Put(Numbered(n), "");
  TypeTwoAddresses(crowded);
  EXPECT_EQ(RescueReport(RescueAddresses(crowded.program)),
            "K.R.T.: Nicht gespeicherte Änderungen gerettet: 2 Adressen stehen in RETTUNG.KRT im "
            "Verzeichnis /tmp. (C:\\KRT: RETTUNG.KRT bis RETTU999.KRT gibt es schon.)");
  EXPECT_EQ(crowded.files.rescuedElsewhere["/tmp"]["RETTUNG.KRT"], kTwoAddressesFile);
}

// In a real directory: a RETTUNG.KRT that is there keeps its bytes, and the load dialog reads
// the rescued addresses back by the name.
TEST(Rescue, InARealDirectoryLeavesRettungKrtAloneAndLoadsBack) {
  const ScratchDirectory directory("rescue");
  directory.Put("RETTUNG.KRT", "Frueher\r\n");
  PosixFileSystem files(directory.Path());
  TestProgram t(files);
  TypeTwoAddresses(t);
  const Rescue rescue = RescueAddresses(t.program);
  DialogDriver load(files);
  load.OpenMenuItem(MenuItem::kLoad).TypeLine("rettung1").Run();
  const std::string kept = directory.Content("RETTUNG.KRT");
  const std::string rescued = directory.Content("RETTUNG1.KRT");

  EXPECT_EQ(rescue.outcome, Rescue::Outcome::kRescued);
  EXPECT_EQ(rescue.fileName, "RETTUNG1.KRT");
  EXPECT_EQ(kept, "Frueher\r\n");
  EXPECT_EQ(rescued, kTwoAddressesFile);
  EXPECT_EQ(HeldAddresses(load.Test()), HeldAddresses(t));
}

}  // namespace
}  // namespace krt::testing

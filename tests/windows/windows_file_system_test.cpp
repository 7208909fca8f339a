// Address files in a real Windows directory: the listing, reading, names Windows refuses, the
// safe save (a new name never replaces a file; a replace keeps NAME.BAK), the stamp that tells
// another program's change, and where a rescue may write.
#include "windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace krt {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

class WindowsFileSystemTest : public ::testing::Test {
 protected:
  // Joins every chunk that ReadFile hands to the callback, in order, into one string. The callback
  // returns true each time, so this side never stops the read. When status is given, it receives
  // the read's IoStatus, so a test can check the failing step while ignoring whatever bytes
  // arrived.
  std::string Read(const std::string& name, IoStatus* status = nullptr) {
    std::string bytes;
    const IoStatus read = files_.ReadFile(
        name,
        [&](std::string_view chunk) {
          bytes += chunk;
          return true;
        },
        kEveryByte);
    if (status != nullptr) *status = read;
    return bytes;
  }

  // What the directory holds, by name: no temporary file may stay behind a save.
  std::vector<std::wstring> Entries() const {
    std::vector<std::wstring> names;
    // Takes the wide names straight from the directory, so a file's UTF-16 name is seen as Windows
    // stores it rather than through the code page 437 form used by the file system under test.
    for (const auto& entry : fs::directory_iterator(directory_.Path())) {
      names.push_back(entry.path().filename().wstring());
    }
    // Sorted so the expectations can be written as fixed vectors whatever order the directory
    // iterator yields.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Members are built in declaration order and files_ reads directory_.Path(), so directory_ must
  // stay declared first.
  ScratchDirectory directory_{"windows"};
  WindowsFileSystem files_{directory_.Path().wstring()};
};

// Only regular files whose extension is exactly .KRT, in any letter case, count as address files.
TEST_F(WindowsFileSystemTest, ListsTheAddressFilesInAnyCaseOnly) {
  directory_.Put("A.KRT", "a");
  directory_.Put("b.krt", "b");
  directory_.Put("C.KRTX", "a longer extension, whose short 8.3 name would end in .KRT");
  directory_.Put("D.TXT", "d");
  // A directory with the matching extension must still be left out of the listing.
  fs::create_directory(directory_.Path() / "FOLDER.KRT");
  std::vector<std::string> names = files_.FindAddressFiles();
  // Sorted because the order of FindAddressFiles is not part of what is checked.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.KRT", "b.krt"}));
}

TEST_F(WindowsFileSystemTest, ListsAnUmlautNameInCodePage437) {
  // The file is made under a wide name holding U+00DC, so the listing must turn that letter into
  // the single byte 0x9a.
  std::ofstream(directory_.Path() / L"M\u00DCLLER.KRT") << "x";
  EXPECT_EQ(files_.FindAddressFiles(), std::vector<std::string>{"M\x9aLLER.KRT"});
}

TEST_F(WindowsFileSystemTest, SavesANewNameAsItsUtf16NameAndReadsItBack) {
  // The content holds byte 0x81 and is stored as given; only the name is converted, its 0x9a
  // becoming U+00DC on disk as Entries shows.
  const std::string bytes = "M\x81LLER\r\nHans\r\n";
  ASSERT_TRUE(files_.SaveNewFile("M\x9aLLER.KRT", bytes).Ok());
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"M\u00DCLLER.KRT"});
  EXPECT_EQ(Read("M\x9aLLER.KRT"), bytes);
  // This lookup spells the name with 0x81 where the save used 0x9a, the small and capital forms of
  // the same letter in code page 437, and uses lower-case letters throughout.
  EXPECT_TRUE(files_.Exists("m\x81ller.krt")) << "Windows finds a name in any case";
}

TEST_F(WindowsFileSystemTest, ANewNameNeverReplacesAFileThatAppeared) {
  // The file is there before the save, as if another program had just made it.
  directory_.Put("MEIER.KRT", "theirs");
  const IoStatus saved = files_.SaveNewFile("MEIER.KRT", "ours");
  EXPECT_EQ(saved.code, kFileExists);
  EXPECT_EQ(saved.step, IoStep::kNameTaken);
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "theirs");
  // A single entry shows the refused save left no temporary file behind.
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"MEIER.KRT"});
}

TEST_F(WindowsFileSystemTest, AReplaceKeepsTheOldFileAsBak) {
  directory_.Put("MEIER.KRT", "first");
  // Replacing an existing name moves its previous content to the same base name with the extension
  // .BAK.
  ASSERT_TRUE(files_.SaveFile("MEIER.KRT", "second").Ok());
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "second");
  EXPECT_EQ(directory_.Content("MEIER.BAK"), "first");
  // One generation: the next replace keeps only the file it replaces.
  ASSERT_TRUE(files_.SaveFile("MEIER.KRT", "third").Ok());
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "third");
  EXPECT_EQ(directory_.Content("MEIER.BAK"), "second");
  // Exactly two entries: no temporary file and no older backup remain.
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"MEIER.BAK", L"MEIER.KRT"}));
}

TEST_F(WindowsFileSystemTest, SaveOfAFreeNameMakesTheFileWithoutBak) {
  // With nothing to replace, SaveFile creates the file and makes no .BAK.
  ASSERT_TRUE(files_.SaveFile("NEU.KRT", "new").Ok());
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"NEU.KRT"});
}

TEST_F(WindowsFileSystemTest, RefusesDeviceNamesAndForbiddenCharactersAsNames) {
  // All eight names, six device names plus one with ? and one with :, must be turned down at the
  // kName step, whether saved, checked for existence or read.
  for (const std::string name :
       {"CON.KRT", "PRN.KRT", "AUX.KRT", "NUL.KRT", "COM1.KRT", "LPT1.KRT", "A?.KRT", "A:B.KRT"}) {
    const IoStatus saved = files_.SaveNewFile(name, "x");
    EXPECT_EQ(saved.step, IoStep::kName) << name;
    EXPECT_EQ(saved.code, kInvalidName) << name;
    EXPECT_FALSE(files_.Exists(name)) << name;
    IoStatus read;
    Read(name, &read);
    EXPECT_EQ(read.step, IoStep::kName) << name;
  }
  // None of the eight attempts created anything in the directory.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WindowsFileSystemTest, AMissingFileFailsToOpen) {
  IoStatus read;
  // A name that passes the name check but has no file fails one step later, at kOpen, with
  // kFileNotFound.
  Read("FEHLT.KRT", &read);
  EXPECT_EQ(read.code, kFileNotFound);
  EXPECT_EQ(read.step, IoStep::kOpen);
}

TEST_F(WindowsFileSystemTest, ReadsAFileLargerThanOneChunkWhole) {
  // 200000 bytes spans more than one chunk, so the chunks must be joined. The NUL as the last byte
  // shows the read goes by byte count and does not stop at a zero.
  std::string bytes(200000, 'x');
  bytes[199999] = '\0';
  directory_.Put("GROSS.KRT", bytes);
  EXPECT_EQ(Read("GROSS.KRT"), bytes);
}

TEST_F(WindowsFileSystemTest, AFailedReplaceLeavesTheOldFile) {
  directory_.Put("MEIER.KRT", "first");
  // A folder where the backup goes: the old file cannot become MEIER.BAK.
  fs::create_directory(directory_.Path() / "MEIER.BAK");
  const IoStatus saved = files_.SaveFile("MEIER.KRT", "second");
  EXPECT_FALSE(saved.Ok());
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "first");
  // The folder is untouched and no temporary file remains.
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"MEIER.BAK", L"MEIER.KRT"}));
}

TEST_F(WindowsFileSystemTest, TellsTheDirectory) {
  // The directory is never created. GetCurrentDirectory returns the wide path in code page 437,
  // where U+00C4 becomes 0x8e after the last backslash.
  WindowsFileSystem umlautDirectory((directory_.Path() / L"\u00C4RGER").wstring());
  EXPECT_TRUE(umlautDirectory.GetCurrentDirectory().ends_with("\\\x8eRGER"));
}

TEST_F(WindowsFileSystemTest, AStampTellsTheFileByItsIdentitySizeAndBytes) {
  std::string bytes(200000, 'x');
  // A NUL inside the content, at offset 150000, shows the hash runs over every byte rather than
  // stopping at a zero.
  bytes[150000] = '\0';
  directory_.Put("MEIER.KRT", bytes);
  const FileStamp stamp = files_.StampOf("MEIER.KRT");
  EXPECT_EQ(stamp.name, "MEIER.KRT");
  EXPECT_EQ(stamp.size, 200000u);
  EXPECT_NE(stamp.inode, 0u) << "the file index";
  // The hash every file system gives the same bytes, over more than one chunk.
  EXPECT_EQ(stamp.hash, StampHashOn(kStampHashStart, bytes));
  EXPECT_EQ(files_.StampOf("meier.krt").hash, stamp.hash) << "Windows finds a name in any case";
  // A second stamp of the untouched file compares equal as a whole, so no field of it may differ
  // between two askings.
  EXPECT_EQ(files_.StampOf("MEIER.KRT"), stamp) << "a file nobody changed keeps its stamp";
}

TEST_F(WindowsFileSystemTest, AFileThatCannotBeReadHasNoStamp) {
  // A missing file and a refused device name both give a default-constructed FileStamp instead of
  // a failure code.
  EXPECT_EQ(files_.StampOf("FEHLT.KRT"), FileStamp{});
  EXPECT_EQ(files_.StampOf("CON.KRT"), FileStamp{});
}

// One way another program can change MEIER.KRT. The field what labels the case in failure
// messages, and make performs the change either directly on the directory or through the file
// system under test.
struct Change {
  const char* what;
  std::function<void(const ScratchDirectory&, WindowsFileSystem&)> make;
};

TEST_F(WindowsFileSystemTest, AStampNoticesEveryChangeOfAnotherProgram) {
  const Change changes[] = {
      {"other bytes of the same size, in place",
       [](const ScratchDirectory& directory, WindowsFileSystem&) {
         // Opened for reading and writing without truncation, so the byte at offset 2 of "first"
         // becomes 'X' and the size stays 5.
         std::fstream file(directory.Path() / "MEIER.KRT",
                           std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(2);
         file.put('X');
       }},
      {"bytes appended",
       [](const ScratchDirectory& directory, WindowsFileSystem&) {
         // Appends one byte, taking the size from 5 to 6.
         std::ofstream(directory.Path() / "MEIER.KRT", std::ios::app | std::ios::binary) << "y";
       }},
      {"replaced by a save of the same bytes",
       [](const ScratchDirectory&, WindowsFileSystem& files) {
         // Writes the same 5 bytes under the same name, so name, size and hash stay equal and the
         // difference must come from another field of the stamp.
         ASSERT_TRUE(files.SaveFile("MEIER.KRT", "first").Ok());
       }},
  };
  for (const Change& change : changes) {
    // Each case starts from a freshly written "first", so the changes do not build on one another.
    directory_.Put("MEIER.KRT", "first");
    const FileStamp before = files_.StampOf("MEIER.KRT");
    change.make(directory_, files_);
    EXPECT_NE(files_.StampOf("MEIER.KRT"), before) << change.what;
  }
}

TEST_F(WindowsFileSystemTest, RescuePlacesComeAfterTheWorkingDirectoryOnceEach) {
  // Rescue places are the working directory, then the given places in their order with repeats
  // dropped. A place without a code page 437 form, here the euro sign, is left out.
  const fs::path profile = directory_.Path() / L"PROFIL";
  const fs::path temporary = directory_.Path() / L"T\u00C4MP";
  WindowsFileSystem files(directory_.Path().wstring(),
                          {profile.wstring(), temporary.wstring(), profile.wstring(),
                           (directory_.Path() / L"\u20AC").wstring()});
  const std::vector<std::string> expected = {files.GetCurrentDirectory(),
                                             files.GetCurrentDirectory() + "\\PROFIL",
                                             files.GetCurrentDirectory() + "\\T\x8eMP"};
  EXPECT_EQ(files.RescueDirectories(), expected)
      << "a path without code page 437 form cannot be named again and is left out";
}

// Sets an environment variable for the test's time.
class ScopedVariable {
 public:
  // The first call, with a null buffer, returns the length including the terminator, or 0 when the
  // variable is unset. The second call returns the length without the terminator, so the second
  // resize drops it.
  ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
    const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
    had_ = length > 0;
    old_.resize(length);
    old_.resize(GetEnvironmentVariableW(name, old_.data(), length));
    SetEnvironmentVariableW(name, value.c_str());
  }
  // Restores the old value, or removes the variable by passing null when it was not set before.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }
  // Not copyable, so the old value is restored exactly once.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Points at the caller's string, which must outlive the object; the tests pass wide literals.
  const wchar_t* name_;
  bool had_ = false;
  std::wstring old_;
};

TEST_F(WindowsFileSystemTest, RescuesGoToTheProfileThenToTheTemporaryDirectory) {
  const fs::path profile = directory_.Path() / L"PROFIL";
  const fs::path temporary = directory_.Path() / L"TEMP";
  // USERPROFILE gives the profile place and TMP the temporary one; both apply only while these
  // objects live.
  const ScopedVariable userProfile(L"USERPROFILE", profile.wstring());
  // GetTempPathW asks TMP first, with a trailing backslash that a rescue place has not.
  const ScopedVariable tmp(L"TMP", temporary.wstring() + L"\\");
  // Made with no arguments, so the rescue places come from the environment set above.
  WindowsFileSystem files;
  const std::vector<std::string> directories = files.RescueDirectories();
  // Three places: working directory, profile, then temporary. The trailing backslash from TMP must
  // be gone for ends_with to match.
  ASSERT_EQ(directories.size(), 3u);
  EXPECT_EQ(directories[0], files.GetCurrentDirectory());
  EXPECT_TRUE(directories[1].ends_with("\\PROFIL")) << directories[1];
  EXPECT_TRUE(directories[2].ends_with("\\TEMP")) << directories[2];
}

TEST_F(WindowsFileSystemTest, ARescueFileIsNewAndWhole) {
  // The rescue file goes into a folder named by its code page 437 path; a second one goes into the
  // working directory.
  fs::create_directory(directory_.Path() / L"PROFIL");
  const std::string profile = files_.GetCurrentDirectory() + "\\PROFIL";
  const std::string bytes(100000, 'r');
  ASSERT_TRUE(files_.SaveRescueFile(profile, "KRT-RETTUNG.KRT", bytes).Ok());
  ASSERT_TRUE(files_.SaveRescueFile(files_.GetCurrentDirectory(), "HIER.KRT", "h").Ok());
  EXPECT_EQ(directory_.Content("PROFIL\\KRT-RETTUNG.KRT"), bytes);
  EXPECT_EQ(directory_.Content("HIER.KRT"), "h");
  // Only HIER.KRT and PROFIL remain: neither save left a temporary entry.
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"HIER.KRT", L"PROFIL"}));
}

TEST_F(WindowsFileSystemTest, ARescueNeverReplacesAnEntry) {
  directory_.Put("MEIER.KRT", "theirs");
  fs::create_directory(directory_.Path() / "ORDNER.KRT");
  // An existing file, the same name in lower case, and a folder with that name all count as taken,
  // each giving kFileExists at kNameTaken.
  for (const std::string name : {"MEIER.KRT", "meier.krt", "ORDNER.KRT"}) {
    const IoStatus saved = files_.SaveRescueFile(files_.GetCurrentDirectory(), name, "ours");
    EXPECT_EQ(saved.code, kFileExists) << name;
    EXPECT_EQ(saved.step, IoStep::kNameTaken) << name;
  }
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "theirs");
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"MEIER.KRT", L"ORDNER.KRT"}));
}

TEST_F(WindowsFileSystemTest, ARescueThatCannotBeCreatedSaysSo) {
  // A directory that does not exist fails at kCreate, after the name has passed its check.
  const IoStatus missing =
      files_.SaveRescueFile(files_.GetCurrentDirectory() + "\\FEHLT", "KRT-RETTUNG.KRT", "x");
  EXPECT_EQ(missing.step, IoStep::kCreate);
  EXPECT_FALSE(missing.Ok());
  // A refused name fails earlier, at kName; neither attempt leaves an entry.
  const IoStatus badName = files_.SaveRescueFile(files_.GetCurrentDirectory(), "A?.KRT", "x");
  EXPECT_EQ(badName.step, IoStep::kName);
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace krt

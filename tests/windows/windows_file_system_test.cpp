// Address files in a real Windows directory: the listing, reading, names Windows refuses, and
// the safe save (a new name never replaces a file; a replace keeps NAME.BAK).
#include "windows/windows_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace krt {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

class WindowsFileSystemTest : public ::testing::Test {
 protected:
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
    for (const auto& entry : fs::directory_iterator(directory_.Path())) {
      names.push_back(entry.path().filename().wstring());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory directory_{"windows"};
  WindowsFileSystem files_{directory_.Path().wstring()};
};

TEST_F(WindowsFileSystemTest, ListsTheAddressFilesInAnyCaseOnly) {
  directory_.Put("A.KRT", "a");
  directory_.Put("b.krt", "b");
  directory_.Put("C.KRTX", "a longer extension, whose short 8.3 name would end in .KRT");
  directory_.Put("D.TXT", "d");
  fs::create_directory(directory_.Path() / "FOLDER.KRT");
  std::vector<std::string> names = files_.FindAddressFiles();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.KRT", "b.krt"}));
}

TEST_F(WindowsFileSystemTest, ListsAnUmlautNameInCodePage437) {
  std::ofstream(directory_.Path() / L"M\u00DCLLER.KRT") << "x";
  EXPECT_EQ(files_.FindAddressFiles(), std::vector<std::string>{"M\x9aLLER.KRT"});
}

TEST_F(WindowsFileSystemTest, SavesANewNameAsItsUtf16NameAndReadsItBack) {
  const std::string bytes = "M\x81LLER\r\nHans\r\n";
  ASSERT_TRUE(files_.SaveNewFile("M\x9aLLER.KRT", bytes).Ok());
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"M\u00DCLLER.KRT"});
  EXPECT_EQ(Read("M\x9aLLER.KRT"), bytes);
  EXPECT_TRUE(files_.Exists("m\x81ller.krt")) << "Windows finds a name in any case";
}

TEST_F(WindowsFileSystemTest, ANewNameNeverReplacesAFileThatAppeared) {
  directory_.Put("MEIER.KRT", "theirs");
  const IoStatus saved = files_.SaveNewFile("MEIER.KRT", "ours");
  EXPECT_EQ(saved.code, kFileExists);
  EXPECT_EQ(saved.step, IoStep::kNameTaken);
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "theirs");
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"MEIER.KRT"});
}

TEST_F(WindowsFileSystemTest, AReplaceKeepsTheOldFileAsBak) {
  directory_.Put("MEIER.KRT", "first");
  ASSERT_TRUE(files_.SaveFile("MEIER.KRT", "second").Ok());
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "second");
  EXPECT_EQ(directory_.Content("MEIER.BAK"), "first");
  // One generation: the next replace keeps only the file it replaces.
  ASSERT_TRUE(files_.SaveFile("MEIER.KRT", "third").Ok());
  EXPECT_EQ(directory_.Content("MEIER.KRT"), "third");
  EXPECT_EQ(directory_.Content("MEIER.BAK"), "second");
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"MEIER.BAK", L"MEIER.KRT"}));
}

TEST_F(WindowsFileSystemTest, SaveOfAFreeNameMakesTheFileWithoutBak) {
  ASSERT_TRUE(files_.SaveFile("NEU.KRT", "new").Ok());
  EXPECT_EQ(Entries(), std::vector<std::wstring>{L"NEU.KRT"});
}

TEST_F(WindowsFileSystemTest, RefusesDeviceNamesAndForbiddenCharactersAsNames) {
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
  EXPECT_TRUE(Entries().empty());
}

TEST_F(WindowsFileSystemTest, AMissingFileFailsToOpen) {
  IoStatus read;
  Read("FEHLT.KRT", &read);
  EXPECT_EQ(read.code, kFileNotFound);
  EXPECT_EQ(read.step, IoStep::kOpen);
}

TEST_F(WindowsFileSystemTest, ReadsAFileLargerThanOneChunkWhole) {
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
  EXPECT_EQ(Entries(), (std::vector<std::wstring>{L"MEIER.BAK", L"MEIER.KRT"}));
}

TEST_F(WindowsFileSystemTest, TellsTheDirectory) {
  WindowsFileSystem umlautDirectory((directory_.Path() / L"\u00C4RGER").wstring());
  EXPECT_TRUE(umlautDirectory.GetCurrentDirectory().ends_with("\\\x8eRGER"));
}

}  // namespace
}  // namespace krt

// Address files in a real directory: the listing, opening by name, and saves that never damage
// the file they replace.
#include "posix/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace krt {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch directory named "files"; Put and Content go through it, while
// Entries looks at the disk itself, so a backup or temporary file left by the code under test
// shows up.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) { scratch.Put(name, bytes); }
  std::string Content(const std::string& name) const { return scratch.Content(name); }
  // Sorting makes the result independent of directory_iterator order, which is unspecified, so
  // tests can compare exact lists.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  testing::ScratchDirectory scratch{"files"};
  // A reference into scratch, so it must stay declared after scratch: members are built in
  // declaration order, and binding it earlier would take the path of an unbuilt object.
  const fs::path& directory = scratch.Path();
};

// Taken by value so callers can pass a brace list; the order FindAddressFiles returns is never
// relied on.
std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Root ignores permission bits, so tests that depend on them skip when the effective user id is 0.
bool RunningAsRoot() {
  return ::geteuid() == 0;
}

// The file read through ReadFile, chunk after chunk; `bytes` stays unchanged on a failure.
IoStatus ReadInChunks(FileSystem& files, const std::string& name, std::string& bytes) {
  // Collected in a local and handed over only on success, so a read that fails halfway leaves the
  // caller's `bytes` as it was; tests set it to "before" to see this.
  std::string read;
  const IoStatus status = files.ReadFile(
      name,
      [&read](std::string_view chunk) {
        read.append(chunk);
        return true;
      },
      kEveryByte);
  if (status.Ok()) bytes = read;
  return status;
}

TEST_F(PosixFileSystemTest, ShowsItsDirectoryOrTheCurrentOne) {
  EXPECT_EQ(PosixFileSystem(directory).GetCurrentDirectory(), directory.string());
  EXPECT_EQ(PosixFileSystem().GetCurrentDirectory(), fs::current_path().string());
}

// Listed: a .KRT extension in any case, any name length, and a symlink to a regular file. Left
// out: the dot name, other extensions, bare "KRT", ".KRT.BAK", a directory, a dangling link and a
// FIFO. The UTF-8 name "Ä.KRT" comes back as the one-byte "\x8e.KRT".
TEST_F(PosixFileSystemTest, ListsVisibleRegularFilesEndingInKrtInAnyCase) {
  for (const char* name : {"A.KRT", "b.krt", "C.Krt", "LONGER-THAN-12.KRT", ".HIDDEN.KRT", "X.TXT",
                           "KRT", "X.KRT.BAK", "Ä.KRT"}) {
    Put(name, "x");
  }
  fs::create_directory(directory / "DIR.KRT");
  fs::create_symlink("A.KRT", directory / "LINK.KRT");
  fs::create_symlink("MISSING", directory / "DANGLING.KRT");
  // Asserted because std::filesystem cannot make a FIFO; without it the FIFO case would silently
  // test nothing.
  ASSERT_EQ(::mkfifo((directory / "FIFO.KRT").c_str(), 0600), 0);

  EXPECT_EQ(Sorted(PosixFileSystem(directory).FindAddressFiles()),
            Sorted({"A.KRT", "b.krt", "C.Krt", "LONGER-THAN-12.KRT", "LINK.KRT", "\x8e.KRT"}));
}

// Names the file system gives in another charset are shown with one '?' per byte that is not
// UTF-8; the letters around it stay.
TEST_F(PosixFileSystemTest, ListsNamesThatAreNoUtf8WithAMarkForEachBadByte) {
  Put("M\xfcLLER.KRT", "x");
  Put("BAD\xff\xfe.KRT", "x");
  EXPECT_EQ(Sorted(PosixFileSystem(directory).FindAddressFiles()),
            Sorted({"M?LLER.KRT", "BAD??.KRT"}));
}

TEST_F(PosixFileSystemTest, ListsNothingForAMissingDirectory) {
  EXPECT_TRUE(PosixFileSystem(directory / "missing").FindAddressFiles().empty());
}

// An exact match wins over one differing in case (EXACT.KRT over exact.krt); otherwise a single
// case-blind match is opened, across the one-byte to UTF-8 conversion too; two case-blind matches
// such as Dup.krt and dUP.krt give kFileNotFound rather than a pick.
TEST_F(PosixFileSystemTest, OpensTheExactNameElseTheOneMatchButForCase) {
  Put("EXACT.KRT", "exact");
  Put("exact.krt", "lower");
  Put("lower.krt", "only lower");
  Put("m\xc3\xbcller.krt", "umlaut");  // müller.krt
  Put("Dup.krt", "one");
  Put("dUP.krt", "two");
  PosixFileSystem files(directory);

  struct Case {
    std::string name;
    int code;
    std::string bytes;
  };
  for (const Case& c : std::vector<Case>{{"EXACT.KRT", 0, "exact"},
                                         {"LOWER.KRT", 0, "only lower"},
                                         {"M\x9aLLER.KRT", 0, "umlaut"},  // MÜLLER.KRT
                                         {"DUP.KRT", kFileNotFound, "before"},
                                         {"NONE.KRT", kFileNotFound, "before"}}) {
    SCOPED_TRACE(c.name);
    std::string bytes = "before";
    const IoStatus status = ReadInChunks(files, c.name, bytes);
    EXPECT_EQ(status.code, c.code) << status.detail;
    EXPECT_EQ(bytes, c.bytes);
    // A name that finds no file must fail at the open step, not at a later one.
    if (c.code != 0) {
      EXPECT_EQ(status.step, IoStep::kOpen);
    }
  }
}

// A slash, a parent reference, an absolute path or an embedded NUL fails at the name step for
// reading, saving and Exists, and the file inside SUB keeps its bytes. The NUL name is built with
// an explicit length, since a plain literal would end at the NUL.
TEST_F(PosixFileSystemTest, RefusesPathsAndEntriesThatAreNoFiles) {
  fs::create_directory(directory / "SUB");
  Put("SUB/X.KRT", "inside");
  fs::create_directory(directory / "DIR.KRT");
  PosixFileSystem files(directory);
  std::string bytes;

  for (const std::string& name :
       std::vector<std::string>{"SUB/X.KRT", "../X.KRT", "/etc/passwd", std::string("A\0B", 3)}) {
    const IoStatus status = ReadInChunks(files, name, bytes);
    EXPECT_EQ(status.step, IoStep::kName) << name;
    EXPECT_NE(status.code, 0);
    EXPECT_EQ(files.SaveFile(name, "new").step, IoStep::kName) << name;
    EXPECT_FALSE(files.Exists(name));
  }
  EXPECT_EQ(Content("SUB/X.KRT"), "inside");

  // A directory with a .KRT name passes the name check and fails only at open, with kAccessDenied;
  // a save over it also fails and leaves it a directory.
  const IoStatus directoryRead = ReadInChunks(files, "DIR.KRT", bytes);
  EXPECT_EQ(directoryRead.code, kAccessDenied);
  EXPECT_EQ(directoryRead.step, IoStep::kOpen);
  EXPECT_EQ(files.SaveFile("DIR.KRT", "new").code, kAccessDenied);
  EXPECT_TRUE(fs::is_directory(directory / "DIR.KRT"));
}

TEST_F(PosixFileSystemTest, ReportsAFileItMayNotOpenAsAFailedOpen) {
  if (RunningAsRoot()) GTEST_SKIP() << "root may read a file of mode 000";
  Put("LOCKED.KRT", "secret");
  fs::permissions(directory / "LOCKED.KRT", fs::perms::none);
  std::string bytes;
  PosixFileSystem files(directory);
  const IoStatus status = ReadInChunks(files, "LOCKED.KRT", bytes);
  EXPECT_EQ(status.code, kAccessDenied);
  EXPECT_EQ(status.step, IoStep::kOpen);
}

// /proc/self/mem opens like a regular file, and reading its first page fails with EIO.
TEST(PosixFileSystem, ReportsAnInputOutputErrorWhileReadingAsDriveNotReady) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem here";
  std::string bytes = "before";
  PosixFileSystem files("/proc/self");
  const IoStatus streamed = ReadInChunks(files, "mem", bytes);
  EXPECT_EQ(streamed.code, kDriveNotReady) << streamed.detail;
  EXPECT_EQ(streamed.step, IoStep::kRead);
  EXPECT_EQ(bytes, "before");
}

// Lines "0\r\n1\r\n…" until at least 300000 bytes; opened as "big.krt" to go through the
// case-blind match. With chunks capped at 65536, 300000 bytes need at least 5 of them.
TEST_F(PosixFileSystemTest, ReadsInBoundedChunksAndStopsWhenTold) {
  std::string content;
  for (int i = 0; content.size() < 300000; ++i) content += std::to_string(i) + "\r\n";
  Put("BIG.KRT", content);
  PosixFileSystem files(directory);
  std::vector<std::size_t> sizes;
  std::string read;
  ASSERT_TRUE(files
                  .ReadFile(
                      "big.krt",
                      [&](std::string_view chunk) {
                        sizes.push_back(chunk.size());
                        read.append(chunk);
                        return true;
                      },
                      kEveryByte)
                  .Ok());
  EXPECT_EQ(read, content);
  EXPECT_GE(sizes.size(), 5u);
  for (const std::size_t size : sizes) {
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 65536u);
  }

  // The callback returns true on call 1 (1 < 2) and false on call 2, so the read stops there;
  // stopping on request still counts as success.
  int calls = 0;
  const IoStatus stopped = files.ReadFile(
      "BIG.KRT",
      [&](std::string_view) {
        ++calls;
        return calls < 2;
      },
      kEveryByte);
  EXPECT_TRUE(stopped.Ok()) << stopped.detail;
  EXPECT_EQ(calls, 2);
}

constexpr std::uintmax_t kGigabyte = std::uintmax_t{1} << 30;

// The chunks ReadFile hands over, together, until `enough` bytes came.
std::string ReadUpTo(FileSystem& files, const std::string& name, std::size_t nulRunNeeded,
                     std::size_t enough, IoStatus& status) {
  // Stops after the chunk that reaches `enough`, so the result can pass it by up to one chunk.
  std::string read;
  status = files.ReadFile(
      name,
      [&](std::string_view chunk) {
        read.append(chunk);
        return read.size() < enough;
      },
      nulRunNeeded);
  return read;
}

// A file of 100 GB with the texts at their offsets and holes elsewhere; false where the file
// system holds no such file.
bool PutHugeSparseFile(const fs::path& path,
                       const std::vector<std::pair<std::uintmax_t, std::string>>& texts) {
  {
    // The stream is closed by leaving its scope before resize_file; seeking past the end and
    // writing leaves a hole before each text, and the resize adds one up to 100 GB.
    std::ofstream file(path, std::ios::binary);
    for (const auto& [offset, text] : texts) {
      file.seekp(static_cast<std::streamoff>(offset));
      file << text;
    }
  }
  std::error_code error;
  // An error here means the file system refuses a file that size, and callers skip the test.
  fs::resize_file(path, 100 * kGigabyte, error);
  return !error;
}

// A reader that needs the first megabyte of a 100 GB file reads that and nothing more.
TEST_F(PosixFileSystemTest, ReadsAHugeFileOnlyAsFarAsWanted) {
  // The bounds follow from the chunk cap: reading stops once 1 MiB has come, and the last chunk
  // adds at most 65536 more.
  if (!PutHugeSparseFile(directory / "HUGE.KRT", {{0, "Anfang\r\n"}})) {
    GTEST_SKIP() << "this file system holds no sparse file of 100 GB";
  }
  PosixFileSystem files(directory);
  IoStatus status;
  const std::string read = ReadUpTo(files, "HUGE.KRT", kEveryByte, 1u << 20, status);
  EXPECT_TRUE(status.Ok()) << status.detail;
  EXPECT_TRUE(read.starts_with("Anfang\r\n"));
  EXPECT_GE(read.size(), 1u << 20);
  EXPECT_LE(read.size(), (1u << 20) + 65536u);
}

// Every run of more than 30 NUL bytes cut to 30.
std::string WithNulRunsCut(const std::string& bytes) {
  // `run` counts consecutive NULs and resets on any other byte; for "a" plus 40 NULs plus "b" the
  // 31st to 40th NUL are dropped, leaving "a", 30 NULs, "b".
  std::string cut;
  std::size_t run = 0;
  for (const char byte : bytes) {
    run = byte == '\0' ? run + 1 : 0;
    if (run <= 30) cut += byte;
  }
  return cut;
}

// A reader for whom a long run of NUL bytes means the same as 30 of them gets the holes of a
// sparse file cut short, and so reads 100 GB at once; the data between the holes comes whole.
TEST_F(PosixFileSystemTest, PassesOverTheHolesOfASparseFileWhereTheReaderAllows) {
  // With 30 as the NUL run needed, reading to the end yields at most 1 MiB for 100 GB. Cut to 30
  // NULs, the result is "Anfang", the hole up to the first gigabyte, "Mitte" and the trailing
  // hole.
  if (!PutHugeSparseFile(directory / "HUGE.KRT", {{0, "Anfang\r\n"}, {kGigabyte, "Mitte\r\n"}})) {
    GTEST_SKIP() << "this file system holds no sparse file of 100 GB";
  }
  PosixFileSystem files(directory);
  IoStatus status;
  const std::string read = ReadUpTo(files, "HUGE.KRT", 30, kEveryByte, status);
  EXPECT_TRUE(status.Ok()) << status.detail;
  EXPECT_LE(read.size(), 1u << 20);
  EXPECT_EQ(WithNulRunsCut(read),
            "Anfang\r\n" + std::string(30, '\0') + "Mitte\r\n" + std::string(30, '\0'));
}

// Bytes are stored as given, including 0x1a and high bytes; empty content gives a file of size 0;
// the one-byte name is written to disk in UTF-8; no backup or temporary file is left. Exists here
// matches case exactly, unlike ReadFile.
TEST_F(PosixFileSystemTest, SavesANewFileWithNothingLeftBeside) {
  PosixFileSystem files(directory);
  const std::string bytes = "Meier\r\nHans\r\n\x1a\x81\r\n";
  ASSERT_TRUE(files.SaveFile("MEIER.KRT", bytes).Ok());
  ASSERT_TRUE(files.SaveFile("EMPTY.KRT", "").Ok());
  ASSERT_TRUE(files
                  .SaveFile("\x8e"
                            "BC.KRT",
                            "a")
                  .Ok());  // ÄBC.KRT
  EXPECT_EQ(Content("MEIER.KRT"), bytes);
  EXPECT_EQ(fs::file_size(directory / "EMPTY.KRT"), 0u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"EMPTY.KRT", "MEIER.KRT",
                                                 "\xc3\x84"
                                                 "BC.KRT"}));
  EXPECT_TRUE(files.Exists("MEIER.KRT"));
  EXPECT_FALSE(files.Exists("meier.krt"));
}

// The old content moves to a name with .BAK in place of .KRT, the mode 0640 carries over to the
// new file, and each further save replaces the .BAK, so only one generation is kept.
TEST_F(PosixFileSystemTest, KeepsOneGenerationOfTheReplacedFileAsBak) {
  PosixFileSystem files(directory);
  Put("MEIER.KRT", "first");
  fs::permissions(directory / "MEIER.KRT", fs::perms(0640));
  ASSERT_TRUE(files.SaveFile("MEIER.KRT", "second").Ok());
  EXPECT_EQ(Content("MEIER.KRT"), "second");
  EXPECT_EQ(Content("MEIER.BAK"), "first");
  EXPECT_EQ(fs::status(directory / "MEIER.KRT").permissions(), fs::perms(0640));
  ASSERT_TRUE(files.SaveFile("MEIER.KRT", "third").Ok());
  EXPECT_EQ(Content("MEIER.KRT"), "third");
  EXPECT_EQ(Content("MEIER.BAK"), "second");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"MEIER.BAK", "MEIER.KRT"}));
}

// Each way a save fails must leave the old file byte for byte and no temporary file.
class FailedSaveTest : public PosixFileSystemTest {
 protected:
  // The old bytes hold CR LF pairs, empty lines and a high byte, so any translation would fail the
  // byte-for-byte compare; the new bytes are 4096, well past the 100-byte file limit of the
  // disk-full test.
  const std::string oldBytes = "Alt\r\nAnna\r\n\r\n\r\n\x94\r\n";
  const std::string newBytes = std::string(4096, 'N');

  // The exact entry list catches a temporary file left behind as well as a lost original.
  void ExpectOldFileKept(const IoStatus& status, const std::vector<std::string>& entries) {
    EXPECT_FALSE(status.Ok());
    EXPECT_FALSE(status.detail.empty());
    EXPECT_EQ(Content("MEIER.KRT"), oldBytes);
    EXPECT_EQ(Entries(), entries);
  }
};

// Mode 0555 stops creating anything in the directory, so the save fails at the create step.
TEST_F(FailedSaveTest, InAReadOnlyDirectory) {
  if (RunningAsRoot()) {
    std::cout << "skipped: root may write into a read-only directory\n";
    GTEST_SKIP() << "root may write into a read-only directory";
  }
  Put("MEIER.KRT", oldBytes);
  fs::permissions(directory, fs::perms(0555));
  const IoStatus status = PosixFileSystem(directory).SaveFile("MEIER.KRT", newBytes);
  EXPECT_EQ(status.code, kAccessDenied);
  EXPECT_EQ(status.step, IoStep::kCreate);
  ExpectOldFileKept(status, {"MEIER.KRT"});
}

// The directory stays writable; only the read-only target stops the save, at the open step.
TEST_F(FailedSaveTest, OverAReadOnlyFile) {
  if (RunningAsRoot()) {
    std::cout << "skipped: root may write a read-only file\n";
    GTEST_SKIP() << "root may write a read-only file";
  }
  Put("MEIER.KRT", oldBytes);
  fs::permissions(directory / "MEIER.KRT", fs::perms(0444));
  const IoStatus status = PosixFileSystem(directory).SaveFile("MEIER.KRT", newBytes);
  EXPECT_EQ(status.code, kAccessDenied);
  EXPECT_EQ(status.step, IoStep::kOpen);
  ExpectOldFileKept(status, {"MEIER.KRT"});
}

// A file size limit makes the write fail as a full disk would, for root too.
TEST_F(FailedSaveTest, WhenTheDiskIsFull) {
  // RLIMIT_FSIZE of 100 bytes makes the 4096-byte write fail; SIGXFSZ is ignored because its
  // default action ends the process, so the write returns EFBIG, which must map to kDiskFull at
  // the write step. Limit and handler are restored before any expectation runs.
  Put("MEIER.KRT", oldBytes);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 100;
  auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const IoStatus status = PosixFileSystem(directory).SaveFile("MEIER.KRT", newBytes);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(status.code, kDiskFull);
  EXPECT_EQ(status.step, IoStep::kWrite);
  ExpectOldFileKept(status, {"MEIER.KRT"});
}

TEST_F(FailedSaveTest, WhenTheBackupCannotBeKept) {
  // A non-empty directory named MEIER.BAK cannot be replaced by the old file, so keeping the
  // backup fails and the original must stay in place.
  Put("MEIER.KRT", oldBytes);
  fs::create_directories(directory / "MEIER.BAK" / "inside");
  const IoStatus status = PosixFileSystem(directory).SaveFile("MEIER.KRT", newBytes);
  EXPECT_EQ(status.step, IoStep::kBackup);
  ExpectOldFileKept(status, {"MEIER.BAK", "MEIER.KRT"});
}

TEST_F(FailedSaveTest, WhenTheDirectoryIsGone) {
  // Saving into a missing directory gives kFileNotFound and creates nothing in the scratch
  // directory.
  const IoStatus status = PosixFileSystem(directory / "gone").SaveFile("MEIER.KRT", newBytes);
  EXPECT_EQ(status.code, kFileNotFound);
  EXPECT_FALSE(status.Ok());
  EXPECT_TRUE(Entries().empty());
}

}  // namespace
}  // namespace krt

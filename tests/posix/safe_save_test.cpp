// Saves that keep what the user set up: symlinks, hard links, owner, group and mode, a huge old
// file, a file another program saves at the same moment, and no temporary file left behind.
#include "posix/safe_save.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "posix/posix_file_system.h"
#include "support/eventually.h"
#include "support/scratch_directory.h"

namespace krt {
namespace {

namespace fs = std::filesystem;

class SafeSaveTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& bytes) { scratch.Put(name, bytes); }
  std::string Content(const std::string& name) const { return scratch.Content(name); }
  std::vector<std::string> Entries(const fs::path& under = "") const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory / under)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  struct stat Status(const fs::path& name) const {
    struct stat status {};
    EXPECT_EQ(::lstat((directory / name).c_str(), &status), 0) << name;
    return status;
  }
  IoStatus Save(const std::string& name, std::string_view bytes) {
    return PosixFileSystem(directory).SaveFile(name, bytes);
  }

  testing::ScratchDirectory scratch{"save"};
  const fs::path& directory = scratch.Path();
  const std::string oldBytes = "Alt\r\nAnna\r\n\r\n\r\n\x94\r\n";
  const std::string newBytes = "Neu\r\nNina\r\n\r\n\r\n\x81\r\n";
};

// ---- Links ---------------------------------------------------------------------------------

struct LinkCase {
  std::string label;
  std::vector<std::pair<std::string, std::string>> links;  // name -> what it points to
  std::string target;                                      // the regular file at the end
};
void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.label << ", target " << c.target;
}

class SymlinkSaveTest : public SafeSaveTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(SymlinkSaveTest, LinkStaysAndItsTargetGetsTheBytesBesideIt) {
  const LinkCase& c = GetParam();
  fs::create_directories(directory / "sub");
  fs::create_directories(directory / "other");
  Put(c.target, oldBytes);
  fs::permissions(directory / c.target, fs::perms(0640));
  for (auto [name, pointsTo] : c.links) {
    if (pointsTo.starts_with("ABS:")) pointsTo = (directory / pointsTo.substr(4)).string();
    fs::create_symlink(pointsTo, directory / name);
  }
  const ino_t oldInode = Status(c.target).st_ino;

  const IoStatus saved = Save("ADR.KRT", newBytes);
  ASSERT_TRUE(saved.Ok()) << saved.detail;
  EXPECT_TRUE(fs::is_symlink(directory / "ADR.KRT"));
  EXPECT_EQ(Content(c.target), newBytes);
  EXPECT_EQ(Content("ADR.KRT"), newBytes);
  // The backup lies beside the target, under the name the user was told.
  const fs::path backup = fs::path(c.target).parent_path() / "ADR.BAK";
  EXPECT_EQ(Content(backup), oldBytes);
  EXPECT_EQ(Status(backup).st_ino, oldInode) << "the old file itself, not a copy";
  if (backup.has_parent_path()) {
    EXPECT_FALSE(fs::exists(directory / "ADR.BAK")) << "nothing beside the link";
  }
  EXPECT_EQ(Status(c.target).st_mode & 07777, 0640u);
  for (const char* folder : {"", "sub", "other"}) {
    for (const std::string& name : Entries(folder)) {
      EXPECT_FALSE(name.starts_with(".krt-")) << "left behind: " << folder << "/" << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SymlinkSaveTest,
    ::testing::Values(LinkCase{"Relative", {{"ADR.KRT", "sub/REAL.KRT"}}, "sub/REAL.KRT"},
                      LinkCase{"Absolute", {{"ADR.KRT", "ABS:other/REAL.KRT"}}, "other/REAL.KRT"},
                      LinkCase{"Chain",
                               {{"ADR.KRT", "sub/NEXT"}, {"sub/NEXT", "../other/REAL.KRT"}},
                               "other/REAL.KRT"},
                      LinkCase{"SameDirectory", {{"ADR.KRT", "REAL.KRT"}}, "REAL.KRT"}),
    [](const auto& info) { return info.param.label; });

TEST_F(SafeSaveTest, DanglingLinkGetsItsTargetMade) {
  fs::create_directory(directory / "sub");
  fs::create_symlink("sub/NEW.KRT", directory / "ADR.KRT");
  const IoStatus saved = Save("ADR.KRT", newBytes);
  ASSERT_TRUE(saved.Ok()) << saved.detail;
  EXPECT_TRUE(fs::is_symlink(directory / "ADR.KRT"));
  EXPECT_EQ(Content("sub/NEW.KRT"), newBytes);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ADR.KRT", "sub"}));
}

TEST_F(SafeSaveTest, LinksThatCannotBeSavedThroughChangeNothing) {
  fs::create_symlink("LOOP.KRT", directory / "LOOP.KRT");
  Put("ADR.BAK", oldBytes);
  fs::create_symlink("ADR.BAK", directory / "ADR.KRT");  // its backup would be its target
  const IoStatus loop = Save("LOOP.KRT", newBytes);
  EXPECT_EQ(loop.code, kLinkLoop) << loop.detail;
  EXPECT_EQ(loop.step, IoStep::kOpen);
  const IoStatus own = Save("ADR.KRT", newBytes);
  EXPECT_EQ(own.step, IoStep::kBackup) << own.detail;
  EXPECT_EQ(Content("ADR.BAK"), oldBytes);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ADR.BAK", "ADR.KRT", "LOOP.KRT"}));
}

TEST_F(SafeSaveTest, HardLinkedFileIsRewrittenSoEveryNameHasTheNewBytes) {
  Put("ADR.KRT", oldBytes);
  fs::create_hard_link(directory / "ADR.KRT", directory / "ALSO.KRT");
  const ino_t inode = Status("ADR.KRT").st_ino;
  const IoStatus saved = Save("ADR.KRT", newBytes);
  ASSERT_TRUE(saved.Ok()) << saved.detail;
  EXPECT_EQ(Content("ADR.KRT"), newBytes);
  EXPECT_EQ(Content("ALSO.KRT"), newBytes);
  EXPECT_EQ(Status("ADR.KRT").st_ino, inode);
  EXPECT_EQ(Status("ADR.KRT").st_nlink, 2u);
  EXPECT_EQ(Content("ADR.BAK"), oldBytes);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ADR.BAK", "ADR.KRT", "ALSO.KRT"}));
}

// A full disk in the middle of the write in place: the old bytes come back from the backup.
TEST_F(SafeSaveTest, WriteInPlaceThatFailsPutsTheOldBytesBack) {
  Put("ADR.KRT", oldBytes);
  fs::create_hard_link(directory / "ADR.KRT", directory / "ALSO.KRT");
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 1000;
  auto* previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const IoStatus status = Save("ADR.KRT", std::string(4096, 'N'));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(status.code, kDiskFull);
  EXPECT_EQ(status.step, IoStep::kWrite);
  EXPECT_NE(status.detail.find("put back from ADR.BAK"), std::string::npos) << status.detail;
  EXPECT_EQ(Content("ADR.KRT"), oldBytes);
  EXPECT_EQ(Content("ALSO.KRT"), oldBytes);
  EXPECT_EQ(Content("ADR.BAK"), oldBytes);
}

// ---- Owner, group and mode -----------------------------------------------------------------

constexpr uid_t kNobody = 65534;
constexpr gid_t kOtherGroup = 100;

struct OwnerCase {
  std::string label;
  uid_t saverUid;
  std::vector<gid_t> saverGroups;
  uid_t fileUid;
  gid_t fileGid;
  mode_t mode;
  bool inPlace;  // the owner or group cannot be given to a new file
};
void PrintTo(const OwnerCase& c, std::ostream* out) {
  *out << c.label;
}

class OwnerSaveTest : public SafeSaveTest, public ::testing::WithParamInterface<OwnerCase> {};

// The save runs in a child process with the saver's ids; its exit status is the save's code.
int SaveAs(const OwnerCase& c, const fs::path& directory, const std::string& bytes) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(c.saverGroups.size(), c.saverGroups.data()) != 0 ||
        ::setresgid(c.saverUid == 0 ? 0 : kNobody, c.saverUid == 0 ? 0 : kNobody,
                    c.saverUid == 0 ? 0 : kNobody) != 0 ||
        ::setresuid(c.saverUid, c.saverUid, c.saverUid) != 0) {
      ::_exit(120);
    }
    const IoStatus saved = PosixFileSystem(directory).SaveFile("ADR.KRT", bytes);
    ::_exit(saved.Ok() ? 0 : std::min(saved.code, 119));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_P(OwnerSaveTest, OwnerGroupAndModeStay) {
  if (::geteuid() != 0) {
    std::cout << "skipped: only root can make files of other users\n";
    GTEST_SKIP() << "only root can make files of other users";
  }
  const OwnerCase& c = GetParam();
  fs::permissions(directory, fs::perms(0777));
  Put("ADR.KRT", oldBytes);
  ASSERT_EQ(::chown((directory / "ADR.KRT").c_str(), c.fileUid, c.fileGid), 0);
  ASSERT_EQ(::chmod((directory / "ADR.KRT").c_str(), c.mode), 0);
  const ino_t inode = Status("ADR.KRT").st_ino;

  ASSERT_EQ(SaveAs(c, directory, newBytes), 0);
  const struct stat saved = Status("ADR.KRT");
  EXPECT_EQ(Content("ADR.KRT"), newBytes);
  EXPECT_EQ(saved.st_uid, c.fileUid);
  EXPECT_EQ(saved.st_gid, c.fileGid);
  EXPECT_EQ(saved.st_mode & 07777, c.mode);
  EXPECT_EQ(saved.st_ino == inode, c.inPlace);
  EXPECT_EQ(Content("ADR.BAK"), oldBytes);
  EXPECT_EQ(Status("ADR.BAK").st_mode & 07777, c.mode);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"ADR.BAK", "ADR.KRT"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OwnerSaveTest,
    ::testing::Values(
        OwnerCase{"RootSavesAFileOfNobody", 0, {}, kNobody, kNobody, 0640, false},
        OwnerCase{
            "UserKeepsAGroupTheyAreIn", kNobody, {kOtherGroup}, kNobody, kOtherGroup, 0640, false},
        OwnerCase{"UserWritesAFileOfRootInPlace", kNobody, {}, 0, 0, 0666, true},
        OwnerCase{"UserWritesInPlaceForAGroupTheyAreNotIn",
                  kNobody,
                  {},
                  kNobody,
                  kOtherGroup,
                  0660,
                  true}),
    [](const auto& info) { return info.param.label; });

// ---- Links in a shared directory -----------------------------------------------------------

// In a directory that is sticky and writable by all, a link is followed only when it is the
// saver's own or the directory owner's; any other link refuses the save, and neither the
// target nor the shared directory gets anything.
struct SharedLinkCase {
  std::string label;
  mode_t directoryMode;
  uid_t linkOwner;
  uid_t saver;
  bool followed;
};

class SharedLinkTest : public SafeSaveTest, public ::testing::WithParamInterface<SharedLinkCase> {};

TEST_P(SharedLinkTest, FollowsOnlyTheLinksTheKernelWould) {
  if (::geteuid() != 0) {
    std::cout << "skipped: only root can make links of other users\n";
    GTEST_SKIP() << "only root can make links of other users";
  }
  const SharedLinkCase& c = GetParam();
  fs::permissions(directory, fs::perms(0755));
  fs::create_directory(directory / "mine");
  Put("mine/ZIEL.KRT", oldBytes);
  ASSERT_EQ(::chown((directory / "mine").c_str(), c.saver, c.saver == 0 ? 0 : kNobody), 0);
  ASSERT_EQ(::chown((directory / "mine/ZIEL.KRT").c_str(), c.saver, c.saver == 0 ? 0 : kNobody), 0);
  fs::create_directory(directory / "shared");
  ASSERT_EQ(::chmod((directory / "shared").c_str(), c.directoryMode), 0);
  fs::create_symlink(directory / "mine/ZIEL.KRT", directory / "shared/ADR.KRT");
  ASSERT_EQ(::lchown((directory / "shared/ADR.KRT").c_str(), c.linkOwner, c.linkOwner), 0);

  const OwnerCase saver{c.label, c.saver, {}, 0, 0, 0, false};
  const int code = SaveAs(saver, directory / "shared", newBytes);
  if (c.followed) {
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Content("mine/ZIEL.KRT"), newBytes);
  } else {
    EXPECT_EQ(code, kForeignLink);
    EXPECT_EQ(Content("mine/ZIEL.KRT"), oldBytes);
    EXPECT_EQ(Entries("shared"), (std::vector<std::string>{"ADR.KRT"}));
    EXPECT_EQ(Entries("mine"), (std::vector<std::string>{"ZIEL.KRT"}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedLinkTest,
    ::testing::Values(SharedLinkCase{"AnotherUsersLinkIsRefused", 01777, kNobody, 0, false},
                      SharedLinkCase{"TheSaversOwnLinkIsFollowed", 01777, kNobody, kNobody, true},
                      SharedLinkCase{"TheDirectoryOwnersLinkIsFollowed", 01777, 0, kNobody, true},
                      SharedLinkCase{"WithoutTheStickyBitAnyLinkIsFollowed", 0777, kNobody, 0,
                                     true}),
    [](const auto& info) { return info.param.label; });

// ---- A huge old file -----------------------------------------------------------------------

constexpr off_t kHugeSize = off_t{100} << 30;  // 100 GB, nearly all of it a hole
constexpr off_t kMarkerAt = off_t{50} << 30;

class HugeFileSaveTest : public SafeSaveTest, public ::testing::WithParamInterface<bool> {};

// Kept as the backup without being read, or, for a file with a second name, copied without
// reading its holes: either way at once, and the holes stay holes.
TEST_P(HugeFileSaveTest, SparseOldFileBecomesTheBackupAtOnce) {
  {
    const int fd = ::open((directory / "HUGE.KRT").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    const bool made = ::ftruncate(fd, kHugeSize) == 0 && ::pwrite(fd, "ANFANG", 6, 0) == 6 &&
                      ::pwrite(fd, "MITTE", 5, kMarkerAt) == 5;
    ::close(fd);
    if (!made) GTEST_SKIP() << "this file system holds no sparse file of 100 GB";
  }
  if (GetParam()) fs::create_hard_link(directory / "HUGE.KRT", directory / "ALSO.KRT");

  const IoStatus saved = Save("HUGE.KRT", newBytes);
  ASSERT_TRUE(saved.Ok()) << saved.detail;
  EXPECT_EQ(Content("HUGE.KRT"), newBytes);
  const struct stat backup = Status("HUGE.BAK");
  EXPECT_EQ(backup.st_size, kHugeSize);
  EXPECT_LT(backup.st_blocks * 512, off_t{16} << 20) << "the holes stayed holes";
  const int fd = ::open((directory / "HUGE.BAK").c_str(), O_RDONLY);
  std::string start(6, '\0');
  std::string middle(5, '\0');
  EXPECT_EQ(::pread(fd, start.data(), 6, 0), 6);
  EXPECT_EQ(::pread(fd, middle.data(), 5, kMarkerAt), 5);
  ::close(fd);
  EXPECT_EQ(start, "ANFANG");
  EXPECT_EQ(middle, "MITTE");
}

INSTANTIATE_TEST_SUITE_P(Cases, HugeFileSaveTest, ::testing::Values(false, true),
                         [](const auto& info) {
                           return info.param ? std::string("WithASecondName")
                                             : std::string("WithOneName");
                         });

// ---- Two programs saving the same new name at once -----------------------------------------

std::string WriterBytes(int writer) {
  std::string bytes = "writer ";
  bytes += static_cast<char>('0' + writer);
  return bytes + "\r\n";
}

// Each round two writers do what the save dialog does for a name that is not there: ask
// whether it exists, and if not, make the new file. Exactly one of them may save; the other
// learns that the name exists (before or while saving), so it can ask the user, and nothing is
// replaced.
TEST_F(SafeSaveTest, FirstSavesOfTheSameNewNameNeverReplaceEachOther) {
  constexpr int kRounds = 300;
  int caughtWhileSaving = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string name = std::to_string(round) + ".KRT";
    std::array<IoStatus, 2> results;
    std::array<bool, 2> sawIt{};
    std::latch start(2);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w) {
      writers.emplace_back([&, w] {
        PosixFileSystem files(directory);
        start.arrive_and_wait();
        sawIt[w] = files.Exists(name);
        if (!sawIt[w]) results[w] = files.SaveNewFile(name, WriterBytes(w));
      });
    }
    for (std::thread& writer : writers) writer.join();
    int winners = 0;
    for (int w = 0; w < 2; ++w) {
      if (sawIt[w]) continue;
      if (results[w].Ok()) {
        ++winners;
        EXPECT_EQ(Content(name), WriterBytes(w)) << name;
      } else {
        EXPECT_EQ(results[w].step, IoStep::kNameTaken) << results[w].detail;
        EXPECT_EQ(results[w].code, kFileExists);
        ++caughtWhileSaving;
      }
    }
    ASSERT_EQ(winners, 1) << "round " << round;
  }
  std::vector<std::string> names = Entries();
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kRounds)) << "no .BAK, no temporary file";
  std::cout << "rounds: " << kRounds << ", caught by the save itself: " << caughtWhileSaving
            << "\n";
}

// ---- Temporary files -----------------------------------------------------------------------

TEST(TemporaryFileOwnerTest, KnowsOnlyTheNamesOfSaves) {
  EXPECT_EQ(TemporaryFileOwner(".krt-123-aZ09bY.tmp"), 123);
  EXPECT_EQ(TemporaryFileOwner(".krt-2147483647-abcdef.tmp"), 2147483647);
  for (const char* name :
       {".krt-123-aZ09b.tmp", ".krt-123-aZ09bYx.tmp", ".krt-123-aZ_9bY.tmp", ".krt--aZ09bY.tmp",
        ".krt-0-aZ09bY.tmp", ".krt-012-aZ09bY.tmp", ".krt-2147483648-abcdef.tmp",
        ".krt-12a-aZ09bY.tmp", "krt-123-aZ09bY.tmp", ".krt-123-aZ09bY.TMP", ".krt-123-aZ09bY.tmp~",
        ".krt-123aZ09bY.tmp", "ADR.KRT"}) {
    EXPECT_EQ(TemporaryFileOwner(name), std::nullopt) << name;
  }
}

// A process id that nobody has: that of a child that has ended and been reaped.
pid_t EndedProcessId() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SafeSaveTest, TemporariesOfEndedProcessesGoWithTheNextSave) {
  const std::string dead = std::to_string(EndedProcessId());
  const std::string alive = std::to_string(::getpid());
  Put(".krt-" + dead + "-aB3dE6.tmp", "stale");
  Put(".krt-" + alive + "-aB3dE6.tmp", "a save of a running program");
  Put(".krt-" + dead + "-aB3dE.tmp", "not our name");
  Put(".krt-" + dead + "-aB3dE6.tmp.keep", "not our name");
  Put("krt-" + dead + "-aB3dE6.tmp", "not our name");
  fs::create_directory(directory / (".krt-" + dead + "-dirEc7.tmp"));
  ASSERT_TRUE(Save("ADR.KRT", newBytes).Ok());
  // Both sides sorted: how the two process numbers sort as text is no business of the test.
  std::vector<std::string> kept{".krt-" + alive + "-aB3dE6.tmp",
                                ".krt-" + dead + "-aB3dE.tmp",
                                ".krt-" + dead + "-aB3dE6.tmp.keep",
                                ".krt-" + dead + "-dirEc7.tmp",
                                "ADR.KRT",
                                "krt-" + dead + "-aB3dE6.tmp"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(Entries(), kept);
}

void HangForever(int) {
  for (;;) ::pause();
}

// A save killed in the middle (here while its write hangs) leaves its temporary file; the next
// save in that directory removes it.
TEST_F(SafeSaveTest, SaveKilledWithSigkillLeavesNothingAfterTheNextSave) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, HangForever);
    const rlimit small{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &small);
    (void)PosixFileSystem(directory).SaveFile("ADR.KRT", std::string(100, 'x'));
    ::_exit(1);
  }
  const std::string leftover = ".krt-" + std::to_string(child) + "-";
  const auto hasLeftover = [&] {
    const std::vector<std::string> names = Entries();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return n.starts_with(leftover); });
  };
  testing::Eventually(hasLeftover);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ASSERT_EQ(Entries().size(), 1u);
  EXPECT_TRUE(Entries().front().starts_with(leftover)) << Entries().front();

  ASSERT_TRUE(Save("OTHER.KRT", newBytes).Ok());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"OTHER.KRT"}));
}

// ---- A file system without owners, modes, hard links or rename-exchange ---------------------

// A FAT image, mounted through FUSE (fusefat) or, where the kernel has vfat, as a loop device.
// chmod and chown fail there, link is refused, RENAME_EXCHANGE is not known, and ftruncate may
// not make a file longer.
class FatSaveTest : public SafeSaveTest {
 protected:
  void SetUp() override {
    SafeSaveTest::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a FAT image needs root";
    const fs::path image = directory / "fat.img";
    mountPoint = directory / "stick";
    fs::create_directory(mountPoint);
    if (Run("truncate -s 4M " + image.string() + " && mkfs.vfat " + image.string()) != 0) {
      GTEST_SKIP() << "cannot make a FAT image (mkfs.vfat from dosfstools is missing)";
    }
    if (Run("fusefat -o rw+ " + image.string() + " " + mountPoint.string()) == 0) {
      unmount = "fusermount -u " + mountPoint.string() + " || umount " + mountPoint.string();
    } else if (Run("mount -t vfat -o loop " + image.string() + " " + mountPoint.string()) == 0) {
      unmount = "umount " + mountPoint.string();
    } else {
      GTEST_SKIP() << "neither fusefat nor a vfat loop mount works here";
    }
  }
  void TearDown() override {
    if (!unmount.empty()) Run(unmount);
    SafeSaveTest::TearDown();
  }
  static int Run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
  }

  fs::path mountPoint;
  std::string unmount;
};

// Two saves of one name: the first makes the file, the second replaces it and keeps the old
// one as ADR.BAK, over an older ADR.BAK; nothing else is left on the stick.
TEST_F(FatSaveTest, ReplacesAFileAndKeepsTheOldOneAsBak) {
  PosixFileSystem stick(mountPoint);
  const IoStatus made = stick.SaveNewFile("ADR.KRT", oldBytes);
  ASSERT_TRUE(made.Ok()) << made.detail;
  Put("stick/ADR.BAK", "aelter");
  const IoStatus replaced = stick.SaveFile("ADR.KRT", newBytes);
  ASSERT_TRUE(replaced.Ok()) << replaced.detail;
  EXPECT_EQ(Content("stick/ADR.KRT"), newBytes);
  EXPECT_EQ(Content("stick/ADR.BAK"), oldBytes);
  EXPECT_EQ(Entries("stick"), (std::vector<std::string>{"ADR.BAK", "ADR.KRT"}));
}

}  // namespace
}  // namespace krt

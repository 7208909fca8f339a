// The files of a conversion on the system's own file system: what a save leaves, what it
// refuses and how a failure reads.
#include "krt_convert/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scratch_directory.h"

namespace krt::convert {
namespace {

using krt::testing::FileBytes;
using krt::testing::ScratchDirectory;

// Gives the path in the system's narrow encoding, the form WriteOutput, ReadInput and their
// messages take.
std::string PathText(const std::filesystem::path& path) {
  return path.string();
}

TEST(WriteOutputTest, ANewFileIsWrittenAnExistingOneOnlyReplacedWithItsBackupKept) {
  const ScratchDirectory directory("convert-files");
  const std::string target = PathText(directory / "ADRESSEN.KRT");
  EXPECT_EQ(WriteOutput(target, "alt", false), std::nullopt);
  EXPECT_EQ(FileBytes(target), "alt");

  const auto refused = WriteOutput(target, "neu", false);
  ASSERT_TRUE(refused.has_value());
  EXPECT_NE(refused->find(": die Datei gibt es schon (--force ersetzt sie)"), std::string::npos)
      << *refused;
  EXPECT_EQ(FileBytes(target), "alt");

  EXPECT_EQ(WriteOutput(target, "neu", true), std::nullopt);
  EXPECT_EQ(FileBytes(target), "neu");
  EXPECT_EQ(FileBytes(directory / "ADRESSEN.BAK"), "alt");
  // Nothing but the file and its backup: no temporary file stays behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 2);
}

// A directory and the null device are refused even with force. The message names what each one is,
// and nothing is written into the directory.
TEST(WriteOutputTest, WhatIsNoFileIsRefusedByWhatItIs) {
  const ScratchDirectory directory("convert-files");
  std::filesystem::create_directory(directory / "ordner");
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = "/dev/null";
#endif
  const struct {
    std::string path;
    std::string said;
  } cases[] = {{PathText(directory / "ordner"), "ist ein Verzeichnis, keine Datei"},
               {device, "ist ein Gerät, keine Datei"}};
  for (const auto& [path, said] : cases) {
    const auto refused = WriteOutput(path, "x", true);
    ASSERT_TRUE(refused.has_value()) << path;
    EXPECT_EQ(*refused, "Schreiben von " + path + ": " + said);
  }
  EXPECT_TRUE(std::filesystem::is_empty(directory / "ordner"));
}

// The message names the path, then the cause.
TEST(ReadInputTest, AMissingFileIsNamedWithTheCause) {
  const ScratchDirectory directory("convert-files");
  const std::string missing = PathText(directory / "fehlt.vcf");
  std::string bytes;
  EXPECT_EQ(ReadInput(missing, bytes),
            "Lesen von " + missing + ": Datei oder Verzeichnis nicht gefunden");
}

// Returning false from the callback stops reading after the chunks handed over so far. That is no
// error, and fewer bytes than the file holds have been passed.
TEST(ReadInputTest, ChunksComeUntilTheReaderHasEnough) {
  const ScratchDirectory directory("convert-files");
  const std::string large(200000, 'x');
  directory.Put("gross.csv", large);
  std::string whole;
  EXPECT_EQ(ReadInput(PathText(directory / "gross.csv"), whole), std::nullopt);
  EXPECT_EQ(whole, large);
  std::size_t taken = 0;
  const auto read = ReadInputInChunks(PathText(directory / "gross.csv"), [&taken](auto chunk) {
    taken += chunk.size();
    return false;
  });
  EXPECT_EQ(read, std::nullopt);
  EXPECT_GT(taken, 0u);
  EXPECT_LT(taken, large.size());
}

// The file exists only while the object lives and starts empty, so ReadInput replaces the buffer's
// old text with nothing. It is deleted when the object goes.
TEST(TemporaryFileTest, IsThereEmptyWithItsSuffixAndGoesWithTheObject) {
  std::string path;
  {
    const TemporaryFile file(".xlsx");
    path = file.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(path.ends_with(".xlsx")) << path;
    std::string bytes = "not read";
    EXPECT_EQ(ReadInput(path, bytes), std::nullopt);
    EXPECT_EQ(bytes, "");
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << path;
}

}  // namespace
}  // namespace krt::convert

// File names on Windows: which names are files, their UTF-16 form, and the failure code of each
// Windows error.
#include "windows/windows_names.h"

#include <gtest/gtest.h>

#include <string>

#include "devices/failure_reasons.h"
#include "devices/file_system.h"

namespace krt {
namespace {

// name labels the test, cp437 is the name as code page 437 bytes, and isFile says whether
// IsWindowsFileName must accept it.
struct NameCase {
  const char* name;
  const char* cp437;
  bool isFile;
};

// Device names are refused in any case, without an extension, with blanks before the dot, and as
// the base of two extensions. CONSOLE and COM0 are ordinary names. A trailing dot or blank, the
// empty name, . and .. are refused too.
const NameCase kNameCases[] = {
    {"Plain", "MEIER.KRT", true},
    {"Umlauts", "M\x9aLLER.KRT", true},
    {"BlankInside", "A B.KRT", true},
    {"ReservedNameAsBaseOfALongerName", "CONSOLE.KRT", true},
    {"ComZeroIsNoDevice", "COM0.KRT", true},
    {"Con", "CON.KRT", false},
    {"ConInSmallLetters", "con.krt", false},
    {"ConWithoutExtension", "CON", false},
    {"ConBeforeBlanks", "CON .KRT", false},
    {"Prn", "PRN.KRT", false},
    {"Aux", "AUX.KRT", false},
    {"Nul", "NUL.KRT", false},
    {"Com1", "COM1.KRT", false},
    {"Com9", "COM9.KRT", false},
    {"Lpt1", "LPT1.KRT", false},
    {"Lpt9WithTwoExtensions", "LPT9.TXT.KRT", false},
    {"LessThan", "A<B.KRT", false},
    {"GreaterThan", "A>B.KRT", false},
    {"Colon", "C:A.KRT", false},
    {"Quote", "A\"B.KRT", false},
    {"Slash", "A/B.KRT", false},
    {"Backslash", "A\\B.KRT", false},
    {"Bar", "A|B.KRT", false},
    {"QuestionMark", "A?.KRT", false},
    {"Star", "*.KRT", false},
    {"ControlCharacter", "A\x01.KRT", false},
    {"TrailingDot", "MEIER.", false},
    {"TrailingBlank", "MEIER ", false},
    {"Empty", "", false},
    {"Dot", ".", false},
    {"DotDot", "..", false},
};

class WindowsFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(WindowsFileName, IsAFileOnlyWhereWindowsTakesIt) {
  EXPECT_EQ(IsWindowsFileName(GetParam().cp437), GetParam().isFile);
}

// The label becomes the test name, so each label has to be unique and made only of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Names, WindowsFileName, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsNameText, CodePage437ReachesWindowsAsItsCharacters) {
  // The conversion goes both ways; the way back returns an optional because not every wide
  // character has a code page 437 byte.
  EXPECT_EQ(Cp437ToWide("M\x9aLLER\xe1.KRT"), L"M\u00DCLLER\u00DF.KRT");
  EXPECT_EQ(WideToCp437(L"M\u00DCLLER\u00DF.KRT"), std::optional<std::string>("M\x9aLLER\xe1.KRT"));
}

TEST(WindowsNameText, ANameWithoutCodePage437FormIsNone) {
  // One character without a code page 437 byte makes the whole name nullopt rather than a name
  // with a replacement.
  EXPECT_EQ(WideToCp437(L"\u20AC.KRT"), std::nullopt);
  EXPECT_EQ(WideToCp437(L"\u65E5\u672C.KRT"), std::nullopt);
}

// error is the Windows error and code the program's failure code expected for it.
struct ErrorCase {
  const char* name;
  DWORD error;
  int code;
};

// Several Windows errors share one program code: both exists errors give kFileExists, a sharing
// violation counts as access denied, and a missing medium or a CRC error counts as drive not
// ready. Errors without a mapping yield the fallback.
const ErrorCase kErrorCases[] = {
    {"FileNotFound", ERROR_FILE_NOT_FOUND, kFileNotFound},
    {"PathNotFound", ERROR_PATH_NOT_FOUND, 3},
    {"TooManyOpenFiles", ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles},
    {"AccessDenied", ERROR_ACCESS_DENIED, kAccessDenied},
    {"WriteFault", ERROR_WRITE_FAULT, kWriteFault},
    {"FileExists", ERROR_FILE_EXISTS, kFileExists},
    {"AlreadyExists", ERROR_ALREADY_EXISTS, kFileExists},
    {"SharingViolation", ERROR_SHARING_VIOLATION, kAccessDenied},
    {"InvalidName", ERROR_INVALID_NAME, kInvalidName},
    {"WriteProtect", ERROR_WRITE_PROTECT, kWriteProtected},
    {"DiskFull", ERROR_DISK_FULL, kDiskFull},
    {"HandleDiskFull", ERROR_HANDLE_DISK_FULL, kDiskFull},
    {"NotReady", ERROR_NOT_READY, kDriveNotReady},
    {"NoMediaInDrive", ERROR_NO_MEDIA_IN_DRIVE, kDriveNotReady},
    {"CrcError", ERROR_CRC, kDriveNotReady},
    {"LinkLoop", ERROR_CANT_RESOLVE_FILENAME, kLinkLoop},
    // Windows's own 81 (reserved) and 82 must not pass as the program's kForeignLink and
    // kLinkLoop.
    {"Reserved81", 81, -1},
    {"CannotMake", ERROR_CANNOT_MAKE, -1},
    {"Unknown", ERROR_INVALID_FUNCTION, -1},
};

class WindowsError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(WindowsError, BecomesTheProgramsFailureCode) {
  // With -1 as the fallback, an unmapped error shows as -1 and cannot be mistaken for a real code.
  EXPECT_EQ(CodeForWindowsError(GetParam().error, -1), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Errors, WindowsError, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsError, ADriveNotReadyIsADiskFailureToTheUser) {
  // The fallback kWriteFault is not used when the error has a mapping: not ready and disk full
  // each bring their own brief reason.
  EXPECT_EQ(SaveFailureReason(CodeForWindowsError(ERROR_NOT_READY, kWriteFault)).brief,
            "Diskettenfehler");
  EXPECT_EQ(SaveFailureReason(CodeForWindowsError(ERROR_DISK_FULL, kWriteFault)).brief,
            "Datenträger voll");
}

}  // namespace
}  // namespace krt

/*
 * Keeps the directory given at construction, by default the working directory at that moment, and
 * reports it; the listing is empty, Exists says false, reading returns code 2 and saving code 5.
 */
#include "platform/posix_file_system.h"

namespace krt {

// Not built yet.
PosixFileSystem::PosixFileSystem(std::filesystem::path directory)
    : directory_(std::move(directory)) {}
std::string PosixFileSystem::GetCurrentDirectory() { return directory_.string(); }
std::vector<std::string> PosixFileSystem::FindAddressFiles() { return {}; }
IoStatus PosixFileSystem::ReadWholeFile(const std::string&, std::string&) { return {2, ""}; }
bool PosixFileSystem::Exists(const std::string&) { return false; }
IoStatus PosixFileSystem::SaveFile(const std::string&, std::string_view) { return {5, ""}; }

}  // namespace krt

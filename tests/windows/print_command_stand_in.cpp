// A stand-in for a print command, for the tests of the Windows printer ports: each first
// argument is one way a command can behave.
//   record DIR      keeps its command line in DIR\arguments and its input in DIR\input
//   fail N TEXT     reads its input, says TEXT on standard error and exits with N
//   quit            exits at once, reading nothing
//   hang DIR        starts "sleep", keeps both process ids in DIR\pids, says "ich warte", waits
//   sleep           sleeps for a minute
//   flood DIR       writes "Ende " without end, and DIR\flooding once it has begun
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string ReadAllInput() {
  std::string input;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof(buffer), &got, nullptr) &&
         got > 0) {
    input.append(buffer, got);
  }
  return input;
}

void Say(DWORD handle, const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(handle), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int Record(const std::string& directory) {
  const std::wstring commandLine = GetCommandLineW();
  std::ofstream(directory + "\\arguments", std::ios::binary)
      .write(reinterpret_cast<const char*>(commandLine.data()),
             static_cast<std::streamsize>(commandLine.size() * sizeof(wchar_t)));
  const std::string input = ReadAllInput();
  std::ofstream(directory + "\\input", std::ios::binary) << input;
  return 0;
}

int Hang(const std::string& directory) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(self) + L"\" sleep";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &child)) {
    return 9;
  }
  std::ofstream(directory + "\\pids") << GetCurrentProcessId() << " " << child.dwProcessId << "\n";
  Say(STD_OUTPUT_HANDLE, "ich warte\r\n");
  WaitForSingleObject(child.hProcess, INFINITE);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc > 1 ? argv[1] : "";
  if (how == "record" && argc > 2) return Record(argv[2]);
  if (how == "fail" && argc > 3) {
    ReadAllInput();
    Say(STD_ERROR_HANDLE, std::string(argv[3]) + "\r\n");
    return std::atoi(argv[2]);
  }
  if (how == "quit") return 0;
  if (how == "hang" && argc > 2) return Hang(argv[2]);
  if (how == "sleep") {
    Sleep(60000);
    return 0;
  }
  if (how == "flood" && argc > 2) {
    for (int i = 0; i < 100; ++i) Say(STD_OUTPUT_HANDLE, "Ende ");
    std::ofstream(std::string(argv[2]) + "\\flooding").close();
    for (;;) Say(STD_OUTPUT_HANDLE, "Ende ");
  }
  return 2;
}

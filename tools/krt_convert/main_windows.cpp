// krt-convert on Windows: the arguments arrive as UTF-16 and go on as UTF-8, whatever the
// system's code page; messages reach a console as their characters, and the converted bytes
// reach a file or pipe unchanged (no CR added before LF).
#include <iostream>
#include <string>
#include <vector>

#include "krt_convert/convert_command.h"
#include "windows/standard_handles.h"
#include "windows/windows_names.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int k = 1; k < argc; ++k) arguments.push_back(krt::WideToUtf8(argv[k]));
  krt::StandardHandleBuffer outBuffer(STD_OUTPUT_HANDLE);
  krt::StandardHandleBuffer errorBuffer(STD_ERROR_HANDLE);
  std::ostream out(&outBuffer);
  std::ostream error(&errorBuffer);
  return krt::convert::RunConvert(arguments, out, error);
}

// krt-convert: exchanges K.R.T. address files with vCard and CSV files.
#include <iostream>
#include <string>
#include <vector>

#include "krt_convert/convert_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return krt::convert::RunConvert(arguments, std::cout, std::cerr);
}

// The help pages of the seven main-menu items as constant data: per item its pages, per page
// its texts, each with the flag that says whether a line end follows it. The texts are UTF-8
// here; ShowHelpPages converts them to code page 437 as it writes them.
#pragma once

#include <span>
#include <string_view>

#include "program/program.h"

namespace krt {

struct HelpText {
  std::string_view utf8;
  bool lineEnd;
};

// The texts of one page, written from row 2 of the page window; the last one is the prompt.
using HelpPage = std::span<const HelpText>;

// The pages of a main-menu item, in the order they are shown.
std::span<const HelpPage> HelpPagesOfItem(MenuItem item);

}  // namespace krt

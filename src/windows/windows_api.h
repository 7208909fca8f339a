// <windows.h>, without the macros that would rename the program's own functions: windows.h
// turns GetCurrentDirectory into GetCurrentDirectoryW, which FileSystem declares as a method
// of its own. Every file of the Windows edge includes this instead of <windows.h>.
#pragma once

#include <windows.h>

#undef GetCurrentDirectory

# Cross-compiling K.R.T. for 64-bit Windows with Debian's mingw-w64 (the posix thread model,
# which std::thread and std::mutex of g++ 12 need):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# `make windows` does this. Tests run under wine (see KrtWindows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KRT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KRT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KRT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KRT_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${KRT_MINGW_TRIPLET})
# Programs (python, groff, wine) come from the build machine; libraries and headers only from
# the Windows tree.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

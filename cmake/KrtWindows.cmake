# The Windows build: the edge src/windows in place of the POSIX and terminal edges, programs
# linked statically so that they import only Windows' own DLLs, and tests run under wine in a
# prefix of the build directory's own (never the user's ~/.wine).
add_subdirectory(src/windows)

if(CMAKE_CROSSCOMPILING)
  set(KRT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${KRT_WINEPREFIX})
endif()

add_executable(krt src/main_windows.cpp)
target_link_libraries(krt PRIVATE krt_shell krt_windows)
target_compile_definitions(krt PRIVATE KRT_VERSION="${PROJECT_VERSION}")
target_link_options(krt PRIVATE -static)

# krt-convert.exe, with the C libraries built for it (make windows builds them first).
include(cmake/KrtWindowsLibs.cmake)
if(NOT KRT_WINDOWS_LIBS_FOUND)
  message(FATAL_ERROR "krt-convert.exe needs expat and libxlsxwriter built for Windows: "
                      "scripts/build-windows-libs.sh ${CMAKE_BINARY_DIR}")
endif()
add_subdirectory(tools/krt_convert)

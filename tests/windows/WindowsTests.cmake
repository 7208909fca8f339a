# The tests of the Windows build, run under wine when cross-compiled (the build's
# CMAKE_CROSSCOMPILING_EMULATOR): the unit tests of the pure layers, krt-convert and the
# Windows edge in one program, and the end-to-end tests of krt.exe in a wine console and of
# krt-convert.exe. (The include check is defined for both builds in tests/CMakeLists.txt.)
add_executable(krt_tests ${KRT_UNIT_TESTS} ${KRT_WINDOWS_UNIT_TESTS} ${KRT_CONVERT_UNIT_TESTS})
target_include_directories(krt_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR})
if(CMAKE_CROSSCOMPILING)
  # Wine's drive Z: is the root of the build machine.
  set(tests_dir Z:${tests_dir})
endif()
target_compile_definitions(krt_tests PRIVATE KRT_TESTS_DIR="${tests_dir}")
target_link_libraries(krt_tests PRIVATE krt_shell krt_windows krt_convert GTest::gtest
                      GTest::gtest_main)
target_link_options(krt_tests PRIVATE -static)
# The wine prefix is made once, before the tests that start programs in it (half a minute).
if(CMAKE_CROSSCOMPILING)
  add_test(NAME windows.wine_prefix
           COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${KRT_WINEPREFIX} cmd /c exit 0)
  set_tests_properties(windows.wine_prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
endif()

# One run of the whole program: each start of a program under wine costs a good part of a
# second, a test of its own each would cost minutes.
add_test(NAME windows.unit_tests COMMAND krt_tests --gtest_brief=1)
set_tests_properties(windows.unit_tests PROPERTIES TIMEOUT 600 FIXTURES_REQUIRED wine)

# The print command that the printer port tests start, beside the test program.
add_executable(print_command_stand_in windows/print_command_stand_in.cpp)
target_link_options(print_command_stand_in PRIVATE -static)
add_dependencies(krt_tests print_command_stand_in)

# Under wine the port LPT3 is the prefix's link dosdevices/lpt3; the printer port tests find
# what it received in the file it is made to point at. The link is made once the prefix is
# there (a prefix made around it hangs in its set-up) and taken away after the tests. (The
# end-to-end test prints on LPT1, through dosdevices/lpt1.)
if(CMAKE_CROSSCOMPILING)
  set(lpt3_printout ${CMAKE_CURRENT_BINARY_DIR}/lpt3-printout.bin)
  add_test(NAME windows.lpt3_link
           COMMAND sh -c ": > \"$1\" && ln -sfn \"$1\" \"$0/dosdevices/lpt3\""
                   ${KRT_WINEPREFIX} ${lpt3_printout})
  add_test(NAME windows.lpt3_unlink COMMAND rm -f ${KRT_WINEPREFIX}/dosdevices/lpt3)
  set_tests_properties(windows.lpt3_link PROPERTIES FIXTURES_SETUP lpt3_link
                       FIXTURES_REQUIRED wine)
  set_tests_properties(windows.lpt3_unlink PROPERTIES FIXTURES_CLEANUP lpt3_link)
  set_tests_properties(windows.unit_tests PROPERTIES FIXTURES_REQUIRED "wine;lpt3_link"
                       ENVIRONMENT "KRT_TEST_LPT3_PRINTOUT=Z:${lpt3_printout}")
endif()

# Reads the screen of a running krt.exe from its console buffer, glyphs and colours.
add_executable(console_reader windows/console_reader.cpp)
target_compile_options(console_reader PRIVATE -municode)
target_link_options(console_reader PRIVATE -municode -static)

# krt.exe in a wine console in tmux, compared with the unit tests' picture files.
if(Python3_FOUND)
  set(version_name krt-${PROJECT_VERSION}-win64)
  add_test(NAME e2e.test_windows
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_windows.py)
  set_tests_properties(e2e.test_windows PROPERTIES
    ENVIRONMENT "KRT_WINDOWS_PROGRAM=$<TARGET_FILE:krt>;KRT_CONSOLE_READER=$<TARGET_FILE:console_reader>;KRT_WINEPREFIX=${KRT_WINEPREFIX};KRT_WINE_RUN=${CMAKE_SOURCE_DIR}/scripts/wine-run.sh;KRT_WINDOWS_MSI=${CMAKE_BINARY_DIR}/${version_name}.msi"
    TIMEOUT 900 LABELS e2e SKIP_RETURN_CODE 77 FIXTURES_REQUIRED wine)
endif()

# krt-convert.exe under wine, by the command-line tests of krt-convert: those that need no POSIX
# file kinds (FIFOs, /dev/full, address-space limits) or other programs, and those of Windows'
# own names and paths. wine reads the arguments in the locale's character set: UTF-8.
if(Python3_FOUND)
  set(convert_on_windows round_trips existing_output bad_input usage more_than_400 fritzbox
                         imports_files spreadsheet_cells csv_warns_of_formulas
                         windows_names)
  krt_e2e_test(test_convert ONLY ${convert_on_windows}
               ENV "KRT_CONVERT_RUNNER=${CMAKE_SOURCE_DIR}/scripts/wine-run.sh ${KRT_WINEPREFIX}"
                   LC_ALL=C.UTF-8)
  set_tests_properties(e2e.test_convert PROPERTIES FIXTURES_REQUIRED wine)
endif()

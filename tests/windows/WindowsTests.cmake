# The tests of the Windows build, run under wine when cross-compiled (the build's
# CMAKE_CROSSCOMPILING_EMULATOR): the unit tests of the pure layers and of the Windows edge in
# one program, the include check, and the end-to-end tests of krt.exe in a wine console.
add_executable(krt_tests ${KRT_UNIT_TESTS} ${KRT_WINDOWS_UNIT_TESTS})
target_include_directories(krt_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR})
if(CMAKE_CROSSCOMPILING)
  # Wine's drive Z: is the root of the build machine.
  set(tests_dir Z:${tests_dir})
endif()
target_compile_definitions(krt_tests PRIVATE KRT_TESTS_DIR="${tests_dir}")
target_link_libraries(krt_tests PRIVATE krt_shell krt_windows GTest::gtest GTest::gtest_main)
target_link_options(krt_tests PRIVATE -static)
# One run of the whole program: each start of a program under wine costs a good part of a
# second, a test of its own each would cost minutes.
add_test(NAME windows.unit_tests COMMAND krt_tests --gtest_brief=1)
set_tests_properties(windows.unit_tests PROPERTIES TIMEOUT 600)

find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME architecture.includes_follow_the_layers
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/architecture/check_includes.py
                   ${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR})
endif()

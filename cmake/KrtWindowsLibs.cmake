# The C libraries that krt-convert.exe links on Windows: expat (the router phone book) and
# libxlsxwriter (the xlsx export). Debian ships them only for Linux, so
# scripts/build-windows-libs.sh builds them as static libraries from Debian's source packages
# into KRT_WINDOWS_LIBS, the build directory's windows-libs folder unless told otherwise;
# `make windows` runs it before configuring. zlib, which libxlsxwriter needs, is Debian's
# libz-mingw-w64-dev.
#
# Defines the imported targets krt::expat and krt::xlsxwriter (zlib comes with it) and sets
# KRT_WINDOWS_LIBS_FOUND when both are there.
set(KRT_WINDOWS_LIBS ${CMAKE_BINARY_DIR}/windows-libs
    CACHE PATH "Where scripts/build-windows-libs.sh installed expat and libxlsxwriter")

# Only in this prefix: a library of the same name elsewhere in the Windows tree was built otherwise.
set(krt_only_windows_libs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_path(KRT_EXPAT_INCLUDE_DIR expat.h PATHS ${KRT_WINDOWS_LIBS}/include ${krt_only_windows_libs})
find_library(KRT_EXPAT_LIBRARY libexpat.a PATHS ${KRT_WINDOWS_LIBS}/lib ${krt_only_windows_libs})
find_path(KRT_XLSXWRITER_INCLUDE_DIR xlsxwriter.h PATHS ${KRT_WINDOWS_LIBS}/include
          ${krt_only_windows_libs})
find_library(KRT_XLSXWRITER_LIBRARY libxlsxwriter.a PATHS ${KRT_WINDOWS_LIBS}/lib
             ${krt_only_windows_libs})
# The static zlib by its file name: the name z alone finds the import library of zlib1.dll.
find_library(KRT_WINDOWS_ZLIB_LIBRARY NAMES libz.a)

if(KRT_EXPAT_INCLUDE_DIR AND KRT_EXPAT_LIBRARY AND KRT_XLSXWRITER_INCLUDE_DIR
   AND KRT_XLSXWRITER_LIBRARY AND KRT_WINDOWS_ZLIB_LIBRARY)
  set(KRT_WINDOWS_LIBS_FOUND TRUE)
else()
  set(KRT_WINDOWS_LIBS_FOUND FALSE)
  message(STATUS "expat and libxlsxwriter for Windows are not in ${KRT_WINDOWS_LIBS}: "
                 "scripts/build-windows-libs.sh ${CMAKE_BINARY_DIR} builds them")
  return()
endif()

if(NOT TARGET krt::expat)
  add_library(krt::expat STATIC IMPORTED)
  # Without XML_STATIC expat.h declares its functions as imported from a DLL.
  set_target_properties(krt::expat PROPERTIES
    IMPORTED_LOCATION ${KRT_EXPAT_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${KRT_EXPAT_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
endif()
if(NOT TARGET krt::xlsxwriter)
  add_library(krt::xlsxwriter STATIC IMPORTED)
  set_target_properties(krt::xlsxwriter PROPERTIES
    IMPORTED_LOCATION ${KRT_XLSXWRITER_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${KRT_XLSXWRITER_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES ${KRT_WINDOWS_ZLIB_LIBRARY})
endif()

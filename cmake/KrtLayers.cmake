# One folder is one layer: a library of the listed sources that links only the layers it
# names. Each layer's headers are reachable through an include root of its own, which holds
# just a link to its folder, so a folder can include only the headers of the layers it links
# (directly or through them); a wrong include fails to compile as a wrong call fails to link.
#
#   krt_add_layer(<name> [EDGE] SOURCES <files...> [USES <layers...>])
#
# makes the target krt_<name>. EDGE marks a layer that may use the operating system (POSIX,
# terminfo); the others are pure C++. Every layer is also written to layers.txt in the build
# directory, which the include test reads.
function(krt_add_layer name)
  cmake_parse_arguments(LAYER "EDGE" "" "SOURCES;USES" ${ARGN})
  set(target krt_${name})
  if(LAYER_SOURCES)
    add_library(${target} STATIC ${LAYER_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
  foreach(used ${LAYER_USES})
    target_link_libraries(${target} ${scope} krt_${used})
  endforeach()
  file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(kind pure)
  if(LAYER_EDGE)
    set(kind edge)
  endif()
  string(REPLACE ";" " " uses "${LAYER_USES}")
  set_property(GLOBAL APPEND PROPERTY KRT_LAYER_LINES "${name} ${kind} ${path} ${folder}: ${uses}")
endfunction()

# Writes the layers as the include test reads them: "name kind path folder: uses...".
function(krt_write_layer_list)
  get_property(lines GLOBAL PROPERTY KRT_LAYER_LINES)
  string(REPLACE ";" "\n" text "${lines}")
  file(WRITE ${CMAKE_BINARY_DIR}/layers.txt "${text}\n")
endfunction()

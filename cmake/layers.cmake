# SPDX-License-Identifier: MIT
# The folders are layers, and an include may only point down. The build
# checks that: no target gets the source root as an include folder. Each
# layer's library instead gets a folder of its own under
# <build>/layers/ that holds nothing but a link named like the layer's folder,
# so `#include "model/geom_file.h"` is found only by the model library and by
# what links it. A header of a layer above is simply not there.
#
# Two includes would get past that, because the compiler looks for a quoted
# include beside the including file first: one that climbs out of its folder
# (`#include "../model/geom_file.h"`) and one that names no folder
# (`#include "geom_file.h"`). The build refuses both: before a layer's
# library is compiled, every file of the layer's folder is read
# (check_includes.cmake), and such an include stops the build with the file
# and the line.
#
#   kelvara_layer(TARGET FOLDER [TOP_ONLY] [PRIVATE])
#
# FOLDER is a folder of the source tree (`model`, `preview/qt`). With
# TOP_ONLY the layer shows only the headers at the top of FOLDER, not its
# subfolders: they are the layers built on it (preview/ under preview/qt/).
# With PRIVATE only TARGET itself sees the layer, not what links it: the
# private half of a library (a toolkit's system, under its shared face).
function(kelvara_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TOP_ONLY;PRIVATE" "" "")
  string(REPLACE "/" "_" name ${folder})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  set(link ${root}/${folder})
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  set(source_folder ${PROJECT_SOURCE_DIR}/${folder})
  if(arg_TOP_ONLY)
    file(MAKE_DIRECTORY ${link})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source_folder} ${source_folder}/*.h)
    foreach(header IN LISTS headers)
      file(CREATE_LINK ${source_folder}/${header} ${link}/${header} SYMBOLIC)
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS ${source_folder}/*.h ${source_folder}/*.cc)
  else()
    file(CREATE_LINK ${source_folder} ${link} SYMBOLIC)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source_folder}/*.h ${source_folder}/*.cc)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(arg_PRIVATE)
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()

  # The layer's includes, read before its library is built.
  list(SORT files)
  string(REPLACE ";" "\n" listed "${files}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.layer-files)
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${listed}\n")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes-checked)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DSOURCE_ROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${list_file} ${script}
    COMMENT "Checking the includes of ${folder}/"
    VERBATIM)
  if(type STREQUAL "INTERFACE_LIBRARY")
    # Headers only: nothing is compiled, so the check runs with every build.
    add_custom_target(${name}_includes ALL DEPENDS ${stamp})
  else()
    target_sources(${target} PRIVATE ${stamp})
  endif()
endfunction()

# SPDX-License-Identifier: MIT
# The folders are layers, and an include may only point down. The build
# checks that: no target gets the source root as an include folder. Each
# layer's library instead gets a folder of its own under
# <build>/layers/ that holds nothing but a link named like the layer's folder,
# so `#include "model/geom_file.h"` is found only by the model library and by
# what links it. A header of a layer above is simply not there.
#
#   kelvara_layer(TARGET FOLDER [TOP_ONLY])
#
# FOLDER is a folder of the source tree (`model`, `preview/qt`). With
# TOP_ONLY the layer shows only the headers at the top of FOLDER, not its
# subfolders: they are the layers built on it (preview/ under preview/qt/).
function(kelvara_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "TOP_ONLY" "" "")
  string(REPLACE "/" "_" name ${folder})
  set(root ${PROJECT_BINARY_DIR}/layers/${name})
  set(link ${root}/${folder})
  file(REMOVE_RECURSE ${root})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(arg_TOP_ONLY)
    file(MAKE_DIRECTORY ${link})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/${folder} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
    foreach(header IN LISTS headers)
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${link}/${header} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

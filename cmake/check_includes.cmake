# SPDX-License-Identifier: MIT
# Refuses includes that leave the layers: one that climbs out of its folder
# ("../model/parameter_set.h") or names no folder ("scene.h"). Both are
# found beside the including file whatever the layers allow, so the
# compiler cannot refuse them; this check, run by the build before a
# layer's library is compiled, does.
#
#   cmake -DLIST=FILE_LIST -DSOURCE_ROOT=DIR -DSTAMP=FILE -P check_includes.cmake
#
# FILE_LIST holds one path a line. Every file is read; on success STAMP is
# written, otherwise each refused include is named as FILE:LINE: what is
# wrong, on a line of its own, and the build stops.
file(STRINGS "${LIST}" files)
set(refused "")
foreach(path IN LISTS files)
  file(READ "${path}" text)
  # A newline first, so that every include line starts with one.
  set(text "\n${text}")
  string(REGEX MATCHALL "\n[ \t]*#[ \t]*include[ \t]*[\"<][^\">\n]*[\">]" includes "${text}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^\n[ \t]*#[ \t]*include[ \t]*([\"<])([^\">\n]*)[\">]$" "\\1" quote "${include}")
    string(REGEX REPLACE "^\n[ \t]*#[ \t]*include[ \t]*([\"<])([^\">\n]*)[\">]$" "\\2" name "${include}")
    set(why "")
    if(name MATCHES "(^|/)\\.\\.?/")
      set(why "reaches out of its folder")
    elseif(quote STREQUAL "\"" AND NOT name MATCHES "/")
      set(why "names no folder")
    endif()
    if(why)
      string(FIND "${text}" "${include}" at)
      string(SUBSTRING "${text}" 0 ${at} before)
      string(REGEX MATCHALL "\n" newlines "${before}")
      list(LENGTH newlines line)
      math(EXPR line "${line} + 1")
      file(RELATIVE_PATH shown "${SOURCE_ROOT}" "${path}")
      # One line a fault, unwrapped, so that an editor can jump to it.
      message(NOTICE "${shown}:${line}: #include ${quote}${name}${quote} ${why}: "
              "name the header by its folder from the source root (model/parameter_set.h)")
      set(refused TRUE)
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "Includes that leave the layers (above): a layer sees only its own folder and the layers it links")
endif()
file(WRITE "${STAMP}" "")

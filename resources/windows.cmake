# SPDX-License-Identifier: MIT
# Kelvara's images in a Windows build. The drawings are rendered by
# render_images, a Qt program, which a cross-build cannot run; so the Windows
# build takes the rendered files from a native build folder:
#
#   -DKELVARA_HOST_UIR=/path/to/native/build/uir
#
# Its uir files are copied to <build>/uir beside the programs; the truss
# schematic (bitmap103.bmp) from the images folder beside it becomes
# resource bitmap 103 of every program that links kelvara_resources (the
# program icon comes with every program's own resources,
# KELVARA_WINDOWS_RESOURCES). Without KELVARA_HOST_UIR the programs have no
# images: the buttons are blank but work.
if(KELVARA_HOST_UIR)
  get_filename_component(host_uir ${KELVARA_HOST_UIR} ABSOLUTE)
  get_filename_component(host_images ${host_uir}/../images ABSOLUTE)
  set(copied)
  foreach(file Icon1.ico Icon2.ico Open.ico Inputfile1.ico Notepad.ico LoadX-1.bmp
               LoadX-1@125.bmp LoadX-1@150.bmp LoadX-1@200.bmp)
    add_custom_command(
      OUTPUT ${CMAKE_BINARY_DIR}/uir/${file}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/uir
      COMMAND ${CMAKE_COMMAND} -E copy ${host_uir}/${file} ${CMAKE_BINARY_DIR}/uir/${file}
      DEPENDS ${host_uir}/${file}
      VERBATIM)
    list(APPEND copied ${CMAKE_BINARY_DIR}/uir/${file})
  endforeach()
  add_custom_target(kelvara_images ALL DEPENDS ${copied})
  install(FILES ${copied} DESTINATION uir)

  configure_file(${CMAKE_CURRENT_LIST_DIR}/builtin_images.rc.in ${CMAKE_CURRENT_BINARY_DIR}/builtin_images.rc @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/builtin_images.rc PROPERTIES
    OBJECT_DEPENDS "${host_images}/bitmap103.bmp")
  # The resource script is a source of each program that links the library
  # (a static library's resources would not be linked in).
  target_sources(kelvara_resources INTERFACE ${CMAKE_CURRENT_BINARY_DIR}/builtin_images.rc)
endif()

# `cmake --install build` puts Tarvello.so where Linux hosts look for VST 2 plug-ins, the LV2
# bundle where they look for LV2 plug-ins, and `tarvello` on the path (<prefix>/bin,
# installed by tools/tarvello).
#
# TARVELLO_USER_INSTALL chooses where the plug-ins go, OFF by default:
#   OFF  a system install: <prefix>/lib/vst/Tarvello.so and <prefix>/lib/lv2/tarvello.lv2
#   ON   a user install: ~/.vst/Tarvello.so and ~/.lv2/tarvello.lv2 of the user installing
# The install script also takes it when run by hand:
#   cmake -DTARVELLO_USER_INSTALL=ON -P build/cmake_install.cmake
# Include this after the subsystems, once the plug-in targets exist.
option(TARVELLO_USER_INSTALL "Install the plug-ins into ~/.vst and ~/.lv2 instead of <prefix>/lib" OFF)

install(CODE "
  if(NOT DEFINED TARVELLO_USER_INSTALL)
    set(TARVELLO_USER_INSTALL ${TARVELLO_USER_INSTALL})
  endif()
  if(TARVELLO_USER_INSTALL)
    if(NOT DEFINED ENV{HOME})
      message(FATAL_ERROR \"A user install needs HOME to be set.\")
    endif()
    set(tarvello_vst_dir \"\$ENV{HOME}/.vst\")
    set(tarvello_lv2_dir \"\$ENV{HOME}/.lv2\")
  else()
    set(tarvello_vst_dir \"\${CMAKE_INSTALL_PREFIX}/lib/vst\")
    set(tarvello_lv2_dir \"\${CMAKE_INSTALL_PREFIX}/lib/lv2\")
  endif()
  file(INSTALL DESTINATION \"\${tarvello_vst_dir}\" TYPE MODULE FILES \"$<TARGET_FILE:Tarvello>\")
")
if(TARVELLO_BUILD_LV2)
  install(CODE "
    file(INSTALL DESTINATION \"\${tarvello_lv2_dir}\" TYPE DIRECTORY
      FILES \"${CMAKE_BINARY_DIR}/tarvello.lv2\")
  ")
endif()

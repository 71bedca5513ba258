# `cmake --install build` puts Tarvello.so where Linux hosts look for VST 2 plug-ins and
# `tarvello` on the path (<prefix>/bin, installed by tools/tarvello).
#
# A user install puts the plug-in into ~/.vst; a system install into <prefix>/lib/vst. The
# choice is made when installing, so `cmake --install build --prefix ~/.local` is a user
# install: an install prefix inside $HOME means one, and TARVELLO_USER_INSTALL=ON forces one.
# Include this after the subsystems, once the plug-in target `Tarvello` exists.
option(TARVELLO_USER_INSTALL "Install the plug-in into ~/.vst whatever the prefix" OFF)

install(CODE "
  set(tarvello_home \"\$ENV{HOME}\")
  if(${TARVELLO_USER_INSTALL} OR (tarvello_home AND CMAKE_INSTALL_PREFIX MATCHES \"^\${tarvello_home}(/|$)\"))
    set(tarvello_vst_dir \"\${tarvello_home}/.vst\")
  else()
    set(tarvello_vst_dir \"\${CMAKE_INSTALL_PREFIX}/lib/vst\")
  endif()
  file(INSTALL DESTINATION \"\${tarvello_vst_dir}\" TYPE MODULE FILES \"$<TARGET_FILE:Tarvello>\")
")

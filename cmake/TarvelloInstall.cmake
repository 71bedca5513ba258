# `cmake --install build` puts Tarvello.so where Linux hosts look for VST 2 plug-ins, the LV2
# bundle where they look for LV2 plug-ins, and `tarvello` on the path (<prefix>/bin,
# installed by tools/tarvello).
#
# TARVELLO_USER_INSTALL chooses where the plug-ins go, OFF by default:
#   OFF  a system install: <prefix>/lib/vst/Tarvello.so and <prefix>/lib/lv2/tarvello.lv2
#   ON   a user install: ~/.vst/Tarvello.so and ~/.lv2/tarvello.lv2 of the user installing
# The install script also takes it when run by hand:
#   cmake -DTARVELLO_USER_INSTALL=ON -P build/cmake_install.cmake
#
# Where the hosts look without being told (Ardour 7 and Qtractor 0.9 read off Debian's
# binaries, REAPER and Bitwig as they document it):
#   Ardour   VST 2: system folders only (/usr/lib/vst, /usr/local/lib/vst, .../lxvst,
#            .../linux_vst); LV2: lilv's path, ~/.lv2 first
#   Qtractor VST 2: ~/.vst and <root>/usr{,/local}/lib{,64}/vst; LV2: ~/.lv2 and the same
#   REAPER   VST 2: ~/.vst, /usr/lib/vst, /usr/local/lib/vst
#   Bitwig   VST 2: ~/.vst, /usr/lib/vst, /usr/local/lib/vst
# So a system install under /usr or /usr/local is found by all four, and a user install by
# all four too, Ardour through the LV2 plug-in: no folder in a home is on its VST 2 path.
# Include this after the subsystems, once the plug-in targets exist.
option(TARVELLO_USER_INSTALL "Install the plug-ins into ~/.vst and ~/.lv2 instead of <prefix>/lib" OFF)

# A prefix in the home folder without a user install puts the plug-ins where no host looks:
# said at configure time for the configured prefix, and at install time for the one in force
# (`cmake --install build --prefix ~/.local`).
set(tarvello_home_prefix_check [[
  function(tarvello_check_home_prefix prefix user_install)
    if(user_install OR NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "" OR "$ENV{HOME}" STREQUAL "/")
      return()
    endif()
    file(REAL_PATH "$ENV{HOME}" home)
    get_filename_component(prefix "${prefix}" ABSOLUTE)
    string(FIND "${prefix}/" "${home}/" at)
    if(at EQUAL 0)
      message(WARNING "Tarvello: the install prefix ${prefix} is in your home folder, but "
        "TARVELLO_USER_INSTALL is OFF, so the plug-ins go to ${prefix}/lib/vst and "
        "${prefix}/lib/lv2, where no host looks for them. For an install of your own, "
        "configure with -DTARVELLO_USER_INSTALL=ON (the plug-ins then go to ~/.vst and "
        "~/.lv2, `tarvello` to ${prefix}/bin), or install into a system prefix such as "
        "/usr/local with sudo.")
    endif()
  endfunction()
]])
cmake_language(EVAL CODE "${tarvello_home_prefix_check}")
tarvello_check_home_prefix("${CMAKE_INSTALL_PREFIX}" ${TARVELLO_USER_INSTALL})

install(CODE "
  if(NOT DEFINED TARVELLO_USER_INSTALL)
    set(TARVELLO_USER_INSTALL ${TARVELLO_USER_INSTALL})
  endif()
  ${tarvello_home_prefix_check}
  tarvello_check_home_prefix(\"\${CMAKE_INSTALL_PREFIX}\" \${TARVELLO_USER_INSTALL})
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
# Where a user install's plug-ins are found, said once they are in place.
set(tarvello_found_where "Qtractor, REAPER and Bitwig find the VST 2 plug-in in \${tarvello_vst_dir}")
if(TARVELLO_BUILD_LV2)
  string(APPEND tarvello_found_where "; Ardour, Qtractor, jalv and other LV2 hosts find the LV2 "
    "plug-in in \${tarvello_lv2_dir}")
endif()
install(CODE "
  if(TARVELLO_USER_INSTALL)
    message(STATUS \"Tarvello: ${tarvello_found_where}. Ardour looks for VST 2 plug-ins in \"
      \"system folders only: to use the VST 2 plug-in there, add \${tarvello_vst_dir} to its \"
      \"Linux VST path (Preferences, Plugins, VST).\")
  endif()
")

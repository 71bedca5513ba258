# TARVELLO_SANITIZE: AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer for
# the kit and everything that links it (the GUI tests, the plug-in).
option(TARVELLO_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(TARVELLO_SANITIZE)
  target_compile_options(tarvello_gui PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(tarvello_gui PUBLIC -fsanitize=address,undefined)
endif()

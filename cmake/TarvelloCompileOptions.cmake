# Compile options for the project's own targets.
#
# The notch recurrence feeds its own rounding back, so the filter output depends on every
# single-precision rounding step: no fast-math and no fused multiply-add, whatever flags a
# user puts into CMAKE_CXX_FLAGS. Target options come after those flags on the command line,
# so these win.
set(TARVELLO_FP_OPTIONS -ffp-contract=off -fno-fast-math -fno-unsafe-math-optimizations
    -fno-finite-math-only -fsigned-zeros -ftrapping-math -fno-associative-math
    -fno-reciprocal-math)

set(TARVELLO_WARNING_OPTIONS -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
    -Wformat=2 -Werror)

# TARVELLO_SANITIZE: AddressSanitizer (with leak detection) and UndefinedBehaviorSanitizer
# for every target of ours; scripts/test builds the GUI tests this way in build-asan.
option(TARVELLO_SANITIZE "Build with -fsanitize=address,undefined" OFF)
set(TARVELLO_SANITIZE_OPTIONS "")
if(TARVELLO_SANITIZE)
  set(TARVELLO_SANITIZE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
endif()

function(tarvello_sanitize target)
  if(TARVELLO_SANITIZE)
    target_compile_options(${target} PRIVATE ${TARVELLO_SANITIZE_OPTIONS})
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# tarvello_target(<target>): our warnings (as errors) and floating-point rules.
function(tarvello_target target)
  target_compile_options(${target} PRIVATE ${TARVELLO_WARNING_OPTIONS} ${TARVELLO_FP_OPTIONS})
  tarvello_sanitize(${target})
endfunction()

# tarvello_test_target(<target>): the same floating-point rules for tests, lighter warnings
# (GoogleTest macros trip -Wconversion and friends).
function(tarvello_test_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${TARVELLO_FP_OPTIONS})
  tarvello_sanitize(${target})
endfunction()

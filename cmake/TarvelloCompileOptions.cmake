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

# tarvello_target(<target>): our warnings (as errors) and floating-point rules.
function(tarvello_target target)
  target_compile_options(${target} PRIVATE ${TARVELLO_WARNING_OPTIONS} ${TARVELLO_FP_OPTIONS})
endfunction()

# tarvello_test_target(<target>): the same floating-point rules for tests, lighter warnings
# (GoogleTest macros trip -Wconversion and friends).
function(tarvello_test_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror ${TARVELLO_FP_OPTIONS})
endfunction()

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
    -Wformat=2 -Wold-style-cast)
set(TARVELLO_TEST_WARNING_OPTIONS -Wall -Wextra)

# Float arithmetic that silently turns double (a float times a double constant) costs on the
# audio path and hides which precision a result has: spelled out everywhere, except in the
# folders listed here, which still have such expressions; the list shrinks to nothing.
set(TARVELLO_DOUBLE_PROMOTION_PENDING tools/tarvello)

# Off by default, so that a compiler with warnings of its own still builds the plug-in;
# scripts/test turns it on, for both compilers it builds with.
option(TARVELLO_WARNINGS_AS_ERRORS "Treat every compiler warning in our code as an error" OFF)
if(TARVELLO_WARNINGS_AS_ERRORS)
  list(APPEND TARVELLO_WARNING_OPTIONS -Werror)
  list(APPEND TARVELLO_TEST_WARNING_OPTIONS -Werror)
endif()

# TARVELLO_SANITIZE: a sanitizer for every target of ours. "address" (or ON) is
# AddressSanitizer with leak detection plus UndefinedBehaviorSanitizer; "thread" is
# ThreadSanitizer; "fuzzer" is the first with libFuzzer's coverage (clang only), and builds the
# fuzz targets of tests/fuzz. scripts/test runs the GUI tests under the first, the cross-thread
# tests under the second and the fuzz targets under the third.
set(TARVELLO_SANITIZE OFF CACHE STRING "Sanitizer: OFF, address (ON), thread or fuzzer")
set_property(CACHE TARVELLO_SANITIZE PROPERTY STRINGS OFF ON address thread fuzzer)
string(TOLOWER "${TARVELLO_SANITIZE}" tarvello_sanitizer)
if(tarvello_sanitizer STREQUAL "on" OR tarvello_sanitizer STREQUAL "address")
  set(TARVELLO_SANITIZE_FLAGS -fsanitize=address,undefined)
  set(TARVELLO_SANITIZE_OPTIONS ${TARVELLO_SANITIZE_FLAGS} -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  # The tests' own code without UBSan's checks, which double the time GoogleTest's templates
  # take to compile; the code under test keeps both sanitizers, and the test programs link
  # both runtimes.
  set(TARVELLO_TEST_SANITIZE_OPTIONS -fsanitize=address -fno-omit-frame-pointer)
elseif(tarvello_sanitizer STREQUAL "thread")
  set(TARVELLO_SANITIZE_FLAGS -fsanitize=thread)
  set(TARVELLO_SANITIZE_OPTIONS ${TARVELLO_SANITIZE_FLAGS} -fno-omit-frame-pointer)
elseif(tarvello_sanitizer STREQUAL "fuzzer")
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TARVELLO_SANITIZE=fuzzer needs clang: configure with "
      "CC=clang CXX=clang++ (Debian packages clang and libclang-rt-14-dev).")
  endif()
  set(TARVELLO_SANITIZE_FLAGS -fsanitize=fuzzer-no-link,address,undefined)
  set(TARVELLO_SANITIZE_OPTIONS ${TARVELLO_SANITIZE_FLAGS} -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined
      -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
elseif(tarvello_sanitizer STREQUAL "off" OR tarvello_sanitizer STREQUAL "")
  set(TARVELLO_SANITIZE_FLAGS "")
  set(TARVELLO_SANITIZE_OPTIONS "")
else()
  message(FATAL_ERROR
    "TARVELLO_SANITIZE is '${TARVELLO_SANITIZE}'; use OFF, address, thread or fuzzer.")
endif()

# tarvello_sanitize(<target> [<compile options>]): the sanitizer's compile options (by
# default those of the product's code) and its runtimes.
function(tarvello_sanitize target)
  if(TARVELLO_SANITIZE_FLAGS)
    set(options ${TARVELLO_SANITIZE_OPTIONS})
    if(ARGC GREATER 1)
      set(options ${ARGN})
    endif()
    target_compile_options(${target} PRIVATE ${options})
    target_link_options(${target} PRIVATE ${TARVELLO_SANITIZE_FLAGS})
  endif()
endfunction()

# tarvello_target(<target>): our warnings (as errors) and floating-point rules.
function(tarvello_target target)
  target_compile_options(${target} PRIVATE ${TARVELLO_WARNING_OPTIONS} ${TARVELLO_FP_OPTIONS})
  get_target_property(source_dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${source_dir})
  set(promotion_clean TRUE)
  foreach(pending IN LISTS TARVELLO_DOUBLE_PROMOTION_PENDING)
    if(folder STREQUAL pending OR folder MATCHES "^${pending}/")
      set(promotion_clean FALSE)
    endif()
  endforeach()
  if(promotion_clean)
    target_compile_options(${target} PRIVATE -Wdouble-promotion)
  endif()
  tarvello_sanitize(${target})
endfunction()

# tarvello_test_target(<target>): the same floating-point rules for tests, lighter warnings
# (GoogleTest macros trip -Wconversion and friends); tests see the whole source tree. In an
# optimised build the test code itself is compiled at -O1: the libraries it tests keep the
# build's own optimisation, and a test's assertions and signal generators lose nothing that
# matters at -O1, while GoogleTest's templates take twice as long to compile at -O2 and up.
# The floating-point rules make the results the same at every level.
function(tarvello_test_target target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${TARVELLO_TEST_WARNING_OPTIONS} ${TARVELLO_FP_OPTIONS}
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O1>)
  if(TARVELLO_TEST_SANITIZE_OPTIONS)
    tarvello_sanitize(${target} ${TARVELLO_TEST_SANITIZE_OPTIONS})
  else()
    tarvello_sanitize(${target})
  endif()
endfunction()

# tarvello_include_root(<target> <folder>): the include root that <target> gives itself and
# everyone linking it holds only <folder> of the source tree (as "<folder>/...", the way our
# includes are written). A library thus sees the folders of what it links and nothing else:
# an include against the layering (platform at the bottom, dsp/ on nothing of ours, the
# editor below the shell) fails to compile. <folder> may also name a single header, for an
# interface library that shows a library's one header to libraries that do not link it.
function(tarvello_include_root target folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${target})
  get_filename_component(link_parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

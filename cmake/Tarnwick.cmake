# tarnwick_library(<target> [LINKS <targets>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling folder (but the excluded ones) into one static library.
function(tarnwick_library target)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A subsystem whose seams are all header-only still has to be a library others can link.
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
    file(WRITE ${placeholder} "")
    set(sources ${placeholder})
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  if(ARG_LINKS)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  endif()
  # gtkmm's headers are most of what a file of a gtk/ folder costs to compile, some three seconds
  # each: every gtk/ library uses the first one's precompiled gtkmm (their flags are the same).
  if(CMAKE_CURRENT_SOURCE_DIR MATCHES "/gtk$")
    get_property(gtk_pch_owner GLOBAL PROPERTY TARNWICK_GTK_PCH_OWNER)
    if(gtk_pch_owner)
      target_precompile_headers(${target} REUSE_FROM ${gtk_pch_owner})
    else()
      set_property(GLOBAL PROPERTY TARNWICK_GTK_PCH_OWNER ${target})
      target_precompile_headers(${target} PRIVATE <gtkmm.h>)
    endif()
  endif()
endfunction()

# What ctest runs each test of a test program through, and what lists the program's tests.
set(TARNWICK_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/tests/support/run-one-test.sh)

# How long a test that runs the program in a window may take before ctest ends it as hung. It bounds
# a hang, not the program's speed: beside a busy loop per core, the sanitizer build took up to 113 s
# of a former 120 s bound, and the shuffled stage then ran out of it. A hung test still ends well
# inside CI's limit.
set(TARNWICK_WHOLE_PROGRAM_TIMEOUT 600)

# tarnwick_test(<target> [LINKS <targets>...])
# One test executable per folder under tests/, from every .cpp in it. The target tarnwick_tests
# builds every test program and what they need, and nothing else.
#   GTK: the tests need a display (they get the ctest label "xvfb"; the others "headless"): each
#   test process starts one of its own (tests/support/PrivateDisplay.h), so they run side by side
#   and none reaches another's windows. GTK's own caches are not leaks of ours.
function(tarnwick_test target)
  cmake_parse_arguments(ARG "GTK" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder laid out ahead of its first test.
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE tw_test_support ${ARG_LINKS} GTest::gmock)
  if(ARG_GTK)
    target_link_libraries(${target} PRIVATE tw_test_display tw_test_windows)
  endif()
  # Tests that run scripts of the source tree find it also when the binary is started by hand.
  target_compile_definitions(${target} PRIVATE TARNWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # Google Test and Mock are most of what a test file costs to compile: every test program uses
  # the first one's precompiled header (their flags are the same). Through a precompiled header
  # GCC 12 no longer takes the standard library's string copies for system code and reports its
  # known false out-of-bounds warnings on them; clang's own check and AddressSanitizer remain.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
  endif()
  # The test code itself needs no speed, only the libraries it tests: optimised for debugging,
  # a test file compiles in about half the time.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Release,RelWithDebInfo>:-Og>)
  # The programs whose tests need a display share one of their own that holds gtkmm too.
  set(pch_kind TEST)
  set(pch_more)
  if(ARG_GTK)
    set(pch_kind GTK_TEST)
    set(pch_more <gtkmm.h>)
  endif()
  get_property(pch_owner GLOBAL PROPERTY TARNWICK_${pch_kind}_PCH_OWNER)
  if(pch_owner)
    target_precompile_headers(${target} REUSE_FROM ${pch_owner})
  else()
    set_property(GLOBAL PROPERTY TARNWICK_${pch_kind}_PCH_OWNER ${target})
    target_precompile_headers(${target} PRIVATE
      <gtest/gtest.h> <gmock/gmock.h>
      <algorithm> <functional> <map> <memory> <optional> <set> <string> <unordered_map> <vector> ${pch_more})
  endif()
  if(NOT TARGET tarnwick_tests)
    add_custom_target(tarnwick_tests)
  endif()
  add_dependencies(tarnwick_tests ${target})
  add_dependencies(${target} tarnwick_resources)
  # A test passes only where its program reports it as run, not on the status alone
  # (tests/support/run-one-test.sh). CMake 3.29 and later take the launcher as TEST_LAUNCHER and
  # the emulator only for a cross build.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${TARNWICK_TEST_LAUNCHER}
    TEST_LAUNCHER ${TARNWICK_TEST_LAUNCHER})
  # A test that went quadratic ends the run in minutes instead of never; sanitizer builds on a
  # busy machine list and run tests several times slower than a plain build. The tests are listed
  # when the program is built: listed when ctest starts, each program's list was written anew by
  # every ctest that found it older than the program, and two ctest runs at once in one build read
  # each other's half-written lists, failed, or counted tests twice.
  if(ARG_GTK)
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "TARNWICK_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
      # One variable each: a list in a property loses its separators on the way through test
      # discovery, and the properties after it (the label) with them.
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=set:detect_leaks=0" TIMEOUT ${TARNWICK_WHOLE_PROGRAM_TIMEOUT} LABELS xvfb)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "TARNWICK_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR}" TIMEOUT 300 LABELS headless)
  endif()
  # After the listing above, in the file gtest_discover_tests names for a program's first listing:
  # a skip is the launcher's to say.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTESTS=${CMAKE_CURRENT_BINARY_DIR}/${target}[1]_tests.cmake"
      -P ${CMAKE_SOURCE_DIR}/cmake/SkipsByStatus.cmake
    VERBATIM)
endfunction()

# Run after a test program's tests were listed (gtest_discover_tests, tarnwick_test in
# Tarnwick.cmake): its tests skip by the launcher's status 77 (tests/support/run-one-test.sh), not
# by ctest finding "[  SKIPPED ]" anywhere in the output, which it takes for a skip whatever the
# status. A later property adds to that expression instead of replacing it, so it goes from the list.
#   cmake -D TESTS=<the listed tests' file> -P SkipsByStatus.cmake
file(READ "${TESTS}" tests)
set(by_output "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==]")
string(FIND "${tests}" "${by_output}" found)
if(found EQUAL -1 AND tests MATCHES "add_test")
  message(FATAL_ERROR "${TESTS} does not skip its tests by \"${by_output}\": this CMake lists tests otherwise")
endif()
string(REPLACE "${by_output}" "SKIP_RETURN_CODE 77" tests "${tests}")
# Whole or not at all, for a ctest that reads it meanwhile.
file(WRITE "${TESTS}.new" "${tests}")
file(RENAME "${TESTS}.new" "${TESTS}")

#!/bin/sh
# What ctest runs each test of a test program through, and what lists the tests when the program is
# built (tarnwick_test in cmake/Tarnwick.cmake). Status 0 passes a test only where the program's
# report names it as run: a program that ended before its test did (an exit() with status 0 in
# code under test or at its start) and a filter that chose no test end with 0 as well. A test
# skips (status 77, ctest's SKIP_RETURN_CODE) only where the program ended with 0 and the report
# says the test, or the environment all tests start in, skipped: ctest's own skip, a line of the
# output, also passed a program whose tests Google Test marked skipped because its environment
# failed (no display under CI) and one that failed at its end after a skip (a leak).
#   run-one-test.sh <test program> [argument...]
# Google Test takes flags also from the environment: the caller's would list fewer tests than the
# program has, run the one chosen never or many times, or write the listing into a file. Every test
# starts this, so it starts no more processes than it needs.
unset GTEST_FILTER TESTBRIDGE_TEST_ONLY GTEST_ALSO_RUN_DISABLED_TESTS GTEST_REPEAT GTEST_TOTAL_SHARDS \
    GTEST_SHARD_INDEX GTEST_OUTPUT
case " $* " in *" --gtest_list_tests "*) exec "$@" ;; esac

# The report comes through a descriptor of its own: no file to make and remove, and no process more.
exec 8>&1
report=$("$@" "--gtest_output=json:/dev/fd/9" 9>&1 1>&8 8>&-)
status=$?
exec 8>&-
if [ "$status" -ne 0 ]; then
    if [ "$status" -gt 128 ] && [ "$status" -lt 160 ]; then
        echo "The test program was ended by signal SIG$(kill -l "$status")."
    fi
    # The skip's status means only that.
    if [ "$status" -eq 77 ]; then
        echo "The test program ended with status 77, which is no skip of its own."
        exit 1
    fi
    exit "$status"
fi
case $report in
*'"status": "RUN"'*) ;;
*)
    echo "The test program ended with status 0 but did not report its test as run."
    exit 1
    ;;
esac
case $report in
*'"result": "SKIPPED"'* | *'"skipped_by_environment": '*) exit 77 ;;
esac
exit 0

// A test program for the tests of the test stages (tests/scripts/run-shuffled-test.py): Google Test
// as the real programs have it, with tests that pass, fail, skip or end the process as
// STAND_IN_MODE asks, and a program that ends before its tests, fails at its start, in the
// environment its tests start in, or at its end after its tests skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

bool mode(const char* name)
{
    const char* mode = std::getenv("STAND_IN_MODE");
    return mode && std::strcmp(mode, name) == 0;
}

// Google Test marks every test skipped where their environment failed.
class FailingEnvironment : public ::testing::Environment {
public:
    void SetUp() override { FAIL() << "the environment fails as asked"; }
};

} // namespace

TEST(StandIn, One)
{
    // Code under test that ends the process with the status of success.
    if (mode("exit-during")) std::exit(0);
    if (mode("skip") || mode("skip-then-fail")) GTEST_SKIP() << "skipped as asked";
}

TEST(StandIn, Two)
{
    if (mode("fail")) FAIL() << "the second test fails as asked";
    if (mode("skip") || mode("skip-then-fail")) GTEST_SKIP() << "skipped as asked";
}

TEST(StandIn, DISABLED_Off)
{
    FAIL() << "a disabled test ran";
}

int main(int argc, char** argv)
{
    if (mode("crash-at-start")) std::abort();
    if (mode("exit-before")) return 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (mode("environment-fails")) ::testing::AddGlobalTestEnvironment(new FailingEnvironment);
    const int status = RUN_ALL_TESTS();
    // As LeakSanitizer ends a program whose tests passed or skipped.
    return mode("skip-then-fail") && !GTEST_FLAG_GET(list_tests) ? 1 : status;
}

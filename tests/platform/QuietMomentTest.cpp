#include "platform/QuietMoment.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The shared moment installed on a scheduler of the test's for the test's lifetime.
class Installed {
public:
    Installed(Scheduler& scheduler, std::function<bool()> busy)
    {
        QuietMoment::shared().setSeconds(1.5);
        QuietMoment::shared().install(&scheduler, std::move(busy));
    }
    ~Installed()
    {
        QuietMoment::shared().install(nullptr, {});
        QuietMoment::shared().setSeconds(QuietMoment::DefaultSeconds);
    }
};

// Time in tenths of a second, so that steps add up exactly.
struct Row {
    std::string what;
    std::vector<int> keys;       // a key or a click at each of these tenths
    int busyUntil = 0;           // an edit or a held button until then
    std::optional<int> dialog;   // a dialog's loop until then, ended by a click
    std::optional<int> expected; // when the work runs; none within ten seconds
};

} // namespace

TEST(QuietMoment, WorkWaitsUntilNothingIsOpenAndNoKeyOrClickCameForTheMoment)
{
    const std::vector<Row> rows = {
        {"at rest", {}, 0, {}, 0},
        {"a key just before", {0}, 0, {}, 15},
        {"typing on", {0, 10, 20, 30}, 0, {}, 45},
        {"a key after the moment began", {0, 14}, 0, {}, 29},
        {"an edit open, ended by a key", {49}, 50, {}, 64},
        {"an edit open without keys", {}, 30, {}, 30},
        {"a dialog answered by a click", {}, 0, 20, 35},
        {"a button held for ever", {}, 1000, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        ManualScheduler scheduler;
        int now = 0;
        const Installed installed(scheduler, [&] { return now < row.busyUntil; });
        std::optional<Scheduler::ModeSession> dialog;
        if (row.dialog) dialog = scheduler.enterMode(ModalPanelRunLoopMode);
        std::optional<int> ran;
        auto note = [&] {
            for (int key : row.keys)
                if (key == now) QuietMoment::shared().noteInput();
            if (row.dialog && now == *row.dialog) {
                dialog.reset();
                QuietMoment::shared().noteInput();
            }
        };
        note();
        const QuietMoment::Wait wait = QuietMoment::shared().performWhenQuiet([&] { ran = now; });
        scheduler.runPending();
        while (!ran && now < 100) {
            ++now;
            scheduler.advance(0.1);
            note();
            scheduler.runPending();
        }
        EXPECT_EQ(row.expected, ran) << row.what;
        EXPECT_EQ(row.expected.has_value(), !wait.isPending()) << row.what;
    }
}

TEST(QuietMoment, WaitsRunInOrderEachAfterTheAnswerToTheOneBeforeAndACancelledOneNever)
{
    ManualScheduler scheduler;
    const Installed installed(scheduler, [] { return false; });
    std::vector<std::string> log;
    // The first puts a question, answered by a click: the next waits for another moment.
    QuietMoment::Wait first = QuietMoment::shared().performWhenQuiet([&] {
        log.push_back("first at " + std::to_string(scheduler.fakeClock().now() - 1000.0));
        QuietMoment::shared().noteInput();
    });
    QuietMoment::Wait dropped = QuietMoment::shared().performWhenQuiet([&] { log.push_back("dropped"); });
    QuietMoment::Wait second = QuietMoment::shared().performWhenQuiet(
        [&] { log.push_back("second at " + std::to_string(scheduler.fakeClock().now() - 1000.0)); });
    dropped.cancel();
    scheduler.runPending();
    scheduler.advance(1.4);
    EXPECT_EQ(std::vector<std::string>{"first at 0.000000"}, log);
    scheduler.advance(0.1);
    EXPECT_EQ(std::vector<std::string>({"first at 0.000000", "second at 1.500000"}), log);
}

TEST(QuietMoment, WithoutAnInstalledSchedulerEveryMomentIsQuietAndWorkRunsAtOnce)
{
    QuietMoment::shared().noteInput();
    EXPECT_TRUE(QuietMoment::shared().isQuiet());
    bool ran = false;
    const QuietMoment::Wait wait = QuietMoment::shared().performWhenQuiet([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(wait.isPending());
}

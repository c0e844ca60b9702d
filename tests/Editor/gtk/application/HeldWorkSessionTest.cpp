// What the program does of its own (a file a later start hands over) never comes while a menu of
// its window is open: the item picked acts on the map the menu was opened over. The user's own
// answer to a question acts at once, and what is typed after it is kept through the quit. A file
// handed over is the program's once its start has ended: removing the original, or ending the
// program by a signal or a kill before it opened, loses nothing; the next start opens it.

#include "ApplicationSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr const char* WelcomeTitle = "Welcome";
// Short, so that a program that let held work come under a menu would show it within the rest the
// tests give it; long enough for xdotool's keys to count as typing on.
constexpr const char* QuietSeconds = "TARNWICK_QUIET_SECONDS=0.6";

class HeldWorkSessionTest : public HandOverSessionTest {
protected:
    // A new child of the selected topic, typed, ended and saved: it stays selected.
    ::testing::AssertionResult addTopic(RunningApplication& application, const std::string& title,
                                        const std::string& text)
    {
        if (auto opened = beginChildTopic(application, title, text); !opened) return opened;
        if (auto ended = application.pressKeys(title, {"Return", "ctrl+s"}); !ended) return ended;
        return eventuallyHolds(title, text);
    }
};

} // namespace

TEST_F(HeldWorkSessionTest, AMenuOpenHoldsAHandedOverFileAndItsItemActsOnTheMapItWasOpenedOver)
{
    RunningApplication application(home, *bus, {QuietSeconds});
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    ASSERT_TRUE(eventually([&] { return !storedId(WelcomeTitle).empty(); }, "the getting-started map stored"));

    // The canvas, where a right click away from the topics opens the context menu of the selection.
    const auto canvasCorner = [&]() -> std::optional<Element> {
        for (const Element& element : application.findAll(ATSPI_ROLE_DRAWING_AREA))
            if (element.width > 200 && element.height > 200) return element;
        return std::nullopt;
    };
    struct Row {
        const char* what;
        // Opens the menu, whose item is then shown.
        std::function<::testing::AssertionResult()> open;
        const char* item;
        // The item acted on the map it was picked over, not on the file's.
        bool deletes;
    };
    const Row rows[] = {
        {"the menu bar's Edit menu, Delete",
         [&]() -> ::testing::AssertionResult {
             const std::optional<Element> edit = application.find(ATSPI_ROLE_MENU, "Edit");
             if (!edit) return ::testing::AssertionFailure() << "no Edit menu";
             return application.click(*edit);
         },
         "Delete", true},
        {"the canvas's context menu, Delete",
         [&]() -> ::testing::AssertionResult {
             const std::optional<Element> canvas = canvasCorner();
             if (!canvas) return ::testing::AssertionFailure() << "no canvas";
             if (runCommand({"xdotool", "mousemove", std::to_string(canvas->x + 12), std::to_string(canvas->y + 12),
                             "click", "3"}) != 0)
                 return ::testing::AssertionFailure() << "no right click";
             return ::testing::AssertionSuccess();
         },
         "Delete", true},
        {"the toolbar's map menu, Duplicate",
         [&]() -> ::testing::AssertionResult { return application.click(ATSPI_ROLE_PUSH_BUTTON, "New Mind Map"); },
         "Duplicate", false},
    };
    std::string title = WelcomeTitle;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string mark = "Mark " + std::to_string(++n);
        ASSERT_TRUE(addTopic(application, title, mark));
        ASSERT_TRUE(row.open());
        Element item;
        ASSERT_TRUE(application.waitFor(ATSPI_ROLE_MENU_ITEM, row.item, &item)) << "the menu open";

        // Handed over while the menu is open; the user rests on the menu well past the pause.
        const std::string opens = "Other " + std::to_string(n);
        const std::string file = home.file(opens + ".opml");
        writeTestFile(file, outlineDocument(opens));
        ASSERT_TRUE(handOver({file}));
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(application.hasWindow(title)) << "the map the menu was opened over is still open";
        ASSERT_TRUE(application.click(item));

        // The file opens once the user pauses after the click; the item acted before, on the map
        // the menu was opened over.
        ASSERT_TRUE(application.waitForWindow(opens)) << application.log();
        EXPECT_TRUE(eventuallyHolds(opens, "First")) << "the handed-over map, whole";
        if (row.deletes) {
            EXPECT_TRUE(eventually([&] { return !holds(title, mark); }, mark + " deleted from " + title));
        } else {
            EXPECT_TRUE(eventually([&] { return mapsNamed(title + " copy") == 1; }, title + " duplicated"));
            EXPECT_EQ(mapsNamed(opens + " copy"), 0u) << "the handed-over map was duplicated";
        }
        title = opens;
    }
    ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
}

// The user overwrites the open map with a copy handed over and types on at once: what is typed
// goes into the map as read from the copy, and a quit right after keeps it.
TEST_F(HeldWorkSessionTest, WhatIsTypedRightAfterTheUsersOverwriteIsKeptAtQuit)
{
    // Long enough for the typing after the answer to come before the pause.
    RunningApplication application(home, *bus, {"TARNWICK_QUIET_SECONDS=3"});
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    ASSERT_TRUE(eventually([&] { return !storedId(WelcomeTitle).empty(); }, "the getting-started map stored"));
    const std::string copy = home.file("copy/Welcome.twkx");
    std::filesystem::create_directories(home.file("copy"));
    std::filesystem::copy_file(home.mapFile(storedId(WelcomeTitle)), copy);
    ASSERT_TRUE(addTopic(application, WelcomeTitle, "Newer"));

    ASSERT_TRUE(handOver({copy}));
    Element overwrite;
    ASSERT_TRUE(application.waitFor(ATSPI_ROLE_PUSH_BUTTON, "Overwrite", &overwrite)) << "the question";
    ASSERT_TRUE(eventually(
        [&] {
            const std::optional<Element> button = application.find(ATSPI_ROLE_PUSH_BUTTON, "Overwrite");
            return button && button->sensitive;
        },
        "Overwrite taking input"));
    ASSERT_TRUE(application.click(overwrite));
    ASSERT_TRUE(eventually([&] { return !application.find(ATSPI_ROLE_PUSH_BUTTON, "Overwrite"); }, "the answer"));
    // At once, as a user typing on does: the copy, read, has its central topic selected.
    ASSERT_TRUE(beginChildTopic(application, WelcomeTitle, "AfterOw"));
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"Return"}));
    // Typed into the copy as read, not carried over from the map it replaced.
    for (const Element& cell : application.findAll(ATSPI_ROLE_TABLE_CELL))
        EXPECT_EQ(cell.name.find("newer version"), std::string::npos) << cell.name;
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_TRUE(holds(WelcomeTitle, "AfterOw")) << "typed after Overwrite";
    EXPECT_FALSE(holds(WelcomeTitle, "Newer")) << "the copy overwrote the map";
}

// A start hands a file over while the user types and ends; whoever gave it removes it at once.
TEST_F(HeldWorkSessionTest, AFileHandedOverOpensAfterItsOriginalIsRemoved)
{
    RunningApplication application(home, *bus, {QuietSeconds});
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    const std::string file = home.file("Passing.opml");
    writeTestFile(file, outlineDocument("Passing"));
    ASSERT_TRUE(beginChildTopic(application, WelcomeTitle, "Typing"));
    ASSERT_TRUE(handOver({file}));
    std::filesystem::remove(file);
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"Return"}));
    ASSERT_TRUE(application.waitForWindow("Passing")) << application.log();
    EXPECT_TRUE(eventuallyHolds("Passing", "First"));
    EXPECT_TRUE(application.findAll(ATSPI_ROLE_ALERT).empty()) << "no error about the removed file";
    ASSERT_TRUE(application.pressKeys("Passing", {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
}

// Files handed over while the user types, and the program ends by a signal before the user paused:
// nothing of them is lost, and the next start opens them in the order given.
TEST_F(HeldWorkSessionTest, FilesHeldWhenASignalEndsTheProgramOpenAtTheNextStart)
{
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        const std::string suffix = signal == SIGTERM ? "T" : "K";
        const std::string mind = "Mind " + suffix;
        const std::string outline = "Outline " + suffix;
        const std::string mindFile = home.file(mind + ".mm");
        const std::string outlineFile = home.file(outline + ".opml");
        writeTestFile(mindFile, "<map><node TEXT=\"" + mind + "\"><node TEXT=\"Leaf\"/></node></map>");
        writeTestFile(outlineFile, outlineDocument(outline));
        std::string title;
        {
            RunningApplication application(home, *bus, {QuietSeconds});
            ASSERT_TRUE(eventually(
                [&] {
                    for (const std::string& shown : {std::string(WelcomeTitle), std::string("Outline T")})
                        if (application.hasWindow(shown)) title = shown;
                    return !title.empty();
                },
                "the window"))
                << application.log();
            ASSERT_TRUE(beginChildTopic(application, title, "hello " + suffix));
            ASSERT_TRUE(handOver({mindFile}));
            ASSERT_TRUE(handOver({outlineFile}));
            application.sendSignal(signal);
            const std::optional<int> status = application.waitForExit();
            ASSERT_TRUE(status.has_value());
            if (signal == SIGTERM) {
                EXPECT_EQ(status, 0) << application.log();
                EXPECT_NE(application.log().find("Kept to open at the next start"), std::string::npos)
                    << application.log();
                EXPECT_TRUE(holds(title, "hello " + suffix)) << "what was typed, saved by the quit";
            }
            EXPECT_EQ(mapsNamed(mind) + mapsNamed(outline), 0u) << "neither was opened";
        }
        std::filesystem::remove(mindFile);
        std::filesystem::remove(outlineFile);

        RunningApplication next(home, *bus, {QuietSeconds});
        ASSERT_TRUE(next.waitForWindow(outline)) << "the last one given opens last\n" << next.log();
        EXPECT_TRUE(eventuallyHolds(mind, "Leaf"));
        EXPECT_TRUE(eventuallyHolds(outline, "First"));
        EXPECT_EQ(mapsNamed(mind), 1u);
        // The activity log says where they came from; its pane stays as the run before left it.
        ASSERT_TRUE(eventually(
            [&] {
                return next.find(ATSPI_ROLE_PUSH_BUTTON, "Show Messages") ||
                    next.find(ATSPI_ROLE_PUSH_BUTTON, "Hide Messages");
            },
            "the activity pane's button"));
        if (next.find(ATSPI_ROLE_PUSH_BUTTON, "Show Messages")) {
            ASSERT_TRUE(next.click(ATSPI_ROLE_PUSH_BUTTON, "Show Messages"));
        }
        EXPECT_TRUE(eventually(
            [&] {
                for (const Element& cell : next.findAll(ATSPI_ROLE_TABLE_CELL))
                    if (cell.name.find("“" + mind + ".mm”, handed over before Tarnwick last ended") !=
                        std::string::npos)
                        return true;
                return false;
            },
            "the log's line of " + mind));
        ASSERT_TRUE(next.pressKeys(outline, {"ctrl+q"}));
        EXPECT_EQ(next.waitForExit(), 0) << next.log();
        EXPECT_EQ(next.log().find("Kept to open"), std::string::npos) << next.log();
    }
}

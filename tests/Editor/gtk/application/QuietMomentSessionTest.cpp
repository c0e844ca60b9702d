// What the program does of its own (a file handed over by a later start, the question it brings, a
// hint) while the user types: it waits until the user has ended the edit and paused, so that the
// keys and clicks that follow the edit's end go where the user meant them; a question that then
// comes takes no key in its first moment, and its first Tab stop changes nothing stored. A file
// still waiting when the user quits opens before the program ends.

#include "ApplicationSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

constexpr const char* WelcomeTitle = "Welcome";

class QuietMomentSessionTest : public WindowManagedProgramTest {
protected:
    // The id of the stored map of that name.
    std::string storedId(const std::string& name)
    {
        for (const StoredMap& map : readStoreIndex(home).value_or(std::vector<StoredMap>{}))
            if (map.name == name) return map.id;
        return {};
    }

    // The topics of the stored map of that name hold the text.
    ::testing::AssertionResult storedIn(const std::string& name, const std::string& text)
    {
        std::vector<std::string> topics;
        const auto found = [&] {
            topics = topicsOf(name);
            return std::find(topics.begin(), topics.end(), text) != topics.end();
        };
        if (eventually(found, "'" + text + "' in the map " + name)) return ::testing::AssertionSuccess();
        std::string all;
        for (const std::string& topic : topics) all += " '" + topic + "'";
        return ::testing::AssertionFailure() << "the map " << name << " holds" << all;
    }

    // The topics of the stored map of that name, as they are now.
    std::vector<std::string> topicsOf(const std::string& name)
    {
        const std::string id = storedId(name);
        return id.empty() ? std::vector<std::string>{} : readMapTopics(home, id).value_or(std::vector<std::string>{});
    }

    // A later start hands the file over; the running program says it waits for the user.
    ::testing::AssertionResult handOverWhileTyping(const std::string& file)
    {
        RunningApplication start(home, *bus, {}, {file});
        const std::optional<int> status = start.waitForExit();
        if (status != 5 || start.log().find("finished typing") == std::string::npos)
            return ::testing::AssertionFailure() << "the start ended with " << status.value_or(-1) << ":\n"
                                                 << start.log();
        return ::testing::AssertionSuccess();
    }

    // Cancel, once what shows has let its first moment pass and takes input.
    static ::testing::AssertionResult cancelTakesInput(RunningApplication& application, const std::string& what)
    {
        return eventually(
            [&] {
                const std::optional<Element> cancel = application.find(ATSPI_ROLE_PUSH_BUTTON, "Cancel");
                return cancel && cancel->sensitive;
            },
            what);
    }

    ApplicationHome home;
};

} // namespace

TEST_F(QuietMomentSessionTest, HeldWorkWaitsForThePauseAndWhatFollowsTheEditsEndLandsWhereTheUserMeantIt)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    ASSERT_TRUE(eventually([&] { return !storedId(WelcomeTitle).empty(); }, "the getting-started map stored"));
    std::string title = WelcomeTitle;

    // The user's keys right after the edit's end, in one go, as a user typing on sends them.
    const auto keys = [&](std::vector<std::string> pressed) {
        return [&application, &title, pressed] { return application.pressKeys(title, pressed); };
    };
    // The side bar's row of a map, clicked.
    const auto clickMap = [&](std::string name) {
        return [&application, name]() -> ::testing::AssertionResult {
            std::optional<Element> row;
            const auto found = [&] {
                for (const Element& cell : application.findAll(ATSPI_ROLE_TABLE_CELL))
                    if (cell.name == name || cell.name.rfind(name + "\n", 0) == 0) row = cell;
                return row.has_value();
            };
            if (auto shown = eventually(found, "the side bar's row " + name); !shown) return shown;
            return application.click(*row);
        };
    };
    struct Row {
        const char* what;
        // A copy of the open map's own file, which the store holds: a question comes, whose
        // Overwrite would put the older copy in place of what the user typed.
        bool copyOfOpenMap;
        std::function<::testing::AssertionResult()> after;
        // Typed by the keys after the edit's end, into the map open before.
        std::string typedAfter;
        // A map the user's click opens before the file does.
        std::string clicked;
    };
    const Row rows[] = {
        {"Return, then Tab Space, letters and Return: the question's Overwrite is the first Tab stop nowhere", true,
         keys({"Return", "Tab", "b", "e", "t", "a", "space", "g", "a", "m", "m", "a", "Return"}), "beta gamma", ""},
        {"Return, then Tab, letters and Return", false, keys({"Return", "Tab", "k", "i", "d", "Return"}), "kid", ""},
        {"Return twice, letters and Return", false, keys({"Return", "Return", "d", "e", "l", "t", "a", "Return"}),
         "delta", ""},
        {"a click on another map in the side bar", false, clickMap(WelcomeTitle), "", WelcomeTitle},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string before = title;
        const std::string typed = "Typed " + std::to_string(++n);
        std::string file;
        std::string opens;
        if (row.copyOfOpenMap) {
            std::filesystem::create_directories(home.file("copy"));
            file = home.file("copy") + "/" + title + ".twkx";
            std::filesystem::copy_file(home.mapFile(storedId(title)), file);
        } else {
            opens = "Other " + std::to_string(n);
            file = home.file(opens + ".opml");
            writeTestFile(file, outlineDocument(opens));
        }
        ASSERT_TRUE(beginChildTopic(application, title, typed));
        ASSERT_TRUE(handOverWhileTyping(file));
        ASSERT_TRUE(row.after());

        if (row.copyOfOpenMap) {
            // Once the user pauses. What was typed is in the map, stored before the question, which
            // none of the keys answered.
            ASSERT_TRUE(application.waitFor(ATSPI_ROLE_PUSH_BUTTON, "Cancel")) << "the question";
            EXPECT_TRUE(storedIn(title, typed));
            EXPECT_TRUE(storedIn(title, row.typedAfter));
            // Greyed for its first moment; then its first Tab stop is Cancel, which Space presses.
            ASSERT_TRUE(cancelTakesInput(application, "the question's buttons to take input"));
            ASSERT_TRUE(application.pressKeys("Tarnwick", {"Tab", "space"}));
            ASSERT_TRUE(
                eventually([&] { return !application.find(ATSPI_ROLE_PUSH_BUTTON, "Cancel"); }, "the question to go"));
            EXPECT_TRUE(application.hasWindow(title));
            EXPECT_TRUE(storedIn(title, row.typedAfter)) << "Tab and Space answered Overwrite";
        } else {
            ASSERT_TRUE(application.waitForWindow(opens)) << "the file opens once the user pauses";
            if (!row.typedAfter.empty()) {
                EXPECT_TRUE(storedIn(before, row.typedAfter)) << "what the user typed on, in the map typed into";
                const std::vector<std::string> opened = topicsOf(opens);
                EXPECT_EQ(std::find(opened.begin(), opened.end(), row.typedAfter), opened.end());
            }
            title = opens;
            if (!row.clicked.empty()) {
                // The clicked map shows only until the file comes a pause later, which a busy
                // machine may bring before a look; the order they opened in stays: Back leads
                // from the file to the clicked map, not to the map typed into.
                ASSERT_TRUE(application.pressKeys(title, {"alt+Left"}));
                ASSERT_TRUE(application.waitForWindow(row.clicked)) << "the clicked map opened first";
                title = row.clicked;
            }
        }
        EXPECT_TRUE(storedIn(before, typed)) << "the edit's text, in its own map";
    }
    ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_EQ(application.log().find("CRITICAL"), std::string::npos) << application.log();
}

// A file handed over while the user types, and the user quits before pausing: it opens before the
// program ends, and the next start shows it.
TEST_F(QuietMomentSessionTest, AFileHeldForTheUsersEditOpensWhenTheUserQuitsFirst)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    const std::string file = home.file("Held.opml");
    writeTestFile(file, outlineDocument("Held"));
    ASSERT_TRUE(beginChildTopic(application, WelcomeTitle, "Held typed"));
    ASSERT_TRUE(handOverWhileTyping(file));
    EXPECT_TRUE(application.waitForNotice("“Held.opml” opens once you pause.")) << "the window says what waits";
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_EQ(application.log().find("Not opened"), std::string::npos) << application.log();
    EXPECT_TRUE(storedIn(WelcomeTitle, "Held typed"));
    EXPECT_TRUE(storedIn("Held", "First")) << "the held file is in the store";

    RunningApplication next(home, *bus);
    EXPECT_TRUE(next.waitForWindow("Held")) << next.log();
    ASSERT_TRUE(next.pressKeys("Held", {"ctrl+q"}));
    EXPECT_EQ(next.waitForExit(), 0) << next.log();
}

// A hint comes a moment after a map opens, while the user may be typing its first topic already:
// it waits until the user has ended the edit and paused, and every letter is in the map.
TEST_F(QuietMomentSessionTest, AHintWaitsUntilTheUserPausesAndTakesNoneOfWhatIsTyped)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    // A new map opens with its central topic's text open for typing.
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+n"}));
    ASSERT_TRUE(application.waitFor(ATSPI_ROLE_TEXT, "")) << application.log();
    // The old links file of a cloud: its note is checked for a moment after the map opened.
    writeTestFile(home.storeFolder() + "/dropbox-links.xml", "<links/>");
    const std::string letters = "abcdefghijklmnopqrstuvwxyzabcdefghijklmno";
    // The window, named after the program, holds the new map.
    const std::string title = "Tarnwick";
    ASSERT_TRUE(application.typeText(title, letters));
    ASSERT_TRUE(application.pressKeys(title, {"Return"}));

    ASSERT_TRUE(cancelTakesInput(application, "the note, taking input"));
    ASSERT_TRUE(application.pressKeys("Tarnwick", {"Tab", "space"}));
    ASSERT_TRUE(eventually([&] { return !application.find(ATSPI_ROLE_PUSH_BUTTON, "Cancel"); }, "the note to go"));
    EXPECT_TRUE(application.findAll(ATSPI_ROLE_ALERT).empty()) << "Tab and Space opened the web page";
    ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    bool stored = false;
    for (const StoredMap& map : readStoreIndex(home).value_or(std::vector<StoredMap>{})) {
        const std::vector<std::string> topics = topicsOf(map.name);
        stored = stored || std::find(topics.begin(), topics.end(), letters) != topics.end();
    }
    EXPECT_TRUE(stored) << "every letter typed, in the new map";
}

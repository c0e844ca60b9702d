// A later start hands the running program a file while its user types into the window or has a
// dialog up: the open map stays, what was typed stays where it was typed, the start says that the
// file waits, and the file opens once the user has ended the edit or closed the dialog.

#include "ApplicationSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

constexpr const char* WelcomeTitle = "Welcome";

class HandOverUnderEditSessionTest : public WindowManagedProgramTest {
protected:
    // Everything the store's files hold, as text.
    std::string storedText()
    {
        std::string all;
        for (const StoredMap& map : readStoreIndex(home).value_or(std::vector<StoredMap>{}))
            all += map.name + "\n" + readTestFile(home.mapFile(map.id));
        return all;
    }

    ApplicationHome home;
};

} // namespace

TEST_F(HandOverUnderEditSessionTest, AFileHandedOverWaitsUntilTheUserEndsTheEditOrTheDialog)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    std::string title = WelcomeTitle;

    using Step = std::function<::testing::AssertionResult()>;
    const auto typeInto = [&](AtspiRole role, const std::string& name, const std::string& text) {
        return [&application, &title, role, name, text]() -> ::testing::AssertionResult {
            Element field;
            if (auto shown = application.waitFor(role, name, &field); !shown) return shown;
            if (auto typed = application.typeText(title, text); !typed) return typed;
            return eventually(
                [&] {
                    const std::optional<Element> now = application.find(role, name);
                    return now && now->text().find(text) != std::string::npos;
                },
                "the typed text in the field");
        };
    };
    const auto keys = [&](std::vector<std::string> pressed) {
        return [&application, &title, pressed] { return application.pressKeys(title, pressed); };
    };
    const auto steps = [](std::vector<Step> all) {
        return [all]() -> ::testing::AssertionResult {
            for (const Step& step : all)
                if (auto done = step(); !done) return done;
            return ::testing::AssertionSuccess();
        };
    };
    // A row of one of the window's lists, clicked so that F2 renames it.
    const auto clickRow = [&](std::function<std::string()> name) {
        return [&application, name]() -> ::testing::AssertionResult {
            Element row;
            const auto found = [&] {
                for (const Element& cell : application.findAll(ATSPI_ROLE_TABLE_CELL))
                    if (cell.name == name() || cell.name.rfind(name() + "\n", 0) == 0) {
                        row = cell;
                        return true;
                    }
                return false;
            };
            if (auto shown = eventually(found, "the row " + name()); !shown) return shown;
            if (runCommand({"xdotool", "mousemove", std::to_string(row.centreX()), std::to_string(row.centreY()),
                            "click", "1"}) != 0)
                return ::testing::AssertionFailure() << "no click";
            return ::testing::AssertionSuccess();
        };
    };
    // F2 on the list that holds the keyboard: its rename's field takes the keyboard from it (the
    // field itself is not shown to a screen reader).
    const auto renameTo = [&](const std::string& text) {
        return [&application, &title, text]() -> ::testing::AssertionResult {
            const auto listHoldsKeys = [&] {
                for (const Element& list : application.findAll(ATSPI_ROLE_TREE_TABLE))
                    if (list.focused) return true;
                return false;
            };
            if (auto clicked = eventually(listHoldsKeys, "the list to hold the keyboard"); !clicked) return clicked;
            if (auto pressed = application.pressKeys(title, {"F2"}); !pressed) return pressed;
            if (auto open = eventually([&] { return !listHoldsKeys(); }, "the rename's field to take the keyboard");
                !open)
                return open;
            return application.typeText(title, text);
        };
    };
    struct Row {
        const char* what;
        Step begin;
        // The user's own end of it.
        Step end;
        // What the start says of the file.
        const char* waitsFor;
        // What the user typed, found in the store once the edit ended.
        const char* typed;
    };
    const Row rows[] = {
        {"a topic typed on the canvas", steps({keys({"Tab"}), typeInto(ATSPI_ROLE_TEXT, "", "Half typed")}),
         keys({"Return"}), "finished typing", "Half typed"},
        {"a note typed",
         steps({keys({"ctrl+2"}), [&] { return application.click(ATSPI_ROLE_TEXT, "Note"); },
                typeInto(ATSPI_ROLE_TEXT, "Note", "Half noted")}),
         [&] {
             // A click elsewhere in the window stores the note.
             const std::optional<Element> canvas = application.find(ATSPI_ROLE_DRAWING_AREA, title);
             if (!canvas) return ::testing::AssertionFailure() << "no canvas";
             runCommand({"xdotool", "mousemove", std::to_string(canvas->x + 20), std::to_string(canvas->y + 20),
                         "click", "1"});
             return ::testing::AssertionSuccess();
         },
         "finished typing", "Half noted"},
        {"a topic renamed in the outline",
         steps({keys({"ctrl+1"}), clickRow([] { return std::string("First"); }), renameTo("Half renamed")}),
         keys({"Return"}), "finished typing", "Half renamed"},
        {"a map renamed in the side bar", steps({clickRow([&] { return title; }), renameTo("Half named")}),
         keys({"Return"}), "finished typing", "Half named"},
        {"Mail's options",
         steps({[&] { return application.chooseMenuItem("Mind Map", "Mail Mind Map…"); },
                [&] { return application.waitFor(ATSPI_ROLE_CHECK_BOX, "PDF Document"); }}),
         [&] { return application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel"); }, "dialog in front", nullptr},
        {"an alert",
         steps({[&] { return application.chooseMenuItem("Tarnwick", "About Tarnwick…"); },
                [&] {
                    return eventually([&] { return !application.findAll(ATSPI_ROLE_ALERT).empty(); }, "the about box");
                }}),
         [&] { return application.click(ATSPI_ROLE_PUSH_BUTTON, "OK"); }, "dialog in front", nullptr},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string other = "Other " + std::to_string(++n);
        const std::string file = home.file(other + ".opml");
        writeTestFile(file, outlineDocument(other));
        ASSERT_TRUE(row.begin());

        RunningApplication start(home, *bus, {}, {file});
        EXPECT_EQ(start.waitForExit(), 5) << start.log();
        EXPECT_NE(start.log().find(row.waitsFor), std::string::npos) << start.log();
        EXPECT_TRUE(application.hasWindow(title)) << "the open map stays";
        EXPECT_FALSE(application.hasWindow(other));
        if (row.typed) {
            EXPECT_EQ(storedText().find(row.typed), std::string::npos) << "nothing typed is taken meanwhile";
        }

        ASSERT_TRUE(row.end());
        ASSERT_TRUE(application.waitForWindow(other)) << "the file opens once the user is done";
        if (row.typed) {
            EXPECT_TRUE(eventually([&] { return storedText().find(row.typed) != std::string::npos; },
                                   "what was typed, in the map it was typed into"));
        }
        title = other;
    }
    ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_EQ(application.log().find("CRITICAL"), std::string::npos) << application.log();
}

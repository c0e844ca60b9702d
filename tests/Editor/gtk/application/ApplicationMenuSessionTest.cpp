// The Tarnwick menu as its user chooses from it: the about box, the one preferences window and the
// work-offline switch, with real pointer events on the running program.

#include "ApplicationSession.h"
#include "Utils/VersionInfoUtils.h"
#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

namespace {

constexpr const char* WelcomeTitle = "Welcome";

class ApplicationMenuSessionTest : public WholeProgramTest {
protected:
    // The whole display as a picture, for a person to look at, when the run asks for it.
    static void screenshot(const std::string& name)
    {
        if (const char* folder = std::getenv("TARNWICK_SESSION_SCREENSHOTS"))
            runCommand({"import", "-window", "root", std::string(folder) + "/" + name + ".png"});
    }

    ApplicationHome home;
};

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(ApplicationMenuSessionTest, AboutBoxThenOnePreferencesWindowThenWorkOffline)
{
    RunningApplication application(home, *bus);
    ASSERT_GT(application.pid(), 0);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle));
    // The one-off messages are checked a second after the map shows; the home marked them seen, so
    // none may come. Nothing shows that the check ran, so the menus are driven meanwhile and the
    // last step looks, once the second has surely passed.
    const auto messagesChecked = std::chrono::steady_clock::now() + 1500ms;

    ASSERT_TRUE(application.chooseMenuItem("Tarnwick", "About Tarnwick…"));
    std::vector<Element> alerts;
    ASSERT_TRUE(eventually([&] { return !(alerts = application.findAll(ATSPI_ROLE_ALERT)).empty(); }, "the about box"));
    const std::vector<std::string> texts = labelsIn(alerts.front());
    EXPECT_TRUE(contains(texts, "Tarnwick"));
    EXPECT_TRUE(contains(texts,
                         "Version: " + VersionInfoUtils::readibleVersionBuildNumber() + "\n" +
                             bundleInfoValue("NSHumanReadableCopyright")))
        << ::testing::PrintToString(texts);
    screenshot("about");
    ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, "OK"));
    ASSERT_TRUE(eventually([&] { return application.findAll(ATSPI_ROLE_ALERT).empty(); }, "the about box to go"));

    // The window opens on its first pane, each pane a button of its switcher.
    ASSERT_TRUE(application.chooseMenuItem("Tarnwick", "Preferences…"));
    ASSERT_TRUE(application.waitForWindow("General"));
    for (const char* pane : {"General", "Snapping", "Fonts", "Images", "Maintenance", "Device Link"})
        EXPECT_TRUE(application.find(ATSPI_ROLE_RADIO_BUTTON, pane) || application.find(ATSPI_ROLE_TOGGLE_BUTTON, pane))
            << pane;
    ASSERT_TRUE(application.click(application.find(ATSPI_ROLE_RADIO_BUTTON, "Maintenance") ? ATSPI_ROLE_RADIO_BUTTON
                                                                                           : ATSPI_ROLE_TOGGLE_BUTTON,
                                  "Maintenance"));
    ASSERT_TRUE(application.waitForWindow("Maintenance"));
    screenshot("preferences");
    // Chosen again, the same window comes forward on the pane it shows.
    ASSERT_TRUE(application.chooseMenuItem("Tarnwick", "Preferences…"));
    ASSERT_TRUE(application.waitForWindow("Maintenance"));
    EXPECT_FALSE(application.hasWindow("General"));

    ASSERT_TRUE(application.chooseMenuItem("Tarnwick", "Work Offline"));
    EXPECT_EQ(application.menuItemEnabled("Tarnwick", "Work Online"), true);
    ASSERT_TRUE(application.chooseMenuItem("Tarnwick", "Work Online"));
    EXPECT_EQ(application.menuItemEnabled("Tarnwick", "Work Offline"), true);

    // A wait for something not to happen: only when the steps above took less than the window.
    std::this_thread::sleep_until(messagesChecked);
    EXPECT_TRUE(application.findAll(ATSPI_ROLE_ALERT).empty()) << "a scheduled message stands in front of the window";
}

// The maps the store keeps as files, in the trash or not.
size_t storedMaps(const ApplicationHome& home)
{
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(home.storeFolder(), error))
        count += entry.path().extension() == ".twkx";
    return count;
}

// The side bar's Delete, after the toolbar's, clicked as a user does: the first click puts the
// map in the trash, the second asks whether to delete it for good.
::testing::AssertionResult askToDeleteForGood(RunningApplication& application)
{
    const auto sideBarDelete = [&application]() -> std::optional<Element> {
        std::vector<Element> buttons;
        for (const Element& button : application.findAll(ATSPI_ROLE_PUSH_BUTTON))
            if (button.name == "Delete") buttons.push_back(button);
        if (buttons.size() != 2) return std::nullopt;
        return buttons.back();
    };
    std::optional<Element> trash = sideBarDelete();
    if (!trash) return ::testing::AssertionFailure() << "no Delete in the side bar";
    if (auto clicked = application.click(*trash); !clicked) return clicked;
    if (auto trashed = application.waitFor(ATSPI_ROLE_TABLE_CELL, "Trash"); !trashed) return trashed;
    std::optional<Element> forGood = sideBarDelete();
    if (!forGood) return ::testing::AssertionFailure() << "no Delete in the side bar";
    if (auto clicked = application.click(*forGood); !clicked) return clicked;
    std::vector<Element> alerts;
    if (auto asked =
            eventually([&] { return !(alerts = application.findAll(ATSPI_ROLE_ALERT)).empty(); }, "the question");
        !asked)
        return asked;
    if (!contains(labelsIn(alerts.front()), "Delete the mind map for good?"))
        return ::testing::AssertionFailure() << ::testing::PrintToString(labelsIn(alerts.front()));
    return ::testing::AssertionSuccess();
}

// A screen reader reaches the menu bar while a question holds the keyboard, as a user's keys and
// clicks cannot: its Quit closes the question as Cancel would and quits, the map the question was
// about is kept, and GTK complains of nothing. The quit used to take the document and the store
// from under the question, which stayed up, and the program crashed once it was answered; and
// every such click on a closed menu's item logged criticals.
TEST_F(ApplicationMenuSessionTest, AScreenReadersQuitUnderAQuestionClosesItAndQuits)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    const size_t maps = storedMaps(home);
    ASSERT_EQ(maps, 1u);
    ASSERT_TRUE(askToDeleteForGood(application));

    std::optional<Element> quit = application.menuItem("Tarnwick", "Quit Tarnwick");
    ASSERT_TRUE(quit);
    ASSERT_TRUE(application.performAction(*quit));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_EQ(storedMaps(home), maps) << "the question was answered as cancelled";
    const std::string log = application.log();
    EXPECT_EQ(log.find("-CRITICAL"), std::string::npos) << log;
    EXPECT_EQ(log.find("-WARNING"), std::string::npos) << log;
}

// The quit's keys while a question is up, typed where the question has the keyboard, quit once it
// is answered, as the window's close button does.
TEST_F(ApplicationMenuSessionTest, TheQuitKeysUnderAQuestionQuitOnceItIsAnswered)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    const size_t maps = storedMaps(home);
    ASSERT_TRUE(askToDeleteForGood(application));

    ASSERT_EQ(runCommand({"xdotool", "key", "ctrl+q"}), 0);
    ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel")) << "the quit's keys closed the question";
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
    EXPECT_EQ(storedMaps(home), maps) << "the question was answered as Delete";
}

} // namespace

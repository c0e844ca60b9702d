// A later start hands the running program a copy of a map its store holds, while its user has one
// of the program's dialogs open. The question it brings is never hidden beneath another window of
// the program while it has the keyboard: it shows on top, or, in front of a dialog that runs on its
// own, waits until that dialog is closed; it names the file, its folder too; and the map open under
// the dialog stays.

#include "ApplicationSession.h"
#include "Editor/NotificationView.h"
#include "platform/PropertyList.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

namespace {

constexpr const char* WelcomeTitle = "Welcome";
// The title GTK gives an alert of the program.
constexpr const char* AlertTitle = "Tarnwick";

// The program's shown windows as the window manager stacks them, bottom to top.
std::vector<unsigned long> stackedWindows(pid_t pid)
{
    std::string ours, stack;
    runCommand({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &ours);
    runCommand({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &stack);
    std::vector<unsigned long> own;
    std::istringstream ids(ours);
    for (unsigned long id = 0; ids >> id;) own.push_back(id);
    std::vector<unsigned long> stacked;
    const size_t list = stack.find('#');
    std::istringstream entries(list == std::string::npos ? std::string() : stack.substr(list + 1));
    for (std::string entry; entries >> entry;) {
        const unsigned long id = std::stoul(entry, nullptr, 16);
        if (std::find(own.begin(), own.end(), id) != own.end()) stacked.push_back(id);
    }
    return stacked;
}

unsigned long activeWindow()
{
    std::string active;
    runCommand({"xdotool", "getactivewindow"}, &active);
    return std::strtoul(active.c_str(), nullptr, 10);
}

std::string windowName(unsigned long window)
{
    std::string name;
    runCommand({"xdotool", "getwindowname", std::to_string(window)}, &name);
    return name.substr(0, name.find('\n'));
}

// The screen as a screenshot took it, read back pixel by pixel.
class Screen {
public:
    explicit Screen(const std::string& path) : _pixels(gdk_pixbuf_new_from_file(path.c_str(), nullptr)) {}
    ~Screen()
    {
        if (_pixels) g_object_unref(_pixels);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool read() const { return _pixels != nullptr; }
    // 0xRRGGBB; 0 off the screen.
    uint32_t at(int x, int y) const
    {
        if (!_pixels || x < 0 || y < 0 || x >= gdk_pixbuf_get_width(_pixels) || y >= gdk_pixbuf_get_height(_pixels))
            return 0;
        const guchar* p = gdk_pixbuf_get_pixels(_pixels) + y * gdk_pixbuf_get_rowstride(_pixels) +
            x * gdk_pixbuf_get_n_channels(_pixels);
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }

private:
    GdkPixbuf* _pixels;
};

struct Probe {
    int x = 0;
    int y = 0;
    uint32_t colour = 0;
};

bool inside(const Element& element, int x, int y, int margin)
{
    return x >= element.x - margin && x < element.x + element.width + margin && y >= element.y - margin &&
        y < element.y + element.height + margin;
}

// Points of the canvas inside a topic's fill: the middle of a strip wider than a topic's tool and
// of one colour that is not the canvas's background. Lines, texts and tools never make one.
std::vector<Probe> topicFills(const Screen& screen, const Element& canvas)
{
    const uint32_t background = screen.at(canvas.x + 2, canvas.y + 2);
    std::vector<Probe> probes;
    for (int y = canvas.y + 4; y < canvas.y + canvas.height - 4; y += 6)
        for (int x = canvas.x + 8; x < canvas.x + canvas.width - 8; x += 16) {
            const uint32_t colour = screen.at(x, y);
            bool even = colour != background;
            for (int dy = -2; even && dy < 2; ++dy)
                for (int dx = -7; even && dx <= 7; ++dx) even = screen.at(x + dx, y + dy) == colour;
            if (even) probes.push_back({x, y, colour});
        }
    return probes;
}

class HandOverQuestionSessionTest : public WindowManagedProgramTest {
protected:
    // The question about the file, which names its folder, with the texts it shows.
    std::optional<std::vector<std::string>> question(RunningApplication& application, const std::string& file)
    {
        const std::string folder = std::filesystem::path(file).parent_path().string();
        for (const Element& alert : application.findAll(ATSPI_ROLE_ALERT)) {
            const std::vector<std::string> texts = labelsIn(alert);
            for (const std::string& text : texts)
                if (text.find(" in " + folder + " ") != std::string::npos) return texts;
        }
        return std::nullopt;
    }

    // Waits until the store holds the getting-started map's file, and gives its id.
    ::testing::AssertionResult welcomeStored(std::string& welcome)
    {
        return eventually(
            [&] {
                for (const StoredMap& map : readStoreIndex(home).value_or(std::vector<StoredMap>{}))
                    if (map.name == WelcomeTitle) welcome = map.id;
                return !welcome.empty() && std::filesystem::exists(home.mapFile(welcome));
            },
            "the getting-started map in the store");
    }

    ApplicationHome home;
};

} // namespace

TEST_F(HandOverQuestionSessionTest, AQuestionShowsAboveEveryDialogOrWaitsForItAndTheOpenMapStays)
{
    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    std::string welcome;
    ASSERT_TRUE(welcomeStored(welcome));
    const std::string stored = readTestFile(home.mapFile(welcome));

    using Step = std::function<::testing::AssertionResult()>;
    struct Row {
        const char* dialog;
        Step open;
        Step close;
        // A dialog that runs on its own is answered first; the question comes once it is closed.
        bool waits;
    };
    const auto none = [] { return ::testing::AssertionSuccess(); };
    const Row rows[] = {
        {"none", none, none, false},
        {"preferences",
         [&] {
             if (auto chosen = application.chooseMenuItem("Tarnwick", "Preferences…"); !chosen) return chosen;
             return application.waitForWindow("General");
         },
         [&] {
             if (auto pressed = application.pressKeys("General", {"ctrl+w"}); !pressed) return pressed;
             return application.waitUntilWindowGoes("General");
         },
         false},
        {"print",
         [&] {
             if (auto pressed = application.pressKeys(WelcomeTitle, {"ctrl+p"}); !pressed) return pressed;
             return application.waitForWindow("Print");
         },
         [&] {
             if (auto clicked = application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel"); !clicked) return clicked;
             return application.waitUntilWindowGoes("Print");
         },
         true},
        {"an alert",
         [&] {
             if (auto chosen = application.chooseMenuItem("Tarnwick", "About Tarnwick…"); !chosen) return chosen;
             return eventually([&] { return !application.findAll(ATSPI_ROLE_ALERT).empty(); }, "the about box");
         },
         // The question, an alert too, comes up as the box goes: its coming is what is waited for.
         [&] { return application.click(ATSPI_ROLE_PUSH_BUTTON, "OK"); }, true},
        {"a file chooser",
         [&] {
             if (auto chosen = application.chooseMenuItem("Mind Map", "Import…"); !chosen) return chosen;
             return application.waitForWindow("Import");
         },
         [&] {
             if (auto clicked = application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel"); !clicked) return clicked;
             return application.waitUntilWindowGoes("Import");
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dialog);
        // Every copy has the same name, each in a folder of its own: the question tells them apart.
        const std::string folder = home.file(std::string("from ") + row.dialog);
        std::filesystem::create_directories(folder);
        const std::string copy = folder + "/Welcome.twkx";
        writeTestFile(copy, stored);
        ASSERT_TRUE(row.open());

        RunningApplication start(home, *bus, {}, {copy});
        EXPECT_EQ(start.waitForExit(), 5) << start.log();
        EXPECT_NE(start.log().find(copy), std::string::npos) << start.log();
        if (row.waits) {
            // A start that only brings the window forward is answered after the held file's turn
            // came: a question shown at once would be up by then.
            RunningApplication later(home, *bus);
            EXPECT_EQ(later.waitForExit(), 0) << later.log();
            EXPECT_FALSE(question(application, copy)) << "the question shows while the dialog is open";
            ASSERT_TRUE(row.close());
        }

        std::optional<std::vector<std::string>> texts;
        ASSERT_TRUE(eventually([&] { return bool(texts = question(application, copy)); }, "the question"));
        EXPECT_TRUE(std::any_of(texts->begin(), texts->end(), [&](const std::string& text) {
            return text.find("“Welcome.twkx” in " + folder) != std::string::npos;
        })) << "the question names the file and its folder";
        // On top of every window of the program, with the keyboard.
        EXPECT_TRUE(eventually(
            [&] {
                const std::vector<unsigned long> stacked = stackedWindows(application.pid());
                return !stacked.empty() && windowName(stacked.back()) == AlertTitle && activeWindow() == stacked.back();
            },
            "the question on top, with the keyboard"));

        ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel"));
        ASSERT_TRUE(eventually([&] { return !question(application, copy); }, "the question to go"));
        if (!row.waits) {
            ASSERT_TRUE(row.close());
        }
        EXPECT_TRUE(application.hasWindow(WelcomeTitle)) << "the open map stays";
        EXPECT_EQ(readTestFile(home.mapFile(welcome)), stored);
    }
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
}

TEST_F(HandOverQuestionSessionTest, EveryWayOutWithQuestionsLeftNamesEveryFileItDidNotOpen)
{
    struct Road {
        const char* what;
        std::function<::testing::AssertionResult(RunningApplication&)> end;
    };
    const auto signal = [](int number) {
        return [number](RunningApplication& application) {
            application.sendSignal(number);
            return ::testing::AssertionSuccess();
        };
    };
    // The Quit item's keys and the window's close do not reach the program while a question holds
    // the keyboard: the user answers first.
    const Road roads[] = {
        {"SIGTERM", signal(SIGTERM)},
        {"SIGINT", signal(SIGINT)},
        {"SIGHUP", signal(SIGHUP)},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        RunningApplication application(home, *bus);
        ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
        std::string welcome;
        ASSERT_TRUE(welcomeStored(welcome));
        const std::string stored = readTestFile(home.mapFile(welcome));
        // One asked about, one waiting behind it.
        std::vector<std::string> copies;
        for (const char* folder : {"shown", "waiting"}) {
            std::filesystem::create_directories(home.file(folder));
            copies.push_back(home.file(folder) + "/Welcome.twkx");
            writeTestFile(copies.back(), stored);
            RunningApplication start(home, *bus, {}, {copies.back()});
            EXPECT_EQ(start.waitForExit(), 5) << start.log();
            ASSERT_TRUE(eventually([&] { return bool(question(application, copies.front())); }, "the question"));
        }

        ASSERT_TRUE(road.end(application));
        EXPECT_EQ(application.waitForExit(), 0) << application.log();
        for (const std::string& copy : copies)
            EXPECT_NE(application.log().find(copy), std::string::npos) << copy << " is not named:\n"
                                                                       << application.log();
        // Kept: the next start, the next road's, asks about them again with its own.
        EXPECT_NE(application.log().find("Kept to open at the next start: "), std::string::npos) << application.log();
        EXPECT_EQ(readTestFile(home.mapFile(welcome)), stored);
    }
}

// The question a hand-over brings comes up while the user may be typing on the map: for its first
// moment on screen its buttons are greyed and no key answers it, its first Tab stop is Cancel
// (an Overwrite would put the file's older copy in the store), and Escape answers Cancel.
TEST_F(HandOverQuestionSessionTest, NoKeyInItsFirstMomentAnswersAQuestionAHandOverBroughtAndItsFirstTabStopIsCancel)
{
    // A first moment long enough for the test's keys to come within it, whatever the machine: the
    // steps from the question's coming to the keys took up to four seconds under the sanitizers
    // beside a busy loop on every core, too close to the six seconds it was.
    RunningApplication application(home, *bus, {"TARNWICK_QUIET_SECONDS=30"});
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    std::string welcome;
    ASSERT_TRUE(welcomeStored(welcome));
    const std::string stored = readTestFile(home.mapFile(welcome));
    std::string older = stored;
    const size_t topic = older.find("Adding topics");
    ASSERT_NE(topic, std::string::npos);
    older.replace(topic, 13, "Adding ideas");
    std::filesystem::create_directories(home.file("older"));
    const std::string copy = home.file("older") + "/Welcome.twkx";
    writeTestFile(copy, older);
    RunningApplication start(home, *bus, {}, {copy});
    EXPECT_EQ(start.waitForExit(), 5) << start.log();
    ASSERT_TRUE(eventually([&] { return bool(question(application, copy)); }, "the question"));
    ASSERT_TRUE(eventually(
        [&] {
            const std::vector<unsigned long> stacked = stackedWindows(application.pid());
            return !stacked.empty() && windowName(stacked.back()) == AlertTitle && activeWindow() == stacked.back();
        },
        "the question with the keyboard"));
    const auto cancelTakesInput = [&] {
        const std::optional<Element> cancel = application.find(ATSPI_ROLE_PUSH_BUTTON, "Cancel");
        return cancel && cancel->sensitive;
    };
    const auto buttonFocused = [&] {
        const std::vector<Element> buttons = application.findAll(ATSPI_ROLE_PUSH_BUTTON);
        return std::any_of(buttons.begin(), buttons.end(), [](const Element& button) { return button.focused; });
    };
    EXPECT_FALSE(cancelTakesInput()) << "the question's buttons take input at once";

    // Typed on, as the user who did not see it come.
    ASSERT_EQ(runCommand({"xdotool", "key", "--delay", "40", "Return", "space", "Tab", "space"}), 0);
    ASSERT_TRUE(eventually(cancelTakesInput, "the question's buttons to take input", 60s));
    EXPECT_TRUE(question(application, copy)) << "a key of its first moment answered the question";
    EXPECT_FALSE(buttonFocused()) << "a Tab of its first moment moved the keyboard";
    EXPECT_TRUE(readTestFile(home.mapFile(welcome)) == stored) << "the store took the file's older copy";

    ASSERT_EQ(runCommand({"xdotool", "key", "Tab"}), 0);
    ASSERT_TRUE(eventually(
        [&] {
            const std::optional<Element> cancel = application.find(ATSPI_ROLE_PUSH_BUTTON, "Cancel");
            return cancel && cancel->focused;
        },
        "Cancel, the first Tab stop, to hold the keyboard"));
    ASSERT_EQ(runCommand({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(eventually([&] { return !question(application, copy); }, "the question to go"));
    EXPECT_TRUE(application.hasWindow(WelcomeTitle));
    EXPECT_TRUE(readTestFile(home.mapFile(welcome)) == stored) << "Escape answered Overwrite";
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
}

// What the program raises on its own comes up over the open map, which stays drawn beneath it as it
// does under a question the user asked for: where a topic lies beside the question, its fill shows.
TEST_F(HandOverQuestionSessionTest, TheMapStaysDrawnUnderWhatTheProgramRaisesOnItsOwn)
{
    // The weekly hint is due: it comes a second after the first map shows.
    const std::string bytes = readTestFile(home.defaultsFile());
    std::optional<PropertyList> stored = PropertyList::fromData(PropertyList::Data(bytes.begin(), bytes.end()));
    ASSERT_TRUE(stored && stored->dictionaryValue());
    PropertyList::Dictionary defaults = *stored->dictionaryValue();
    defaults["AdScheduler.ScheduledDate"] = PropertyList(PropertyList::Date{0});
    const PropertyList::Data data = PropertyList(defaults).toData();
    writeTestFile(home.defaultsFile(), std::string(data.begin(), data.end()));

    RunningApplication application(home, *bus);
    ASSERT_TRUE(application.waitForWindow(WelcomeTitle)) << application.log();
    std::string welcome;
    ASSERT_TRUE(welcomeStored(welcome));
    Element canvas;
    ASSERT_TRUE(application.waitFor(ATSPI_ROLE_DRAWING_AREA, WelcomeTitle, &canvas));
    const std::string copy = home.file("copy") + "/Welcome.twkx";
    std::filesystem::create_directories(home.file("copy"));
    writeTestFile(copy, readTestFile(home.mapFile(welcome)));
    const std::string broken = home.file("copy") + "/Broken.twkx";
    writeTestFile(broken, "no map at all");

    struct Row {
        const char* what;
        // Brings it up; it is an alert with a text that holds `says`, answered by the button.
        std::function<void()> bring;
        std::string says;
        const char* answer;
    };
    const Row rows[] = {
        {"the weekly hint", [] {}, "Need help with the editor?", "Later"},
        {"a handed-over map's question",
         [&] {
             RunningApplication start(home, *bus, {}, {copy});
             EXPECT_TRUE(start.waitForExit()) << start.log();
         },
         "“Welcome.twkx” in " + home.file("copy"), "Cancel"},
        {"a handed-over file's error",
         [&] {
             RunningApplication start(home, *bus, {}, {broken});
             EXPECT_TRUE(start.waitForExit()) << start.log();
         },
         "“Broken.twkx”", "OK"},
    };
    const auto alertSaying = [&](const std::string& says) -> std::optional<Element> {
        for (const Element& alert : application.findAll(ATSPI_ROLE_ALERT))
            for (const std::string& text : labelsIn(alert))
                if (text.find(says) != std::string::npos) return alert;
        return std::nullopt;
    };
    // The window says which handed-over file waits in a notice at the canvas's bottom-left corner,
    // for a few seconds or for as long as the file waits: whether a screenshot finds it there
    // depends on the machine's speed, so the map is compared beside that corner.
    Element notice;
    notice.width = static_cast<int>(NotificationView::Width) + 16;
    notice.height = static_cast<int>(NotificationView::Height) + 16;
    notice.x = canvas.x;
    notice.y = canvas.y + canvas.height - notice.height;
    // A screenshot taken once the screen has settled: two in a row agree on the canvas beside what
    // covers it then (nothing when empty), which stayed where it was.
    const std::string shot = home.file("shot.png");
    const auto settledShot = [&](const std::function<std::optional<Element>()>& cover, const std::string& path,
                                 Element* covered) {
        std::vector<uint32_t> last;
        std::optional<Element> lastCover;
        return eventually(
            [&] {
                const std::optional<Element> over = cover();
                runCommand({"import", "-window", "root", shot});
                const Screen screen(shot);
                std::vector<uint32_t> now;
                for (int y = canvas.y; y < canvas.y + canvas.height; y += 5)
                    for (int x = canvas.x; x < canvas.x + canvas.width; x += 5)
                        if (!over || !inside(*over, x, y, 0)) now.push_back(screen.at(x, y));
                const bool still = bool(over) == bool(lastCover) &&
                    (!over ||
                     (over->x == lastCover->x && over->y == lastCover->y && over->width == lastCover->width &&
                      over->height == lastCover->height));
                const bool settled = screen.read() && !last.empty() && still && now == last;
                last = std::move(now);
                lastCover = over;
                if (!settled) return false;
                std::filesystem::copy_file(shot, path, std::filesystem::copy_options::overwrite_existing);
                if (covered && over) *covered = *over;
                return true;
            },
            "the screen to settle");
    };
    struct Seen {
        Element alert;
        std::string screen;
    };
    std::vector<Seen> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.bring();
        ASSERT_TRUE(eventually([&] { return bool(alertSaying(row.says)); }, row.what));
        Seen under{{}, home.file(std::string("under ") + row.what + ".png")};
        ASSERT_TRUE(settledShot([&] { return alertSaying(row.says); }, under.screen, &under.alert));
        seen.push_back(under);
        // A person looks at them when the run asks for it.
        if (const char* folder = std::getenv("TARNWICK_SESSION_SCREENSHOTS"))
            runCommand({"cp", under.screen, std::string(folder) + "/"});
        ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, row.answer));
        ASSERT_TRUE(eventually([&] { return !alertSaying(row.says); }, "the alert to go"));
    }

    // The map as it shows with nothing over it: where its topics' fills are, beside every alert
    // (what one left behind on the screen is no topic's).
    const std::string bare = home.file("bare.png");
    ASSERT_TRUE(settledShot([] { return std::optional<Element>(); }, bare, nullptr));
    if (const char* folder = std::getenv("TARNWICK_SESSION_SCREENSHOTS"))
        runCommand({"cp", bare, std::string(folder) + "/"});
    std::vector<Probe> fills;
    for (const Probe& probe : topicFills(Screen(bare), canvas))
        if (!inside(notice, probe.x, probe.y, 24) && std::none_of(seen.begin(), seen.end(), [&](const Seen& under) {
                return inside(under.alert, probe.x, probe.y, 24);
            }))
            fills.push_back(probe);
    ASSERT_GE(fills.size(), 10u) << "topics beside the alerts";
    for (const Seen& under : seen) {
        SCOPED_TRACE(under.screen);
        const Screen screen(under.screen);
        ASSERT_TRUE(screen.read());
        std::vector<std::string> missing;
        for (const Probe& probe : fills)
            if (screen.at(probe.x, probe.y) != probe.colour)
                missing.push_back(std::to_string(probe.x) + "," + std::to_string(probe.y));
        EXPECT_TRUE(missing.empty()) << missing.size() << " of " << fills.size()
                                     << " topic fills missing, the first at " << missing.front();
    }
    ASSERT_TRUE(application.pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application.waitForExit(), 0) << application.log();
}

#pragma once

// Drives the real program as a user would: it runs with a home folder of its own on a session
// bus of its own; its windows, menus and dialogs are found through the accessibility bus (where
// they are, whether they are enabled), and clicked and typed into with real input events
// (xdotool's XTEST events), so every event takes the path a user's would.

#include "support/TempDir.h"
#include "support/WindowManager.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Polls until the condition holds or the time is up; the failure names what was awaited.
::testing::AssertionResult eventually(const std::function<bool()>& condition, const std::string& what,
                                      std::chrono::milliseconds timeout = 20s);

// Runs a command to its end and answers its exit status; its standard output goes to output.
int runCommand(const std::vector<std::string>& arguments, std::string* output = nullptr);

// The first window shown that xdotool's search finds by all of the criteria ("--pid", "1234",
// "--name", "^Title$"), leaving out popups; nothing when there is none.
std::optional<std::string> visibleWindow(std::vector<std::string> criteria);

// A session bus for the programs the tests start, with the accessibility bus behind it; this
// process asks the accessibility bus about their windows, with plain calls that wait for their
// answers (no main loop runs here to take in what the programs announce). Started once per
// test program.
class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus runs; else why it does not.
    const std::string& failure() const { return _failure; }
    const std::string& address() const { return _address; }

private:
    pid_t _daemon = 0;
    std::string _runtimeDir;
    std::string _accessibilitySocket;
    std::string _address;
    GDBusConnection* _session = nullptr;
    GDBusConnection* _accessibility = nullptr;
    std::string _failure;
};

// One widget as the accessibility bus shows it.
struct Element {
    // Where the widget answers on the accessibility bus.
    std::string bus;
    std::string path;
    AtspiRole role = ATSPI_ROLE_INVALID;
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool sensitive = false;
    // It has the keyboard.
    bool focused = false;

    int centreX() const { return x + width / 2; }
    int centreY() const { return y + height / 2; }
    // The text an entry holds; empty for widgets without text.
    std::string text() const;
    // The value of a widget that has one (a split pane's divider position); nothing otherwise.
    std::optional<double> value() const;
};

// The texts of the labels inside the widget (an alert's message and informative text).
std::vector<std::string> labelsIn(const Element& element);

// The folders a started program writes to, all inside one temporary folder.
class ApplicationHome {
public:
    ApplicationHome();

    const std::string& path() const { return _folder.path(); }
    std::string file(const std::string& name) const { return _folder.file(name); }
    std::string dataHome() const { return _folder.file("data"); }
    std::string configHome() const { return _folder.file("config"); }
    std::string storeFolder() const { return dataHome() + "/Tarnwick/Mind Maps"; }
    std::string mapFile(const std::string& guid) const { return storeFolder() + "/" + guid + ".twkx"; }
    std::string defaultsFile() const { return configHome() + "/tarnwick/defaults.plist"; }

private:
    TempDir _folder;
};

// The program, started in the home, with what its user does to it.
class RunningApplication {
public:
    // environment: further "NAME=value" settings, which win over this process's. files: given on
    // the command line, as a later start that hands them over to the running program is given
    // them. A start while another runs writes a log of its own.
    RunningApplication(const ApplicationHome& home, const SessionBus& bus,
                       const std::vector<std::string>& environment = {}, const std::vector<std::string>& files = {});
    ~RunningApplication();
    RunningApplication(const RunningApplication&) = delete;
    RunningApplication& operator=(const RunningApplication&) = delete;

    pid_t pid() const { return _pid; }
    // What the program wrote to its standard output and error so far.
    std::string log() const;

    // A shown window (the main window, a dialog, an alert) of that title.
    ::testing::AssertionResult waitForWindow(const std::string& title, std::chrono::milliseconds timeout = 20s);
    ::testing::AssertionResult waitUntilWindowGoes(const std::string& title, std::chrono::milliseconds timeout = 20s);
    bool hasWindow(const std::string& title);
    // A shown widget of that role and name in any of the program's windows.
    std::optional<Element> find(AtspiRole role, const std::string& name);
    // The shown widgets of that role, in the order of the windows and their widgets.
    std::vector<Element> findAll(AtspiRole role);
    ::testing::AssertionResult waitFor(AtspiRole role, const std::string& name, Element* found = nullptr,
                                       std::chrono::milliseconds timeout = 20s);
    // A notice of that text at the canvas's foot, shown or gone in its time: its label keeps the
    // text until the next notice, so a machine too busy to look within the seconds it shows still
    // finds it.
    ::testing::AssertionResult waitForNotice(const std::string& text, std::chrono::milliseconds timeout = 20s);

    // A click in the middle of the widget, once it is shown and enabled.
    ::testing::AssertionResult click(AtspiRole role, const std::string& name);
    // A click in the middle of the widget as it was found.
    ::testing::AssertionResult click(const Element& element);
    // Opens the menu of the menu bar and clicks its item, which must be enabled.
    ::testing::AssertionResult chooseMenuItem(const std::string& menu, const std::string& item);
    // An item of a menu of the menu bar, open or not, as a screen reader finds it.
    std::optional<Element> menuItem(const std::string& menu, const std::string& item);
    // Clicks the widget as a screen reader does, through its accessible's action: no input event,
    // so nothing that holds the keyboard and pointer (a question) stands in its way. The program
    // runs the action before it answers this process again: a question the action asks leaves it
    // deaf to this process until answered.
    ::testing::AssertionResult performAction(const Element& element);
    // Whether the item of that menu is enabled, as the open menu shows it; the menu is closed again.
    // A shown item is given a few seconds to become enabled (an action's state may follow a moment
    // later), so a disabled answer comes only after that wait; nothing when the item is not shown.
    std::optional<bool> menuItemEnabled(const std::string& menu, const std::string& item);
    // Keys (xdotool's names, "ctrl+n") to the window of that title, which gets the focus first.
    ::testing::AssertionResult pressKeys(const std::string& windowTitle, const std::vector<std::string>& keys);
    // Types the text into the focused widget of the window of that title.
    ::testing::AssertionResult typeText(const std::string& windowTitle, const std::string& text);
    // In a file chooser of that title: the path typed into its location (or name) field, then
    // Return, until the chooser goes (a chooser still reading its folder may swallow the first).
    ::testing::AssertionResult chooseFile(const std::string& dialogTitle, const std::string& path);

    void sendSignal(int signal);
    // The exit status once the program ended within the time; nothing while it runs.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 20s);

private:
    // The program's windows, as the widgets they are.
    std::vector<Element> toplevels();
    std::optional<std::string> windowId(const std::string& title);

    static inline int s_running = 0;
    pid_t _pid = -1;
    // The program's name on the accessibility bus, once it showed up there.
    std::string _bus;
    std::optional<int> _status;
    std::string _logFile;
};

// The keyring of a signed-in desktop user, unlocked and empty, on the test's session bus. Without
// one the bus would start a keyring that asks for a new password in a window of its own; where
// none is installed the program keeps its sign-in in its file instead.
class UnlockedKeyring {
public:
    UnlockedKeyring(const ApplicationHome& home, const SessionBus& bus);
    ~UnlockedKeyring();
    UnlockedKeyring(const UnlockedKeyring&) = delete;
    UnlockedKeyring& operator=(const UnlockedKeyring&) = delete;

    bool running() const;
    // Keeps a sign-in as the program would have kept it.
    ::testing::AssertionResult store(const std::string& account, const std::string& secret) const;

private:
    std::string _bus;
    GPid _pid = 0;
};

// A sign-in kept where the program looks for it: in the keyring when one runs, else in its file.
::testing::AssertionResult keepSignIn(const ApplicationHome& home, const UnlockedKeyring& keyring,
                                      const std::string& account, const std::string& secret);

// Types a new child of the selected topic of the window of that title (Tab opens it), leaving its
// edit open once the field holds the text.
::testing::AssertionResult beginChildTopic(RunningApplication& application, const std::string& title,
                                           const std::string& text);

// What the store holds, read back from its files as the store reads them.
// The fixture of the whole-program tests: one private session bus for each suite's runs, and the
// display and xdotool, which the tests drive the program through.
class WholeProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bus = new SessionBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }
    void SetUp() override;

    static inline SessionBus* bus = nullptr;
};

// The fixture of the whole-program tests whose windows a window manager stacks and gives the
// keyboard to, as on a desktop.
class WindowManagedProgramTest : public WholeProgramTest {
protected:
    void SetUp() override;
    void TearDown() override { windowManager.reset(); }

    std::unique_ptr<WindowManager> windowManager;
};

// The fixture of the whole-program cloud tests. The test user's desktop has an unlocked keyring and
// a browser that follows a sign-in as a signed-in user's browser does: through the redirects on
// loopback (the stand-in's consent page answers with the redirect at once), handing any address of
// another scheme to the program that claims it. The program's launcher is registered too.
class CloudSessionTest : public WholeProgramTest {
protected:
    static constexpr const char* CloudsTab = "Clouds";
    static constexpr const char* ConnectButton = "Connect";
    static constexpr const char* DisconnectButton = "Disconnect";

    void SetUp() override;
    void TearDown() override { keyring.reset(); }

    // scheme: one more "x-scheme-handler/<scheme>" the launcher claims, as a build with that
    // service's key does; none when empty.
    void registerDesktop(const std::string& scheme);
    // The program with the service's settings; a test machine's network monitor may know no route,
    // so the plain one counts the network as there.
    std::unique_ptr<RunningApplication> start(std::vector<std::string> environment);
    void quit(RunningApplication& application, const std::string& title);
    // Types a new child of the selected central topic (Tab opens it, Return ends the typing) and
    // quits; how long the quit took, the upload of the edit with it, is printed for `what` and
    // recorded as "quit_ms".
    void typeChildTopicAndQuit(RunningApplication& application, const std::string& title, const std::string& text,
                               const std::string& what);
    // Through the cloud set-up tab and the browser; the row then offers to disconnect.
    void connect(RunningApplication& application);
    // The map the next start reopens, as the user defaults keep it.
    void rememberMap(const std::string& providerId, const std::string& mapId);
    std::string diagnosis(RunningApplication& application);

    ApplicationHome home;
    std::unique_ptr<UnlockedKeyring> keyring;
};

// A small file system mounted over a folder, which keeps what the folder held, and filled on
// demand: each fill takes whatever room is left. Mounting takes the administrator.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const std::string& size);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return _mounted; }
    // true once a write is refused for want of room.
    bool fill();
    void freeSpace();

private:
    std::string _folder;
    bool _mounted = false;
    int _fillers = 0;
};

// A native map with its central topic selected, as a phone or another computer put it on a cloud.
// An OPML file of a map whose central topic is the title, with one child, "First".
std::string outlineDocument(const std::string& title);

std::string nativeMapText(const std::string& guid, const std::string& title, const std::string& child);

struct StoredMap {
    std::string id;
    std::string name;
};
// The maps of the store's folder index, in its order; nothing when the index cannot be read.
std::optional<std::vector<StoredMap>> readStoreIndex(const ApplicationHome& home);
// The texts of the map's topics as the native reader reads its file; nothing when it cannot.
std::optional<std::vector<std::string>> readMapTopics(const ApplicationHome& home, const std::string& guid);
// The same of a map's bytes (a map on a cloud, as the stand-in of its service keeps it).
std::optional<std::vector<std::string>> mapTopicsOf(const std::vector<uint8_t>& data, const std::string& guid);
// The same of a map's text as a set; empty when it cannot be read.
std::set<std::string> mapTopicSetOf(const std::string& contents, const std::string& guid);
// The number of pages poppler reads out of the PDF file and the text of its first page.
struct PdfContents {
    int pages = 0;
    std::string firstPageText;
};
std::optional<PdfContents> readPdf(const std::string& path);

// The fixture of the whole-program tests that hand files over to a running program by a later
// start, reading back what its store holds.
class HandOverSessionTest : public WindowManagedProgramTest {
protected:
    std::vector<StoredMap> maps() const;
    // The first stored map of that name; empty when there is none.
    std::string storedId(const std::string& name) const;
    size_t mapsNamed(const std::string& name) const;
    // Whether the first stored map of that name has a topic of that text.
    bool holds(const std::string& name, const std::string& text) const;
    ::testing::AssertionResult eventuallyHolds(const std::string& name, const std::string& text) const;
    // A later start given the files hands them over and ends with that status: 5 when they are
    // left to the window. Its standard output and error go to log.
    ::testing::AssertionResult handOver(const std::vector<std::string>& files, int status = 5,
                                        std::string* log = nullptr) const;

    ApplicationHome home;
};

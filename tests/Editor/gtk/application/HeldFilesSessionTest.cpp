// A handed-over file that waits in the window is the program's until its map is in the store: an
// opening that fails, a quit, a kill or a damaged record of it loses nothing, and the next start
// opens it once, before what that start brings and in the order it was given. A file no import
// takes is refused at once, as the start's own answer, and nothing of it is kept. What is checked
// is what the store holds, not what passes on the screen.

#include "ApplicationSession.h"

#include "support/PrivateMounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <linux/fs.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* WelcomeTitle = "Welcome";
// Short, so that what waits for the user's pause comes soon after the last key; long enough for
// xdotool's keys to count as typing on.
constexpr const char* QuietSeconds = "TARNWICK_QUIET_SECONDS=0.6";
constexpr const char* KeptForNextStart = "Kept to open at the next start";
// What a start opens of the files kept comes after its start-up and its first pause, which a busy
// machine stretches to many seconds.
constexpr auto OpenedByTheNextStart = 60s;

// A file that no write, replacement or removal touches (the immutable flag, which even the
// administrator's programs obey), until it is let go, at the latest as the object goes.
class UnchangeableFile {
public:
    explicit UnchangeableFile(std::string path) : _path(std::move(path)) { _set = setImmutable(true); }
    ~UnchangeableFile() { letGo(); }
    UnchangeableFile(const UnchangeableFile&) = delete;
    UnchangeableFile& operator=(const UnchangeableFile&) = delete;

    bool isSet() const { return _set; }
    const std::string& failure() const { return _failure; }
    void letGo()
    {
        if (_set) setImmutable(false);
        _set = false;
    }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (!done) _failure = _path + ": " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return done;
    }

    std::string _path;
    bool _set = false;
    std::string _failure;
};

bool holdsText(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

class HeldFilesSessionTest : public HandOverSessionTest {
protected:
    std::string keptFolder() const { return home.dataHome() + "/Tarnwick/AppSupport/Handed Over"; }

    // The folders of the files kept, one each.
    std::vector<std::string> keptFiles() const
    {
        std::vector<std::string> folders;
        std::error_code ec;
        for (fs::directory_iterator entry(keptFolder(), ec), end; !ec && entry != end; entry.increment(ec))
            folders.push_back(entry->path().string());
        return folders;
    }

    // The copy in a kept file's folder ("file", with the extension given); empty when there is none.
    static std::string copyIn(const std::string& folder)
    {
        std::error_code ec;
        for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec))
            if (entry->path().stem() == "file" && entry->is_regular_file(ec)) return entry->path().string();
        return {};
    }

    // The stored maps that are the outline's: its central topic and "First", nothing else.
    std::vector<StoredMap> mapsOfOutline(const std::string& topic) const
    {
        std::vector<StoredMap> found;
        const std::set<std::string> outline = {topic, "First"};
        for (const StoredMap& map : maps()) {
            const std::vector<std::string> topics = readMapTopics(home, map.id).value_or(std::vector<std::string>{});
            if (std::set<std::string>(topics.begin(), topics.end()) == outline && topics.size() == outline.size())
                found.push_back(map);
        }
        return found;
    }

    // A program of the home, with the map it shows first.
    std::unique_ptr<RunningApplication> start(const std::vector<std::string>& files = {})
    {
        return std::make_unique<RunningApplication>(home, *bus, std::vector<std::string>{QuietSeconds}, files);
    }

    // The labels of the first alert shown that has one holding the text; nothing while none does.
    static std::optional<std::vector<std::string>> alertWith(RunningApplication& application, const std::string& text)
    {
        for (const Element& alert : application.findAll(ATSPI_ROLE_ALERT))
            if (std::vector<std::string> labels = labelsIn(alert); holdsText(labels, text)) return labels;
        return std::nullopt;
    }

    // What the program shows and said, for a failure's message.
    static std::string shown(RunningApplication& application)
    {
        std::string text = "maps shown:";
        for (const Element& canvas : application.findAll(ATSPI_ROLE_DRAWING_AREA)) text += " [" + canvas.name + "]";
        text += "; topic fields open: " + std::to_string(application.findAll(ATSPI_ROLE_TEXT).size()) + "; alerts:";
        for (const Element& alert : application.findAll(ATSPI_ROLE_ALERT))
            text += " " + ::testing::PrintToString(labelsIn(alert));
        return text + "\n" + application.log();
    }

    // Clicks OK on the alert that says the text, once it shows, and waits until it is gone.
    static ::testing::AssertionResult answerAlert(RunningApplication& application, const std::string& text)
    {
        if (auto up = eventually([&] { return alertWith(application, text).has_value(); }, text); !up)
            return up << "\n" << application.log();
        if (auto clicked = application.click(ATSPI_ROLE_PUSH_BUTTON, "OK"); !clicked) return clicked;
        return eventually([&] { return !alertWith(application, text); }, "the alert to go");
    }

    static ::testing::AssertionResult killed(RunningApplication& application)
    {
        application.sendSignal(SIGKILL);
        if (application.waitForExit() == 128 + SIGKILL) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the program did not end by the kill:\n" << application.log();
    }
};

// One failure at a time, each left behind by a program and opened by the next start, which is the
// program the next row fails in. The data folder lies on a small file system of the test's own
// that the full disk's row fills.
TEST_F(HeldFilesSessionTest, AKeptFileWhoseOpeningFailedOrWhoseRecordIsDamagedOpensOnceAtTheNextStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a full disk (a file system mounted for the test) and a map file that cannot be "
                        "written (the immutable flag) both take the administrator";
    const PrivateMounts mounts;
    if (!mounts.failure().empty()) GTEST_SKIP() << "no mount namespace of the test's own: " << mounts.failure();
    SmallFileSystem disk(home.dataHome(), "4m");
    if (!disk.mounted()) GTEST_SKIP() << "no small file system could be mounted over the data folder";
    {
        const std::string probe = home.dataHome() + "/unchangeable";
        writeTestFile(probe, "");
        UnchangeableFile unchangeable(probe);
        if (!unchangeable.isSet())
            GTEST_SKIP() << "the data folder's file system keeps no file from being written: "
                         << unchangeable.failure();
        unchangeable.letGo();
        fs::remove(probe);
    }

    using Leave = std::function<void(RunningApplication&, const std::string& title, const std::string& file)>;
    // A typed topic holds the file; the program is killed before the user's pause.
    const auto killedWithRecord = [&](std::function<void(const std::string& record)> damage) -> Leave {
        return [this, damage](RunningApplication& application, const std::string& title, const std::string& file) {
            ASSERT_TRUE(beginChildTopic(application, title, "Typing"));
            ASSERT_TRUE(handOver({file}));
            fs::remove(file);
            ASSERT_TRUE(killed(application));
            ASSERT_TRUE(mapsOfOutline(fs::path(file).stem()).empty()) << "opened before the kill";
            const std::vector<std::string> kept = keptFiles();
            ASSERT_EQ(kept.size(), 1u);
            ASSERT_FALSE(copyIn(kept.front()).empty()) << "the copy stays";
            damage(kept.front() + "/record.plist");
        };
    };
    struct Row {
        const char* what;
        // The outline's central topic and its file's name.
        const char* topic;
        // From the program showing the map of that title: the file is handed over and left kept, and
        // the program ends.
        Leave leave;
    };
    const Row rows[] = {
        {"Cancel on the question about the open map, which cannot be saved", "held",
         [&](RunningApplication& application, const std::string& title, const std::string& file) {
             ASSERT_TRUE(beginChildTopic(application, title, "Unsaved"));
             ASSERT_TRUE(handOver({file}));
             fs::remove(file);
             UnchangeableFile map(home.mapFile(storedId(title)));
             ASSERT_TRUE(map.isSet()) << map.failure();
             ASSERT_TRUE(application.pressKeys(title, {"Return"}));
             // The file's turn comes at the pause: leaving the map asks what to do with its edit.
             const std::string notSaved = "The map \u201C" + title + "\u201D could not be saved.";
             ASSERT_TRUE(eventually([&] { return alertWith(application, notSaved).has_value(); }, notSaved))
                 << application.log();
             for (const char* button : {"Try Again", "Discard Changes"})
                 EXPECT_TRUE(application.find(ATSPI_ROLE_PUSH_BUTTON, button)) << button;
             ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, "Cancel"));
             EXPECT_TRUE(application.waitForNotice("\u201Cheld.opml\u201D waits: the open map could not be saved, "
                                                   "and you kept it. The file opens once that map is saved, or "
                                                   "at the next start."))
                 << application.log();
             EXPECT_TRUE(application.findAll(ATSPI_ROLE_ALERT).empty()) << "no alert follows the user's own Cancel";
             const std::vector<std::string> kept = keptFiles();
             ASSERT_EQ(kept.size(), 1u);
             EXPECT_FALSE(copyIn(kept.front()).empty()) << "the copy stays";

             // The quit asks about the map again; the user lets its edit go.
             ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"})) << shown(application);
             ASSERT_TRUE(application.click(ATSPI_ROLE_PUSH_BUTTON, "Quit Without Saving"));
             ASSERT_EQ(application.waitForExit(), 0) << application.log();
             EXPECT_NE(application.log().find(KeptForNextStart), std::string::npos) << application.log();
             EXPECT_NE(application.log().find("held.opml"), std::string::npos) << application.log();
             EXPECT_TRUE(mapsOfOutline("held").empty()) << "opened before the next start";
             map.letGo();
         }},
        {"an import the full disk refuses", "keptmap",
         [&](RunningApplication& application, const std::string& title, const std::string& file) {
             const std::optional<Element> edit = application.find(ATSPI_ROLE_MENU, "Edit");
             ASSERT_TRUE(edit) << "no Edit menu";
             ASSERT_TRUE(application.click(*edit));
             ASSERT_TRUE(application.waitFor(ATSPI_ROLE_MENU_ITEM, "Delete")) << "the menu open";
             ASSERT_TRUE(handOver({file}));
             fs::remove(file);
             ASSERT_TRUE(disk.fill());
             ASSERT_TRUE(application.pressKeys(title, {"Escape"}));
             const std::string notImported = "\u201Ckeptmap.opml\u201D could not be imported.";
             std::optional<std::vector<std::string>> texts;
             ASSERT_TRUE(
                 eventually([&] { return (texts = alertWith(application, notImported)).has_value(); }, notImported))
                 << application.log();
             EXPECT_TRUE(holdsText(*texts, "No space left on device.")) << ::testing::PrintToString(*texts);
             EXPECT_TRUE(
                 holdsText(*texts, "Tarnwick keeps the file and tries again in a while, and at its next start."))
                 << ::testing::PrintToString(*texts);
             ASSERT_TRUE(answerAlert(application, notImported));
             const std::vector<std::string> kept = keptFiles();
             ASSERT_EQ(kept.size(), 1u);
             EXPECT_FALSE(copyIn(kept.front()).empty()) << "the copy stays";
             disk.freeSpace();
             ASSERT_TRUE(application.pressKeys(title, {"ctrl+q"}));
             ASSERT_EQ(application.waitForExit(), 0) << application.log();
         }},
        {"a record cut short", "cutshort",
         killedWithRecord([](const std::string& record) { fs::resize_file(record, fs::file_size(record) / 2); })},
        {"a record emptied", "emptied",
         killedWithRecord([](const std::string& record) { fs::resize_file(record, 0); })},
    };

    std::unique_ptr<RunningApplication> application = start();
    ASSERT_TRUE(application->waitForWindow(WelcomeTitle)) << application->log();
    ASSERT_TRUE(
        eventually([&] { return fs::exists(home.mapFile(storedId(WelcomeTitle))); }, "the getting-started map stored"));
    std::string title = WelcomeTitle;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file = home.file(std::string(row.topic) + ".opml");
        writeTestFile(file, outlineDocument(row.topic));
        ASSERT_NO_FATAL_FAILURE(row.leave(*application, title, file));

        application.reset();
        application = start();
        std::vector<StoredMap> stored;
        ASSERT_TRUE(eventually([&] { return (stored = mapsOfOutline(row.topic)).size() == 1 && keptFiles().empty(); },
                               "the map stored and its copy let go", OpenedByTheNextStart))
            << ::testing::PrintToString(keptFiles()) << "\n"
            << shown(*application);
        // Once, whatever comes after.
        title = stored.front().name;
        ASSERT_TRUE(application->waitForWindow(title));
        EXPECT_EQ(mapsOfOutline(row.topic).size(), 1u);
    }
    ASSERT_TRUE(application->pressKeys(title, {"ctrl+q"}));
    EXPECT_EQ(application->waitForExit(), 0) << application->log();
}

// The files of one start, kept and then killed with the program, keep their order and come before
// the file the next start is given: the store's index lists the maps it took in the order they
// were stored, and the window ends on the file just given.
TEST_F(HeldFilesSessionTest, KeptFilesOpenInTheOrderGivenBeforeTheFileTheNextStartIsGiven)
{
    const std::vector<std::string> titles = {"Held A", "Held B", "Held C", "Held D", "Held E", "Held F", "Newermap"};
    std::vector<std::string> files;
    for (const std::string& title : titles) {
        files.push_back(home.file(title + ".opml"));
        writeTestFile(files.back(), outlineDocument(title));
    }
    const std::vector<std::string> kept(files.begin(), files.end() - 1);
    {
        std::unique_ptr<RunningApplication> application = start();
        ASSERT_TRUE(application->waitForWindow(WelcomeTitle)) << application->log();
        ASSERT_TRUE(beginChildTopic(*application, WelcomeTitle, "Typing"));
        ASSERT_TRUE(handOver(kept));
        for (const std::string& file : kept) fs::remove(file);
        ASSERT_TRUE(killed(*application));
    }
    std::unique_ptr<RunningApplication> application = start({files.back()});
    ASSERT_TRUE(eventually(
        [&] {
            return keptFiles().empty() && std::all_of(titles.begin(), titles.end(), [&](const std::string& title) {
                       return mapsNamed(title) == 1;
                   });
        },
        "all stored, nothing kept", OpenedByTheNextStart))
        << application->log();
    std::vector<std::string> order;
    for (const StoredMap& map : maps())
        if (std::find(titles.begin(), titles.end(), map.name) != titles.end()) order.push_back(map.name);
    EXPECT_EQ(order, titles);
    // Nothing waits any more: what the window shows now stays.
    EXPECT_TRUE(application->hasWindow("Newermap"));
    EXPECT_FALSE(application->hasWindow("Held F"));
    ASSERT_TRUE(application->pressKeys("Newermap", {"ctrl+q"}));
    EXPECT_EQ(application->waitForExit(), 0) << application->log();
}

// What no import takes is the start's to hear, with the import's reason, whether the user in the
// running window is busy (the file would have waited) or not; nothing of it is kept.
TEST_F(HeldFilesSessionTest, AStartGivenWhatNoImportTakesIsToldWhyAndNothingIsKept)
{
    const std::string broken = home.file("broken.mm");
    writeTestFile(broken, "this is no map");
    const std::string pipe = home.file("pipe.opml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    const std::string folder = home.file("notes.opml");
    fs::create_directories(folder);
    struct Row {
        const char* what;
        std::string path;
        // Part of the import's reason.
        const char* reason;
    };
    const Row rows[] = {
        {"no map inside", broken, "The file is not a map in a format that can be imported."},
        {"a named pipe", pipe, "named pipe"},
        {"a folder", folder, "Is a directory."},
    };

    std::unique_ptr<RunningApplication> application = start();
    ASSERT_TRUE(application->waitForWindow(WelcomeTitle)) << application->log();
    for (const bool busy : {true, false}) {
        SCOPED_TRACE(busy ? "typing" : "idle");
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            if (busy) {
                ASSERT_TRUE(beginChildTopic(*application, WelcomeTitle, "Typing")) << shown(*application);
            }
            std::string log;
            EXPECT_TRUE(handOver({row.path}, 3, &log)) << shown(*application);
            EXPECT_NE(log.find(row.reason), std::string::npos) << log;
            EXPECT_NE(log.find("Not opened:"), std::string::npos) << log;
            EXPECT_EQ(log.find("No such file or directory"), std::string::npos) << log;
            EXPECT_TRUE(keptFiles().empty()) << ::testing::PrintToString(keptFiles());
            // The typed topic stays selected: the next row's Tab begins its child.
            if (busy) {
                ASSERT_TRUE(application->pressKeys(WelcomeTitle, {"Return"}));
            }
            // The window says it too, once the user pauses.
            ASSERT_TRUE(answerAlert(
                *application, "\u201C" + fs::path(row.path).filename().string() + "\u201D could not be imported."));
        }
    }
    EXPECT_TRUE(keptFiles().empty()) << ::testing::PrintToString(keptFiles());
    ASSERT_TRUE(application->pressKeys(WelcomeTitle, {"ctrl+q"}));
    EXPECT_EQ(application->waitForExit(), 0) << application->log();
}

} // namespace

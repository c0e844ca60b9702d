// A file handed over that waits to be opened is kept in the program's own folder before whoever
// handed it over is answered: removing the original loses nothing, and what a run did not open,
// the next one finds, in the order it was given, across restarts of the machine. What cannot be
// kept (gone, a folder, a pipe or a device, too large or no map for any import, a full disk or a
// folder that cannot be made) is refused with why, leaving nothing behind; a record damaged after
// it was written keeps its copy, and a record leading out of its folder leads nowhere. A file
// whose opening ended the program twice is set aside under its name instead of opened again.

#include "Editor/HeldFileStore.h"

#include "formats/MindMapConverter.h"
#include "formats/MindMapFile.h"
#include "formats/TwkxMindMapReader.h"
#include "platform/Localizer.h"
#include "platform/PropertyList.h"
#include "platform/TextMeasurer.h"
#include "store/MindMapImporter.h"
#include "support/FakeTextMeasurer.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HeldFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The main thread's check reads a copy as the import does.
        registerNativeFormat();
        registerForeignFormats();
        TextMeasurer::setShared(&measurer);
    }
    void TearDown() override { TextMeasurer::setShared(nullptr); }

    std::string keptFolder() const { return home.file("Handed Over"); }
    std::string setAsideFolder() const { return home.file("Handed Over, Set Aside"); }

    // An entry as a run before this one left it.
    void entry(const std::string& name, const std::optional<std::string>& record, const std::string& copy = "file")
    {
        const std::string folder = keptFolder() + "/" + name;
        fs::create_directories(folder);
        if (!copy.empty()) writeTestFile(folder + "/" + copy, "<opml/>");
        if (record) writeTestFile(folder + "/record.plist", *record);
    }
    static std::string plist(PropertyList::Dictionary record)
    {
        const PropertyList::Data data = PropertyList(std::move(record)).toData();
        return std::string(data.begin(), data.end());
    }

    // What the folder holds, each entry's folder once.
    size_t entries() const
    {
        std::error_code ec;
        size_t count = 0;
        for (fs::directory_iterator it(keptFolder(), ec), end; !ec && it != end; it.increment(ec)) ++count;
        return count;
    }

    HeldFileStore::File given(const std::string& name, const std::string& contents, int64_t givenAt = 1)
    {
        const std::string path = outside.file(name);
        writeTestFile(path, contents);
        return {path, path, {}, givenAt};
    }

    TempDir home;
    TempDir outside;
    FakeTextMeasurer measurer;
};

std::string errorText(const Error& error)
{
    return error.localizedDescription + "\n" + error.failureReason;
}

} // namespace

TEST_F(HeldFileStoreTest, AKeptFileOutlivesItsOriginalAndTheRunThatKeptIt)
{
    const std::string outline = "<opml version=\"2.0\"><body><outline text=\"Kept\"/></body></opml>";
    // A name as long as a file's name may be, in several scripts.
    std::string longName;
    while (longName.size() < 248) longName += "é";
    longName += ".opml";
    ASSERT_EQ(longName.size(), 253u);
    std::vector<HeldFileStore::File> files{given("second.opml", outline, 20), given(longName, outline, 10),
                                           given("third.mm", "<map><node TEXT=\"M\"/></map>", 20)};
    files[0].mapGuid = "AAAAAAAAAAAAAAAAAAAAAAAA";
    {
        HeldFileStore store(keptFolder());
        for (HeldFileStore::File& file : files) {
            Error error;
            const std::string contents = readTestFile(file.path);
            ASSERT_TRUE(store.keep(file, true, &error)) << error.failureReason;
            EXPECT_EQ(fs::path(file.readFrom).parent_path(), fs::path(file.keptIn));
            // Gone from where it was handed over from, as a browser's temporary copy goes.
            fs::remove(file.path);
            EXPECT_EQ(readTestFile(file.readFrom), contents);
        }
    }

    HeldFileStore next(keptFolder());
    std::vector<HeldFileStore::File> recovered = next.recover().files;
    ASSERT_EQ(recovered.size(), 3u);
    // By when they were given; of one moment, stably.
    EXPECT_EQ(fs::path(recovered[0].path).filename(), longName);
    for (const HeldFileStore::File& file : recovered) {
        EXPECT_TRUE(file.recovered);
        EXPECT_FALSE(fs::exists(file.path)) << "the original stays gone";
        EXPECT_FALSE(readTestFile(file.readFrom).empty()) << file.path;
        EXPECT_EQ(fs::path(file.keptIn).parent_path(), fs::path(keptFolder()));
    }
    EXPECT_EQ(readTestFile(recovered[0].readFrom), outline);
    const auto second = std::find_if(recovered.begin(), recovered.end(),
                                     [](const auto& file) { return file.path.ends_with("second.opml"); });
    ASSERT_NE(second, recovered.end());
    EXPECT_EQ(second->mapGuid, "AAAAAAAAAAAAAAAAAAAAAAAA");
    EXPECT_EQ(second->givenAt, 20);

    // Opened: its folder goes, and the next run finds only the others.
    next.release(recovered[0]);
    EXPECT_EQ(HeldFileStore(keptFolder()).recover().files.size(), 2u);
    // A map of the store is the store's: only its path is kept, and read from there.
    HeldFileStore::File stored = given("AAAAAAAAAAAAAAAAAAAAAAAA.twkx", "<tarnwick-mindmaps/>");
    ASSERT_TRUE(next.keep(stored, false));
    EXPECT_EQ(stored.readFrom, stored.path);
    EXPECT_EQ(HeldFileStore(keptFolder()).recover().files.size(), 3u);
}

TEST_F(HeldFileStoreTest, AFileThatCannotBeKeptIsRefusedWithWhyAndLeavesNothing)
{
    struct Case {
        const char* what;
        std::function<HeldFileStore::File()> file;
        bool copy;
        // What the error says, in its description or its reason.
        std::string says;
        // The program's own folder, where it is not the usual one.
        std::string folder;
    };
    const auto tooLarge = [&] {
        HeldFileStore::File file = given("huge.mm", "");
        EXPECT_TRUE(makeSparseFile(file.path, MaximumMindMapFileSize + 1));
        return file;
    };
    const auto pipe = [&] {
        const std::string path = outside.file("pipe.opml");
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        return HeldFileStore::File(path, "");
    };
    const std::string plainFile = home.file("plain file");
    writeTestFile(plainFile, "in the way");
    const Case cases[] = {
        {"gone before it was kept",
         [&] { return HeldFileStore::File(outside.file("gone.opml"), ""); },
         true,
         "“gone.opml” could not be imported",
         {}},
        {"a folder",
         [&] {
             fs::create_directories(outside.file("folder.opml"));
             return HeldFileStore::File(outside.file("folder.opml"), "");
         },
         true,
         "directory",
         {}},
        {"a named pipe, never waited on", pipe, true, "named pipe", {}},
        {"a device", [] { return HeldFileStore::File("/dev/zero", ""); }, true, "character device", {}},
        {"a store map gone", [&] { return HeldFileStore::File(outside.file("B.twkx"), ""); }, false, "B.twkx", {}},
        {"larger than any import takes", tooLarge, true, "huge.mm", {}},
        {"no map",
         [&] { return given("garbage.mm", "\x01\x02 no map"); },
         true,
         localized("map_import_unknown_format_reason"),
         {}},
        {"OPML without its body",
         [&] { return given("nobody.opml", "<opml version=\"2.0\"><head/></opml>"); },
         true,
         localizedFormat("map_import_foreign_root_reason", {"opml"}),
         {}},
        {"a relative path", [&] { return HeldFileStore::File("relative.opml", ""); }, true, "", {}},
        {"the program's folder is a file", [&] { return given("fine.opml", "<opml><body/></opml>"); }, true,
         localizedFormat("handover_keep_failed_reason", {plainFile, "Not a directory"}), plainFile},
        {"the program's folder is below a file", [&] { return given("fine.opml", "<opml><body/></opml>"); }, true,
         localizedFormat("handover_keep_failed", {"fine.opml"}), plainFile + "/Handed Over"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFileStore store(c.folder.empty() ? keptFolder() : c.folder);
        HeldFileStore::File file = c.file();
        Error error;
        EXPECT_FALSE(store.keep(file, c.copy, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_NE(errorText(error).find(c.says), std::string::npos) << errorText(error);
        EXPECT_TRUE(file.keptIn.empty());
        EXPECT_EQ(entries(), 0u);
        // The file's content is at fault, or the program's folder: never both.
        EXPECT_EQ(error.domain == TarnwickErrorDomain && error.code == HeldFileStore::KeepFailedErrorCode,
                  !c.folder.empty());
    }
    EXPECT_EQ(readTestFile(plainFile), "in the way");
    HeldFileStore store(keptFolder());

    // A full disk: the copy cannot be written.
    const std::string bigOutline = "<opml><body><outline text=\"" + std::string(4096, 'x') + "\"/></body></opml>";
    HeldFileStore::File big = given("big.opml", bigOutline);
    Error full;
    {
        ScopedFileSizeLimit limit(10);
        EXPECT_FALSE(store.keep(big, true, &full));
    }
    EXPECT_FALSE(full.isEmpty());
    EXPECT_EQ(full.localizedDescription, localizedFormat("handover_keep_failed", {"big.opml"}));
    EXPECT_NE(full.failureReason.find(keptFolder()), std::string::npos) << full.failureReason;
    EXPECT_FALSE(MindMapImporter::refusesContent(full));
    EXPECT_EQ(entries(), 0u) << "nothing half kept";
    EXPECT_EQ(readTestFile(big.path), bigOutline) << "the original is untouched";
    // Nowhere to keep anything: nothing is promised.
    HeldFileStore::File file = given("any.opml", "x");
    EXPECT_FALSE(HeldFileStore({}).keep(file, true));

    // What only a map read tells is kept, and told on the main thread before it counts as taken.
    HeldFileStore::File text = given("list.TXT", "Shopping\n\tBread");
    HeldFileStore::File older = given("older", "bplist00 but no more");
    for (HeldFileStore::File* kept : {&text, &older}) {
        ASSERT_TRUE(store.keep(*kept, true)) << kept->path;
        EXPECT_TRUE(kept->checkOnMainThread);
    }
    EXPECT_EQ(fs::path(text.readFrom).filename(), "file.TXT") << "a lost record still leaves a text";
    EXPECT_TRUE(store.checkKept(text));
    Error refused;
    EXPECT_FALSE(store.checkKept(older, &refused));
    EXPECT_EQ(refused.localizedDescription, localizedFormat("map_import_file_error", {"older"}));
    EXPECT_TRUE(MindMapImporter::refusesContent(refused));
}

TEST_F(HeldFileStoreTest, ADamagedRecordKeepsItsCopyAndOneLeadingOutLeadsNowhere)
{
    HeldFileStore store(keptFolder());
    HeldFileStore::File good = given("good.opml", "<opml><body/></opml>", 5);
    ASSERT_TRUE(store.keep(good, true));
    const std::string whole = readTestFile(good.keptIn + "/record.plist");
    const std::string guidNamed = "0123456789ABCDEF01234567";
    enum Outcome { Recovered, CopyAlone, Removed };
    const struct {
        const char* name;
        std::optional<std::string> record;
        std::string copy;
        Outcome outcome;
    } cases[] = {
        {"unfinished", std::nullopt, "file", Removed},
        {"cut in half", whole.substr(0, whole.size() / 2), "file", CopyAlone},
        {"emptied", "", "file", CopyAlone},
        {"garbage", "\x01\x02not a property list", "file.opml", CopyAlone},
        {"array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", "file", CopyAlone},
        {"no path", plist({{"copied", true}}), "file", CopyAlone},
        {"climbs out", plist({{"path", "/tmp/.."}, {"copied", true}}), "file", CopyAlone},
        {"relative", plist({{"path", "../../x.opml"}, {"copied", true}}), "file", CopyAlone},
        {guidNamed.c_str(), "garbage", "file", CopyAlone},
        {"damaged without a copy", "garbage", "", Removed},
        {"copy missing", plist({{"path", "/tmp/x.opml"}, {"copied", true}}), "", Removed},
        {"copy named out of the folder",
         plist({{"path", "/tmp/y.opml"}, {"copied", true}, {"copy-name", "../../y.opml"}}), "", Removed},
        {"a bad map GUID", plist({{"path", "/elsewhere/x.opml"}, {"map-guid", "../../etc"}, {"copied", true}}), "file",
         Recovered},
    };
    for (const auto& c : cases) entry(c.name, c.record, c.copy);
    writeTestFile(keptFolder() + "/stray file", "not a folder");

    const std::vector<HeldFileStore::File> recovered = store.recover().files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = keptFolder() + "/" + c.name;
        const auto found = std::find_if(recovered.begin(), recovered.end(),
                                        [&](const HeldFileStore::File& file) { return file.keptIn == folder; });
        EXPECT_EQ(found != recovered.end(), c.outcome != Removed);
        EXPECT_EQ(fs::exists(folder), c.outcome != Removed);
        if (found == recovered.end()) continue;
        EXPECT_EQ(found->damagedRecord, c.outcome == CopyAlone);
        EXPECT_EQ(found->readFrom, folder + "/" + c.copy) << "read from inside its folder";
        if (c.outcome == CopyAlone) {
            EXPECT_EQ(found->path, found->readFrom);
            EXPECT_EQ(found->name, localized("handover_name_lost"));
        }
    }
    const auto named = [&](const std::string& name) {
        return *std::find_if(recovered.begin(), recovered.end(),
                             [&](const auto& file) { return file.keptIn == keptFolder() + "/" + name; });
    };
    EXPECT_EQ(named(guidNamed).mapGuid, guidNamed) << "imported again, its map is found";
    EXPECT_EQ(named("a bad map GUID").path, "/elsewhere/x.opml");
    EXPECT_EQ(named("a bad map GUID").mapGuid, "") << "a GUID that cannot name a map is dropped";
    // Records of this version, with what they say of when, come after those that say nothing.
    ASSERT_FALSE(recovered.empty());
    EXPECT_EQ(recovered.back().path, good.path);
    // The stray file is no entry of ours and stays.
    EXPECT_TRUE(fs::exists(keptFolder() + "/stray file"));
    // Releasing never reaches outside the folder.
    HeldFileStore::File outsider = recovered.back();
    outsider.keptIn = outside.path();
    store.release(outsider);
    EXPECT_TRUE(fs::exists(outside.path()));

    // Opened and ended by a kill, a copy alone keeps what little is known of it.
    HeldFileStore::File alone = named("garbage");
    ASSERT_TRUE(store.noteOpening(alone));
    const HeldFileStore::File again = named("garbage");
    const std::vector<HeldFileStore::File> next = store.recover().files;
    const auto stillAlone =
        std::find_if(next.begin(), next.end(), [&](const auto& f) { return f.keptIn == again.keptIn; });
    ASSERT_NE(stillAlone, next.end());
    EXPECT_TRUE(stillAlone->damagedRecord);
    EXPECT_EQ(stillAlone->readFrom, again.readFrom);
    EXPECT_EQ(stillAlone->unendedOpenings, 1);
}

TEST_F(HeldFileStoreTest, FilesAreRecoveredInTheOrderGivenAcrossRestartsOfTheMachine)
{
    HeldFileStore store(keptFolder());
    // A start of an earlier boot gave two files; after a restart, one start gave six at once, on a
    // boot clock that began again. An earlier version's record says nothing of boots.
    struct Given {
        std::string name;
        std::string bootId;
        int64_t givenAt;
        int64_t givenAtWall;
        int place;
    };
    std::vector<Given> order = {{"older version.opml", "", 900, 0, 0},
                                {"before restart 1.opml", "boot-b", 5000, 1000000, 0},
                                {"before restart 2.opml", "boot-b", 6000, 1001000, 0}};
    for (int place = 0; place < 6; ++place)
        order.push_back({"after restart " + std::to_string(place) + ".opml", "boot-a", 100, 2000000, place});
    for (size_t i = 0; i < order.size(); ++i) {
        const Given& g = order[i];
        HeldFileStore::File file = given(g.name, "<opml><body/></opml>", g.givenAt);
        file.place = g.place;
        file.bootId = g.bootId.empty() ? "dropped below" : g.bootId;
        file.givenAtWall = g.givenAtWall;
        ASSERT_TRUE(store.keep(file, true));
        if (g.bootId.empty()) {
            fs::rename(file.readFrom, file.keptIn + "/file");
            writeTestFile(file.keptIn + "/record.plist",
                          plist({{"path", file.path}, {"given-at", g.givenAt}, {"copied", true}}));
        }
        // Folder names that sort the other way round.
        fs::rename(file.keptIn, keptFolder() + "/" + std::string(1, char('Z' - i)));
    }
    const std::vector<HeldFileStore::File> recovered = store.recover().files;
    ASSERT_EQ(recovered.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(fs::path(recovered[i].path).filename(), order[i].name);
    EXPECT_EQ(recovered[0].readFrom, keptFolder() + "/Z/file") << "an earlier version's copy";
    EXPECT_EQ(recovered[1].bootId, "boot-b");
    EXPECT_EQ(recovered[8].place, 5);
}

TEST_F(HeldFileStoreTest, AFileWhoseOpeningEndedTheProgramTwiceIsSetAsideUnderItsName)
{
    std::string longName;
    while (longName.size() < 248) longName += "é";
    longName += ".opml";
    HeldFileStore store(keptFolder());
    HeldFileStore::File once = given("once.opml", "<opml><body/></opml>", 1);
    HeldFileStore::File twice = given(longName, "<opml><body><outline text=\"T\"/></body></opml>", 2);
    HeldFileStore::File ended = given("ended.opml", "<opml><body/></opml>", 3);
    for (HeldFileStore::File* file : {&once, &twice, &ended}) ASSERT_TRUE(store.keep(*file, true));
    const std::string twiceFolder = twice.keptIn;
    ASSERT_TRUE(store.noteOpening(once));
    ASSERT_TRUE(store.noteOpening(twice));
    ASSERT_TRUE(store.noteOpening(twice));
    ASSERT_TRUE(store.noteOpening(ended));
    ASSERT_TRUE(store.noteOpeningEnded(ended));

    const HeldFileStore::Recovery recovery = HeldFileStore(keptFolder()).recover();
    ASSERT_EQ(recovery.files.size(), 2u);
    EXPECT_EQ(recovery.files[0].path, once.path);
    EXPECT_EQ(recovery.files[0].unendedOpenings, 1);
    EXPECT_EQ(recovery.files[1].unendedOpenings, 0);
    ASSERT_EQ(recovery.setAside.size(), 1u);
    const HeldFileStore::SetAside& aside = recovery.setAside[0];
    EXPECT_EQ(aside.name, twice.name);
    EXPECT_EQ(aside.why, localized("handover_set_aside_ended_twice"));
    EXPECT_EQ(fs::path(aside.where).filename(), longName);
    EXPECT_EQ(fs::path(aside.where).parent_path().parent_path(), fs::path(setAsideFolder()));
    EXPECT_EQ(readTestFile(aside.where), readTestFile(twice.path));
    EXPECT_FALSE(fs::exists(twiceFolder));

    // A copy no import takes any more, whose record was lost: under the copy's own name.
    entry("lost", "garbage", "file.opml");
    HeldFileStore::File lost = store.recover().files.front();
    ASSERT_TRUE(lost.damagedRecord);
    const std::string where = store.setAside(lost);
    EXPECT_EQ(fs::path(where).filename(), "file.opml");
    EXPECT_EQ(readTestFile(where), "<opml/>");
    EXPECT_FALSE(fs::exists(keptFolder() + "/lost"));
    // Set aside from a folder not its own, nothing moves.
    HeldFileStore::File elsewhere = recovery.files[0];
    elsewhere.keptIn = outside.path();
    EXPECT_EQ(store.setAside(elsewhere), "");
    EXPECT_TRUE(fs::exists(recovery.files[0].readFrom));
}

// keep() runs on a thread of its own while the main thread recovers what an earlier run left:
// neither takes the other's entries, and every file kept is found by the next run.
TEST_F(HeldFileStoreTest, FilesAreKeptOnAThreadWhileTheMainThreadRecovers)
{
    HeldFileStore store(keptFolder());
    HeldFileStore::File earlier = given("earlier.opml", "<opml><body/></opml>", 1);
    ASSERT_TRUE(store.keep(earlier, true));
    constexpr int Kept = 8;
    std::vector<HeldFileStore::File> files;
    for (int i = 0; i < Kept; ++i)
        files.push_back(given("kept" + std::to_string(i) + ".mm", "<map><node/></map>", 10 + i));
    int refused = 0;
    std::thread keeping([&] {
        for (HeldFileStore::File& file : files) {
            if (!store.keep(file, true)) ++refused;
        }
    });
    const HeldFileStore::Recovery recovered = store.recover();
    keeping.join();
    EXPECT_EQ(refused, 0);
    ASSERT_FALSE(recovered.files.empty());
    EXPECT_EQ(recovered.files[0].keptIn, earlier.keptIn);
    EXPECT_EQ(HeldFileStore(keptFolder()).recover().files.size(), size_t(Kept + 1));
}

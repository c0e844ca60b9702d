// A file handed over that waits to be opened is kept in the program's own folder before whoever
// handed it over is answered: removing the original loses nothing, and what a run did not open,
// the next one finds, in the order it was given. What cannot be kept (gone, a folder, too large
// for any import, a full disk) is refused with why, leaving nothing behind; a record that is not
// ours, damaged or leading out of its folder, is dropped with its folder and hides no other.

#include "Editor/HeldFileStore.h"

#include "formats/MindMapFile.h"
#include "platform/PropertyList.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HeldFileStoreTest : public ::testing::Test {
protected:
    std::string keptFolder() const { return home.file("Handed Over"); }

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
};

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
        std::function<void()> around;
    };
    const auto tooLarge = [&] {
        HeldFileStore::File file = given("huge.mm", "");
        EXPECT_TRUE(makeSparseFile(file.path, MaximumMindMapFileSize + 1));
        return file;
    };
    const Case cases[] = {
        {"gone before it was kept", [&] { return HeldFileStore::File(outside.file("gone.opml"), ""); }, true, {}},
        {"a folder",
         [&] {
             fs::create_directories(outside.file("folder.opml"));
             return HeldFileStore::File(outside.file("folder.opml"), "");
         },
         true,
         {}},
        {"a store map gone", [&] { return HeldFileStore::File(outside.file("B.twkx"), ""); }, false, {}},
        {"larger than any import takes", tooLarge, true, {}},
        {"a relative path", [&] { return HeldFileStore::File("relative.opml", ""); }, true, {}},
    };
    HeldFileStore store(keptFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldFileStore::File file = c.file();
        Error error;
        EXPECT_FALSE(store.keep(file, c.copy, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(file.keptIn.empty());
        EXPECT_EQ(entries(), 0u);
    }

    // A full disk: the copy cannot be written.
    HeldFileStore::File big = given("big.opml", std::string(4096, 'x'));
    Error full;
    {
        ScopedFileSizeLimit limit(10);
        EXPECT_FALSE(store.keep(big, true, &full));
    }
    EXPECT_FALSE(full.isEmpty());
    EXPECT_EQ(entries(), 0u) << "nothing half kept";
    EXPECT_EQ(readTestFile(big.path), std::string(4096, 'x')) << "the original is untouched";
    // Nowhere to keep anything: nothing is promised.
    HeldFileStore::File file = given("any.opml", "x");
    EXPECT_FALSE(HeldFileStore({}).keep(file, true));
}

TEST_F(HeldFileStoreTest, RecordsThatAreNotOursAreDroppedAndHideNoOther)
{
    HeldFileStore store(keptFolder());
    HeldFileStore::File good = given("good.opml", "<opml/>", 5);
    ASSERT_TRUE(store.keep(good, true));
    const auto entry = [&](const std::string& name, const std::string& record, bool withCopy) {
        const std::string folder = keptFolder() + "/" + name;
        fs::create_directories(folder);
        if (withCopy) writeTestFile(folder + "/file", "<opml/>");
        if (!record.empty()) writeTestFile(folder + "/record.plist", record);
    };
    const auto plist = [](PropertyList::Dictionary record) {
        const PropertyList::Data data = PropertyList(std::move(record)).toData();
        return std::string(data.begin(), data.end());
    };
    // Never finished: the copy alone, no record.
    entry("unfinished", "", true);
    entry("garbage", "\x01\x02not a property list", true);
    entry("array", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", true);
    entry("no path", plist({{"copied", true}}), true);
    entry("copy missing", plist({{"path", "/tmp/x.opml"}, {"copied", true}}), false);
    entry("climbs out", plist({{"path", "/tmp/.."}, {"copied", true}}), true);
    entry("relative", plist({{"path", "../../x.opml"}, {"copied", true}}), true);
    entry("a bad map GUID", plist({{"path", "/elsewhere/x.opml"}, {"map-guid", "../../etc"}, {"copied", true}}), true);
    writeTestFile(keptFolder() + "/stray file", "not a folder");

    const std::vector<HeldFileStore::File> recovered = store.recover().files;
    ASSERT_EQ(recovered.size(), 2u);
    EXPECT_EQ(recovered[0].path, "/elsewhere/x.opml");
    EXPECT_EQ(recovered[0].mapGuid, "") << "a GUID that cannot name a map is dropped";
    EXPECT_EQ(recovered[0].readFrom, keptFolder() + "/a bad map GUID/file");
    EXPECT_EQ(recovered[1].path, good.path);
    // The broken ones went; the stray file is no entry of ours and stays.
    EXPECT_EQ(entries(), 3u);
    // Releasing never reaches outside the folder.
    HeldFileStore::File outsider = recovered[1];
    outsider.keptIn = outside.path();
    store.release(outsider);
    EXPECT_TRUE(fs::exists(outside.path()));
}

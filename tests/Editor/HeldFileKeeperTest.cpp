// Files handed over are kept on a thread of the keeper's own: the caller goes on at once, each
// outcome comes on the main loop in the order asked, and a program that ends while a file is being
// copied finishes that copy (the next start opens it) and begins nothing more.

#include "Editor/HeldFileKeeper.h"

#include "platform/MainLoop.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string outline(const std::string& title)
{
    return "<opml version=\"2.0\"><body><outline text=\"" + title + "\"/></body></opml>";
}

struct Told {
    std::string name;
    bool kept = false;
    std::string keptIn;
};

} // namespace

TEST(HeldFileKeeperTest, EachFileIsToldOnTheMainLoopInTheOrderAskedAndNeverWithinTheCall)
{
    TempDir home;
    TempDir outside;
    // A large one first: the ones after it wait for it, whatever their size.
    std::string large = "<opml version=\"2.0\"><body>";
    while (large.size() < (8u << 20)) large += "<outline text=\"Topic with some words\"/>";
    large += "</body></opml>";
    struct Row {
        std::string name;
        std::string contents;
        bool kept;
    };
    const std::vector<Row> rows = {
        {"large.opml", large, true}, {"small.opml", outline("Small"), true}, {"garbage.mm", "no map at all", false},
        {"gone.opml", "", false},    {"last.opml", outline("Last"), true},
    };
    HeldFileKeeper keeper(HeldFileStore(home.file("Handed Over")));
    std::vector<Told> told;
    for (size_t place = 0; place < rows.size(); ++place) {
        const std::string path = outside.file(rows[place].name);
        if (!rows[place].contents.empty()) writeTestFile(path, rows[place].contents);
        keeper.keep(HeldFileStore::File(path, rows[place].name, {}, 1, int(place)), true,
                    [&](HeldFileStore::File file, bool kept, const Error& error) {
                        told.push_back({file.name, kept, file.keptIn});
                        EXPECT_EQ(kept, error.isEmpty()) << file.name;
                    });
        EXPECT_TRUE(keeper.busy());
    }
    EXPECT_TRUE(told.empty()) << "told within the call, or before the main loop turned";
    ASSERT_TRUE(MainLoop::runUntil([&] { return told.size() == rows.size(); }, 60));
    EXPECT_FALSE(keeper.busy());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(told[i].name, rows[i].name) << "out of order";
        EXPECT_EQ(told[i].kept, rows[i].kept);
        EXPECT_EQ(!told[i].keptIn.empty() && fs::is_directory(told[i].keptIn), rows[i].kept);
    }
}

TEST(HeldFileKeeperTest, StoppingFinishesTheFileBeingCopiedBeginsNothingMoreAndTellsNothing)
{
    TempDir home;
    TempDir outside;
    const std::string folder = home.file("Handed Over");
    int told = 0;
    std::vector<std::string> given;
    {
        HeldFileKeeper keeper{HeldFileStore(folder)};
        for (int place = 0; place < 40; ++place) {
            const std::string name = "file" + std::to_string(place) + ".opml";
            writeTestFile(outside.file(name), outline(name));
            given.push_back(name);
            keeper.keep(HeldFileStore::File(outside.file(name), name, {}, 1, place), true,
                        [&](HeldFileStore::File, bool, const Error&) { ++told; });
        }
        const std::vector<HeldFileStore::File> untold = keeper.stop();
        EXPECT_FALSE(keeper.busy());
        // Those finished are kept whole, the first ones in order; none after a gap.
        for (size_t i = 0; i < untold.size(); ++i) {
            EXPECT_EQ(untold[i].name, given[i]);
            EXPECT_TRUE(fs::exists(fs::path(untold[i].keptIn) / HeldFileStore::RecordName));
        }
        size_t folders = 0;
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++folders;
        EXPECT_EQ(folders, untold.size()) << "a file begun after the stop, or one left half kept";
        keeper.keep(HeldFileStore::File(outside.file(given[0]), given[0], {}, 1, 0), true,
                    [&](HeldFileStore::File, bool, const Error&) { ++told; });
    }
    MainLoop::runFor(0.1);
    EXPECT_EQ(told, 0);
}

// Handed-over files open in the order given, those of an earlier run first; a kept file goes only
// once its map is stored or the user declined it, and every other end of its opening keeps it,
// waiting behind nothing and with everything after it waiting behind it.

#include "Editor/HeldFileQueue.h"

#include "store/MindMapImporter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

namespace {

using QueueClock = HeldFileQueue::Clock;
using Fate = HeldFileQueue::Fate;
using FileOpening = HeldFileQueue::FileOpening;
using Retry = HeldFileQueue::Retry;

HeldFileStore::File file(const std::string& name, int place = 0)
{
    return HeldFileStore::File("/given/" + name, name, {}, 0, place);
}

std::vector<std::string> names(const HeldFileQueue& queue)
{
    std::vector<std::string> names;
    for (const HeldFileQueue::Waiting& waiting : queue.files()) names.push_back(waiting.file.name);
    return names;
}

} // namespace

TEST(HeldFileQueueTest, FilesWaitInTheOrderGivenWithThoseOfAnEarlierRunFirst)
{
    HeldFileQueue queue;
    // Two starts, the later one reaching the program first, its places given out of order; then
    // what an earlier run kept, recovered at this start.
    queue.add(file("later-2", 2), 200);
    queue.add(file("later-1", 1), 200);
    queue.add(file("earlier-0", 0), 100);
    queue.add(file("earlier-1", 1), 100);
    queue.add(file("kept-0"), std::numeric_limits<int64_t>::min());
    queue.add(file("kept-1"), std::numeric_limits<int64_t>::min() + 1);
    // Two of one place keep their order of coming.
    queue.add(file("later-1b", 1), 200);
    EXPECT_EQ(
        names(queue),
        (std::vector<std::string>{"kept-0", "kept-1", "earlier-0", "earlier-1", "later-1", "later-1b", "later-2"}));
}

TEST(HeldFileQueueTest, AFileGoesOnlyOnceItsMapIsStoredOrTheUserDeclinedIt)
{
    const Error full{PosixErrorDomain, ENOSPC, "The file could not be saved.", "No space left on device"};
    const Error noMap = MakeAppError(MindMapImporter::ImportErrorCode, "not imported", "no map");
    // What the opening ended in, and how the program stood.
    struct Given {
        FileOpening opening;
        Error error = {};
        bool ownCopy = true;
        bool quitting = false;
        Retry before = Retry::None;
    };
    const struct {
        const char* what;
        Given given;
        HeldFileQueue::Verdict verdict;
    } rows[] = {
        {"stored", {FileOpening::Stored}, {Fate::Released}},
        {"stored as a quit begins", {FileOpening::Stored, {}, true, true}, {Fate::Released}},
        {"the user's Cancel on a map already stored", {FileOpening::Declined}, {Fate::Released}},
        {"that question closed by a quit", {FileOpening::Declined, {}, true, true}, {Fate::Waits}},
        {"the user kept the map that cannot be saved", {FileOpening::MapKept}, {Fate::Waits, Retry::MapSaved, true}},
        {"the save question closed by a quit", {FileOpening::MapKept, {}, true, true}, {Fate::Waits}},
        {"no document, or another question up", {FileOpening::NotNow}, {Fate::Waits, Retry::Soon}},
        {"a full disk", {FileOpening::Failed, full}, {Fate::Waits, Retry::Failure, true}},
        {"a full disk again", {FileOpening::Failed, full, true, false, Retry::Failure}, {Fate::Waits, Retry::Failure}},
        {"a full disk after the map was kept",
         {FileOpening::Failed, full, true, false, Retry::MapSaved},
         {Fate::Waits, Retry::Failure, true}},
        {"a full disk as a quit begins", {FileOpening::Failed, full, true, true}, {Fate::Waits, Retry::Failure, true}},
        {"no map in the copy", {FileOpening::Failed, noMap}, {Fate::SetAside, Retry::None, true}},
        {"a map of the store's folder, gone", {FileOpening::Failed, full, false}, {Fate::GivenUp, Retry::None, true}},
        {"no map where nothing is the program's",
         {FileOpening::Failed, noMap, false},
         {Fate::GivenUp, Retry::None, true}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HeldFileQueue::Waiting waiting;
        waiting.file = file("held.opml");
        waiting.retry = row.given.before;
        const HeldFileQueue::Verdict verdict =
            HeldFileQueue::judge(waiting, row.given.opening, row.given.error, row.given.ownCopy, row.given.quitting);
        EXPECT_EQ(verdict.fate, row.verdict.fate);
        EXPECT_EQ(verdict.retry, row.verdict.retry);
        EXPECT_EQ(verdict.tell, row.verdict.tell);
    }
}

TEST(HeldFileQueueTest, AFileThatWaitsHoldsThoseAfterItUntilItsTurnAndAtAQuitForTheNextStart)
{
    HeldFileQueue queue;
    queue.add(file("first", 0), 1);
    queue.add(file("second", 1), 1);
    const QueueClock::time_point now = QueueClock::now();
    int saveTries = 0;
    bool saved = false;
    const auto mapSaved = [&] {
        ++saveTries;
        return saved;
    };

    std::optional<HeldFileQueue::Waiting> turn = queue.next(now, false, mapSaved);
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->file.name, "first");
    queue.putBack(std::move(*turn), Retry::MapSaved, now);
    EXPECT_EQ(names(queue), (std::vector<std::string>{"first", "second"}));
    // Before its while is over nothing is tried, not even whether the map can be saved.
    EXPECT_FALSE(queue.next(now + HeldFileQueue::MapSavedRetry / 2, false, mapSaved));
    EXPECT_EQ(saveTries, 0);
    // Then the map still cannot be saved: nothing is asked, and it waits another while.
    const QueueClock::time_point later = now + HeldFileQueue::MapSavedRetry;
    EXPECT_FALSE(queue.next(later, false, mapSaved));
    EXPECT_EQ(saveTries, 1);
    EXPECT_FALSE(queue.next(later + HeldFileQueue::MapSavedRetry / 2, false, mapSaved));
    // A quit leaves both kept, in their order.
    EXPECT_FALSE(queue.next(later + HeldFileQueue::MapSavedRetry * 2, true, mapSaved));
    saved = true;
    turn = queue.next(later + HeldFileQueue::MapSavedRetry, false, mapSaved);
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->file.name, "first");

    // A failure that may pass waits its own while.
    queue.putBack(std::move(*turn), Retry::Failure, later);
    EXPECT_FALSE(queue.next(later + HeldFileQueue::FailureRetry / 2, false, mapSaved));
    turn = queue.next(later + HeldFileQueue::FailureRetry, false, mapSaved);
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->file.name, "first");
    turn = queue.next(later + HeldFileQueue::FailureRetry, false, mapSaved);
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->file.name, "second");
    EXPECT_TRUE(queue.empty());
}

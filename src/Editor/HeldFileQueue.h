#pragma once

#include "Editor/HeldFileStore.h"
#include "Editor/TwkDocumentController.h"
#include "platform/Error.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

// The handed-over files that wait to open (each kept in a HeldFileStore), in the order they were
// given, and what becomes of one after its opening: a kept file goes only once its map is in the
// store or the user declined it; every other end keeps it, waiting for a while or for the map the
// user kept, and at a quit for the next start. The application opens the files and does what it
// is told. Main thread only.
class HeldFileQueue {
public:
    using File = HeldFileStore::File;
    using Clock = std::chrono::steady_clock;
    using FileOpening = TwkDocumentController::FileOpening;

    // Why a file waits past the user's pause: the user kept the open map, which could not be saved
    // (it opens once that map can be saved, which is found without asking); its opening failed
    // for what may pass (a full disk); there was nothing to open it in, or another question was up.
    enum class Retry { None, MapSaved, Failure, Soon };
    static constexpr std::chrono::seconds MapSavedRetry{10};
    static constexpr std::chrono::seconds FailureRetry{30};
    static constexpr std::chrono::seconds SoonRetry{2};

    struct Waiting {
        File file;
        // Where it goes among the others: the time it was given, then its place.
        int64_t order = 0;
        Retry retry = Retry::None;
        Clock::time_point retryAt;
    };

    // In its place: by order, then by place; files of one place keep their order of coming.
    void add(File file, int64_t order);
    bool empty() const { return _files.empty(); }
    const Waiting& front() const { return _files.front(); }
    const std::deque<Waiting>& files() const { return _files; }
    std::deque<Waiting> takeAll() { return std::exchange(_files, {}); }

    // The first file, taken off, when its turn has come: never while it waits past now, never at
    // a quit when it waits at all (the next start tries it again), and not while mapSaved()
    // answers false for one that waits for the map the user kept (looked at again a while later).
    // The files behind a waiting one wait with it: they open in the order given.
    std::optional<Waiting> next(Clock::time_point now, bool atQuit, const std::function<bool()>& mapSaved);

    enum class Fate {
        // Its map is in the store, or the user declined it: its folder goes.
        Released,
        // Nothing of it is the program's to keep (a map of the store's own folder, a copy gone):
        // its folder goes, and its error is said.
        GivenUp,
        // No import takes its content, ever: its copy is set aside and its error said.
        SetAside,
        // Kept, back at the head, to wait as retry says; the files after it wait behind it.
        Waits,
    };
    struct Verdict {
        Fate fate = Fate::Released;
        Retry retry = Retry::None;
        // The user hears of it now (a file that failed again for the same cause is said once).
        bool tell = false;
    };
    // ownCopy: the file is read from the program's own copy, which is still there. quitting: a
    // quit is under way, which may have closed the file's question: no answer of the user's.
    static Verdict judge(const Waiting& waiting, FileOpening opening, const Error& error, bool ownCopy, bool quitting);
    // Back at the head, to wait as retry says from now.
    void putBack(Waiting waiting, Retry retry, Clock::time_point now);

private:
    std::deque<Waiting> _files;
};

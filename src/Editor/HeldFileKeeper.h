#pragma once

#include "Editor/HeldFileStore.h"
#include "platform/Error.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class Timer;

// Keeps handed-over files (HeldFileStore::keep) on a thread of its own, one at a time in the order
// asked, and tells each outcome on the main thread: a file as large as an import takes is copied
// and synced for seconds, and the window draws and takes keys meanwhile. Main thread only, but for
// its own thread.
class HeldFileKeeper {
public:
    // kept: the file is in the store's folder (its fields filled as keep() fills them); else the
    // error says why it is not.
    using Done = std::function<void(HeldFileStore::File file, bool kept, const Error& error)>;

    // pollSeconds: how often the main loop looks for outcomes while a file is being kept.
    explicit HeldFileKeeper(HeldFileStore store, double pollSeconds = 0.02);
    // As stop(), dropping what it answers.
    ~HeldFileKeeper();
    HeldFileKeeper(const HeldFileKeeper&) = delete;
    HeldFileKeeper& operator=(const HeldFileKeeper&) = delete;

    // copy: its bytes, or its path alone (a map of the store's own folder). done runs on the main
    // loop, never within this call.
    void keep(HeldFileStore::File file, bool copy, Done done);
    // Something asked for is not told yet: a file given now comes after it.
    bool busy() const { return !_asked.empty(); }
    // The program ends: the file being copied is finished (a half copy would only be removed at
    // the next start), nothing more is begun, and no outcome is told any more. Answers the files
    // kept and not told, which the next start opens.
    std::vector<HeldFileStore::File> stop();

private:
    struct Job {
        HeldFileStore::File file;
        bool copy = false;
        bool kept = false;
        Error error;
        bool begun = false;
        bool done = false;
    };
    void run();
    void tell();

    HeldFileStore _store;
    double _pollSeconds;
    // Shared with the thread: the jobs in order, each marked done by it.
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _jobs;
    bool _stopping = false;
    std::thread _thread;
    // The main thread's own: what each job's outcome goes to, in the same order.
    std::deque<Done> _asked;
    std::unique_ptr<Timer> _poll;
};

#include "Editor/HeldFileKeeper.h"

#include "platform/MainLoop.h"

#include <utility>

HeldFileKeeper::HeldFileKeeper(HeldFileStore store, double pollSeconds)
    : _store(std::move(store)), _pollSeconds(pollSeconds)
{
}

HeldFileKeeper::~HeldFileKeeper()
{
    stop();
}

void HeldFileKeeper::keep(HeldFileStore::File file, bool copy, Done done)
{
    auto job = std::make_shared<Job>();
    job->file = std::move(file);
    job->copy = copy;
    {
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _jobs.push_back(job);
    }
    _asked.push_back(std::move(done));
    if (!_thread.joinable()) _thread = std::thread([this] { run(); });
    _wake.notify_one();
    if (!_poll || !_poll->isValid()) _poll = Timer::scheduledTimer(_pollSeconds, true, [this] { tell(); });
}

void HeldFileKeeper::run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        std::shared_ptr<Job> next;
        for (const std::shared_ptr<Job>& job : _jobs)
            if (!job->begun) {
                next = job;
                break;
            }
        if (!next) {
            if (_stopping) return;
            _wake.wait(lock);
            continue;
        }
        next->begun = true;
        lock.unlock();
        // Only this thread touches a job until it is marked done.
        Error error;
        next->kept = _store.keep(next->file, next->copy, &error);
        next->error = std::move(error);
        lock.lock();
        next->done = true;
    }
}

void HeldFileKeeper::tell()
{
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(_mutex);
            if (_jobs.empty() || !_jobs.front()->done || _asked.empty()) break;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        Done done = std::move(_asked.front());
        _asked.pop_front();
        // What it does may run a loop of its own (an alert), in which this timer fires again: the
        // next outcome is told there, after this one was taken off.
        done(std::move(job->file), job->kept, job->error);
    }
    if (_asked.empty() && _poll) _poll->invalidate();
}

std::vector<HeldFileStore::File> HeldFileKeeper::stop()
{
    {
        std::lock_guard lock(_mutex);
        if (_stopping && !_thread.joinable()) return {};
        _stopping = true;
        // What is not begun is not begun at all: its start hears that the program went away.
        std::erase_if(_jobs, [](const std::shared_ptr<Job>& job) { return !job->begun; });
    }
    _wake.notify_one();
    if (_thread.joinable()) _thread.join();
    if (_poll) _poll->invalidate();
    std::vector<HeldFileStore::File> untold;
    std::lock_guard lock(_mutex);
    for (const std::shared_ptr<Job>& job : _jobs)
        if (job->done && job->kept) untold.push_back(job->file);
    _jobs.clear();
    _asked.clear();
    return untold;
}

#include "Editor/HeldFileQueue.h"

#include "store/MindMapImporter.h"

#include <algorithm>
#include <utility>

namespace {

HeldFileQueue::Clock::duration waitFor(HeldFileQueue::Retry retry)
{
    switch (retry) {
    case HeldFileQueue::Retry::MapSaved:
        return HeldFileQueue::MapSavedRetry;
    case HeldFileQueue::Retry::Failure:
        return HeldFileQueue::FailureRetry;
    case HeldFileQueue::Retry::Soon:
        return HeldFileQueue::SoonRetry;
    case HeldFileQueue::Retry::None:
        break;
    }
    return {};
}

} // namespace

void HeldFileQueue::add(File file, int64_t order)
{
    Waiting waiting;
    waiting.file = std::move(file);
    waiting.order = order;
    const auto after = std::upper_bound(_files.begin(), _files.end(), waiting, [](const Waiting& a, const Waiting& b) {
        return a.order != b.order ? a.order < b.order : a.file.place < b.file.place;
    });
    _files.insert(after, std::move(waiting));
}

std::optional<HeldFileQueue::Waiting> HeldFileQueue::next(Clock::time_point now, bool atQuit,
                                                          const std::function<bool()>& mapSaved)
{
    if (_files.empty()) return std::nullopt;
    Waiting& first = _files.front();
    if (first.retry != Retry::None) {
        if (atQuit || now < first.retryAt) return std::nullopt;
        if (first.retry == Retry::MapSaved && mapSaved && !mapSaved()) {
            first.retryAt = now + MapSavedRetry;
            return std::nullopt;
        }
    }
    Waiting taken = std::move(first);
    _files.pop_front();
    return taken;
}

HeldFileQueue::Verdict HeldFileQueue::judge(const Waiting& waiting, FileOpening opening, const Error& error,
                                            bool ownCopy, bool quitting)
{
    switch (opening) {
    case FileOpening::Stored:
        return {Fate::Released};
    case FileOpening::Declined:
    case FileOpening::MapKept:
    case FileOpening::NotNow:
        // A quit that closed the question was no answer of the user's: kept for the next start,
        // or asked again if the quit is called off.
        if (quitting) return {Fate::Waits, Retry::None};
        if (opening == FileOpening::Declined) return {Fate::Released};
        if (opening == FileOpening::MapKept) return {Fate::Waits, Retry::MapSaved, true};
        return {Fate::Waits, Retry::Soon};
    case FileOpening::Failed:
        break;
    }
    if (!ownCopy) return {Fate::GivenUp, Retry::None, true};
    if (MindMapImporter::refusesContent(error)) return {Fate::SetAside, Retry::None, true};
    // What failed may pass: said the first time, not at every try after it.
    return {Fate::Waits, Retry::Failure, waiting.retry != Retry::Failure};
}

void HeldFileQueue::putBack(Waiting waiting, Retry retry, Clock::time_point now)
{
    waiting.retry = retry;
    waiting.retryAt = now + waitFor(retry);
    _files.push_front(std::move(waiting));
}

#include "platform/QuietMoment.h"

#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// While the user stays busy (an edit stays open, a dialog up), whether that has ended is looked at
// this often; a key or a click that ends it starts the moment anew anyway.
constexpr double MinimumPollSeconds = 0.25;

} // namespace

QuietMoment::Wait& QuietMoment::Wait::operator=(Wait&& other) noexcept
{
    if (this != &other) {
        cancel();
        _work = std::move(other._work);
    }
    return *this;
}

void QuietMoment::Wait::cancel()
{
    if (!_work) return;
    *_work = nullptr;
    _work.reset();
}

QuietMoment& QuietMoment::shared()
{
    static QuietMoment moment;
    return moment;
}

void QuietMoment::install(Scheduler* scheduler, std::function<bool()> busy)
{
    _arrival.cancel();
    _answerEnds.cancel();
    _answering = false;
    _scheduler = scheduler;
    _busy = scheduler ? std::move(busy) : nullptr;
    _lastInput.reset();
    if (_scheduler && !_waits.empty()) arm();
}

void QuietMoment::setSeconds(double seconds)
{
    _seconds = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void QuietMoment::noteInput()
{
    _answering = false;
    _answerEnds.cancel();
    if (_scheduler) _lastInput = _scheduler->clock().now();
}

void QuietMoment::noteAnswer()
{
    if (!_scheduler) return;
    _answering = true;
    // In every mode: a question the answer brings runs a loop of its own, and is answered anew.
    _answerEnds = _scheduler->performAfterDelay(
        0, [this] { _answering = false; }, CommonRunLoopModes);
}

bool QuietMoment::isQuiet() const
{
    if (!_scheduler) return true;
    if (_scheduler->isHoldingBackDefaultMode()) return false;
    if (_busy && _busy()) return false;
    // Reckoned as arm() reckons the delay, so that the two never disagree by a rounding.
    return !_lastInput || *_lastInput + _seconds <= _scheduler->clock().now();
}

QuietMoment::Wait QuietMoment::performWhenQuiet(std::function<void()> work)
{
    if (!work) return {};
    if (!_scheduler) {
        work();
        return {};
    }
    auto shared = std::make_shared<std::function<void()>>(std::move(work));
    _waits.push_back(shared);
    arm();
    return Wait(std::move(shared));
}

void QuietMoment::arm(double atLeast)
{
    if (!_scheduler || _arriving || _arrival.isPending()) return;
    double delay = atLeast;
    if (_lastInput) delay = std::max(delay, *_lastInput + _seconds - _scheduler->clock().now());
    if (delay == 0 && !isQuiet()) delay = std::max(_seconds, MinimumPollSeconds);
    _arrival = _scheduler->performAfterDelay(delay, [this] { arrive(); });
}

void QuietMoment::arrive()
{
    if (_arriving) return;
    if (!isQuiet()) {
        arm();
        return;
    }
    _arriving = true;
    while (!_waits.empty()) {
        const std::shared_ptr<std::function<void()>> waiting = _waits.front().lock();
        _waits.erase(_waits.begin());
        if (!waiting || !*waiting) continue;
        // Out of the token before it runs: the work may cancel or replace its own wait.
        const std::function<void()> work = std::exchange(*waiting, nullptr);
        work();
        // What it did may have been answered by a key or a click: the next waits for another moment.
        if (!isQuiet()) break;
    }
    _arriving = false;
    std::erase_if(_waits, [](const std::weak_ptr<std::function<void()>>& wait) {
        const auto waiting = wait.lock();
        return !waiting || !*waiting;
    });
    // A work that asked again as it ran waits a little even now: asking at once, and again, would
    // keep the loop from everything else.
    if (!_waits.empty()) arm(MinimumPollSeconds);
}

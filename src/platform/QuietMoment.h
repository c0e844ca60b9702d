#pragma once

#include "platform/Scheduler.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// When the user is at rest: no text typed into the window is open, no dialog is up, no button is
// held and no key or click came for a moment. What the program does of its own (opens a file handed
// over, reads a newer version of the open map, shows a hint or an alert nobody asked for) waits for
// such a moment: the key or click that ended an edit is mostly followed by the next, which must go
// where the user meant it, not into what the program brought up meanwhile. A question that shows of
// its own also lets no key or click answer it for as long again, for those already on their way.
// Main thread only.
class QuietMoment {
public:
    // About a second and a half: what a user typing on leaves between two keys, with room to spare.
    static constexpr double DefaultSeconds = 1.5;

    // A pending call; cancelled when reset, reassigned or destroyed. Keep it as a member of the
    // object the call concerns, so that the call never outlives that object.
    class Wait {
    public:
        Wait() = default;
        Wait(Wait&&) noexcept = default;
        Wait& operator=(Wait&& other) noexcept;
        Wait(const Wait&) = delete;
        Wait& operator=(const Wait&) = delete;
        ~Wait() { cancel(); }

        void cancel();
        bool isPending() const { return _work && *_work; }

    private:
        friend class QuietMoment;
        explicit Wait(std::shared_ptr<std::function<void()>> work) : _work(std::move(work)) {}
        std::shared_ptr<std::function<void()>> _work;
    };

    static QuietMoment& shared();

    // The scheduler the waits run on (its default mode: a drag or a dialog holds them back), and
    // whatever else keeps the user busy (text typed in place, a dialog, a held button). Until one
    // is installed, and after nullptr, every moment is quiet and a new wait runs at once; those
    // already waiting wait for the next installation.
    void install(Scheduler* scheduler, std::function<bool()> busy);
    bool isInstalled() const { return _scheduler != nullptr; }

    // How long no key or click must come; the tests' programs set it.
    void setSeconds(double seconds);
    double seconds() const { return _seconds; }

    // A key or a button went down or up, in any window of the program's.
    void noteInput();
    // When the last one came, on the scheduler's clock.
    std::optional<double> lastInput() const { return _lastInput; }

    bool isQuiet() const;

    // The user answered a question or closed a dialog of the program's: what the answer does (an
    // Overwrite writing the open map's file anew, say) is the user's own doing and acts at once,
    // though the click or key that answered is only a moment old. It holds until the main loop
    // turns again or the next key or click comes; work the program does of its own still waits
    // for the pause.
    void noteAnswer();
    bool isAnswering() const { return _answering; }

    // Runs the work at the next quiet moment, in the order asked; while one runs, the next waits
    // for the moment after (the work may have put a question to the user).
    [[nodiscard]] Wait performWhenQuiet(std::function<void()> work);

private:
    void arm(double atLeast = 0);
    void arrive();

    Scheduler* _scheduler = nullptr;
    std::function<bool()> _busy;
    double _seconds = DefaultSeconds;
    std::optional<double> _lastInput;
    std::vector<std::weak_ptr<std::function<void()>>> _waits;
    ScheduledCall _arrival;
    bool _arriving = false;
    bool _answering = false;
    ScheduledCall _answerEnds;
};

#include "platform/AlertPanel.h"

#include "platform/MainLoop.h"
#include "platform/QuietMoment.h"

#include <deque>
#include <utility>

namespace {

// Without a desktop every question is dismissed: the safe answer.
class DismissingAlertPanel : public AlertPanel {
public:
    Answer runModal(const Request& request) override
    {
        return {Dismissed, request.textField ? request.textField->text : std::string()};
    }
};

AlertPanel* gAlertPanel = nullptr;
AlertPanel::Hold* gInnermostHold = nullptr;
int gUnasked = 0;

AlertPanel& installedPanel()
{
    static DismissingAlertPanel dismissing;
    return gAlertPanel ? *gAlertPanel : dismissing;
}

std::deque<AlertPanel::Request>& heldAlerts()
{
    static std::deque<AlertPanel::Request> alerts;
    return alerts;
}

DelayedPerform& heldAlertsShown()
{
    static DelayedPerform shown;
    return shown;
}

QuietMoment::Wait& heldAlertsQuietlyShown()
{
    static QuietMoment::Wait shown;
    return shown;
}

void showHeldAlerts()
{
    // One at a time: alerts held while one is up (a hold in its loop) follow it.
    static bool showing = false;
    if (showing) return;
    showing = true;
    // They come up of their own, once the user pauses.
    AlertPanel::Unasked unasked;
    while (!gInnermostHold && !heldAlerts().empty()) {
        const AlertPanel::Request request = heldAlerts().front();
        heldAlerts().pop_front();
        installedPanel().runModal(request);
    }
    showing = false;
}

} // namespace

class AlertPanel::Hold::Panel : public AlertPanel {
public:
    Answer runModal(const Request& request) override
    {
        if (request.buttons.size() > 1 || request.textField || request.accessory)
            gInnermostHold->_questions.push_back(request);
        else heldAlerts().push_back(request);
        return {Dismissed, request.textField ? request.textField->text : std::string()};
    }
};

AlertPanel::Hold::Hold() : _outer(gInnermostHold)
{
    gInnermostHold = this;
}

AlertPanel::Hold::~Hold()
{
    gInnermostHold = _outer;
    // Not from whoever let go of the hold: once the main loop gets to them, and the user pauses.
    if (!gInnermostHold && !heldAlerts().empty() && !heldAlertsShown().isPending())
        heldAlertsShown() = performAfterDelay(0, [] {
            if (!heldAlertsQuietlyShown().isPending())
                heldAlertsQuietlyShown() = QuietMoment::shared().performWhenQuiet(showHeldAlerts);
        });
}

AlertPanel::Unasked::Unasked()
{
    ++gUnasked;
}

AlertPanel::Unasked::~Unasked()
{
    --gUnasked;
}

bool AlertPanel::Unasked::active()
{
    return gUnasked > 0;
}

AlertPanel::Unasked::Aside::Aside() : _outer(std::exchange(gUnasked, 0))
{
}

AlertPanel::Unasked::Aside::~Aside()
{
    gUnasked = _outer;
}

void AlertPanel::setShared(AlertPanel* panel)
{
    gAlertPanel = panel;
}

AlertPanel& AlertPanel::shared()
{
    static Hold::Panel holding;
    return gInnermostHold ? holding : installedPanel();
}

#include "platform/gtk/GtkAlertPanel.h"

#include "platform/Clock.h"
#include "platform/Localizer.h"
#include "platform/QuietMoment.h"
#include "platform/TextExcerpt.h"
#include "platform/gtk/BoundedEntry.h"
#include "platform/gtk/GtkModalRun.h"
#include "platform/gtk/LabelledField.h"

#include <gtkmm.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace {

std::map<std::string, GtkAlertPanel::AccessoryFactory>& accessoryFactories()
{
    static std::map<std::string, GtkAlertPanel::AccessoryFactory> factories;
    return factories;
}

Gtk::MessageType messageType(AlertPanel::Style style)
{
    switch (style) {
    case AlertPanel::Style::Informational:
        return Gtk::MESSAGE_INFO;
    case AlertPanel::Style::Critical:
        return Gtk::MESSAGE_ERROR;
    case AlertPanel::Style::Warning:
        break;
    }
    return Gtk::MESSAGE_WARNING;
}

} // namespace

AlertPanel::Answer GtkAlertPanel::runModal(const Request& request)
{
    // Markup off: a map's title in the message must show as typed, angle brackets and all. Each
    // text is laid out in one go, and may quote whatever the user gave.
    Gtk::MessageDialog dialog(TextExcerpt::excerpt(request.messageText, TextExcerpt::Passage), false,
                              messageType(request.style), Gtk::BUTTONS_NONE, true);
    if (!request.informativeText.empty())
        dialog.set_secondary_text(TextExcerpt::excerpt(request.informativeText, TextExcerpt::Passage), false);
    // A path, a link or a name without spaces is one word that a label wrapped at words would lay
    // out on one line, as wide as it is long, pushing the buttons off the screen.
    for (Gtk::Widget* child : dialog.get_message_area()->get_children())
        if (auto* label = dynamic_cast<Gtk::Label*>(child)) label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);

    std::vector<Button> buttons = request.buttons;
    if (buttons.empty()) buttons.push_back({localized("ok_button_title"), "\r"});
    // One the program raised of its own doing has no default: the user may be typing elsewhere,
    // and a Return meant for that would answer it unseen.
    const bool unasked = Unasked::active();
    const Unasked::Aside aside;
    int escapeAnswer = Dismissed;
    Gtk::Button* safeButton = nullptr;
    std::vector<Gtk::Button*> shownButtons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int answer = FirstButtonReturn + static_cast<int>(i);
        shownButtons.push_back(dialog.add_button(buttons[i].title, answer));
        if (buttons[i].keyEquivalent == "\r" && !unasked) dialog.set_default_response(answer);
        if (buttons[i].keyEquivalent == "\033") {
            escapeAnswer = answer;
            safeButton = shownButtons.back();
        }
    }

    Gtk::Entry entry;
    if (request.textField) {
        // A name or a link.
        boundEntry(entry, {EntryBound::LinkCharacters});
        setEntryTextWhole(entry, request.textField->text);
        entry.set_placeholder_text(request.textField->placeholder);
        entry.set_activates_default(true);
        labelFieldByMessage(dialog, entry);
        dialog.get_message_area()->pack_start(entry, Gtk::PACK_SHRINK);
        entry.show();
    }

    // A question that came of its own may meet keys and a click meant for the window beneath,
    // already on their way or typed on before the user has seen it: its buttons stay greyed, and
    // it takes no key, for its first moment on screen (as long as the moment it waited for).
    bool settled = !unasked;
    bool firstButtonEnabled = true;
    const auto showSensitivity = [&shownButtons, &settled, &firstButtonEnabled] {
        for (size_t i = 0; i < shownButtons.size(); ++i)
            shownButtons[i]->set_sensitive(settled && (i > 0 || firstButtonEnabled));
    };
    showSensitivity();

    if (request.accessory) {
        // Wired first, so that the accessory can set the button's state as it is made.
        request.accessory->control->setFirstButtonEnabled = [&firstButtonEnabled, &showSensitivity](bool enabled) {
            firstButtonEnabled = enabled;
            showSensitivity();
        };
        const auto factory = accessoryFactories().find(request.accessory->content);
        if (factory != accessoryFactories().end()) {
            if (Gtk::Widget* content = factory->second(request.accessory->model)) {
                dialog.get_message_area()->pack_start(*content, Gtk::PACK_SHRINK);
                content->show_all();
            }
        }
    }

    // As it shows, GtkDialog gives the keyboard to the default button, else to the first one:
    // Space would press it, and Return too without a default, though the key was meant for the
    // window beneath or the question lay under another program's window. No button holds the
    // keyboard until the user clicks one or moves to it with Tab; Return still presses the
    // default, which no asker makes a destructive answer. A field the user asked for keeps it;
    // nothing does in a question the user did not ask for.
    dialog.signal_show().connect(
        [&dialog, &shownButtons, unasked] {
            const Gtk::Widget* focus = dialog.get_focus();
            if (unasked || std::find(shownButtons.begin(), shownButtons.end(), focus) != shownButtons.end())
                dialog.unset_focus();
        },
        true);
    std::optional<double> onScreenSince;
    sigc::connection settling;
    std::function<void()> settleLater = [&] {
        const double left = *onScreenSince + QuietMoment::shared().seconds() - MonotonicClock::shared().now();
        if (left > 0) {
            settling = Glib::signal_timeout().connect(
                [&] {
                    settleLater();
                    return false;
                },
                unsigned(std::ceil(left * 1000)));
            return;
        }
        settled = true;
        showSensitivity();
    };
    dialog.signal_map_event().connect(
        [&](GdkEventAny*) {
            if (!settled && !onScreenSince) {
                onScreenSince = MonotonicClock::shared().now();
                settleLater();
            }
            return false;
        },
        false);
    dialog.signal_key_press_event().connect(
        [&dialog, safeButton, &settled](GdkEventKey* event) {
            if (!settled) return true;
            // The first move of the keyboard lands on the answer that changes nothing, whichever
            // way it goes: an answer that replaces or deletes is never one key away.
            if (!safeButton || dialog.get_focus()) return false;
            switch (event->keyval) {
            case GDK_KEY_Tab:
            case GDK_KEY_KP_Tab:
            case GDK_KEY_ISO_Left_Tab:
            case GDK_KEY_Left:
            case GDK_KEY_Right:
            case GDK_KEY_Up:
            case GDK_KEY_Down:
            case GDK_KEY_KP_Left:
            case GDK_KEY_KP_Right:
            case GDK_KEY_KP_Up:
            case GDK_KEY_KP_Down:
                safeButton->grab_focus();
                return true;
            default:
                return false;
            }
        },
        false);
    dialog.signal_key_release_event().connect([&settled](GdkEventKey*) { return !settled; }, false);

    const int response = GtkModalRun::run(dialog);
    settling.disconnect();
    if (request.accessory) request.accessory->control->setFirstButtonEnabled = nullptr;
    Answer answer;
    answer.text = request.textField ? std::string(entry.get_text()) : std::string();
    if (response >= FirstButtonReturn && response < FirstButtonReturn + static_cast<int>(buttons.size()))
        answer.button = response;
    else if (response == Gtk::RESPONSE_DELETE_EVENT) answer.button = escapeAnswer;
    return answer;
}

void GtkAlertPanel::registerAccessory(const std::string& name, AccessoryFactory factory)
{
    accessoryFactories()[name] = std::move(factory);
}

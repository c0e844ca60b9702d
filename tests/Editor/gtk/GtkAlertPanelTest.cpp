#include "platform/gtk/GtkAlertPanel.h"
#include "Editor/MailOptionsViewController.h"
#include "Editor/gtk/MailOptionsView.h"
#include "Editor/gtk/TopicLinkDialogs.h"
#include "GtkTestSupport.h"
#include "platform/QuietMoment.h"
#include "support/ActiveWindow.h"
#include "support/KeyboardTyping.h"
#include "support/SyntheticKey.h"

#include <functional>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Plays the user: once the dialog is up, types into its entry (if any) and answers it.
void answerOpenDialog(int response, const std::string& typed)
{
    Glib::signal_timeout().connect_once(
        [response, typed] {
            GList* windows = gtk_window_list_toplevels();
            for (GList* window = windows; window; window = window->next) {
                if (!GTK_IS_MESSAGE_DIALOG(window->data) || !gtk_widget_get_visible(GTK_WIDGET(window->data))) continue;
                auto* dialog = Glib::wrap(GTK_MESSAGE_DIALOG(window->data));
                std::vector<Gtk::Widget*> fields = dialog->get_message_area()->get_children();
                for (Gtk::Widget* field : fields)
                    if (auto* entry = dynamic_cast<Gtk::Entry*>(field)) entry->set_text(typed);
                dialog->response(response);
            }
            g_list_free(windows);
        },
        50);
}

// Once a dialog shows, notes its window title and closes it.
void closeDialogWhenShown(std::string& title)
{
    Glib::signal_idle().connect([&title] {
        GList* windows = gtk_window_list_toplevels();
        bool closed = false;
        for (GList* window = windows; window && !closed; window = window->next) {
            if (!GTK_IS_DIALOG(window->data) || !gtk_widget_get_visible(GTK_WIDGET(window->data))) continue;
            const char* shown = gtk_window_get_title(GTK_WINDOW(window->data));
            title = shown ? shown : "";
            gtk_dialog_response(GTK_DIALOG(window->data), GTK_RESPONSE_DELETE_EVENT);
            closed = true;
        }
        g_list_free(windows);
        return !closed;
    });
}

// Once the alert shows, presses the key on the display's keyboard and answers what the alert
// gave, or StillUp. A key that answers nothing is known to be handled once a Tab after it has
// moved the keyboard on and no button is being pressed. Notes whether a text field had the keyboard as the alert
// showed.
constexpr int StillUp = -1;

// The alert on screen, once it is.
Gtk::MessageDialog* shownAlert()
{
    Gtk::MessageDialog* dialog = nullptr;
    runMainLoopUntil([&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels())
            if (auto* alert = dynamic_cast<Gtk::MessageDialog*>(window); alert && alert->get_mapped()) dialog = alert;
        return dialog != nullptr;
    });
    return dialog;
}

void pressKeyOnceShown(char32_t key, std::optional<int>& response, bool& fieldFocused)
{
    Glib::signal_idle().connect_once([key, &response, &fieldFocused] {
        Gtk::MessageDialog* dialog = shownAlert();
        ASSERT_TRUE(dialog);
        dialog->signal_response().connect([&response](int id) { response = id; });
        const Gtk::Widget* focus = dialog->get_focus();
        fieldFocused = dynamic_cast<const Gtk::Entry*>(focus) != nullptr;
        // A button that Return activates shows pressed until it answers, a moment later.
        const auto pressed = [&] {
            for (int id = AlertPanel::FirstButtonReturn; id < AlertPanel::FirstButtonReturn + 3; ++id)
                if (const Gtk::Widget* button = dialog->get_widget_for_response(id))
                    if (button->get_state_flags() & Gtk::STATE_FLAG_ACTIVE) return true;
            return false;
        };
        const bool escape = key == U'\033';
        EXPECT_TRUE(makeWindowActive(*dialog) && KeyboardTyping::typeCharacter(key) &&
                    (escape || KeyboardTyping::typeCharacter('\t')) && runMainLoopUntil([&] {
                        return response || (!escape && dialog->get_focus() != focus && !pressed());
                    }));
        if (!response) {
            response = StillUp;
            dialog->response(GTK_RESPONSE_NONE);
        }
    });
}

} // namespace

// A key meant for something else never answers a question: no button has the keyboard as it
// shows, Return presses only a default its asker made safe, and a question the user did not ask
// for has none. Escape gives the safe answer.
TEST(GtkAlertPanelTest, OnlyEscapeAndTheReturnOfASafeDefaultAnswerAQuestionFromTheKeyboard)
{
    initGtkForTests();
    GtkAlertPanel panel;
    // Past a question's first moment, which the next test covers.
    QuietMoment::shared().setSeconds(0);
    constexpr int First = AlertPanel::FirstButtonReturn;
    struct Kind {
        const char* what;
        std::vector<AlertPanel::Button> buttons;
        bool field;
        bool unasked;
        int onReturn, onSpace, onEscape;
    };
    const Kind kinds[] = {
        {"safe default", {{"Try Again", "\r"}, {"Cancel", "\033"}, {"Discard", ""}}, 0, 0, First, StillUp, First + 1},
        {"destructive first", {{"Overwrite", ""}, {"New", ""}, {"Cancel", "\033"}}, 0, 0, StillUp, StillUp, First + 2},
        {"unasked", {{"Overwrite", "\r"}, {"Cancel", "\033"}}, 0, 1, StillUp, StillUp, First + 1},
        {"text field", {{"OK", "\r"}, {"Cancel", "\033"}}, 1, 0, First, StillUp, First + 1},
        {"alert", {}, 0, 0, First, StillUp, AlertPanel::Dismissed},
        {"unasked alert", {}, 0, 1, StillUp, StillUp, AlertPanel::Dismissed},
    };
    for (const Kind& kind : kinds) {
        for (const auto& [name, key, expected] : {std::tuple{"Return", U'\n', kind.onReturn},
                                                  {"Space", U' ', kind.onSpace},
                                                  {"Escape", U'\033', kind.onEscape}}) {
            SCOPED_TRACE(std::string(kind.what) + ", " + name);
            AlertPanel::Request request;
            request.messageText = "This map is already in the store";
            request.buttons = kind.buttons;
            if (kind.field) request.textField = AlertPanel::TextField{"http://", "URL"};
            std::optional<AlertPanel::Unasked> unasked;
            if (kind.unasked) unasked.emplace();
            std::optional<int> response;
            bool fieldFocused = false;
            pressKeyOnceShown(key, response, fieldFocused);
            const int answer = panel.runModal(request).button;
            EXPECT_EQ(response == StillUp ? StillUp : answer, expected);
            EXPECT_EQ(fieldFocused, kind.field && !kind.unasked);
        }
    }
    QuietMoment::shared().setSeconds(QuietMoment::DefaultSeconds);
}

TEST(GtkAlertPanelTest, ButtonsEscapeAndTheTextFieldComeBackAsAnswers)
{
    initGtkForTests();
    GtkAlertPanel panel;
    AlertPanel::Request request;
    request.messageText = "Delete <b>Plans</b>?";
    request.buttons = {{"Delete", "\r"}, {"Cancel", "\033"}};
    answerOpenDialog(AlertPanel::FirstButtonReturn, "");
    EXPECT_EQ(AlertPanel::FirstButtonReturn, panel.runModal(request).button);
    answerOpenDialog(GTK_RESPONSE_DELETE_EVENT, "");
    EXPECT_EQ(AlertPanel::FirstButtonReturn + 1, panel.runModal(request).button) << "Escape is the Cancel button";

    request.buttons = {{"OK", "\r"}};
    request.textField = AlertPanel::TextField{"old", "URL"};
    answerOpenDialog(GTK_RESPONSE_DELETE_EVENT, "typed");
    const AlertPanel::Answer answer = panel.runModal(request);
    EXPECT_EQ(AlertPanel::Dismissed, answer.button) << "no button names Escape";
    EXPECT_EQ("typed", answer.text);
}

// The window manager names every alert and question in its title bar, not only the ones whose
// makers thought of it.
TEST(GtkAlertPanelTest, EveryAlertAndQuestionHasAWindowTitle)
{
    initGtkForTests();
    GtkAlertPanel panel;
    GtkURLLinkPrompt linkPrompt;
    GtkMailOptionsPrompt mailPrompt;
    MailOptionsViewController mailOptions({400, 300}, {100, 100});
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"an alert",
         [&] {
             AlertPanel::Request request;
             request.messageText = "The map could not be opened.";
             panel.runModal(request);
         }},
        {"the link question", [&] { linkPrompt.selectURLLink("http://", false); }},
        {"the mail question", [&] { mailPrompt.runMailOptions(mailOptions); }},
    };
    for (const auto& [what, run] : dialogs) {
        std::string title;
        closeDialogWhenShown(title);
        run();
        EXPECT_EQ(title, std::string(Glib::get_application_name())) << what;
        EXPECT_FALSE(title.empty()) << what;
    }
}

namespace {

// The user's input for the question on screen, handed to it as the keyboard and the mouse would.
struct Input {
    const char* what;
    std::vector<std::pair<guint, GdkModifierType>> keys;
    std::optional<int> click; // the button of this answer is clicked
};

void click(Gtk::Widget& button)
{
    GdkWindow* window = gtk_button_get_event_window(GTK_BUTTON(button.gobj()));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.button = GDK_BUTTON_PRIMARY;
        event->button.x = button.get_allocated_width() / 2.0;
        event->button.y = button.get_allocated_height() / 2.0;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
}

// Once the question is on screen, gives it the input, with the moment it waits for set; what
// answered it, or StillUp.
int answerOf(GtkAlertPanel& panel, const AlertPanel::Request& request, bool unasked, double seconds, const Input& input)
{
    QuietMoment::shared().setSeconds(seconds);
    std::optional<int> response;
    Glib::signal_idle().connect_once([&input, &response, unasked, seconds] {
        Gtk::MessageDialog* dialog = shownAlert();
        ASSERT_TRUE(dialog);
        dialog->signal_response().connect([&response](int id) { response = id; });
        // Greyed while it settles, and for no longer.
        const auto settled = [&] {
            return dialog->get_widget_for_response(AlertPanel::FirstButtonReturn + 2)->get_sensitive();
        };
        if (!unasked || seconds == 0) EXPECT_TRUE(runMainLoopUntil(settled));
        else EXPECT_FALSE(settled());
        for (const auto& [keyval, state] : input.keys)
            if (!response) pressKey(GTK_WIDGET(dialog->gobj()), keyval, state);
        if (input.click && !response) click(*dialog->get_widget_for_response(*input.click));
        // Handed over synchronously; Escape closes the dialog from an idle callback of GTK's.
        drainGtkEvents();
        if (!response) {
            response = StillUp;
            dialog->response(GTK_RESPONSE_NONE);
        }
    });
    std::optional<AlertPanel::Unasked> scope;
    if (unasked) scope.emplace();
    const int answer = panel.runModal(request).button;
    QuietMoment::shared().setSeconds(QuietMoment::DefaultSeconds);
    return response == StillUp ? StillUp : answer;
}

} // namespace

// The first Tab or arrow lands on the answer that changes nothing, never on the one that replaces
// or deletes; a question the program raised of its own takes no key and no click in its first
// moment on screen (keys and a click meant for the map beneath), and behaves as any other after.
TEST(GtkAlertPanelTest, TheFirstMoveOfTheKeyboardIsTheSafeAnswerAndAQuestionOfItsOwnTakesNothingAtFirst)
{
    initGtkForTests();
    GtkAlertPanel panel;
    constexpr int First = AlertPanel::FirstButtonReturn;
    AlertPanel::Request request;
    request.messageText = "This map is already in the store";
    request.buttons = {{"Overwrite", ""}, {"Open the Stored Map", ""}, {"Cancel", "\033"}};
    const GdkModifierType none = GdkModifierType(0);
    const Input tabSpace{"Tab, Space", {{GDK_KEY_Tab, none}, {GDK_KEY_space, none}}, {}};
    const Input backTabSpace{"Shift+Tab, Space", {{GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK}, {GDK_KEY_space, none}}, {}};
    const Input rightReturn{"Right, Return", {{GDK_KEY_Right, none}, {GDK_KEY_Return, none}}, {}};
    const Input escape{"Escape", {{GDK_KEY_Escape, none}}, {}};
    const Input clickOverwrite{"a click on Overwrite", {}, First};
    struct Row {
        bool unasked;
        double seconds;
        Input input;
        int expected;
    };
    const Row rows[] = {
        {false, 1000, tabSpace, First + 2},    {false, 1000, backTabSpace, First + 2},
        {false, 1000, rightReturn, First + 2}, {false, 1000, clickOverwrite, First},
        {true, 1000, tabSpace, StillUp},       {true, 1000, backTabSpace, StillUp},
        {true, 1000, rightReturn, StillUp},    {true, 1000, escape, StillUp},
        {true, 1000, clickOverwrite, StillUp}, {true, 0, tabSpace, First + 2},
        {true, 0, escape, First + 2},          {true, 0, clickOverwrite, First},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.expected, answerOf(panel, request, row.unasked, row.seconds, row.input))
            << (row.unasked ? "unasked, " : "asked, ") << row.seconds << " s, " << row.input.what;
    }
}

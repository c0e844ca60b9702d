#include "link/gtk/DeviceLinkInstallation.h"
#include "link/gtk/TwkDevicePinView.h"
#include "link/gtk/iPhoneLinkStatusView.h"

#include "Editor/ApplicationActions.h"
#include "Editor/DeviceLinkServices.h"
#include "link/LinkStatusPane.h"
#include "link/iPhoneLinkServices.h"
#include "platform/Localizer.h"
#include "platform/MainLoop.h"
#include "platform/QuietMoment.h"
#include "platform/gtk/GtkAlertPanel.h"
#include "preferences/gtk/PreferencesWindow.h"
#include "support/DisplayRequirement.h"
#include "support/SyntheticKey.h"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <string>

namespace {

template <class T> T* findChild(Gtk::Widget* widget)
{
    if (auto* found = dynamic_cast<T*>(widget)) return found;
    if (auto* container = dynamic_cast<Gtk::Container*>(widget))
        for (Gtk::Widget* child : container->get_children())
            if (T* found = findChild<T>(child)) return found;
    return nullptr;
}

Gtk::MessageDialog* shownDialog()
{
    for (Gtk::Window* window : Gtk::Window::list_toplevels())
        if (auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window); dialog && dialog->get_visible()) return dialog;
    return nullptr;
}

class LinkViewsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TARNWICK_REQUIRE_DISPLAY(gtk_init_check(nullptr, nullptr));
        Gtk::Main::init_gtkmm_internals();
        AlertPanel::setShared(&panel);
        installDeviceLink();
    }
    void TearDown() override { AlertPanel::setShared(nullptr); }

    GtkAlertPanel panel;
};

// The phone asks of its own, while the user may be typing in the window: nothing holds the keyboard
// and there is no default, so Return answers nothing, not even with a valid PIN in the field the
// user clicked into; OK does.
TEST_F(LinkViewsTest, ThePinDialogEnablesOkForFourDigitsAndAnswersTheirValue)
{
    // Past the question's first moment, in which it takes no key.
    QuietMoment::shared().setSeconds(0);
    const struct Step {
        const char* text;
        bool okEnabled;
    } steps[] = {{"", false}, {"004", false}, {"00421", false}, {"0a42", false}, {"0042", true}};
    std::vector<std::string> failures;
    bool urgent = false;
    const Gtk::Widget* focus = nullptr;
    const Gtk::Widget* defaultButton = nullptr;
    std::vector<std::string> answeredByReturn;
    Glib::signal_timeout().connect(
        [&] {
            Gtk::MessageDialog* dialog = shownDialog();
            if (!dialog) return true;
            auto* view = findChild<TwkDevicePinView>(dialog);
            if (!view) {
                dialog->response(Gtk::RESPONSE_CANCEL);
                return false;
            }
            // Cancel takes clicks once the question has settled on screen.
            if (!dialog->get_widget_for_response(AlertPanel::FirstButtonReturn + 1)->get_sensitive()) return true;
            urgent = dialog->get_urgency_hint();
            focus = dialog->get_focus();
            defaultButton = dialog->get_default_widget();
            Gtk::Widget* ok = dialog->get_widget_for_response(AlertPanel::FirstButtonReturn);
            for (const Step& step : steps) {
                view->pinValueEdit().set_text(step.text);
                if (!ok || ok->get_sensitive() != step.okEnabled) failures.push_back(step.text);
            }
            bool answered = false;
            sigc::connection response = dialog->signal_response().connect([&](int) { answered = true; });
            for (const bool inField : {false, true}) {
                // As a click into the field gives it the keyboard.
                if (inField) view->pinValueEdit().grab_focus();
                pressKey(GTK_WIDGET(dialog->gobj()), GDK_KEY_Return, GdkModifierType(0));
                // A button that Return activates shows pressed until it answers, a moment later.
                if (answered || (ok && (ok->get_state_flags() & Gtk::STATE_FLAG_ACTIVE)))
                    answeredByReturn.push_back(inField ? "the field" : "the dialog");
            }
            response.disconnect();
            dialog->response(AlertPanel::FirstButtonReturn);
            return false;
        },
        50);
    const std::string device = "<b>Anna</b>'s phone";
    EXPECT_EQ(iPhoneLinkServices::askPinCode(device), 42);
    QuietMoment::shared().setSeconds(QuietMoment::DefaultSeconds);
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(urgent);
    EXPECT_EQ(focus, nullptr);
    EXPECT_EQ(defaultButton, nullptr);
    EXPECT_TRUE(answeredByReturn.empty()) << "Return in " << answeredByReturn.front();
}

TEST_F(LinkViewsTest, CancellingThePinDialogAnswersMinusOne)
{
    Glib::signal_timeout().connect(
        [&] {
            Gtk::MessageDialog* dialog = shownDialog();
            if (!dialog) return true;
            if (auto* view = findChild<TwkDevicePinView>(dialog)) view->pinValueEdit().set_text("1234");
            dialog->response(AlertPanel::FirstButtonReturn + 1);
            return false;
        },
        50);
    EXPECT_EQ(iPhoneLinkServices::askPinCode("phone"), -1);
}

TEST_F(LinkViewsTest, TheStatusPaneFillsItsPreferencesPaneAndShowsTheErrorWithoutALink)
{
    const PreferencePaneInfo panes[] = {{"General", "general_options_title"},
                                        {LinkStatusPane::Identifier, LinkStatusPane::TitleKey}};
    PreferencesWindow window(panes, 515);
    window.selectPane(LinkStatusPane::Identifier);
    auto* view = findChild<iPhoneLinkStatusView>(&window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->statusLabel().get_text(), localized("iphone_link_status_error_message"));
    EXPECT_EQ(view->refreshButton().get_label(), localized("db_refresh_condensed"));
    EXPECT_EQ(view->clearButton().get_label(), localized("iphone_link_clear_pairing_information"));
    view->statusLabel().set_text("stale");
    view->refreshButton().clicked();
    EXPECT_EQ(view->statusLabel().get_text(), localized("iphone_link_status_error_message"));
}

} // namespace

// Test runs of the whole program turn the link off; nothing may then listen or announce itself.
TEST_F(LinkViewsTest, TurnedOffTheApplicationRunsWithoutALink)
{
    const char* before = std::getenv(DeviceLinkVariable);
    const std::string kept = before ? before : "";
    setenv(DeviceLinkVariable, "off", 1);
    {
        InstalledApplicationServices services;
        services.startDeviceLinkServices();
        EXPECT_FALSE(services.hasDeviceLinkServices());
    }
    if (before) setenv(DeviceLinkVariable, kept.c_str(), 1);
    else unsetenv(DeviceLinkVariable);
}

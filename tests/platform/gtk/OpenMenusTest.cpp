#include "platform/gtk/OpenMenus.h"

#include "support/DisplayRequirement.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

// Runs the main loop until the state is the one awaited; false when it never comes.
bool loopUntil(const std::function<bool()>& state)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!state()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

} // namespace

// Every way the window lets the user choose from a list counts while it is open, and only while
// it is open: the program's own work waits for the choice. A window that only shows something (a
// tooltip's, a plain second window) does not.
TEST(OpenMenus, AMenuOrPopupCountsWhileOpenAndNothingElseDoes)
{
    TARNWICK_REQUIRE_DISPLAY(gtk_init_check(nullptr, nullptr));
    watchOpenPopovers();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* button = gtk_button_new_with_label("Map");
    GtkWidget* combo = gtk_combo_box_text_new();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "One");
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), "Two");
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), combo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    ASSERT_TRUE(loopUntil([&] { return gtk_widget_get_mapped(window); }));
    EXPECT_FALSE(menuOrPopupOpen());

    GtkWidget* menu = gtk_menu_new();
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_menu_item_new_with_label("Duplicate"));
    gtk_widget_show_all(menu);
    gtk_menu_attach_to_widget(GTK_MENU(menu), button, nullptr);
    GtkWidget* popover = gtk_popover_new(button);
    gtk_container_add(GTK_CONTAINER(popover), gtk_label_new("Colours"));
    GtkWidget* tip = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(tip), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    GtkWidget* second = gtk_window_new(GTK_WINDOW_TOPLEVEL);

    struct Row {
        const char* what;
        std::function<void()> open;
        std::function<void()> close;
        std::function<bool()> shown;
        bool counts;
    };
    const Row rows[] = {
        {"a menu popped up at a button",
         [&] {
             gtk_menu_popup_at_widget(GTK_MENU(menu), button, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
         },
         [&] { gtk_menu_popdown(GTK_MENU(menu)); }, [&] { return gtk_widget_get_mapped(menu); }, true},
        {"a combo box's list", [&] { gtk_combo_box_popup(GTK_COMBO_BOX(combo)); },
         [&] { gtk_combo_box_popdown(GTK_COMBO_BOX(combo)); },
         [&] {
             gboolean shown = FALSE;
             g_object_get(combo, "popup-shown", &shown, nullptr);
             return shown == TRUE;
         },
         true},
        {"a popover", [&] { gtk_popover_popup(GTK_POPOVER(popover)); },
         [&] {
             // At once, without its transition.
             gtk_widget_hide(popover);
         },
         [&] { return gtk_widget_get_mapped(popover); }, true},
        {"a tooltip's window", [&] { gtk_widget_show(tip); }, [&] { gtk_widget_hide(tip); },
         [&] { return gtk_widget_get_mapped(tip); }, false},
        {"a second window", [&] { gtk_widget_show(second); }, [&] { gtk_widget_hide(second); },
         [&] { return gtk_widget_get_mapped(second); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.open();
        ASSERT_TRUE(loopUntil(row.shown)) << "it never showed";
        EXPECT_EQ(menuOrPopupOpen(), row.counts);
        row.close();
        ASSERT_TRUE(loopUntil([&] { return !row.shown(); })) << "it never closed";
        EXPECT_FALSE(menuOrPopupOpen()) << "closed, it counts no more";
    }
    // A popover that goes while shown is not counted after it has gone.
    gtk_popover_popup(GTK_POPOVER(popover));
    ASSERT_TRUE(loopUntil([&] { return gtk_widget_get_mapped(popover); }));
    gtk_widget_destroy(popover);
    EXPECT_FALSE(menuOrPopupOpen());
    gtk_widget_destroy(second);
    gtk_widget_destroy(tip);
    gtk_widget_destroy(window);
}

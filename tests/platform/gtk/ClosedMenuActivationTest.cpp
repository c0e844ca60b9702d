#include "platform/gtk/ClosedMenuActivation.h"

#include "support/DisplayRequirement.h"
#include "support/RecordedCriticals.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

GtkWidget* appendItem(GtkWidget* menu, GtkWidget* item, int* activations)
{
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, int* count) { ++*count; }), activations);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    return item;
}

} // namespace

// A screen reader clicks the items of a window's menus through the accessibility bus without
// opening them: each item does its work once, a check item turns, a disabled one does nothing, and
// GTK logs nothing. GTK's own click grabbed the keyboard for a menu that had no window and climbed
// from a menu bar's item to the application, logging three criticals each time.
TEST(ClosedMenuActivation, AScreenReadersClickActivatesAnItemOfAClosedMenuOnce)
{
    TARNWICK_REQUIRE_DISPLAY(gtk_init_check(nullptr, nullptr));
    activateItemsOfClosedMenusDirectly();
    // The application's accessible: a window shown after it becomes its child, as on the bus.
    atk_get_root();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* entry = gtk_menu_item_new_with_label("Program");
    GtkWidget* menu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(entry), menu);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), entry);
    int quits = 0, switches = 0, disabledClicks = 0, copies = 0;
    GtkWidget* quit = appendItem(menu, gtk_menu_item_new_with_label("Quit"), &quits);
    GtkWidget* offline = appendItem(menu, gtk_check_menu_item_new_with_label("Work Offline"), &switches);
    GtkWidget* disabled = appendItem(menu, gtk_menu_item_new_with_label("Revert"), &disabledClicks);
    gtk_widget_set_sensitive(disabled, FALSE);
    // A context menu, attached to a button rather than to an entry of a bar.
    GtkWidget* button = gtk_button_new_with_label("Log");
    GtkWidget* context = gtk_menu_new();
    gtk_menu_attach_to_widget(GTK_MENU(context), button, nullptr);
    GtkWidget* copy = appendItem(context, gtk_menu_item_new_with_label("Copy"), &copies);
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    gtk_widget_show_all(window);
    gtk_widget_show_all(menu);
    gtk_widget_show_all(context);
    while (gtk_events_pending()) gtk_main_iteration();

    const struct {
        const char* what;
        GtkWidget* item;
        bool done;
        const int* count;
        int expected;
    } clicks[] = {
        {"an item of the bar's menu", quit, true, &quits, 1},
        {"a check item of the bar's menu", offline, true, &switches, 1},
        {"a disabled item", disabled, false, &disabledClicks, 0},
        {"an item of a context menu", copy, true, &copies, 1},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.what);
        RecordedCriticals criticals(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING));
        EXPECT_EQ(bool(atk_action_do_action(ATK_ACTION(gtk_widget_get_accessible(click.item)), 0)), click.done);
        while (gtk_events_pending()) gtk_main_iteration();
        EXPECT_EQ(*click.count, click.expected);
        EXPECT_EQ(criticals.messages(), std::vector<std::string>());
    }
    EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(offline)));
    EXPECT_FALSE(gtk_widget_get_mapped(menu)) << "the menu stays closed";
    gtk_widget_destroy(context);
    gtk_widget_destroy(window);
}

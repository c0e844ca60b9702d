#include "platform/gtk/ClosedMenuActivation.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <iterator>
#include <utility>

namespace {

using DoAction = gboolean (*)(AtkAction*, gint);

// A subclass took its parent's action table when GTK made it: each is mended itself.
GType (*const MendedClasses[])() = {
    gtk_menu_item_accessible_get_type,
    gtk_check_menu_item_accessible_get_type,
    gtk_radio_menu_item_accessible_get_type,
};

// The item, when it lies in a menu that is not on screen and opens no menu of its own.
GtkWidget* itemOfClosedMenu(AtkAction* action)
{
    GtkWidget* item = GTK_IS_ACCESSIBLE(action) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(action)) : nullptr;
    if (!GTK_IS_MENU_ITEM(item) || gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) return nullptr;
    GtkWidget* menu = gtk_widget_get_parent(item);
    return GTK_IS_MENU(menu) && !gtk_widget_get_mapped(menu) ? item : nullptr;
}

template <size_t Index> struct ClosedMenuClick {
    static inline DoAction original = nullptr;

    static gboolean click(AtkAction* action, gint index)
    {
        GtkWidget* item = index == 0 ? itemOfClosedMenu(action) : nullptr;
        if (!item) return original(action, index);
        // What GTK asks before it clicks.
        if (!gtk_widget_is_sensitive(item) || !gtk_widget_get_visible(item)) return FALSE;
        gtk_menu_item_activate(GTK_MENU_ITEM(item));
        return TRUE;
    }

    static void install()
    {
        // GTK's classes stay for the whole process: the reference is never given back.
        gpointer objectClass = g_type_class_ref(MendedClasses[Index]());
        auto* actions = static_cast<AtkActionIface*>(g_type_interface_peek(objectClass, ATK_TYPE_ACTION));
        if (!actions) return;
        original = actions->do_action;
        actions->do_action = &click;
    }
};

template <size_t... Index> void installAll(std::index_sequence<Index...>)
{
    (ClosedMenuClick<Index>::install(), ...);
}

} // namespace

void activateItemsOfClosedMenusDirectly()
{
    static const bool installed = [] {
        installAll(std::make_index_sequence<std::size(MendedClasses)>());
        return true;
    }();
    static_cast<void>(installed);
}

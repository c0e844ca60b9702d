#include "platform/gtk/OpenMenus.h"

#include <gtk/gtk.h>

#include <unordered_set>

namespace {

// A popover is a child of its window, not a window of its own: the shown ones are counted as GTK
// maps and unmaps them.
std::unordered_set<GObject*>& shownPopovers()
{
    static std::unordered_set<GObject*> shown;
    return shown;
}

void popoverGone(gpointer, GObject* popover)
{
    shownPopovers().erase(popover);
}

gboolean popoverMappedOrUnmapped(GSignalInvocationHint*, guint count, const GValue* values, gpointer mapped)
{
    GObject* object =
        count > 0 && G_VALUE_HOLDS_OBJECT(&values[0]) ? G_OBJECT(g_value_get_object(&values[0])) : nullptr;
    if (!GTK_IS_POPOVER(object)) return TRUE;
    if (mapped) {
        if (shownPopovers().insert(object).second) g_object_weak_ref(object, &popoverGone, nullptr);
    } else if (shownPopovers().erase(object)) {
        g_object_weak_unref(object, &popoverGone, nullptr);
    }
    return TRUE;
}

} // namespace

void watchOpenPopovers()
{
    static const bool watching = [] {
        // The signals are looked up in the class, made here if no widget was yet; it stays.
        g_type_class_ref(GTK_TYPE_WIDGET);
        g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, &popoverMappedOrUnmapped,
                                   GINT_TO_POINTER(1), nullptr);
        g_signal_add_emission_hook(g_signal_lookup("unmap", GTK_TYPE_WIDGET), 0, &popoverMappedOrUnmapped, nullptr,
                                   nullptr);
        return true;
    }();
    static_cast<void>(watching);
}

namespace {

// The windows GTK opens for menus and lists to choose from, by the hint it gives the window
// manager; a tooltip or a dragged icon is no choice.
bool choosesFrom(GtkWindow* window)
{
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) return false;
    switch (gtk_window_get_type_hint(window)) {
    case GDK_WINDOW_TYPE_HINT_MENU:
    case GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU:
    case GDK_WINDOW_TYPE_HINT_POPUP_MENU:
    case GDK_WINDOW_TYPE_HINT_COMBO:
        return true;
    default:
        return false;
    }
}

} // namespace

bool menuOrPopupOpen()
{
    watchOpenPopovers();
    if (!shownPopovers().empty()) return true;
    GList* windows = gtk_window_list_toplevels();
    bool open = false;
    for (GList* each = windows; each && !open; each = each->next) open = choosesFrom(GTK_WINDOW(each->data));
    g_list_free(windows);
    return open;
}

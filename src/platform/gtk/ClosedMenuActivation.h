#pragma once

// A screen reader clicks a menu item through its accessible's action, the menu it lies in mostly
// closed (a menu bar's menu, a context menu). GTK then selects the item in that menu as if it
// were open, which grabs the keyboard for a menu that has no window yet, and afterwards climbs
// from the item through its accessible's parents to close the open menus: a menu bar's item has
// the bar's entry for its parent, so the climb goes past the window to the application and asks
// it for a widget it does not have. Each click logged three criticals. From this call on, an
// item of a closed menu is activated as the open menu would activate it, and nothing else is
// done; an item of an open menu, or one with a menu of its own, is left to GTK. Idempotent.
void activateItemsOfClosedMenusDirectly();

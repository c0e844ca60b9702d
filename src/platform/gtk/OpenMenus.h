#pragma once

// Whether a menu or a popup of the program's is open: a menu of the menu bar (opened by a click or
// F10), a context menu, a toolbar button's menu or history, a combo box's list, a field's list of
// completions, a popover. The user is choosing there: what the program does of its own waits until
// it has closed, so that the item picked acts on what the user opened the menu over. Main thread.
bool menuOrPopupOpen();
// Counts the popovers shown from now on (menus are found as they are asked about); the first
// question does it too. Idempotent.
void watchOpenPopovers();

// Presses the first showing button (push, toggle or radio) of one process whose accessible name is
// the given text, or gives such a text field the keyboard, as a screen reader's user would: for
// whole-program scripts that must reach a control no key leads to. Exits 1 when there is none.
//   tw_press_button <pid> <name>
#include "AccessibleTree.h"

#include <cstdio>

using namespace accessibletree;

namespace {

bool isButton(AtspiRole role)
{
    return role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON || role == ATSPI_ROLE_RADIO_BUTTON;
}

bool isField(AtspiRole role)
{
    return role == ATSPI_ROLE_TEXT || role == ATSPI_ROLE_ENTRY || role == ATSPI_ROLE_PASSWORD_TEXT;
}

bool focus(AtspiAccessible* element)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(element);
    const bool done = component && atspi_component_grab_focus(component, nullptr);
    if (component) g_object_unref(component);
    return done;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tw_press_button <pid> <name>\n");
        return 2;
    }
    const std::string name = argv[2];
    return walkProcess(argv[1], [&name](AtspiAccessible* element) {
               const AtspiRole role = atspi_accessible_get_role(element, nullptr);
               if (!(isButton(role) || isField(role)) || !showing(element) || nameOf(element) != name)
                   return Next::Descend;
               if (isField(role)) return focus(element) ? Next::Stop : Next::Descend;
               AtspiAction* action = atspi_accessible_get_action_iface(element);
               const bool done = action && atspi_action_do_action(action, 0, nullptr);
               if (action) g_object_unref(action);
               return done ? Next::Stop : Next::Descend;
           }) != 1;
}

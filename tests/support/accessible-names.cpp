// Prints what a screen reader reads of one process's windows, for the whole-program scripts:
//   tw_accessible_names <pid> buttons       every button, "<role>\t<name>" a line, shown or not
//   tw_accessible_names <pid> rows <table>  each row of the shown table of that name (the side
//                                           bar's has none: ""), "<level>\t<fold>\t<name>"
// where fold is "expanded", "collapsed" or "-" and level the row's "level" attribute or "-";
//   tw_accessible_names <pid> focused       what holds the keyboard, "<role>\t<name>\t<text>",
// so that a script types only once its keys go where it means them to, and sees what arrived.
#include "AccessibleTree.h"

#include <cstdio>
#include <cstring>

using namespace accessibletree;

namespace {

bool isTable(AtspiRole role)
{
    return role == ATSPI_ROLE_TABLE || role == ATSPI_ROLE_TREE_TABLE;
}

// A cell of several renderers (the side bar's thumbnail and title) has no name of its own: a
// screen reader reads its parts', the first that has one.
std::string cellName(AtspiAccessible* cell)
{
    std::string name = nameOf(cell);
    const int parts = name.empty() ? atspi_accessible_get_child_count(cell, nullptr) : 0;
    for (int index = 0; index < parts && name.empty(); ++index) {
        if (AtspiAccessible* part = atspi_accessible_get_child_at_index(cell, index, nullptr)) {
            name = nameOf(part);
            g_object_unref(part);
        }
    }
    return name;
}

void printRow(AtspiAccessible* cell)
{
    std::string level = "-";
    if (GHashTable* attributes = atspi_accessible_get_attributes(cell, nullptr)) {
        if (auto* value = static_cast<const char*>(g_hash_table_lookup(attributes, "level"))) level = value;
        g_hash_table_unref(attributes);
    }
    const char* fold = "-";
    if (AtspiStateSet* states = atspi_accessible_get_state_set(cell)) {
        if (atspi_state_set_contains(states, ATSPI_STATE_EXPANDABLE))
            fold = atspi_state_set_contains(states, ATSPI_STATE_EXPANDED) ? "expanded" : "collapsed";
        g_object_unref(states);
    }
    std::printf("%s\t%s\t%s\n", level.c_str(), fold, cellName(cell).c_str());
}

bool focused(AtspiAccessible* element)
{
    return hasStates(element, {ATSPI_STATE_FOCUSED, ATSPI_STATE_SHOWING});
}

std::string textOf(AtspiAccessible* element)
{
    AtspiText* text = atspi_accessible_get_text_iface(element);
    if (!text) return "";
    gchar* content = atspi_text_get_text(text, 0, -1, nullptr);
    std::string result = content ? content : "";
    g_free(content);
    g_object_unref(text);
    return result;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc == 3 && std::strcmp(argv[2], "buttons") == 0) {
        return walkProcess(argv[1], [](AtspiAccessible* element) {
                   const AtspiRole role = atspi_accessible_get_role(element, nullptr);
                   const char* kind = role == ATSPI_ROLE_PUSH_BUTTON ? "push"
                       : role == ATSPI_ROLE_TOGGLE_BUTTON            ? "toggle"
                       : role == ATSPI_ROLE_RADIO_BUTTON             ? "radio"
                                                                     : nullptr;
                   if (kind) std::printf("%s\t%s\n", kind, nameOf(element).c_str());
                   // A table's cells are no buttons, and a map's outline may have thousands.
                   return isTable(role) ? Next::Skip : Next::Descend;
               }) < 0;
    }
    if (argc == 4 && std::strcmp(argv[2], "rows") == 0) {
        const std::string table = argv[3];
        return walkProcess(argv[1], [&table](AtspiAccessible* element) {
                   if (!isTable(atspi_accessible_get_role(element, nullptr)) || nameOf(element) != table ||
                       !showing(element))
                       return Next::Descend;
                   AtspiTable* rows = atspi_accessible_get_table_iface(element);
                   if (!rows) return Next::Skip;
                   const int count = atspi_table_get_n_rows(rows, nullptr);
                   for (int row = 0; row < count; ++row) {
                       if (AtspiAccessible* cell = atspi_table_get_accessible_at(rows, row, 0, nullptr)) {
                           printRow(cell);
                           g_object_unref(cell);
                       }
                   }
                   g_object_unref(rows);
                   return Next::Stop;
               }) != 1;
    }
    if (argc == 3 && std::strcmp(argv[2], "focused") == 0) {
        return walkProcess(argv[1], [](AtspiAccessible* element) {
                   if (focused(element)) {
                       gchar* role = atspi_accessible_get_role_name(element, nullptr);
                       std::printf("%s\t%s\t%s\n", role ? role : "", nameOf(element).c_str(), textOf(element).c_str());
                       g_free(role);
                       return Next::Stop;
                   }
                   return isTable(atspi_accessible_get_role(element, nullptr)) ? Next::Skip : Next::Descend;
               }) != 1;
    }
    std::fprintf(stderr,
                 "usage: tw_accessible_names <pid> buttons | tw_accessible_names <pid> rows <table> | "
                 "tw_accessible_names <pid> focused\n");
    return 2;
}

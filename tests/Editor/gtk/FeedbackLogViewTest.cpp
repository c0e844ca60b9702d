#include "Editor/gtk/FeedbackLogView.h"
#include "Editor/CommandRouter.h"
#include "GtkTestSupport.h"
#include "support/RecordedCriticals.h"

#include <gtest/gtest.h>

TEST(FeedbackLogViewTest, ShowsTheLogAndDeletesTheSelectedRow)
{
    initGtkForTests();
    CommandRouter::shared().setRunning(true);
    FeedbackCenter center;
    FeedbackController controller(center);
    center.addItemWithTitle("Upload failed", "The network\nwent away", 2);
    center.addItemWithTitle("Copied", "", 0, "", "GUID");
    {
        FeedbackLogView view(controller);
        Gtk::OffscreenWindow window;
        window.add(view);
        window.set_size_request(400, 120);
        window.show_all();
        drainGtkEvents();

        auto model = view.treeView().get_model();
        ASSERT_EQ(2, model->children().size());
        Glib::ustring text;
        model->children()[1]->get_value(1, text);
        EXPECT_EQ("Upload failed The network went away", text);
        Glib::ustring icon;
        model->children()[0]->get_value(0, icon);
        EXPECT_EQ("user-available", icon);

        Gtk::TreeModel::Path second;
        second.push_back(1);
        view.treeView().get_selection()->select(second);
        EXPECT_EQ(1, view.selectedRow());
        GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
        key->key.window = GDK_WINDOW(g_object_ref(view.get_window()->gobj()));
        key->key.keyval = GDK_KEY_Delete;
        EXPECT_TRUE(view.event(key));
        gdk_event_free(key);
        ASSERT_EQ(1u, center.count());
        EXPECT_EQ("Copied", center.items()[0]->title());
        EXPECT_EQ(1, model->children().size()) << "the change reloaded the table";
        window.remove();
    }
    EXPECT_EQ(nullptr, controller.table()) << "the view let go of the controller";
    CommandRouter::shared().setRunning(false);
}

namespace {

// What a screen reader asks of the log's cells: where each is. The text cell of the first row's
// width; -1 when it has none.
int askWhereTheCellsAre(Gtk::TreeView& tree)
{
    AtkObject* table = tree.get_accessible()->gobj();
    int textWidth = -1;
    for (int index = 0; index < atk_object_get_n_accessible_children(table); ++index) {
        AtkObject* cell = atk_object_ref_accessible_child(table, index);
        if (ATK_IS_COMPONENT(cell)) {
            int x = 0, y = 0, width = 0, height = 0;
            atk_component_get_extents(ATK_COMPONENT(cell), &x, &y, &width, &height, ATK_XY_SCREEN);
            // The columns' headers come first, then the rows' cells; the text is the second.
            if (index == int(tree.get_n_columns()) + 1) textWidth = width;
        }
        if (cell) g_object_unref(cell);
    }
    return textWidth;
}

} // namespace

// A window shown with the activity pane closed never shows the log; a screen reader still finds
// its rows, before and after the pane opens, and asks where they are: the log answers, and GTK
// logs nothing.
TEST(FeedbackLogViewTest, AScreenReaderAsksWhereTheRowsOfAClosedLogAre)
{
    initGtkForTests();
    CommandRouter::shared().setRunning(true);
    FeedbackCenter center;
    FeedbackController controller(center);
    {
        FeedbackLogView view(controller);
        Gtk::Window window;
        Gtk::Box pane(Gtk::ORIENTATION_VERTICAL);
        pane.pack_start(view, Gtk::PACK_EXPAND_WIDGET);
        window.add(pane);
        window.set_default_size(400, 120);
        pane.show();
        window.show();
        drainGtkEvents();
        ASSERT_FALSE(view.get_visible());

        RecordedCriticals criticals;
        center.addItemWithTitle("Upload failed", "The network went away", 2);
        askWhereTheCellsAre(view.treeView());
        view.show();
        EXPECT_TRUE(runMainLoopUntil([&view] { return askWhereTheCellsAre(view.treeView()) > 0; }))
            << "the open log's row is on screen";
        EXPECT_EQ(criticals.messages(), std::vector<std::string>());
        window.remove();
    }
    CommandRouter::shared().setRunning(false);
}

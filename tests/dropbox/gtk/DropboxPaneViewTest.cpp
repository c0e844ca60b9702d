#include "Editor/SegmentedControlItem.h"
#include "Editor/gtk/GtkTestSupport.h"
#include "dropbox/DropboxExplorer.h"
#include "dropbox/DropboxTaskFixture.h"
#include "explorers/gtk/CloudExplorerView.h"
#include "platform/Localizer.h"

#include <gtkmm.h>

namespace {

void sendButton(Gtk::Widget& widget, GdkEventType type, guint button, double x, double y, GdkWindow* window)
{
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.button = button;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    handEvent(widget.gobj(), event);
    gdk_event_free(event);
}

void sendKey(Gtk::Widget& widget, guint keyval)
{
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    event->key.keyval = keyval;
    event->key.time = GDK_CURRENT_TIME;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    handEvent(widget.gobj(), event);
    gdk_event_free(event);
}

struct DropboxPaneViewTest : DropboxTaskFixture {
    std::unique_ptr<DropboxExplorer> explorer;
    std::unique_ptr<Gtk::Window> window;
    std::unique_ptr<CloudExplorerView> view;

    DropboxPaneViewTest()
    {
        initGtkForTests();
        fake.makeFolder("/A/Sub");
        fake.putFile("/A/Plan.twkx", "plan");
        fake.putFile("/Top.twkx", "top");
        explorer = std::make_unique<DropboxExplorer>(MainExplorerMode);
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(320, 420);
        view = std::make_unique<CloudExplorerView>(*explorer);
        window->add(*view);
        window->show_all();
        explorer->setActive(true);
        drainGtkEvents();
    }
    ~DropboxPaneViewTest() override
    {
        window->remove();
        view.reset();
        explorer.reset();
        window.reset();
    }

    // The names the table shows, once the listing has arrived.
    std::vector<std::string> shownNames()
    {
        EXPECT_TRUE(waitFor([&] { return !explorer->lister()->busy(); }));
        drainGtkEvents();
        std::vector<std::string> names;
        for (size_t row = 0; row < explorer->adapter().numberOfRows(); ++row)
            names.push_back(explorer->adapter().rowAt(row).text);
        return names;
    }

    void doubleClickRow(size_t row)
    {
        Gtk::TreeView& tree = view->table().treeView();
        Gdk::Rectangle area;
        tree.get_cell_area(Gtk::TreeModel::Path(std::to_string(row)), *tree.get_column(0), area);
        const double x = area.get_x() + 40, y = area.get_y() + area.get_height() / 2.0;
        // Presses closer than the double-click time would count on from the last double click.
        MainLoop::runUntil([] { return false; }, 0.5);
        for (int press = 0; press < 2; ++press) {
            sendButton(tree, GDK_BUTTON_PRESS, 1, x, y, tree.get_bin_window()->gobj());
            sendButton(tree, GDK_BUTTON_RELEASE, 1, x, y, tree.get_bin_window()->gobj());
        }
        drainGtkEvents();
    }
};

} // namespace

TEST_F(DropboxPaneViewTest, DoubleClicksEnterAFolderAndTheUpRowAndTheLeftKeyGoBack)
{
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    doubleClickRow(0);
    EXPECT_EQ(explorer->pathStack(), (std::vector<std::string>{"/", "/A"}));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{localized("provider_dropbox_title"), "Sub", "Plan.twkx"}));
    ASSERT_EQ(view->breadcrumbBar().bar().pathButtons().size(), 1u);
    EXPECT_EQ(view->breadcrumbBar().bar().pathButtons()[0].caption, "A");

    doubleClickRow(1);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A"}));
    sendKey(view->table().treeView(), GDK_KEY_Left);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{localized("provider_dropbox_title"), "Sub", "Plan.twkx"}));
    doubleClickRow(0);
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    EXPECT_EQ(explorer->pathStack(), std::vector<std::string>{"/"});
}

TEST_F(DropboxPaneViewTest, SelectingAMapRowOpensItAndTheToolbarFollowsTheSelection)
{
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    editor->log.clear();
    view->table().treeView().get_selection()->select(Gtk::TreeModel::Path("1"));
    drainGtkEvents();
    EXPECT_EQ(editor->log, std::vector<std::string>{"asyncOpen /Top.twkx"});
    ASSERT_EQ(explorer->toolbarItems().size(), 2u);
    explorer->windowDidUpdate();
    // Delete and move need a row and the network; both are there.
    const auto& files = explorer->toolbarItems()[0]->segmentedControl();
    EXPECT_TRUE(files.isEnabled(3));
    view->table().treeView().get_selection()->unselect_all();
    explorer->windowDidUpdate();
    EXPECT_FALSE(files.isEnabled(3));
}

TEST_F(DropboxPaneViewTest, ARightClickSelectsTheRowUnderThePointerAndItsMenuActs)
{
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    view->table().selectRows({0});
    Gtk::TreeView& tree = view->table().treeView();
    Gdk::Rectangle area;
    tree.get_cell_area(Gtk::TreeModel::Path("1"), *tree.get_column(0), area);
    sendButton(tree, GDK_BUTTON_PRESS, 3, area.get_x() + 40, area.get_y() + area.get_height() / 2.0,
               tree.get_bin_window()->gobj());
    drainGtkEvents();
    EXPECT_EQ(view->table().selectedRows(), std::vector<size_t>{1});

    // "Duplicate" of the map row goes to the explorer, which hands it to the service.
    Gtk::Menu* menu = view->table().menuPresenter().shownMenu();
    ASSERT_NE(menu, nullptr);
    Gtk::MenuItem* duplicate = nullptr;
    for (Gtk::Widget* child : menu->get_children()) {
        auto* item = dynamic_cast<Gtk::MenuItem*>(child);
        if (item && item->get_label() == localized("map_list_clone_map_condensed")) duplicate = item;
    }
    ASSERT_NE(duplicate, nullptr);
    menu->popdown();
    editor->log.clear();
    duplicate->activate();
    EXPECT_EQ(editor->log, std::vector<std::string>{"commit"});
}

TEST_F(DropboxPaneViewTest, ReturnRenamesTheSelectedMapInPlaceKeepingItsExtension)
{
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    view->table().selectRows({1});
    sendKey(view->table().treeView(), GDK_KEY_Return);
    drainGtkEvents();
    Gtk::Entry* entry = view->table().editingEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->get_text().raw(), "Top");
    entry->set_text("Summit");
    entry->activate();
    ASSERT_TRUE(waitFor([] { return !Dropbox::userTaskBusy(); }));
    EXPECT_EQ(fake.fileContents("/Summit.twkx"), "top");
    EXPECT_FALSE(fake.fileContents("/Top.twkx"));
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Summit.twkx"}));
}

// The cloud row of the rename table (the side bar's rows are in the local explorer's view test):
// a listing that comes in while a name is typed leaves the rename open with its text and caret on
// its item; the user's Return then sends it for that item, whose path the listing gave, and Escape
// sends nothing. An item the server no longer has is said by the server's answer.
enum class CloudEvent { Refreshed, Moved, FilteredOut, Gone, ThumbnailsShown };

struct DropboxRenameUnderListingTest : DropboxPaneViewTest,
                                       ::testing::WithParamInterface<std::tuple<CloudEvent, bool>> {};

TEST_P(DropboxRenameUnderListingTest, OnlyTheUserEndsTheRenameAndItGoesToItsOwnItem)
{
    const auto [event, byReturn] = GetParam();
    ASSERT_EQ(shownNames(), (std::vector<std::string>{"A", "Top.twkx"}));
    CloudTableWidget& table = view->table();
    ASSERT_TRUE(table.beginEditingRow(1));
    table.editingEntry()->set_text("Summit");
    table.editingEntry()->set_position(2);
    switch (event) {
    case CloudEvent::Refreshed:
        explorer->refreshListing();
        break;
    case CloudEvent::Moved:
        fake.putFile("/Also.twkx", "also");
        explorer->refreshListing();
        break;
    case CloudEvent::FilteredOut:
        explorer->setSearchFilter(std::string("Plan"));
        break;
    case CloudEvent::Gone:
        fake.removeItem("/Top.twkx");
        explorer->refreshListing();
        break;
    case CloudEvent::ThumbnailsShown:
        explorer->setShowThumbnails(true);
        break;
    }
    ASSERT_TRUE(waitFor([&] { return !explorer->lister()->busy() && engine.activeCount() == 0; }));
    drainGtkEvents();
    ASSERT_TRUE(table.isEditing()) << "the rename stays open";
    EXPECT_EQ(explorer->adapter().itemAt(*table.editedRow())->path(), "/Top.twkx");
    EXPECT_EQ(table.editingEntry()->get_text().raw(), "Summit");
    EXPECT_EQ(table.editingEntry()->get_position(), 2);
    EXPECT_TRUE(fake.requestsTo("files/move_v2").empty()) << "nothing is sent before the user ends the rename";

    if (byReturn) table.editingEntry()->activate();
    else sendKey(*table.editingEntry(), GDK_KEY_Escape);
    ASSERT_TRUE(waitFor([] { return !Dropbox::userTaskBusy(); }));
    drainGtkEvents();
    EXPECT_FALSE(table.isEditing());
    const bool there = event != CloudEvent::Gone;
    EXPECT_EQ(fake.fileContents("/Summit.twkx"), byReturn && there ? std::optional<std::string>("top") : std::nullopt);
    EXPECT_EQ(fake.fileContents("/Top.twkx"), !byReturn && there ? std::optional<std::string>("top") : std::nullopt);
    bool toldGone = false;
    for (const auto& item : FeedbackCenter::feedbackCenter().items())
        toldGone |= item->message().find(localized("db_file_not_found")) != std::string::npos ||
            item->title().find(localized("db_file_not_found")) != std::string::npos;
    EXPECT_EQ(toldGone, byReturn && !there);
    if (event == CloudEvent::Moved && byReturn)
        EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "Also.twkx", "Summit.twkx"}));
}

INSTANTIATE_TEST_SUITE_P(EveryListing, DropboxRenameUnderListingTest,
                         ::testing::Combine(::testing::Values(CloudEvent::Refreshed, CloudEvent::Moved,
                                                              CloudEvent::FilteredOut, CloudEvent::Gone,
                                                              CloudEvent::ThumbnailsShown),
                                            ::testing::Bool()));

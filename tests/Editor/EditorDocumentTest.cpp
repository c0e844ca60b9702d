#include "DocumentTestSupport.h"

#include "MindMaps/MindMap.h"
#include "MindMaps/MindMapNode.h"
#include "Utils/FeedbackSink.h"
#include "formats/MindMapConverter.h"
#include "platform/Localizer.h"
#include "platform/QuietMoment.h"
#include "store/EditorInterface.h"
#include "store/MindMapProvider.h"
#include "store/MindMapProviders.h"
#include "store/MindMapStorage.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace storetest;
using ChangeKind = MindMapDocumentOwner::ChangeKind;

namespace {

const std::string Guid = "AAAAAAAAAAAAAAAAAAAAAAAA";

class EditorDocumentTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        placeFile(Guid + ".twkx", nativeDocument(Guid, "Alpha", "<topic text=\"Root\"/>"));
        store = start();
    }

    std::unique_ptr<EditorDocument> makeDocument(bool autoSave)
    {
        UserDefaults::standard().setBool(EditorDocument::AutoSaveDefaultsKey, autoSave);
        auto document = std::make_unique<EditorDocument>(scheduler);
        document->setWindow(&window);
        return document;
    }

    std::shared_ptr<MindMapStorage> storageOf(const std::string& guid)
    {
        return MindMapProviders::localProvider()->createStorage(guid);
    }

    // An edit the map makes through its commands, so that the file changes when it is committed.
    static void edit(EditorDocument& document, const std::string& text)
    {
        document.mindMap()->setCustomTitle(text);
        document.updateChangeCount(ChangeKind::Done);
    }

    FakeDocumentScheduler scheduler;
    FakeDocumentWindow window;
    MindMapStore* store = nullptr;
};

TEST_F(EditorDocumentTest, ChangeKindsCountAsTheUndoManagerReportsThem)
{
    auto document = makeDocument(false);
    struct Step {
        ChangeKind kind;
        bool edited;
    } steps[] = {{ChangeKind::Done, true},  {ChangeKind::Undone, false}, {ChangeKind::Redone, true},
                 {ChangeKind::Done, true},  {ChangeKind::Undone, true},  {ChangeKind::Cleared, false},
                 {ChangeKind::Undone, true}};
    for (const Step& step : steps) {
        document->updateChangeCount(step.kind);
        EXPECT_EQ(document->isDocumentEdited(), step.edited) << int(step.kind);
    }
}

TEST_F(EditorDocumentTest, AnEditFallsDueThreeHundredSecondsAfterTheFirstUnsavedChange)
{
    auto document = makeDocument(true);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    const double t = scheduler.now();
    document->updateChangeCount(ChangeKind::Done);
    EXPECT_EQ(document->nextAutoSaveTime(), t + 300);
    scheduler.advance(100);
    document->updateChangeCount(ChangeKind::Done);
    EXPECT_EQ(document->nextAutoSaveTime(), t + 300);

    // Undone back to clean: nothing falls due.
    document->updateChangeCount(ChangeKind::Undone);
    document->updateChangeCount(ChangeKind::Undone);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(document->nextAutoSaveTime());

    document->setAutoSaveMindMaps(false);
    EXPECT_FALSE(document->nextAutoSaveTime());
    document->setAutoSaveMindMaps(true);
    EXPECT_EQ(document->nextAutoSaveTime(), scheduler.now() + 300);
}

TEST_F(EditorDocumentTest, TheTickCommitsOnlyWhenDueAndTheEditorIsIdle)
{
    auto document = makeDocument(true);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    edit(*document, "Committed by the tick");
    window.idle = false;
    scheduler.advance(310);
    EXPECT_TRUE(document->isDocumentEdited());
    window.idle = true;
    scheduler.advance(9.9);
    EXPECT_TRUE(document->isDocumentEdited());
    scheduler.advance(0.2);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_EQ(window.updates, 1);
    EXPECT_NE(fileText(mapPath(Guid)).find("Committed by the tick"), std::string::npos);
}

TEST_F(EditorDocumentTest, WithoutAutosaveNoTickCommitsButClosingDoes)
{
    auto document = makeDocument(false);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    edit(*document, "Kept on close");
    scheduler.advance(3600);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(fileText(mapPath(Guid)).find("Kept on close"), std::string::npos);
    EXPECT_TRUE(document->canCloseDocument());
    EXPECT_NE(fileText(mapPath(Guid)).find("Kept on close"), std::string::npos);
}

TEST_F(EditorDocumentTest, DetachingEmptiesTheEditorAndStopsItsTimers)
{
    auto document = makeDocument(true);
    EXPECT_TRUE(document->attachToStorage(nullptr));
    EXPECT_EQ(document->storage(), nullptr);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    EXPECT_TRUE(document->hasAutoSaveTimer());
    EXPECT_TRUE(document->mindMap()->enabled());
    document->detachFromStorage();
    EXPECT_FALSE(document->hasAutoSaveTimer());
    EXPECT_FALSE(document->mindMap()->enabled());
    EXPECT_EQ(window.titles.back(), localized("editor_no_mindmap_selected"));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(EditorDocumentTest, NewMapsTakeTheStoredLayoutOnlyWithinRange)
{
    struct Case {
        int64_t mode;
        int64_t direction;
        int32_t expectedMode;
        int32_t expectedDirection;
    } cases[] = {{3, 7, 3, 7}, {5, 8, -2, -2}, {-1, 2, -2, 2}, {0, 0, 0, 0}};
    int32_t defaultMode = 0;
    int32_t defaultDirection = 0;
    {
        auto untouched = makeDocument(false);
        ASSERT_TRUE(untouched->attachToStorage(storageOf(store->addMindMapInFolder(nullptr)->guid())));
        MindMapNode* plain = untouched->mindMap()->mainCentralTheme();
        ASSERT_NE(plain, nullptr);
        defaultMode = plain->layoutMode();
        defaultDirection = plain->layoutDirection();
    }
    for (const Case& c : cases) {
        const std::string guid = store->addMindMapInFolder(nullptr)->guid();
        UserDefaults::standard().setInteger(EditorDocument::NewMindMapLayoutModeKey, c.mode);
        UserDefaults::standard().setInteger(EditorDocument::NewMindMapLayoutDirectionKey, c.direction);
        auto document = makeDocument(false);
        ASSERT_TRUE(document->attachToStorage(storageOf(guid)));
        MindMap* mindMap = document->mindMap();
        ASSERT_EQ(mindMap->nodes().size(), 1u);
        EXPECT_TRUE(document->isDocumentEdited());
        MindMapNode* theme = mindMap->mainCentralTheme();
        EXPECT_EQ(theme->layoutMode(), c.expectedMode == -2 ? defaultMode : c.expectedMode) << c.mode;
        EXPECT_EQ(theme->layoutDirection(), c.expectedDirection == -2 ? defaultDirection : c.expectedDirection)
            << c.direction;
        EXPECT_EQ(theme->editingState(), 1);
    }
}

TEST_F(EditorDocumentTest, ANewMapStartsEditingAfterADelayUnlessDetachedFirst)
{
    FakeNodeEditor editor;
    auto document = makeDocument(false);
    document->mindMap()->setNodeEditor(&editor);
    ASSERT_TRUE(document->attachToStorage(storageOf(store->addMindMapInFolder(nullptr)->guid())));
    scheduler.advance(0.69);
    EXPECT_EQ(editor.editingStarts, 0);
    scheduler.advance(0.02);
    EXPECT_EQ(editor.editingStarts, 1);

    ASSERT_TRUE(document->attachToStorage(storageOf(store->addMindMapInFolder(nullptr)->guid())));
    document->detachFromStorage();
    scheduler.advance(1);
    EXPECT_EQ(editor.editingStarts, 1);
    document->mindMap()->setNodeEditor(nullptr);
}

TEST_F(EditorDocumentTest, ReadFormatsFollowTheTypeName)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"com.orrinworks.tarnwick.mindmapx", 2},
        {"com.orrinworks.tarnwick.mindmap", 1},
        {"nl.qzr.tarnwick", 1},
        {"Freemind file (MM)", 5},
        {"opml file", 4},
        {"public.plain-text", 6},
        {"public.png", 0},
        {"", 0},
    };
    for (const auto& [type, format] : cases)
        EXPECT_EQ(EditorDocument::getMindMapFileFormatForTypeName(type), format) << type;
}

TEST_F(EditorDocumentTest, ZippedDataIsRefusedAsPlainNativeAndUnknownExportsFail)
{
    auto document = makeDocument(false);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    Error error;
    EXPECT_FALSE(document->readFromData({'P', 'K', 3, 4, 0, 0}, EditorDocument::NativeTypeName, &error));
    EXPECT_TRUE(error.isEmpty());

    EXPECT_FALSE(document->exportToFile(dataHome() + "/out.xyz", 1, false, &error));
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.localizedDescription, localized("export_failed_error"));
    EXPECT_EQ(error.failureReason, localized("share_handler_unsupported_format_error"));
    registerForeignFormats();
    EXPECT_TRUE(document->exportToFile(dataHome() + "/out.OPML", 1, false, &error));
}

} // namespace

namespace {

class Item : public ValidatedUserInterfaceItem {
public:
    explicit Item(std::string action, std::any value = {}) : _action(std::move(action)), _value(std::move(value)) {}
    std::string action() const override { return _action; }
    std::any representedValue() const override { return _value; }

private:
    std::string _action;
    std::any _value;
};

TEST_F(EditorDocumentTest, ItemsAreEnabledOnlyWithAMapAndSavingOnlyWithEdits)
{
    auto document = makeDocument(false);
    const char* actions[] = {"saveDocument:", "selectAllNodes:", "rotate90CW:"};
    for (const char* action : actions)
        EXPECT_FALSE(document->validateUserInterfaceItem(Item(action)).enabled) << action;
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    EXPECT_FALSE(document->validateUserInterfaceItem(Item("saveDocument:")).enabled);
    EXPECT_TRUE(document->validateUserInterfaceItem(Item("selectAllNodes:")).enabled);
    EXPECT_TRUE(document->performAction("selectAllNodes:", nullptr));
    EXPECT_NE(document->mindMap()->selectedElement(), nullptr);
    edit(*document, "Saved by the menu");
    EXPECT_TRUE(document->validateUserInterfaceItem(Item("saveDocument:")).enabled);
    EXPECT_TRUE(document->performAction("saveDocument:", nullptr));
    EXPECT_FALSE(document->isDocumentEdited());
}

// The document's answers, row by row: nothing without a map, the map-wide actions whatever is
// selected, saving and reverting with edits, everything else as the map decides.
TEST_F(EditorDocumentTest, ValidationFollowsTheDocumentsRowsThenTheMap)
{
    // Made first, so that it outlives the document's map.
    FakeNodeEditor editor;
    auto document = makeDocument(false);
    document->mindMap()->setNodeEditor(&editor);
    const char* mapWide[] = {"showMindMapInfo:", "printDocument:",  "exportDocument:",      "exportOutline:",
                             "printOutline:",    "selectAllNodes:", "selectAllCrossLinks:", "selectAllRelations:",
                             "selectAllImages:", "selectAllTexts:", "selectSearchMatches:"};
    for (const char* action : mapWide)
        EXPECT_FALSE(document->validateUserInterfaceItem(Item(action)).enabled) << "no storage: " << action;

    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    MindMap* map = document->mindMap();
    map->setSelectedElement(nullptr);
    for (const char* action : mapWide)
        EXPECT_TRUE(document->validateUserInterfaceItem(Item(action)).enabled) << "nothing selected: " << action;

    struct Row {
        const char* action;
        bool withoutSelection;
        bool withTopic;
    } rows[] = {
        {"saveDocument:", false, false},
        {"revertDocumentToSaved:", false, false},
        {"copy:", false, true},
        {"addChildNode:", false, true},
        {"rotate90CW:", false, true},
        {"toggleShowHull:", false, false},
        {"changeBorderWidth:", false, true},
        {"changeLineWidth:", false, false},
        {"copyAsOutline:", true, true},
        {"undo:", false, false},
        {"anActionTheMapDoesNotKnow:", true, true},
    };
    for (const Row& row : rows) {
        map->setSelectedElement(nullptr);
        EXPECT_EQ(row.withoutSelection, document->validateUserInterfaceItem(Item(row.action)).enabled) << row.action;
        map->setSelectedElement(map->mainCentralTheme());
        EXPECT_EQ(row.withTopic, document->validateUserInterfaceItem(Item(row.action)).enabled) << row.action;
    }

    edit(*document, "Edited");
    EXPECT_TRUE(document->validateUserInterfaceItem(Item("saveDocument:")).enabled);
    EXPECT_TRUE(document->validateUserInterfaceItem(Item("revertDocumentToSaved:")).enabled);
    map->setEnabled(false);
    for (const char* action : {"saveDocument:", "selectAllNodes:", "copyAsOutline:"})
        EXPECT_FALSE(document->validateUserInterfaceItem(Item(action)).enabled) << "disabled map: " << action;
}

TEST_F(EditorDocumentTest, EditingActionsReachTheMapAndStylingTakesItsValueFromTheSender)
{
    // Made first, so that it outlives the document's map.
    FakeNodeEditor editor;
    auto document = makeDocument(false);
    document->mindMap()->setNodeEditor(&editor);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    MindMap* map = document->mindMap();
    MindMapNode* root = map->mainCentralTheme();
    map->setSelectedElement(root);
    EXPECT_TRUE(document->performAction("addChildNode:", nullptr));
    EXPECT_EQ(root->childCount(), 1u);

    map->setSelectedElement(root);
    const double before = root->borderWidth();
    // A sender without a value changes nothing; a number is the width.
    EXPECT_TRUE(document->performAction("changeBorderWidth:", nullptr));
    EXPECT_EQ(root->borderWidth(), before);
    const Item wide("changeBorderWidth:", 4.0);
    EXPECT_TRUE(document->performAction("changeBorderWidth:", &wide));
    EXPECT_EQ(root->borderWidth(), 4.0);

    EXPECT_TRUE(document->validateUserInterfaceItem(Item("undo:")).enabled);
    EXPECT_TRUE(document->performAction("undo:", nullptr));
    EXPECT_EQ(map->mainCentralTheme()->borderWidth(), before);
    EXPECT_TRUE(document->validateUserInterfaceItem(Item("redo:")).enabled);
    EXPECT_TRUE(document->performAction("redo:", nullptr));
    EXPECT_EQ(map->mainCentralTheme()->borderWidth(), 4.0);

    EXPECT_TRUE(document->performAction("selectAllNodes:", nullptr));
    EXPECT_EQ(map->selectionWithMask(1).size(), map->nodes().size());
    for (const char* action : {"delete:", "cut:", "paste:", "expand:", "fullShow:", "copyStyle:", "pasteStyle:",
                               "changeColor:", "applyPaletteIndex:", "setupCheckboxes:", "flipBranchVertical:"})
        EXPECT_TRUE(document->respondsToAction(action)) << action;
}

} // namespace

TEST_F(EditorDocumentTest, AnExternalChangeWaitsForTheRunningDialogBeforeReloading)
{
    auto document = makeDocument(false);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    MindMapNode* root = document->mindMap()->mainCentralTheme();
    ASSERT_NE(root, nullptr);
    const uint64_t generation = document->mindMap()->contentGeneration();
    placeFile(Guid + ".twkx", nativeDocument(Guid, "Alpha", "<topic text=\"Downloaded\"/>"));

    scheduler.holdingBack = true;
    const size_t pending = scheduler.pendingCount();
    document->externallyChanged(nullptr);
    document->externallyChanged(nullptr);
    scheduler.advance(1);
    EXPECT_EQ(document->mindMap()->contentGeneration(), generation);
    EXPECT_EQ(document->mindMap()->mainCentralTheme(), root);
    EXPECT_EQ(scheduler.pendingCount(), pending + 1);

    scheduler.holdingBack = false;
    scheduler.advance(1);
    EXPECT_NE(document->mindMap()->contentGeneration(), generation);
    EXPECT_EQ(document->mindMap()->mainCentralTheme()->text(), "Downloaded");
}

namespace {

// What goes to the activity log while it lives.
struct LoggedFeedback : FeedbackSink {
    LoggedFeedback() { setFeedbackSink(this); }
    ~LoggedFeedback() override { setFeedbackSink(nullptr); }
    void addItemWithTitle(const std::string& title, const std::string& message, unsigned, const std::string&,
                          const std::string&) override
    {
        items.push_back(title + " | " + message);
    }
    void showEditorNotification(const std::string&, const std::string& message, unsigned, double) override
    {
        notices.push_back(message);
    }
    void showStandingNotice(const void*, const std::string& message, unsigned) override
    {
        notices.push_back(message);
        ++standing;
    }
    void endStandingNotice(const void*) override { --standing; }
    std::vector<std::string> items;
    std::vector<std::string> notices;
    // Notices shown and not yet ended.
    int standing = 0;
};

std::vector<std::string> childTexts(MindMap& map)
{
    std::vector<std::string> texts;
    if (const MindMapNode* theme = map.mainCentralTheme())
        for (size_t index = 0; index < theme->childCount(); ++index)
            texts.push_back(theme->childAtIndex(index)->text());
    return texts;
}

// A map as the program saves it: the topics of the user's edits carry GUIDs, the others only
// their places.
std::string planTopics(bool newer)
{
    std::string topics = "<topic id=\"0\" guid=\"T0T0T0T0T0T0T0T0T0T0T0T0\" text=\"Theme\"/>";
    if (newer) topics += "<topic id=\"1\" parent=\"0\" guid=\"X1X1X1X1X1X1X1X1X1X1X1X1\" text=\"Xnew\"/>";
    const int shift = newer ? 1 : 0;
    topics += "<topic id=\"" + std::to_string(1 + shift) +
        "\" parent=\"0\" guid=\"A1A1A1A1A1A1A1A1A1A1A1A1\" text=\"Alpha\"/>";
    topics += "<topic id=\"" + std::to_string(2 + shift) +
        "\" parent=\"0\" guid=\"B2B2B2B2B2B2B2B2B2B2B2B2\" text=\"Bravo\"/>";
    topics += "<topic id=\"" + std::to_string(3 + shift) + "\" parent=\"0\" text=\"Charlie\"/>";
    return topics;
}

} // namespace

// A newer version of the open map (a phone's upload, a synced copy) that comes while the user
// types into the window or has a dialog up is read only once they end, and what the user typed
// meanwhile lands on its own topic of the newer version, found by its GUID; a text whose topic
// has no GUID, or is not in the newer version, goes on a new topic under its parent, never onto
// the topic at its place, and the log says so with its words: the map is written with it, so no
// end of the program loses it.
TEST_F(EditorDocumentTest, ANewerVersionWaitsForTheUserAndTakesWhatWasTypedMeanwhile)
{
    enum class Busy { Typing, Dialog };
    struct Row {
        const char* what;
        Busy busy;
        // What the user does to the older version while the newer one waits (the topic by its
        // index under the theme, -1 for a new one).
        int topic;
        const char* text;
        const char* note;
        std::vector<std::string> children;
        const char* logged;
    } rows[] = {
        {"a rename of a topic with a GUID",
         Busy::Typing,
         1,
         "TypedForBravo",
         nullptr,
         {"Xnew", "Alpha", "TypedForBravo", "Charlie"},
         nullptr},
        {"the same under a dialog",
         Busy::Dialog,
         1,
         "TypedForBravo",
         nullptr,
         {"Xnew", "Alpha", "TypedForBravo", "Charlie"},
         nullptr},
        {"a note", Busy::Typing, 0, nullptr, "Noted", {"Xnew", "Alpha", "Bravo", "Charlie"}, nullptr},
        {"a rename of a topic without a GUID",
         Busy::Typing,
         2,
         "TypedForCharlie",
         nullptr,
         {"Xnew", "Alpha", "Bravo", "Charlie", "TypedForCharlie"},
         "TypedForCharlie"},
        {"a new topic", Busy::Typing, -1, "Fresh", nullptr, {"Xnew", "Alpha", "Bravo", "Charlie", "Fresh"}, "Fresh"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        LoggedFeedback log;
        placeFile(Guid + ".twkx", nativeDocument(Guid, "Plan", planTopics(false)));
        auto document = makeDocument(false);
        ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
        MindMap& map = *document->mindMap();
        ASSERT_EQ(childTexts(map), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));

        (row.busy == Busy::Typing ? window.busy : scheduler.holdingBack) = true;
        placeFile(Guid + ".twkx", nativeDocument(Guid, "Plan", planTopics(true)));
        document->externallyChanged(nullptr);
        scheduler.advance(1);
        document->resumeHeldWork();
        ASSERT_EQ(childTexts(map), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}))
            << "the map stays under the edit";
        EXPECT_TRUE(document->holdsNewerVersion());

        // The user ends the edit: it is taken as the map's own.
        MindMapNode* topic = row.topic >= 0 ? map.mainCentralTheme()->childAtIndex(size_t(row.topic))
                                            : map.addMindMapNodeAsChild(map.mainCentralTheme(), Point());
        ASSERT_TRUE(topic);
        if (row.text) topic->setText(row.text);
        if (row.note) topic->setNote(row.note);
        document->updateChangeCount(ChangeKind::Done);
        window.busy = false;
        scheduler.holdingBack = false;
        scheduler.advance(1);
        document->resumeHeldWork();

        EXPECT_FALSE(document->holdsNewerVersion());
        EXPECT_EQ(childTexts(map), row.children);
        if (row.note) {
            EXPECT_EQ(map.mainCentralTheme()->childAtIndex(1)->note(), row.note) << "Alpha's, in the newer version";
        }
        ASSERT_EQ(log.items.size(), row.logged ? 1u : 0u);
        if (row.logged) {
            EXPECT_NE(log.items[0].find(row.logged), std::string::npos) << log.items[0];
        }
        // The window said what waited for as long as it waited, and nothing else was lost.
        EXPECT_EQ(log.notices, std::vector<std::string>{"A newer version of this map is read once you pause."});
        EXPECT_EQ(log.standing, 0);

        // The user's save writes the newer version with what was carried into it.
        ASSERT_TRUE(document->commitEditor());
        MindMap stored;
        const std::string file = fileText(mapPath(Guid));
        ASSERT_TRUE(stored.readFromData(MindMapData(file.begin(), file.end()), Guid, 2));
        EXPECT_EQ(childTexts(stored), row.children);
    }
}

// While the newer version waits, the background writes nothing over it; the user's own commit
// reads it first, with what was typed.
TEST_F(EditorDocumentTest, WhileANewerVersionWaitsOnlyTheUsersCommitWritesTheMap)
{
    placeFile(Guid + ".twkx", nativeDocument(Guid, "Plan", planTopics(false)));
    auto document = makeDocument(true);
    ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
    MindMap& map = *document->mindMap();
    window.busy = true;
    const std::string newer = nativeDocument(Guid, "Plan", planTopics(true));
    placeFile(Guid + ".twkx", newer);
    document->externallyChanged(nullptr);
    map.mainCentralTheme()->childAtIndex(1)->setText("TypedForBravo");
    document->updateChangeCount(ChangeKind::Done);

    // An autosave falls due and a phone fetches the map: neither writes.
    scheduler.advance(EditorDocument::AutoSaveDelay + 2 * EditorDocument::AutoSaveInterval);
    {
        OpenEditsKept edits;
        EXPECT_TRUE(document->commitEditor());
    }
    EXPECT_EQ(fileText(mapPath(Guid)), newer);
    EXPECT_EQ(window.cellEditCommits, 0) << "no edit of the user's was ended";

    // The user quits: the edits end, and the map is written on the newer version.
    window.busy = false;
    ASSERT_TRUE(document->commitEditor());
    EXPECT_EQ(window.cellEditCommits, 1);
    MindMap stored;
    const std::string file = fileText(mapPath(Guid));
    ASSERT_TRUE(stored.readFromData(MindMapData(file.begin(), file.end()), Guid, 2));
    EXPECT_EQ(childTexts(stored), (std::vector<std::string>{"Xnew", "Alpha", "TypedForBravo", "Charlie"}));
}

// A newer version that the user's own answer wrote (Overwrite of the open map's file) is read at
// once, though the click that answered is only a moment old, so that what the user types next goes
// into it; one that comes of its own at such a moment waits for the pause.
TEST_F(EditorDocumentTest, ANewerVersionTheUsersAnswerWroteIsReadAtOnce)
{
    ManualScheduler moments;
    struct Installed {
        explicit Installed(Scheduler& scheduler)
        {
            QuietMoment::shared().install(&scheduler, [] { return false; });
        }
        ~Installed() { QuietMoment::shared().install(nullptr, {}); }
    } installed(moments);
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "of its own");
        placeFile(Guid + ".twkx", nativeDocument(Guid, "Plan", planTopics(false)));
        auto document = makeDocument(false);
        ASSERT_TRUE(document->attachToStorage(storageOf(Guid)));
        placeFile(Guid + ".twkx", nativeDocument(Guid, "Plan", planTopics(true)));
        QuietMoment::shared().noteInput();
        if (answered) QuietMoment::shared().noteAnswer();
        document->externallyChanged(nullptr);
        EXPECT_EQ(document->holdsNewerVersion(), !answered);
        EXPECT_EQ(childTexts(*document->mindMap()).front(), answered ? "Xnew" : "Alpha");
        // The answer is over once the loop turns: a later change waits again.
        moments.runPending();
        EXPECT_FALSE(QuietMoment::shared().isAnswering());
    }
}

#include "GestureTestSupport.h"

#include "MindMaps/CrossLink.h"
#include "MindMaps/DiagramLink.h"
#include "MindMaps/ParentRelation.h"
#include "platform/Pasteboard.h"

#include <functional>

using namespace editortest;

namespace {

// A theme with two children and a cross link from the second to the first. Under the sanitizers
// a case that reads a topic freed before it looked again fails.
class ElementsGoneMeanwhileTest : public GestureTest {
protected:
    void SetUp() override
    {
        GestureTest::SetUp();
        other = map->addMindMapNodeAsChild(theme, {200, 160});
        link = map->addCrossLinkFromSource(other, child);
        map->validateElementStates();
        map->undoManager()->removeAllActions();
    }

    DraggingInfo dropOnFresh(uint32_t kind) const
    {
        DraggingInfo info;
        info.kinds = kind;
        info.location = editor->mapToViewSpace(fresh->location());
        info.color = Color(0.2, 0.6, 0.4, 1.0);
        info.url = "https://example.org/plan";
        return info;
    }

    MindMapNode* other = nullptr;
    CrossLink* link = nullptr;
    MindMapNode* fresh = nullptr;
};

} // namespace

TEST_F(ElementsGoneMeanwhileTest, ACommandOnAnEmptyNewTopicEndsItsEditAndLeavesTheMapAlone)
{
    struct Case {
        const char* command;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"a link picked for it", [this] { map->linkNode(fresh, "https://example.org/plan"); }},
        {"a colour dropped on it", [this] { editor->performDragOperation(dropOnFresh(DraggingInfo::ColorKind)); }},
        {"a URL dropped on it", [this] { editor->performDragOperation(dropOnFresh(DraggingInfo::URLKind)); }},
        {"a picture pasted for it",
         [this] {
             MemoryPasteboard pasteboard;
             editor->addImageFromPasteboard(&pasteboard, fresh);
         }},
        {"a cross link drawn to it", [this] { map->addCrossLinkFromSource(child, fresh); }},
        {"a cross link's end moved onto it", [this] { map->reconnectCrossLink(link, other, fresh); }},
        {"it dropped under another topic", [this] { map->reconnectNode(fresh, child, 0); }},
        {"another topic dropped under it", [this] { map->reconnectNode(child, fresh, 0); }},
        {"Delete", [this] { map->delete_(); }},
        {"a line's end dragged onto it",
         [this] {
             map->setSelectedElement(child->parentRelation());
             editor->relinkRelationTo(true, fresh->location());
         }},
        {"a drag of it that a style command ends the edit under",
         [this] {
             ElementMover& mover = editor->elementMover();
             const Point at = fresh->location();
             bool canSelectBranch = false;
             mover.beginMoveOperation(fresh, 0, at, canSelectBranch);
             map->toggleFontStyleBits(1);
             mover.branchSelectionTimerTick();
             mover.startMoving();
             mover.moveSelection(at + Point{40, 40});
             mover.endMoveOperation();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Opened for typing and left empty: whatever ends the editor's modes deletes it.
        map->setSelectedElement(theme);
        map->addChildNode();
        fresh = map->selectedNode();
        map->validateElementStates();
        ASSERT_EQ(fresh, editor->editingElement());
        ASSERT_EQ(fresh, map->hitTestNodes(fresh->location(), nullptr)) << "where the drops go";
        c.run();
        EXPECT_EQ(nullptr, editor->inplaceEditor());
        // Only the new topic went; nothing else changed.
        EXPECT_EQ(3u, map->nodes().size());
        EXPECT_TRUE(child->children().empty() && other->children().empty());
        EXPECT_EQ(theme, child->parent());
        ASSERT_EQ(1u, map->crossLinks().size());
        EXPECT_EQ(child, map->crossLinks().front()->targetNode());
        for (const MindMapNode* node : map->nodes()) EXPECT_EQ(nullptr, node->diagramLink());
        EXPECT_NE(Color(0.2, 0.6, 0.4, 1.0), theme->fillColor());
        EXPECT_TRUE(theme->containedElements().empty());
        TearDown();
        SetUp();
    }
}

TEST_F(ElementsGoneMeanwhileTest, ADragThatOutlivesItsTopicEndsWithoutIt)
{
    MindMapNode* made = nullptr;
    Point madeAt;
    struct Case {
        const char* meanwhile;
        std::function<void()> run;
        size_t nodes;
        size_t links;
    };
    // Each comes while the second child is dragged, as the menus' keys bring it: the editor's
    // modes end, but not the drag.
    const Case cases[] = {
        {"the topic deleted", [this] { map->delete_(); }, 2, 0},
        {"the topic deleted and another made",
         [&] {
             map->delete_();
             map->setSelectedElement(theme);
             map->addChildNode();
             editor->stopEditing(InplaceTextEditor::CommitByReturn);
             made = map->selectedNode();
             madeAt = made->location();
         },
         3, 0},
        {"the map read anew by an undo", [this] { map->undoManager()->undo(); }, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        made = nullptr;
        // An undo step back to the map as it is now.
        map->setSelectedElement(theme);
        map->toggleFontStyleBits(1);
        const Point from = other->location();
        press(from);
        drag(from + Point{30, 30});
        ASSERT_TRUE(editor->elementMover().isDragging());
        c.run();
        drag(from + Point{60, 60});
        release(from + Point{60, 60});
        EXPECT_FALSE(editor->trackingGesture());
        EXPECT_EQ(c.nodes, map->nodes().size());
        EXPECT_EQ(c.links, map->crossLinks().size());
        if (made) EXPECT_EQ(madeAt, made->location()) << "a topic made meanwhile is not dragged";
        TearDown();
        SetUp();
    }
}

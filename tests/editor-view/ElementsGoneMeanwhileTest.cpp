#include "GestureTestSupport.h"

#include "MindMaps/CrossLink.h"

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

    MindMapNode* other = nullptr;
    CrossLink* link = nullptr;
};

} // namespace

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

#include "BenchMaps.h"
#include "MindMaps/ContainedElement.h"
#include "MindMaps/MindMap.h"
#include "MindMaps/MindMapNode.h"
#include "MindMaps/MindMapSearchData.h"
#include "MindMaps/ParentRelation.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

using BenchMaps::TopicCount;

// The shared topics; every topic with a GUID and a load-time id.
void buildMap(MindMap& map)
{
    std::mt19937 random(20240601);
    BenchMaps::buildTopics(map, random);
    int64_t id = 0;
    for (MindMapNode* node : map.nodes()) {
        node->setGuid("guid-" + std::to_string(id));
        node->setId(id++);
    }
}

void BM_BuildMap(benchmark::State& state)
{
    for (auto _ : state) {
        MindMap map;
        buildMap(map);
        benchmark::DoNotOptimize(map.nodes().size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TopicCount));
}
BENCHMARK(BM_BuildMap)->Unit(benchmark::kMillisecond);

void BM_SelectionWalk(benchmark::State& state)
{
    MindMap map;
    buildMap(map);
    for (auto _ : state) {
        map.selectAll(ElementTypeNode);
        std::vector<MindMapNode*> roots = map.getSelectedRootNodes();
        benchmark::DoNotOptimize(roots.data());
        map.excludeHiddenElementsFromSelection();
        map.setSelectedElement(nullptr);
        // Selected one by one in reverse order, then the roots of that selection.
        {
            MindMap::UpdateGuard update(map);
            const auto& nodes = map.nodes();
            for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) map.toggleSelection(*it, false);
        }
        roots = map.getSelectedRootNodes();
        benchmark::DoNotOptimize(roots.data());
        map.forceSingleSelection();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TopicCount));
}
BENCHMARK(BM_SelectionWalk)->Unit(benchmark::kMillisecond);

// Every line of the rich map, and every text and image, as the selection loops and the holders of
// an element past a turn of the main loop ask about them.
std::vector<MindMapElement*> linesAndTexts(MindMap& map)
{
    std::vector<MindMapElement*> elements;
    for (MindMapNode* node : map.nodes()) {
        elements.push_back(node->parentRelation());
        for (ContainedElement* contained : node->containedElements()) elements.push_back(contained);
    }
    return elements;
}

// Each selected one by one, which asks the map whether it is its own.
void BM_SelectionWalkOfLinesAndTexts(benchmark::State& state)
{
    MindMap map;
    BenchMaps::buildRichMap(map);
    const std::vector<MindMapElement*> elements = linesAndTexts(map);
    for (auto _ : state) {
        {
            MindMap::UpdateGuard update(map);
            for (MindMapElement* element : elements) map.toggleSelection(element, false);
        }
        map.setSelectedElement(nullptr);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements.size()));
}
BENCHMARK(BM_SelectionWalkOfLinesAndTexts)->Unit(benchmark::kMillisecond);

// Each asked about by its address alone.
void BM_HoldsEveryLineAndText(benchmark::State& state)
{
    MindMap map;
    BenchMaps::buildRichMap(map);
    const std::vector<MindMapElement*> elements = linesAndTexts(map);
    for (auto _ : state) {
        size_t held = 0;
        for (const MindMapElement* element : elements) held += map.holdsElement(element) ? 1 : 0;
        benchmark::DoNotOptimize(held);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements.size()));
}
BENCHMARK(BM_HoldsEveryLineAndText)->Unit(benchmark::kMillisecond);

void BM_ElementWithGuid(benchmark::State& state)
{
    MindMap map;
    buildMap(map);
    // The last topic: the whole walk.
    const std::string guid = "guid-" + std::to_string(TopicCount - 1);
    for (auto _ : state) benchmark::DoNotOptimize(map.elementWithGuid(guid));
}
BENCHMARK(BM_ElementWithGuid)->Unit(benchmark::kMicrosecond);

void BM_FindEveryNodeOnId(benchmark::State& state)
{
    MindMap map;
    buildMap(map);
    for (auto _ : state) {
        // As a reader resolves every parent after setting the ids anew.
        map.resetIdsForExistingNodes();
        int64_t id = 0;
        for (MindMapNode* node : map.nodes()) node->setId(id++);
        for (int64_t i = 0; i < static_cast<int64_t>(TopicCount); ++i) benchmark::DoNotOptimize(map.findNodeOnId(i));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TopicCount));
}
BENCHMARK(BM_FindEveryNodeOnId)->Unit(benchmark::kMillisecond);

void BM_Search(benchmark::State& state)
{
    MindMap map;
    buildMap(map);
    MindMapSearchData plan("plan");
    plan.setScope(SearchScopeText);
    MindMapSearchData risk("RISK");
    risk.setScope(SearchScopeText);
    bool flip = false;
    for (auto _ : state) {
        map.setSearchData((flip = !flip) ? &plan : &risk);
        benchmark::DoNotOptimize(map.searchMatches().size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * TopicCount));
}
BENCHMARK(BM_Search)->Unit(benchmark::kMillisecond);

} // namespace

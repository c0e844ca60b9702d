#include "MindMaps/HeldElement.h"

#include "MindMaps/MindMap.h"
#include "MindMaps/MindMapElement.h"

HeldElement::HeldElement(const MindMap& map, MindMapElement* element)
{
    if (!element || !map.containsElement(element)) return;
    _map = &map;
    _element = element;
    if (element->hasGuid()) _guid = element->guid();
    _generation = map.contentGeneration();
    _releaseCount = map.releaseCount();
}

MindMapElement* HeldElement::find(const MindMap& map) const
{
    // A content read anew holds none of the old elements, whatever sits at their addresses.
    if (!_element || &map != _map || map.contentGeneration() != _generation || !map.containsElement(_element))
        return nullptr;
    // Nothing was freed since: the element at the address is the one named.
    if (map.releaseCount() == _releaseCount) return _element;
    // Something was, and another element may have been made where this one was.
    return !_guid.empty() && _element->hasGuid() && _element->guid() == _guid ? _element : nullptr;
}

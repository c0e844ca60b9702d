#pragma once

#include <cstdint>
#include <string>

class MindMap;
class MindMapElement;

// An element of a map named past a turn of the main loop, such as the topic a drag or the cross
// link mode began on. Its address is only compared until the map says the element is still its
// own; the map's counts and the element's GUID tell it from an element made later at the address
// of one that was freed.
class HeldElement {
public:
    HeldElement() = default;
    // Names the element, which must be the map's now; nullptr names none.
    HeldElement(const MindMap& map, MindMapElement* element);

    // The element while it is still the one named and the map's, in the content it was named in;
    // nullptr once it went, or when the map is not the one it was named in.
    MindMapElement* find(const MindMap& map) const;
    // Whether an element was named, gone or not.
    bool named() const { return _element != nullptr; }

private:
    const MindMap* _map = nullptr;
    MindMapElement* _element = nullptr;
    // Empty when the element had none: giving it one would mark the map changed.
    std::string _guid;
    uint64_t _generation = 0;
    uint64_t _releaseCount = 0;
};

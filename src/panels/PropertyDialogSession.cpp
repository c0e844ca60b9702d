#include "panels/PropertyDialogSession.h"

#include "MindMaps/MindMap.h"
#include "MindMaps/MindMapElement.h"

PropertyDialogSession::PropertyDialogSession(MindMapElement& element, const std::string& actionName, bool captureUndo)
    : _element(element), _mindMap(element.mindMap())
{
    if (!_mindMap) return;
    _generation = _mindMap->contentGeneration();
    _guid = element.guid();
    if (captureUndo) {
        _undoState = _mindMap->prepareDelayedUndoableOperation(actionName);
        _captured = true;
    }
}

PropertyDialogSession::~PropertyDialogSession()
{
    dropUndo();
}

bool PropertyDialogSession::elementAlive() const
{
    // The generation is checked first: after a reload the remembered address may be a freed one,
    // as it may be after a deletion, which the address alone tells.
    return _mindMap && _mindMap->contentGeneration() == _generation && _mindMap->holdsElement(&_element) &&
        _mindMap->containsElement(&_element) && _element.guid() == _guid;
}

void PropertyDialogSession::commitUndo()
{
    if (!_captured) return;
    _captured = false;
    if (_mindMap && _mindMap->contentGeneration() == _generation) _mindMap->pushDelayedUndoableOperation(_undoState);
}

void PropertyDialogSession::dropUndo()
{
    if (!_captured) return;
    _captured = false;
    if (_mindMap && _mindMap->contentGeneration() == _generation) _mindMap->dropDelayedUndoableOperation(_undoState);
}

#include "formats/OpmlMindMapImporter.h"

#include "MindMaps/MindMapNode.h"

pugi::xml_node OpmlMindMapImporter::topicContainer(pugi::xml_node root)
{
    return root ? root.child("body") : pugi::xml_node();
}

bool OpmlMindMapImporter::screenData(const MindMapData& data, Error* error)
{
    return CustomMindMapImporter::screenData(data, DefaultParseOptions, &topicContainer, "outline", error);
}

bool OpmlMindMapImporter::handleRootElement(pugi::xml_node root)
{
    return readTopicsBelow(topicContainer(root));
}

MindMapNode* OpmlMindMapImporter::handleNodeElement(pugi::xml_node element, MindMapNode* parentNode)
{
    MindMapNode* node = addTopic(parentNode);
    pugi::xml_attribute text = element.attribute("text");
    if (!text) text = element.attribute("title");
    setTopicText(node, text ? text.value() : UnnamedText);
    node->setNote(element.attribute("_note").value());
    return node;
}

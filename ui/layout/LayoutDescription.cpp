/*
 * Builds Node values of each kind for an editor's layout description; a section holds bands of
 * cells, while rows and columns only hold child nodes. Sizes stay at zero until measure() is run
 * on the tree.
 */
#include "ui/layout/LayoutDescription.h"

namespace qm::layout
{
Band::Band (int sizeClassToUse, std::initializer_list<BandItem> itemsToUse, int widthClassToUse)
    : sizeClass (sizeClassToUse), items (itemsToUse), widthClass (widthClassToUse)
{
}

Node Node::section (const juce::String& id,
                    const juce::String& title,
                    const std::initializer_list<Band>& bands,
                    const juce::String& description)
{
    Node node;
    node.kind = sectionKind;
    node.id = id;
    node.title = title;
    node.bands = bands;
    node.description = description;
    return node;
}

Node Node::row (std::initializer_list<Node> children)
{
    Node node;
    node.kind = rowKind;
    node.children = children;
    return node;
}

Node Node::column (std::initializer_list<Node> children)
{
    Node node;
    node.kind = columnKind;
    node.children = children;
    return node;
}
} // namespace qm::layout

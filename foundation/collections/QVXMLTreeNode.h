// A parsed XML tree: every node has a kind and a string (an element's name, a text's characters,
// a CDATA section's content, an entity reference's name), and its children in document order.
#pragma once

#include <QString>

#include <vector>

struct QVXMLTreeNode
{
    enum class Kind { Document, Element, Text, CDATASection, EntityReference };

    Kind kind = Kind::Element;
    QString string;
    std::vector<QVXMLTreeNode> children;
};

// Walks element children by the names of a slash-separated path, taking at each level the first
// element child whose name equals the component exactly. A leading "/" is skipped; an empty path
// or "/" answers the node itself; null when no node is given or a component matches no child.
const QVXMLTreeNode *QVXMLTreeChildAtPath(const QVXMLTreeNode *node, const QString &path);

// Walking a parsed XML tree by element names.

#include "foundation/collections/QVXMLTreeNode.h"

#include <QStringList>

const QVXMLTreeNode *QVXMLTreeChildAtPath(const QVXMLTreeNode *node, const QString &path)
{
    if (!node)
        return nullptr;
    // Empty parts are dropped, so doubled or trailing slashes change nothing: "a//b/" walks the
    // same two steps as "a/b".
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &component : components) {
        const QVXMLTreeNode *found = nullptr;
        for (const QVXMLTreeNode &child : node->children) {
            if (child.kind == QVXMLTreeNode::Kind::Element && child.string == component) {
                found = &child;
                break;
            }
        }
        if (!found)
            return nullptr;
        node = found;
    }
    // Points into the caller's tree, so it holds only while that tree lives and its children
    // vectors stay unchanged.
    return node;
}

// Builds the XML tree of an OFX document on QXmlStreamReader: whitespace-only text is dropped and
// entity references stay nodes of their own. The parser resolves the predefined entities into
// the text silently, so each text is split again from the document's raw characters. Nothing
// outside the document is read: a document with a DTD is refused, and so is nesting deeper than
// the dictionary reader's limit.
#pragma once

#include "foundation/collections/QVXMLTreeNode.h"

#include <QString>

#include <memory>

struct TLMOFXXMLTreeFault
{
    QString reason;
    // Where reading stopped, in characters of the text from 0.
    qsizetype offset = 0;
    // False when the text is well formed but refused (a DTD, too deep a nesting).
    bool malformed = true;
};

// The tree of the text (its document node), or null with the fault filled.
std::unique_ptr<QVXMLTreeNode> TLMOFXXMLTreeWithText(const QString &text, TLMOFXXMLTreeFault *fault);

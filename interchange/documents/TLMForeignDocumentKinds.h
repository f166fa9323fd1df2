// The file name extensions of the other finance program's two kinds of document, one list per
// kind: the window's drop takes a file by them, and the alert about a file without accounts names
// them, so both always agree.
#pragma once

#include <QString>
#include <QStringList>

// Without the dot, in lower case.
const QStringList &TLMQEMDocumentExtensions();
const QStringList &TLMQuickenDocumentExtensions();

// The extensions as a sentence names them: "\".a\" or \".b\"", "\".a\", \".b\", or \".c\"".
QString TLMExtensionsText(const QStringList &extensions);

// The alert of a document that a newer program version has written while it was open: it will be
// closed, and "Save As..." (Return) keeps a copy of what this program holds; "Close" is Escape.
#pragma once

#include "foundation/diagnostics/QVPrompter.h"

#include <QString>

// Answer 1 is "Save As...". `waitingVersion` names a version waiting to sync (a stray copy, or the
// package's database changed from outside) instead of the document itself.
QVPrompt TLMNewerVersionPrompt(const QString &displayName, bool waitingVersion);

// What the sheets share of the offer to give a payee or description one letter case: the button's
// words and the confirmation the replace asks first. The confirmation can be turned off for good
// with its don't-show box (the user default below); tests answer it through the runner.
#pragma once

#include "model/completion/TLMCompletionLists.h"

#include <QString>

#include <functional>

class QVAlert;

namespace TLMEntryDetailCaseVariants {

// The user default that skips the confirmation.
QString dontShowEntryDetailReplaceWarningKey();

// "Update to \"…\"" and its tooltip; a text of several lines is named by its first and "...".
QString replaceMessage(const QString &editingString);
QString replaceButtonToolTip(const QString &editingString);

// Runs the confirmation and answers the index of its button; null runs it modally.
using AlertRunner = std::function<qint64(QVAlert &alert)>;
void setAlertRunner(AlertRunner runner);

// Whether the user agreed to respell the detail (and the don't-show box, checked with OK, was
// stored). `running` points at the confirmation while it is up.
bool confirmReplace(TLMCompletionDetail detail, const QString &spelling, QVAlert *&running);

} // namespace TLMEntryDetailCaseVariants

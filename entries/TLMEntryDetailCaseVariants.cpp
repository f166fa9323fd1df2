/*
 * Words the offer to respell a payee or description and asks the user to confirm it. Both button
 * texts go through shownSpelling, so a text of several lines is cut to its first. confirmReplace
 * skips the question when the stored default says so, else asks through the runner that
 * setAlertRunner put in place, or modally without one.
 */
#include "entries/TLMEntryDetailCaseVariants.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVUserDefaults.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QLocale>

#include <memory>

namespace TLMEntryDetailCaseVariants {

namespace {

AlertRunner &alertRunner()
{
    // Built at first use and returned by reference, so setAlertRunner replaces the same object
    // that confirmReplace reads.
    static AlertRunner runner;
    return runner;
}

QString shownSpelling(const QString &string)
{
    for (qsizetype index = 0; index < string.size(); ++index) {
        const char16_t unit = string[index].unicode();
        // Line breaks, including the Unicode line and paragraph separators: "Rent", a line feed
        // and "May" show as "Rent...".
        if ((unit >= 0x0a && unit <= 0x0d) || unit == 0x85 || unit == 0x2028 || unit == 0x2029)
            return QVFormat(QStringLiteral("%@..."), string.left(index));
    }
    return string;
}

} // namespace

QString dontShowEntryDetailReplaceWarningKey()
{
    return QStringLiteral("dontShowEntryDetailReplaceWarning");
}

QString replaceMessage(const QString &editingString)
{
    return QVFormat(TLMLocalized("Update to \"%@\""), shownSpelling(editingString));
}

QString replaceButtonToolTip(const QString &editingString)
{
    return QVFormat(TLMLocalized("Update all items with the same spelling to \"%@\""),
                    shownSpelling(editingString));
}

void setAlertRunner(AlertRunner runner)
{
    alertRunner() = std::move(runner);
}

bool confirmReplace(TLMCompletionDetail detail, const QString &spelling, QVAlert *&running)
{
    if (QVUserDefaults::boolForKey(dontShowEntryDetailReplaceWarningKey()))
        return true;
    const QString statement = QVFormat(
        detail == TLMCompletionDetail::toFrom
            ? TLMLocalized("Are you sure you want to change all To/From Items spelled \"%@\" to \"%@\"?")
            : TLMLocalized("Are you sure you want to change all Descriptions spelled \"%@\" to \"%@\"?"),
        QLocale().toLower(spelling), spelling);
    const std::unique_ptr<QVAlert> question(
        QVAlert::alertWithTitle(QString(), statement, TLMLocalized("This action can't be undone"), QPixmap(),
                                {TLMLocalized("OK"), TLMLocalized("Cancel")}));
    if (!question)
        return false;
    // Buttons count from 0 in the order of the titles above, so 1 is Cancel and an answer of 0 is
    // OK.
    question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
    question->dontShowThisAgainButton()->setChecked(false);
    question->showDontShowThisAgainButton();
    running = question.get();
    const qint64 answer = alertRunner() ? alertRunner()(*question) : question->runModal();
    // The caller's pointer is cleared before the alert is destroyed at the end of this function,
    // so it can't dangle.
    running = nullptr;
    if (answer != 0)
        return false;
    if (question->dontShowThisAgainButton()->isChecked())
        QVUserDefaults::setBool(dontShowEntryDetailReplaceWarningKey(), true);
    return true;
}

} // namespace TLMEntryDetailCaseVariants

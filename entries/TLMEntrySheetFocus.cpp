/*
 * Turns a clicked register column or a preference number into the field that should take the
 * keyboard. A click is first reduced to an edit identifier, and that identifier is then matched
 * against what the sheet shows. Whatever has no match falls back to the preference. The functions
 * keep no state and move no focus themselves; the caller acts on the value returned.
 */
#include "entries/TLMEntrySheetFocus.h"

#include <QStringList>

namespace {

TLMEntrySheetField byChangingPreference(const TLMEntrySheetFocusContext &context)
{
    switch (context.changingPreference) {
    case 0:
        return TLMEntrySheetField::initial;
    case 1:
        // A split entry's amount is the split's total and cannot be typed.
        return context.amountEnabled ? TLMEntrySheetField::amount : TLMEntrySheetField::initial;
    default:
        return TLMEntrySheetField::unchanged;
    }
}

} // namespace

QString TLMEntryEditIdentifierForClickedColumn(const QString &columnIdentifier, bool splitRow)
{
    if (columnIdentifier.isEmpty())
        return QString();
    static const QStringList splitColumns{QStringLiteral("description"), QStringLiteral("toFrom"),
                                          QStringLiteral("category"), QStringLiteral("amount")};
    // A split row clicked under "date" gives null, which later matches no column and so leaves the
    // choice to the preference.
    if (splitRow && !splitColumns.contains(columnIdentifier))
        return QString();
    return columnIdentifier;
}

TLMEntrySheetField TLMEntrySheetFieldForChange(const QString &editIdentifier,
                                               const TLMEntrySheetFocusContext &context)
{
    if (editIdentifier == QLatin1String("date"))
        return TLMEntrySheetField::date;
    if (editIdentifier == QLatin1String("amount"))
        return context.amountEnabled ? TLMEntrySheetField::amount : TLMEntrySheetField::initial;
    if (editIdentifier == QLatin1String("type"))
        return TLMEntrySheetField::type;
    if (editIdentifier == QLatin1String("toFrom")) {
        // The payee box wins if both controls are shown.
        if (context.payeeShown)
            return TLMEntrySheetField::payee;
        return context.transferAccountShown ? TLMEntrySheetField::transferAccount : TLMEntrySheetField::none;
    }
    if (editIdentifier == QLatin1String("category"))
        return TLMEntrySheetField::category;
    if (editIdentifier == QLatin1String("description"))
        return TLMEntrySheetField::description;
    if (editIdentifier == QLatin1String("notes"))
        return TLMEntrySheetField::notes;
    // On a deposit sheet, or for a debit that is no check, "check" goes on to the preference.
    if (editIdentifier == QLatin1String("check") && context.debitSheet && context.entryIsCheck)
        return TLMEntrySheetField::checkNumber;
    return byChangingPreference(context);
}

// Unlike for a change, 1 gives the amount without asking whether that field is enabled.
TLMEntrySheetField TLMEntrySheetFieldForNewEntry(int addingPreference)
{
    switch (addingPreference) {
    case 0:
        return TLMEntrySheetField::initial;
    case 1:
        return TLMEntrySheetField::amount;
    default:
        return TLMEntrySheetField::unchanged;
    }
}

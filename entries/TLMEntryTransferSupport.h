// What the entry sheets, the multiple-change sheet and the schedule sheets do alike for a transfer
// and its to/from: the category a to/from was last given, the exchange helper run between the two
// accounts' currencies over an amount or over the split lines, and the split table's exchanged
// column.
#pragma once

class QLineEdit;
class QWidget;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;
class TLMAmountFieldFormatter;
class TLMCurrencyExchangeHelperInterface;
class ZARNTableView;
struct TLMEntryEditDictionary;

namespace TLMEntryTransferSupport {

// Fills an empty category box with the category the reference's account last gave the to/from
// typed, when the preferences ask for it.
void autofillCategory(TLMAccountsDocument *document, TLMAccountEntry *reference, const QLineEdit *toFromBox,
                      QLineEdit *categoryBox);

// Runs the helper under its button from the amount typed in the own account's currency to the
// target's; what it answers goes to the exchanged field and the dictionary's rate.
void runExchangeHelper(TLMCurrencyExchangeHelperInterface &helper, TLMEntryEditDictionary &dictionary,
                       const TLMAccount &own, const TLMAccount &target, double amount, QWidget *button,
                       QLineEdit *exchangedField, const TLMAmountFieldFormatter *exchangedFormatter);

// Runs the helper under its button over the amounts of the dictionary's split lines: on OK each
// line takes its converted amount as its exchanged amount (the rounding remainder on the first)
// and the dictionary keeps the rate. False when the user cancelled, which changes nothing.
bool runSplitExchangeHelper(TLMCurrencyExchangeHelperInterface &helper, TLMEntryEditDictionary &dictionary,
                            const TLMAccount &own, const TLMAccount &target, QWidget *button);

// The split table's exchanged column shown, `parentView` widening by it, or hidden again with its
// width remembered, for every sheet with a split table.
void restoreSplitExchangedColumn(ZARNTableView *table, QWidget *parentView);
void removeSplitExchangedColumn(ZARNTableView *table, QWidget *parentView);

} // namespace TLMEntryTransferSupport

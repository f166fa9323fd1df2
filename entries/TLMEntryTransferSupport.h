// What the entry sheets and the multiple-change sheet do alike for a transfer and its to/from: the
// category a to/from was last given, and the exchange helper run between the two accounts'
// currencies.
#pragma once

class QLineEdit;
class QWidget;
class TLMAccount;
class TLMAccountEntry;
class TLMAccountsDocument;
class TLMAmountFieldFormatter;
class TLMCurrencyExchangeHelperInterface;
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

} // namespace TLMEntryTransferSupport

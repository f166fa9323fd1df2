// The amount field: what is typed or pasted into it, read by a currency's formatter, and each
// keystroke rewritten while the decimal separator is placed automatically. Currencies come from
// documents, so their symbol and separators are part of the input too.
//
// The input is six parts separated by NUL bytes: settings, symbol, thousands separator, decimal
// separator, the field's text, and a text typed into it. The settings' first byte chooses whether
// the symbol leads (bit 0), whether the separator is placed automatically (bit 1) and the formatter
// (bits 2-3: any amount, amounts up to 0, amounts from 0); its next two bytes, where the typed text
// goes in the field's editing text and how much of it it replaces.
#include "FuzzSupport.h"

#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMModelPreferences.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

class FuzzPreferences : public TLMModelPreferences
{
public:
    bool automaticSeparator = false;

    QString uniqueID() const override { return QStringLiteral("FUZZ"); }
    int scheduleReminderInterval() const override { return 900; }
    bool automaticallyEnterDecimalSeparator() const override { return automaticSeparator; }
    int dateFormat() const override { return 0; }
    bool numberChecksAutomatically() const override { return true; }
    int defaultDateWhenAddingEntries() const override { return 0; }
    bool saveFilterSettings() const override { return false; }
};

std::shared_ptr<TLMAmountFormatter> formatterOfKind(const TLMCurrency &currency, int kind)
{
    switch (kind) {
    case 1:
        return currency.negativeFormatter();
    case 2:
        return currency.positiveFormatter();
    default:
        return currency.formatter();
    }
}

// A keystroke as a field sends it: the typed text replaces the selection, and the caret follows it.
void typeInto(TLMAmountFormatter &formatter, const QString &original, const QString &typed, uint8_t at,
              uint8_t replacing)
{
    const QVTextRange selection{
        std::min<qsizetype>(at, original.size()),
        std::min<qsizetype>(replacing, original.size() - std::min<qsizetype>(at, original.size()))};
    QString partial =
        original.left(selection.location) + typed + original.mid(selection.location + selection.length);
    QVTextRange proposed{selection.location + typed.size(), 0};
    QString error;
    std::ignore = formatter.isPartialStringValid(&partial, &proposed, original, selection, &error);
    fuzzCheck(proposed.location >= 0 && proposed.length >= 0 &&
                  proposed.location + proposed.length <= partial.size(),
              "the selection after a keystroke lies inside the field's text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> parts = fuzzParts(fuzzBytes(data, size), 6);
    const QByteArray settings = parts[0] + QByteArray(3, '\0');
    const auto flags = uint8_t(settings[0]);

    static FuzzPreferences preferences;
    preferences.automaticSeparator = flags & 0x2;
    TLMModelPreferences::setSharedPreferences(&preferences);

    TLMCurrency currency;
    currency.setSymbol(fuzzText(parts[1]));
    currency.setSymbolPrecedesAmounts(flags & 0x1);
    // An empty part stands for a currency without that separator.
    currency.setThousandsSeparator(parts[2].isEmpty() ? QString() : fuzzText(parts[2]));
    currency.setDecimalSeparator(parts[3].isEmpty() ? QString() : fuzzText(parts[3]));
    currency.ensureSeparatorsAreUnique();
    const int kind = (flags >> 2) & 0x3;
    const std::shared_ptr<TLMAmountFormatter> formatter = formatterOfKind(currency, kind);
    const QString text = fuzzText(parts[4]);

    QVariant value;
    QString error;
    if (formatter->getObjectValue(&value, text, &error)) {
        bool isNumber = false;
        const double amount = value.toDouble(&isNumber);
        fuzzCheck(isNumber && std::isfinite(amount), "an amount field's text reads as a finite number");
        fuzzCheck(!(kind == 1 && amount > 0) && !(kind == 2 && amount < 0),
                  "an amount field keeps its amounts within its bounds");
        fuzzCheck(error.isEmpty(), "an amount that reads has no error");
        std::ignore = formatter->stringForObjectValue(value);
    } else {
        fuzzCheck(!value.isValid() && !error.isEmpty(), "a refused amount gives no value and says why");
    }

    const QString editing = formatter->editingTextForFieldText(text);
    typeInto(*formatter, editing, fuzzText(parts[5]), uint8_t(settings[1]), uint8_t(settings[2]));

    TLMModelPreferences::setSharedPreferences(nullptr);
    return 0;
}

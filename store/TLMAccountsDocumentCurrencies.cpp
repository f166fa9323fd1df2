// The document's currencies: the lookup by code, the document currency into which All Accounts
// totals are converted, the local currency code, and the currencies a new document starts with.
// The program carries no list of currencies of its own, so a new document starts with the US
// dollar and, when the user's locale has another currency, that one.
#include "store/TLMAccountsDocument.h"

#include "foundation/text/QVNSLocaleAdditions.h"
#include "model/currencies/TLMCurrency.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// The US dollar of a document that has no currency of its own: a new currency's symbol, separators,
// rate and date are the dollar's.
std::shared_ptr<TLMCurrency> newUSDollar()
{
    auto dollar = std::make_shared<TLMCurrency>();
    dollar->setCode(QStringLiteral("USD"));
    dollar->setDescription(QStringLiteral("US Dollar"));
    return dollar;
}

// The locale of the first language the user reads, as ICU names it.
QString displayLanguage()
{
    return QLocale().uiLanguages().value(0).replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace

std::shared_ptr<TLMCurrency> TLMAccountsDocument::currency()
{
    return m_currency ? m_currency : newUSDollar();
}

void TLMAccountsDocument::setCurrency(const std::shared_ptr<TLMCurrency> &currency)
{
    m_currency = currency;
}

std::shared_ptr<TLMCurrency> TLMAccountsDocument::currencyWithCode(const QString &code)
{
    if (code.isNull())
        return nullptr;
    for (const auto &currency : m_currencies) {
        if (currency->code().compare(code, Qt::CaseInsensitive) == 0)
            return currency;
    }
    return nullptr;
}

QString TLMAccountsDocument::localCurrencyCode()
{
    return QLocale().currencySymbol(QLocale::CurrencyIsoCode);
}

TLMCurrencyList TLMAccountsDocument::defaultCurrencies() const
{
    using namespace QVNSLocaleAdditions;
    const QString language = displayLanguage();
    auto dollar = newUSDollar();
    if (const QString name = displayNameForCurrencyCode(dollar->code(), language); !name.isEmpty())
        dollar->setDescription(name);
    TLMCurrencyList currencies{dollar};

    // A locale without a currency adds none: a currency without a code could never be found.
    const QString localCode = localCurrencyCode();
    if (localCode.isEmpty())
        return currencies;
    const QString localName = displayNameForCurrencyCode(localCode, language);
    std::shared_ptr<TLMCurrency> local;
    if (dollar->code().compare(localCode, Qt::CaseInsensitive) == 0)
        local = dollar;
    if (local) {
        if (!localName.isEmpty())
            local->setDescription(localName);
    } else {
        local = std::make_shared<TLMCurrency>();
        local->setCode(localCode);
        local->setDescription(localName.isEmpty() ? QCoreApplication::translate("Tallomir", "Local Currency")
                                                  : localName);
        currencies.append(local);
    }
    const QVariantMap settings = preferredLocaleCurrencySettings();
    local->setSymbol(settings.value(QStringLiteral("currencySymbol")).toString());
    local->setSymbolPrecedesAmounts(settings.value(QStringLiteral("currencySymbolPrecedesAmounts")).toBool());
    local->setThousandsSeparator(settings.value(QStringLiteral("currencyGroupingSeparator")).toString());
    local->setDecimalSeparator(settings.value(QStringLiteral("currencyDecimalSeparator")).toString());
    local->ensureSeparatorsAreUnique();
    return currencies;
}

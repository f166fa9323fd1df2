// The document's currencies: the lookup by code, the document currency into which All Accounts
// totals are converted, and the local currency code. The currencies a new document starts with are
// in TLMAccountsDocumentDefaults.cpp.
#include "store/TLMAccountsDocument.h"

#include "model/currencies/TLMCurrency.h"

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

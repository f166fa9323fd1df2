// The document's currencies: the lookup by code, the document currency into which All Accounts
// totals are converted, the local currency code, and whether an account uses a currency. The
// currencies a new document starts with are in TLMAccountsDocumentDefaults.cpp.
#include "store/document/TLMAccountsDocument.h"

#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"

#include <QLocale>

#include <algorithm>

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

bool TLMAccountsDocument::currencyIsInUse(const TLMCurrency *currency) const
{
    // Currencies belong to accounts: a code that only entries or schedules mention does not count,
    // nor does another object of the same code.
    return currency && std::any_of(m_accounts.begin(), m_accounts.end(), [currency](const auto &account) {
               return account->currency().get() == currency;
           });
}

void TLMAccountsDocument::chooseCurrencyIfNone()
{
    if (m_currency)
        return;
    std::shared_ptr<TLMCurrency> chosen = currencyWithCode(localCurrencyCode());
    if (!chosen)
        chosen = currencyWithCode(QStringLiteral("USD"));
    if (!chosen && m_currencies.isEmpty()) {
        chosen = std::make_shared<TLMCurrency>();
        m_currencies.append(chosen);
    }
    if (!chosen)
        chosen = m_currencies.first();
    setCurrency(chosen);
}

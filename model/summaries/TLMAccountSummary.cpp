// The summary's fields and the defaults a new summary starts with.
#include "model/summaries/TLMAccountSummary.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

#include <QCoreApplication>

using namespace QVNSDateAdditions;

namespace {

// The capacity the accounts list starts with: All Accounts summaries cover many.
constexpr qsizetype initialAccountsCapacity = 20;

QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

// Today, found as the last second of today's date, so that a day longer or shorter than 24 hours
// still ends on the same date.
int32_t lastSecondOfToday()
{
    const QDateTime midnight = dateWithDateNumber(dateNumber(QVCurrentDate()));
    return dateNumber(dateByAddingYears(midnight, {.days = 1, .seconds = -1}));
}

} // namespace

TLMAccountSummary::TLMAccountSummary()
    : m_name(QCoreApplication::translate("Tallomir", "Untitled Summary")), m_idee(QVUIIDNull()),
      m_modifiedDate(QVTimeIntervalSinceReferenceDate()), m_startDate(dateNumber(QVCurrentDate())),
      m_endDate(lastSecondOfToday())
{
    m_accounts.reserve(initialAccountsCapacity);
}

TLMAccountSummary::TLMAccountSummary(const TLMSummaryOptionsDictionary &options,
                                     const QList<std::shared_ptr<TLMAccountEntry>> &entries)
    : TLMAccountSummary()
{
    setEntries(entries);
    setOptionsFromDictionary(options);
}

TLMAccountSummary::~TLMAccountSummary() = default;

std::shared_ptr<TLMAccountSummary> TLMAccountSummary::copy() const
{
    return std::make_shared<TLMAccountSummary>(optionsAsDictionary(), m_entries);
}

void TLMAccountSummary::setName(const QString &name)
{
    m_name = nonNull(name);
}

void TLMAccountSummary::setFilterData(const QString &data)
{
    m_filterData = nonNull(data);
}

void TLMAccountSummary::setAccounts(const QList<TLMAccount *> &accounts)
{
    m_accounts.clear();
    m_accounts.append(accounts);
}

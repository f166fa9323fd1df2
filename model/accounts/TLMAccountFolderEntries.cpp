// A folder's entries: read from the rows filed in the folder the first time they are needed, made
// from and turned into their dictionary forms, and totalled.
#include "model/accounts/TLMAccountRegister.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/records/TLMAccountsDocumentServices.h"

#include <tuple>

using namespace QVUIIDAdditions;

TLMAccountFolder::TLMAccountFolder(const QVariantMap &dictionary) : TLMAccountFolder()
{
    if (const auto name = dictionary.value(QStringLiteral("name")); name.isValid())
        setName(name.toString());
    if (const auto idee = dictionary.value(QStringLiteral("idee")); idee.isValid())
        m_idee = asUIID(idee.toByteArray());
    if (const auto entries = dictionary.value(QStringLiteral("entries")); entries.isValid())
        std::ignore = initEntries(entries); // logged when it is no list
    if (const auto modified = dictionary.value(QStringLiteral("modifiedDate")); modified.isValid())
        m_modifiedDate = modified.toDouble();
}

QVariantMap TLMAccountFolder::asDictionary() const
{
    QVariantList entries;
    if (m_entries) {
        for (const auto &entry : *m_entries)
            entries.append(entry->asDictionary());
    }
    return {{QStringLiteral("entries"), entries},
            {QStringLiteral("name"), m_name},
            {QStringLiteral("idee"), dataWithUIID(m_idee)},
            {QStringLiteral("modifiedDate"), m_modifiedDate}};
}

std::optional<TLMAccountEntryList> TLMAccountFolder::initEntries(const QVariant &array)
{
    if (!array.isValid())
        return std::nullopt;
    if (array.typeId() != QMetaType::QVariantList && array.typeId() != QMetaType::QStringList) {
        QVLog(QStringLiteral("Invalid theArray supplied to -[TLMAccountFolder initEntries]"));
        return std::nullopt;
    }
    TLMAccountEntryList entries;
    for (const QVariant &value : array.toList()) {
        if (value.typeId() != QMetaType::QVariantMap) {
            QVLog(QStringLiteral("Invalid theValue encountered in -[TLMAccountFolder initEntries]"));
            continue;
        }
        entries.append(TLMAccountEntry::make(value.toMap()));
    }
    m_entries = entries;
    return entries;
}

TLMAccountEntryList &TLMAccountFolder::entries()
{
    if (m_entries)
        return *m_entries;
    // Present at once: a read that fails leaves an empty list, which is not read again.
    m_entries.emplace();
    TLMAccountsDocumentServices *document = m_account ? m_account->accountsController() : nullptr;
    sqlite3 *database = document ? document->database() : nullptr;
    if (!database)
        return *m_entries;
    auto read = TLMAccountEntry::entriesOfAccountWithSQLite3(database, m_account->idee(), m_idee);
    if (!read)
        return *m_entries;
    for (const auto &entry : *read)
        entry->setAccount(m_account);
    *m_entries = std::move(*read);
    return *m_entries;
}

// The sum of the amounts of the entries that are not void and pass `counts`, rounded once.
template <typename Counts> static double totalOf(const TLMAccountEntryList &entries, Counts counts)
{
    double sum = 0;
    for (const auto &entry : entries) {
        if (!entry->isVoid() && counts(*entry))
            sum += entry->amount();
    }
    return QVRoundToCents(sum);
}

double TLMAccountFolder::total()
{
    return totalOf(entries(), [](const TLMAccountEntry &) { return true; });
}

double TLMAccountFolder::todaysTotal()
{
    const int32_t today = QVNSDateAdditions::dateNumber(QVCurrentDate());
    return totalOf(entries(), [today](const TLMAccountEntry &entry) { return entry.date() <= today; });
}

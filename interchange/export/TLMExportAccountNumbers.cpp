/*
 * Numbers accounts for the length of a run and finds them again, through one shared table that
 * holds the pairing in both directions. numberOfAccount fills both maps together under the mutex,
 * while accountWithNumber reads the key and then searches the caller's list. A known number
 * therefore still gives null when its account is not in that list.
 */
#include "interchange/export/TLMExportAccountNumbers.h"

#include "foundation/identifiers/QVUIID.h"
#include "model/accounts/TLMAccount.h"

#include <QHash>
#include <QMutex>

namespace {

struct Table
{
    QMutex mutex;
    QHash<QPair<qint32, qint32>, qint64> numbers;
    QHash<qint64, QPair<qint32, qint32>> identifiers;
};

Table &table()
{
    static Table shared;
    return shared;
}

QPair<qint32, qint32> keyOf(const TLMAccount &account)
{
    const QVUIID idee = account.idee();
    return {qint32(idee.creator), qint32(idee.number)};
}

} // namespace

namespace TLMExportAccountNumbers {

qint64 numberOfAccount(const TLMAccount &account)
{
    Table &shared = table();
    QMutexLocker lock(&shared.mutex);
    const auto key = keyOf(account);
    if (const auto found = shared.numbers.constFind(key); found != shared.numbers.constEnd())
        return *found;
    // Nothing is ever removed, so the size plus one is unused: after two accounts, the next gets
    // 3.
    const qint64 number = shared.numbers.size() + 1;
    shared.numbers.insert(key, number);
    shared.identifiers.insert(number, key);
    return number;
}

std::shared_ptr<TLMAccount> accountWithNumber(qint64 number,
                                              const QList<std::shared_ptr<TLMAccount>> &accounts)
{
    // Copied out so that the lock is released before the list is searched.
    QPair<qint32, qint32> key;
    {
        Table &shared = table();
        QMutexLocker lock(&shared.mutex);
        const auto found = shared.identifiers.constFind(number);
        if (found == shared.identifiers.constEnd())
            return nullptr;
        key = *found;
    }
    for (const auto &account : accounts)
        if (account && keyOf(*account) == key)
            return account;
    return nullptr;
}

} // namespace TLMExportAccountNumbers

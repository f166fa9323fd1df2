// Copies of an account, and the import of another account's entry types and completion lists.
// A copy goes through the dictionary form, so that every owned record is a new object.
#include "model/accounts/TLMAccount.h"

#include "model/records/TLMAccountsDocumentServices.h"

#include <algorithm>

namespace {

bool containsIgnoringCase(const QStringList &list, const QString &text)
{
    return std::any_of(list.begin(), list.end(),
                       [&text](const QString &each) { return each.compare(text, Qt::CaseInsensitive) == 0; });
}

bool hasTypeNamed(const TLMAccountEntryTypeList &types, const QString &name)
{
    return std::any_of(types.begin(), types.end(), [&name](const auto &type) {
        return type->name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Appends each text of `from` that `to` lacks, tested against `to` as it grows.
void appendMissingTexts(QStringList &to, const std::optional<QStringList> &from)
{
    if (!from)
        return;
    for (const QString &text : *from) {
        if (!containsIgnoringCase(to, text))
            to.append(text);
    }
}

} // namespace

void TLMAccount::initWithAccount(TLMAccount &source)
{
    QVariantMap dictionary = source.asDictionary();
    // The copy's own list starts empty rather than unread: otherwise the first copied entry would
    // read the source's saved rows from the document, and the copy would hold them twice.
    m_entries.emplace();
    initWithDictionary(dictionary);
}

std::shared_ptr<TLMAccount> TLMAccount::copy()
{
    auto account = std::make_shared<TLMAccount>();
    account->initWithAccount(*this);
    return account;
}

void TLMAccount::importTypesFromAccount(TLMAccount *other)
{
    if (!other || !other->m_authenticated || !m_accountsController)
        return;
    // Snapshots taken before anything is appended: two types of the other account whose names
    // differ only in letter case are both taken when this account has neither.
    const TLMAccountEntryTypeList debits = debitTypes(), deposits = depositTypes();
    const auto importMissing = [this](const TLMAccountEntryTypeList &from,
                                      const TLMAccountEntryTypeList &own) {
        for (const auto &type : from) {
            if (hasTypeNamed(own, type->name()))
                continue;
            auto imported = std::make_shared<TLMAccountEntryType>(type->asDictionary());
            imported->setIdee(m_accountsController->nextIdee());
            m_types.append(imported);
        }
    };
    importMissing(other->debitTypes(), debits);
    importMissing(other->depositTypes(), deposits);
    std::stable_sort(m_types.begin(), m_types.end(),
                     [](const auto &a, const auto &b) { return a->nameIsGreaterThan(*b) < 0; });
}

void TLMAccount::importDescriptionsFromAccount(TLMAccount *other)
{
    if (!other || !other->m_authenticated)
        return;
    appendMissingTexts(m_preferredDebitDescriptions, other->preferredDebitDescriptions());
    appendMissingTexts(m_preferredDepositDescriptions, other->preferredDepositDescriptions());
}

void TLMAccount::importToFromsFromAccount(TLMAccount *other)
{
    if (!other || !other->m_authenticated)
        return;
    appendMissingTexts(m_preferredTos, other->preferredTos());
    appendMissingTexts(m_preferredFroms, other->preferredFroms());
}

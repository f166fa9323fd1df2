// Category names of entries and split lines, for the register's Category column and its sort: the
// names of the category that the entry's document knows by that identifier, or empty when the
// entry has no account or document, or the document has no such category.
#include "model/entries/TLMAccountEntry.h"

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/records/TLMAccountsDocumentServices.h"

namespace {

std::shared_ptr<TLMAccountEntryCategory> categoryOf(const TLMAccountEntry *entry, const QVUIID &category)
{
    TLMAccount *account = entry ? entry->account() : nullptr;
    TLMAccountsDocumentServices *document = account ? account->accountsController() : nullptr;
    return document ? document->categoryWithIdee(category) : nullptr;
}

QString nameOf(const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    return category ? category->name() : QStringLiteral("");
}

QString fullNameOf(const std::shared_ptr<TLMAccountEntryCategory> &category)
{
    return category ? category->fullName() : QStringLiteral("");
}

} // namespace

QString TLMAccountEntry::categoryName() const
{
    return nameOf(categoryOf(this, m_category));
}

QString TLMAccountEntry::categoryFullName() const
{
    return fullNameOf(categoryOf(this, m_category));
}

QString TLMAccountEntrySplitLineItem::categoryName() const
{
    return nameOf(categoryOf(m_entry, m_category));
}

QString TLMAccountEntrySplitLineItem::categoryFullName() const
{
    return fullNameOf(categoryOf(m_entry, m_category));
}

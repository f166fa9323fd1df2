// An Accounts file of an earlier version comes from outside. The input is read as a property list;
// a dictionary is loaded into a new document, whatever it holds. Every record the load numbers
// has an identifier of its own, and every reference it rewrites (an entry's or split line's type,
// category and other half, an account's last transfer accounts) names a record of the document or
// none.
#include "FuzzSupport.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountFolder.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVPropertyList.h"
#include "store/document/TLMAccountsDocument.h"

#include <QSet>

namespace {

using Identifiers = QSet<std::pair<int32_t, int32_t>>;

std::pair<int32_t, int32_t> key(const QVUIID &idee)
{
    return {idee.creator, idee.number};
}

// A record's own identifier: never null, never another's.
void own(Identifiers &seen, const QVUIID &idee)
{
    fuzzCheck(!QVUIIDIsNull(idee), "a loaded record has an identifier");
    fuzzCheck(!seen.contains(key(idee)), "no two loaded records share an identifier");
    seen.insert(key(idee));
}

void namesOneOrNone(const Identifiers &records, const QVUIID &reference, const char *promise)
{
    fuzzCheck(QVUIIDIsNull(reference) || records.contains(key(reference)), promise);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QVariant value = QVPropertyListFromData(fuzzBytes(data, size));
    if (value.typeId() != QMetaType::QVariantMap)
        return 0;
    TLMAccountsDocument document;
    document.newAccountsFileSetup();
    document.load_PreDatabase(value.toMap());

    Identifiers seen;
    Identifiers accounts;
    Identifiers entries;
    Identifiers categories;
    for (const auto &category : document.allCategories()) {
        own(seen, category->idee());
        categories.insert(key(category->idee()));
    }
    QList<std::pair<std::shared_ptr<TLMAccountEntry>, Identifiers>> allEntries;
    for (const auto &account : document.accounts()) {
        own(seen, account->idee());
        accounts.insert(key(account->idee()));
        Identifiers types;
        for (const auto &type : account->types()) {
            own(seen, type->idee());
            types.insert(key(type->idee()));
        }
        for (const auto &schedule : account->schedules()) {
            own(seen, schedule->idee());
            namesOneOrNone(types, schedule->type(), "a schedule's type is its account's");
        }
        TLMAccountEntryList held = account->entries();
        for (const auto &folder : account->folders()) {
            own(seen, folder->idee());
            held.append(folder->entries());
        }
        for (const auto &entry : held) {
            own(seen, entry->idee());
            entries.insert(key(entry->idee()));
            allEntries.append({entry, types});
        }
    }
    for (const auto &[entry, types] : allEntries) {
        namesOneOrNone(types, entry->type(), "an entry's type is its account's");
        namesOneOrNone(categories, entry->category(), "an entry's category is the document's");
        for (const auto &line : entry->splitLineItems())
            namesOneOrNone(categories, line->category(), "a split line's category is the document's");
        namesOneOrNone(entries, entry->linkedEntry(), "the other half of a transfer is an entry");
        namesOneOrNone(accounts, entry->linkedAccount(), "the other half's account is an account");
    }
    for (const auto &account : document.accounts()) {
        namesOneOrNone(accounts, account->lastToAccount(), "the last account transferred to is an account");
        namesOneOrNone(accounts, account->lastFromAccount(),
                       "the last account transferred from is an account");
    }
    return 0;
}

// The All Accounts options sheet's working copy of the document's categories and currencies, and
// its save. The save is all or nothing: the replacements of removed categories that were in use,
// the tombstones of removed categories with every row that still names one pointed at no
// category, the category tree, the currencies with the base currency, and the accounts whose
// currency changed its code, all in one savepoint. After a failure the database, the document's
// tree, currencies, accounts and records in memory, and the working copy are as they were, and the
// errors are in the caller's scope.
#pragma once

#include "foundation/identifiers/QVUIID.h"
#include "model/currencies/TLMEditingCurrency.h"
#include "model/entries/TLMEditingAccountEntryCategory.h"

#include <QList>

#include <memory>

class TLMAccountsDocument;

struct TLMAllAccountsOptionsWorkingCopy
{
    // One removal of categories in use: for each removed category, its replacement's identifier,
    // or a null identifier for none.
    struct Substitution
    {
        QList<std::shared_ptr<TLMAccountEntryCategory>> oldCategories;
        QList<QVUIID> newCategories;
    };

    // Top-level categories, copies of the document's (editing categories).
    TLMAccountEntryCategoryList categories;
    // In the order removed, each with the children it had.
    TLMAccountEntryCategoryList removedCategories;
    QList<Substitution> categorySubstitutions;
    QList<std::shared_ptr<TLMEditingCurrency>> currencies;
    // One of `currencies`.
    std::shared_ptr<TLMEditingCurrency> currency;
    // The currency last handed to the currency editor.
    std::shared_ptr<TLMEditingCurrency> editCurrency;

    // Copies of the document's categories and currencies, with their use marked.
    static TLMAllAccountsOptionsWorkingCopy fromDocument(TLMAccountsDocument &document);
};

// Stores the working copy into the document (see above); `now` is the removals' time. On success
// the working categories and currencies are the document's own objects.
[[nodiscard]] bool TLMAllAccountsOptionsSave(TLMAccountsDocument &document,
                                             const TLMAllAccountsOptionsWorkingCopy &workingCopy, double now);

// What a selection shares, as the multiple-change sheet's scan finds it, for selections long enough
// that the walk stops reading an entry's texts and lines once they are settled: a fact that only the
// last entry breaks must still be found, whether that entry is plain, split, or one half of a
// transfer.

#include "TLMEntrySheetFixture.h"

#include "entries/TLMMultipleChangeSheetScan.h"

namespace {

using namespace entrysheettest;

// Builds entries in memory, lets a case alter a few of them, scans the selection and compares all
// the facts as one line of text, so a change in a fact the case was not about shows up too.
class TLMMultipleChangeScanTest : public TLMEntrySheetTest
{
protected:
    using Entries = std::vector<std::shared_ptr<TLMAccountEntry>>;

    // Eight debits of Checking in one category, each with its own to/from and description, none of
    // them stored: the scan reads only what the entries hold. Made in the store as the program
    // makes them, the scan reads their flags and category from their summaries; made elsewhere,
    // from the entries.
    Entries debits(bool inStore)
    {
        Entries entries;
        // The starting point for every case: amounts run from -1 to -8 and payees from "Payee 0"
        // to "Payee 7", so to/from and description begin as not shared, while kind and category
        // begin as shared.
        for (int index = 0; index < 8; ++index) {
            auto entry = inStore ? TLMAccountEntry::make() : std::make_shared<TLMAccountEntry>();
            entry->setIdee(document->nextID());
            entry->setAccount(checking);
            entry->setIsDebit(true);
            entry->setAmount(-1 - index);
            entry->setCategory(category);
            entry->setToFrom(QStringLiteral("Payee %1").arg(index));
            entry->setDescription(QStringLiteral("Description %1").arg(index));
            entries.push_back(entry);
        }
        return entries;
    }
    // Makes the entry a transfer whose other half is in `target`; the half is returned.
    std::shared_ptr<TLMAccountEntry> link(TLMAccountEntry &entry, TLMAccount *target)
    {
        // The half gets no link back to the entry; only the account and entry numbers set below
        // tie the two together.
        auto half = std::make_shared<TLMAccountEntry>();
        half->setIdee(document->nextID());
        half->setAccount(target);
        // The account's list is read, extended and set back, which puts the half among the
        // target's entries under the number the link names.
        TLMAccountEntryList list = target->entries();
        list.append(half);
        target->setEntries(list);
        entry.setIsLinked(true);
        entry.setLinkedAccount(target->idee());
        entry.setLinkedEntry(half->idee());
        // Replaces any payee set before, so a case that gives every entry a payee must call this
        // afterwards.
        entry.setToFrom(target->name());
        return half;
    }
    static void split(TLMAccountEntry &entry)
    {
        // One line is enough to make the entry split. It need not add up: the second entry's
        // amount is -2 and its line is -1.
        entry.addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(
            QVariantMap{{QStringLiteral("amount"), -1.0}, {QStringLiteral("exchangedAmount"), -1.0}}));
    }
    // The facts in one line, the transfer account by name.
    static std::string describe(const TLMMultipleChangeFacts &facts)
    {
        const auto mixed = [](TLMMultipleChangeFacts::Mixed value) {
            return value == TLMMultipleChangeFacts::Mixed::off  ? "off"
                   : value == TLMMultipleChangeFacts::Mixed::on ? "on"
                                                                : "mixed";
        };
        // Each arg fills the lowest marker left, so the calls must follow the order of the fields.
        // Qt reads %10 as marker ten, not as %1 and a zero.
        return QStringLiteral("kind=%1 amount=%2 one=%3 account=%4 toFrom=%5 description=%6 category=%7 "
                              "unreconciled=%8 cleared=%9 tax=%10")
            .arg(int(facts.sameKind))
            .arg(int(facts.amountChangeable))
            .arg(int(facts.oneTransferAccount))
            .arg(facts.transferAccount ? facts.transferAccount->name() : QStringLiteral("none"))
            .arg(int(facts.sameToFrom))
            .arg(int(facts.sameDescription))
            .arg(int(facts.sameCategory))
            .arg(int(facts.noneReconciled))
            .arg(QLatin1String(mixed(facts.cleared)))
            .arg(QLatin1String(mixed(facts.taxDeductible)))
            .toStdString();
    }

    // Shared by all the entries from debits(); a case breaks the fact by giving one of them
    // another number.
    const QVUIID category = QVUIIDMake(0, 30001);
};

// Many cases split the second entry or change its kind first, so that some facts are settled
// early, and then break another fact at the last entry. A walk that stopped reading too soon would
// report the starting value instead.
TEST_F(TLMMultipleChangeScanTest, AFactThatOnlyTheLastEntryBreaksIsFound)
{
    TLMAccount *savings = account(QStringLiteral("Savings"));
    TLMAccount *brokerage = account(QStringLiteral("Brokerage"));
    ASSERT_TRUE(savings && brokerage);
    const struct
    {
        const char *name;
        // A std::function, since some of the lambdas capture the accounts and could not be held in
        // a plain function pointer.
        std::function<void(Entries &)> arrange;
        const char *facts;
    } cases[] = {
        {"plain debits", [](Entries &) {},
         "kind=1 amount=1 one=1 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"the last one split", [](Entries &e) { split(*e.back()); },
         "kind=1 amount=0 one=1 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"the second split, the last a deposit",
         [](Entries &e) {
             split(*e[1]);
             // The split has already settled the amount; the deposit at the end must still turn
             // both the kind and the single transfer account to 0.
             e.back()->setIsDeposit(true);
         },
         "kind=0 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"the second split, the last in another category",
         [](Entries &e) {
             split(*e[1]);
             e.back()->setCategory(QVUIIDMake(0, 30002));
         },
         "kind=1 amount=0 one=1 account=none toFrom=0 description=0 category=0 unreconciled=1 cleared=off "
         "tax=off"},
        {"the second split, the last reconciled, cleared and tax-deductible",
         [](Entries &e) {
             split(*e[1]);
             // One reconciled entry is enough for unreconciled=0, while one cleared entry against
             // seven uncleared gives mixed, and likewise for tax.
             e.back()->setReconciled(true);
             e.back()->setCleared(true);
             e.back()->setTaxDeductible(true);
         },
         "kind=1 amount=0 one=1 account=none toFrom=0 description=0 category=1 unreconciled=0 cleared=mixed "
         "tax=mixed"},
        {"every one cleared, the kinds mixed at the second",
         [](Entries &e) {
             e[1]->setIsDeposit(true);
             // Cleared is "on" only if all eight entries are, so the flags must be read to the end
             // although the kind is settled at the second.
             for (auto &entry : e)
                 entry->setCleared(true);
         },
         "kind=0 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=on "
         "tax=off"},
        {"the kinds mixed at the second, the last a transfer whose other half is reconciled",
         [&](Entries &e) {
             e[1]->setIsDeposit(true);
             // Only the other half is reconciled, not the selected entry, and that alone must give
             // unreconciled=0.
             link(*e.back(), savings)->setReconciled(true);
         },
         "kind=0 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=0 cleared=off "
         "tax=off"},
        {"the second split, the last a transfer and the rest plain",
         [&](Entries &e) {
             split(*e[1]);
             link(*e.back(), savings);
         },
         "kind=1 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"the first a transfer and the rest plain",
         [&](Entries &e) {
             split(*e[1]);
             // The mirror of the case before: here the transfer comes first and the plain entries
             // after it break the shared account.
             link(*e.front(), savings);
         },
         "kind=1 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"every one a transfer to Savings",
         [&](Entries &e) {
             // The only case that yields a transfer account. Nothing is split, so the amount stays
             // changeable as well.
             for (auto &entry : e)
                 link(*entry, savings);
         },
         "kind=1 amount=1 one=1 account=Savings toFrom=1 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"transfers to Savings but the last to Brokerage",
         [&](Entries &e) {
             split(*e[1]);
             for (auto &entry : e)
                 link(*entry, &entry == &e.back() ? brokerage : savings);
         },
         "kind=1 amount=0 one=0 account=none toFrom=1 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"one payee but the last's, the kinds mixed at the second",
         [](Entries &e) {
             e[1]->setIsDeposit(true);
             for (auto &entry : e)
                 entry->setToFrom(&entry == &e.back() ? QStringLiteral("Other") : QStringLiteral("Payee"));
         },
         "kind=0 amount=0 one=0 account=none toFrom=0 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"one description in texts of their own, the kinds mixed at the second",
         [](Entries &e) {
             e[1]->setIsDeposit(true);
             for (auto &entry : e)
                 entry->setDescription(QStringLiteral("Rent %1").arg(1).left(4));
         },
         "kind=0 amount=0 one=0 account=none toFrom=0 description=1 category=1 unreconciled=1 cleared=off "
         "tax=off"},
        {"one payee, the last a transfer that names its account instead",
         [&](Entries &e) {
             split(*e[1]);
             for (auto &entry : e)
                 entry->setToFrom(QStringLiteral("Payee"));
             // The last entry now reads "Savings" while seven read "Payee", yet to/from is still
             // expected as shared.
             link(*e.back(), savings);
         },
         "kind=1 amount=0 one=0 account=none toFrom=1 description=0 category=1 unreconciled=1 cleared=off "
         "tax=off"},
    };
    // The same facts are expected whether the scan reads the summaries or the entries themselves.
    for (const bool inStore : {true, false})
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(inStore ? "made in the store" : "made elsewhere");
            // New entries for each case. Halves linked by earlier cases stay in their accounts,
            // which is harmless to the facts because each new half takes its own number.
            Entries entries = debits(inStore);
            c.arrange(entries);
            // The selection holds bare pointers, so `entries` has to stay alive until the scan is
            // done.
            QList<TLMAccountEntry *> selection;
            for (const auto &entry : entries)
                selection.append(entry.get());
            EXPECT_EQ(describe(TLMMultipleChangeScan(selection, *document)), c.facts);
        }
}

} // namespace

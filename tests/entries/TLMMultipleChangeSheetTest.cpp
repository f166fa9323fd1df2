// The multiple-change sheet, driven through the real sheet offscreen and read back with SQL: which
// fields a selection may change, the ticked fields written into every entry, the three-state
// flags, transfers made and undone with their other halves, exchanged amounts between currencies,
// Cancel, the save-permission counter, and a failed write that leaves everything as it was.

#include "TLMEntrySheetFixture.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMMultipleChangeSheet.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"

#include <QLabel>

namespace {

using namespace entrysheettest;

// Each test starts from the fixture's document with `first` at -10 and `second` at -20, drives the
// sheet through its own buttons, and then compares memory with what `sql` reads from the same
// database connection. `open`, `transferTo` and `linkTo` bring the selection, the sheet or the
// entries into the state that a test needs.
class TLMMultipleChangeSheetTest : public TLMEntrySheetTest
{
protected:
    void SetUp() override
    {
        TLMEntrySheetTest::SetUp();
        // Two debits of 10.00 and 20.00 and a deposit, each described differently.
        deposit = entryNumbered(20001);
        first = entryNumbered(20002);
        second = entryNumbered(20003);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test dereferences an
        // entry that was not found.
        ASSERT_TRUE(deposit && first && second);
        first->setAmount(-10);
        second->setAmount(-20);
        first->setDescription(QStringLiteral("Bread"));
        second->setDescription(QStringLiteral("Fuel"));
        // The new amounts and descriptions are stored too, so that the rows agree with memory
        // before a sheet opens. The deposit is unchanged and needs no write.
        for (const auto &entry : {first, second})
            ASSERT_TRUE(entry->writeToSQLite3(document->database()));
        // The amounts above were set on the entries directly, so the account's cached balances are
        // worked out again before a test reads them.
        checking->cacheRunningBalances();
        savings = account(QStringLiteral("Savings"));
        brokerage = account(QStringLiteral("Brokerage"));
    }
    void TearDown() override
    {
        // The shared helper is held as a plain pointer, and a test may have set it to an object on
        // its own stack. That object is gone by now, also when an ASSERT left the test early, so
        // the pointer is cleared before the rest is torn down.
        TLMSetSharedCurrencyExchangeHelper(nullptr);
        TLMEntrySheetTest::TearDown();
    }

    // Returns the first column of the first row as text. A statement that does not prepare, a
    // result without rows and a NULL value all come back as an empty string, so a test should
    // expect some visible text where it wants to prove that a row exists.
    QString sql(const QString &query)
    {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(document->database(), query.toUtf8().constData(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        // The text belongs to the statement and was copied into `value` before this. Finalizing a
        // null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(statement);
        return value;
    }
    // Runs one or more statements separated by semicolons. The ASSERT returns from this helper
    // only: the test is marked as failed but carries on after the call.
    void exec(const char *statement)
    {
        ASSERT_EQ(sqlite3_exec(document->database(), statement, nullptr, nullptr, nullptr), SQLITE_OK)
            << statement << sqlite3_errmsg(document->database());
    }
    // Only the number half of the identifier goes into the queries; the creator half is left out
    // of their WHERE clauses.
    static QString number(const std::shared_ptr<TLMAccountEntry> &entry)
    {
        return QString::number(entry->idee().number);
    }
    // Selects the entries in the register and opens the sheet on them.
    TLMMultipleChangeSheet *open(const QList<std::shared_ptr<TLMAccountEntry>> &selection)
    {
        std::vector<qint64> rows;
        for (const auto &entry : selection)
            rows.push_back(rowOf(entry.get()));
        entries().selectRows(rows);
        // The sheet is opened by the window's own edit command, so the selection made above
        // decides which sheet appears. The check below is an EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        window->Entry_Edit();
        auto *sheet = dynamic_cast<TLMMultipleChangeSheet *>(window->multipleChangeSheet());
        EXPECT_TRUE(sheet && sheet->isOpen());
        return sheet;
    }
    // Turns the label pop-up to a transfer to `target`, as the user does.
    static void transferTo(TLMMultipleChangeSheet *sheet, TLMAccount *target)
    {
        // The change button has to be ticked first, since the payee and account controls stay
        // disabled until then. In the pop-up, tag 1 stands for an account and tag 0 for a payee.
        sheet->ToFrom_Change_Button()->click();
        sheet->ToFromLabel_Button_()->itemWithTag(1)->trigger();
        // The account view may not be showing right after the trigger, so the event loop gets up
        // to a second before an account is chosen in it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->ToFromAccount_View()->isHidden(); }, 1000));
        choose(sheet->ToFromAccount_Accounts_Button_(),
               sheet->ToFromAccount_Accounts_Button_()->findText(target->name()));
    }
    // Makes the entry a transfer with an other half in `target`, stored.
    std::shared_ptr<TLMAccountEntry> linkTo(const std::shared_ptr<TLMAccountEntry> &entry, TLMAccount *target)
    {
        // The other half gets its identifier and account before the link is made, because the
        // entry refers to both. The caller receives the half so that it can alter it further, for
        // example mark it reconciled.
        auto half = std::make_shared<TLMAccountEntry>();
        half->setIdee(document->nextID());
        half->setAccount(target);
        // The list is taken, extended and set back as a whole, which puts the half into the target
        // account in memory; the write to the file follows below.
        TLMAccountEntryList list = target->entries();
        list.append(half);
        target->setEntries(list);
        entry->setIsLinked(true);
        entry->setLinkedAccount(target->idee());
        entry->setLinkedEntry(half->idee());
        // The exchanged amount equals the entry's own amount, so this is a transfer without
        // conversion.
        entry->setLinkedExchangedAmount(entry->amount());
        entry->setToFrom(target->name());
        // The link fields are complete before the sync, and both entries are written after it, so
        // the file receives the two halves in their final state.
        entry->syncToEntry(*half);
        EXPECT_TRUE(entry->writeToSQLite3(document->database()));
        EXPECT_TRUE(half->writeToSQLite3(document->database()));
        return half;
    }

    std::shared_ptr<TLMAccountEntry> deposit, first, second;
    // Plain pointers that this class does not own; the entries above are held by shared pointers
    // instead, so they outlive a removal from their account's list.
    TLMAccount *savings = nullptr;
    TLMAccount *brokerage = nullptr;
};

TEST_F(TLMMultipleChangeSheetTest, TheSharedAmountAndTickedFieldsGoIntoEveryEntry)
{
    TLMMultipleChangeSheet *sheet = open({first, second});
    ASSERT_EQ(window->entryEditState().editEntries.first(), first.get());
    // Opening the sheet already blocks saving; the matching check after OK shows that the block is
    // lifted again.
    EXPECT_FALSE(document->canSaveOrSync());
    // The reference entry's amount shows; descriptions differ, so the box is empty.
    EXPECT_TRUE(sheet->Amount_Field()->text().endsWith(QStringLiteral(" 10.00")))
        << sheet->Amount_Field()->text().toStdString();
    EXPECT_EQ(sheet->Description_Box()->text(), QString());
    // A field that may change still starts disabled, and its tick is what enables it.
    EXPECT_FALSE(sheet->Amount_Field()->isEnabled());
    sheet->Amount_Change_Button()->click();
    EXPECT_TRUE(sheet->Amount_Field()->isEnabled());
    // Nothing is typed after this tick. A ticked field is written as it stands, so the empty box
    // clears both descriptions.
    sheet->Description_Change_Button()->click();
    EXPECT_TRUE(sheet->Description_Box()->isEnabled());
    QTest::mouseClick(sheet->OK_Button(), Qt::LeftButton);
    ASSERT_FALSE(sheet->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
    // The shared 10.00 is stored as -10.0 in both rows, since debits keep their sign, and the
    // description is the empty string ''. The payee was not ticked, so each entry keeps its own.
    for (const auto &entry : {first, second})
        EXPECT_EQ(sql("SELECT amount||'|'||quote(description)||'|'||toFrom FROM entries WHERE number=" +
                      number(entry)),
                  QStringLiteral("-10.0|''|") + (entry == first ? "Grocer" : "Garage"));
    // `second` went from -20 to -10 while `first` stayed at -10, which lifts the balance by 10,
    // from 70 to 80.
    EXPECT_EQ(checking->balance(), 80);
    EXPECT_EQ(sql("SELECT balance FROM accounts WHERE number=10001"), QStringLiteral("80.0"));
    // The register selects the changed entries again.
    EXPECT_EQ(entries().selectedEntries().size(), 2);
    EXPECT_TRUE(entries().selectedEntries().contains(second.get()));
}

TEST_F(TLMMultipleChangeSheetTest, WhatTheSelectionSharesDecidesWhichFieldsMayChange)
{
    // Each row names the change buttons that must be enabled for its selection. `arrange` is a
    // function, not a ready list, because it alters the shared entries and must run only when its
    // own case is due.
    const struct
    {
        const char *name;
        std::function<QList<std::shared_ptr<TLMAccountEntry>>()> arrange;
        bool type, amount, toFrom, cleared;
    } cases[] = {
        {"two plain debits",
         [&] {
             return QList{first, second};
         },
         true, true, true, true},
        {"a deposit and a debit",
         [&] {
             // Entries of opposite sign share neither a type nor an amount nor a kind of payee,
             // which leaves the cleared flag as the only one of the four that may change.
             return QList{deposit, first};
         },
         false, false, false, true},
        {"a split entry",
         [&] {
             // The single line carries the whole -20, so the entry's total is unchanged. Being
             // split is enough to lock the amount, while the payee and the flag stay open.
             second->addSplitLineItem(std::make_shared<TLMAccountEntrySplitLineItem>(
                 QVariantMap{{QStringLiteral("amount"), -20.0}, {QStringLiteral("exchangedAmount"), -20.0}}));
             return QList{first, second};
         },
         true, false, true, true},
        {"a reconciled entry",
         [&] {
             // One reconciled entry in the selection locks amount, payee and cleared for all of
             // it; the type may still change.
             second->setReconciled(true);
             return QList{first, second};
         },
         true, false, false, false},
        {"a reconciled other half",
         [&] {
             linkTo(first, savings);
             // Here the reconciled flag sits on the other half only, and it must lock the same
             // fields as if the selected entry itself were reconciled.
             linkTo(second, savings)->setReconciled(true);
             return QList{first, second};
         },
         true, false, false, false},
        {"a transfer, then a plain entry",
         [&] {
             // This case and the next put the transfer first and then second, so the result cannot
             // depend on which entry the sheet takes as its reference.
             linkTo(first, savings);
             return QList{first, second};
         },
         true, true, false, true},
        {"a plain entry, then a transfer",
         [&] {
             linkTo(second, savings);
             return QList{first, second};
         },
         true, true, false, true},
        {"other halves in two accounts",
         [&] {
             // Two transfers may change their account only if their other halves are in the same
             // one. Here they lie in Savings and Brokerage, so the payee side is locked.
             linkTo(first, savings);
             linkTo(second, brokerage);
             return QList{first, second};
         },
         true, true, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMMultipleChangeSheet *sheet = open(c.arrange());
        EXPECT_EQ(sheet->Type_Change_Button()->isEnabled(), c.type);
        EXPECT_EQ(sheet->Amount_Change_Button()->isEnabled(), c.amount);
        // The amount field is blank exactly when the amount cannot change.
        EXPECT_EQ(sheet->Amount_Field()->text().isEmpty(), !c.amount);
        EXPECT_EQ(sheet->ToFrom_Change_Button()->isEnabled(), c.toFrom);
        EXPECT_EQ(sheet->Cleared_Button()->isEnabled(), c.cleared);
        // Date, description, category and tax-deductible can always change; nothing starts ticked.
        for (QVEnableControlsButton *box : {sheet->Date_Change_Button(), sheet->Description_Change_Button(),
                                            sheet->Category_Change_Button()}) {
            EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
            EXPECT_EQ(box->state(), QVEnableControlsButton::offState);
        }
        EXPECT_TRUE(sheet->TaxDeductible_Button()->isEnabled());
        // These two start disabled in all the cases, also where the change button is available,
        // because nothing is ticked yet.
        EXPECT_FALSE(sheet->ToFrom_Box_()->isEnabled());
        EXPECT_FALSE(sheet->ToFromAccount_Accounts_Button_()->isEnabled());
        // The sheet is closed before the entries are put back, so it never stands open over
        // entries that change beneath it.
        sheet->Cancel();
        // The next case starts from plain entries again.
        for (const auto &entry : {first, second}) {
            entry->removeAllSplitLineItems();
            entry->setReconciled(false);
            // The other half is looked up while the entry still counts as linked. It leaves the
            // file first and its account's list second, and the shared pointer keeps it alive
            // through both steps.
            if (const auto half = document->entry_LinkedEntry(*entry)) {
                ASSERT_TRUE(half->removeFromSQLite3(document->database()));
                half->account()->removeEntry(half.get());
            }
            entry->setIsLinked(false);
            // Linking replaced the payee with the account's name, so the payees the tests expect
            // are put back along with the flag.
            entry->setToFrom(entry == first ? QStringLiteral("Grocer") : QStringLiteral("Garage"));
            ASSERT_TRUE(entry->writeToSQLite3(document->database()));
        }
    }
}

TEST_F(TLMMultipleChangeSheetTest, AMixedFlagLeavesEachEntryAsItIsAndOnOrOffSetsThemAll)
{
    // The first two columns are what is set in the sheet, the other four what the rows must hold
    // afterwards. In the first row both boxes stay partly checked, so the entries keep their
    // differing flags.
    const struct
    {
        Qt::CheckState cleared, taxDeductible;
        bool firstCleared, secondCleared, firstTax, secondTax;
    } cases[] = {
        {Qt::PartiallyChecked, Qt::PartiallyChecked, true, false, false, true},
        {Qt::Checked, Qt::Unchecked, true, true, false, false},
        {Qt::Unchecked, Qt::Checked, false, false, true, true},
    };
    for (const auto &c : cases) {
        // The flags are set to opposite values before each case, because the case before may have
        // made them equal and the boxes would then not open as partly checked.
        first->setCleared(true);
        second->setCleared(false);
        first->setTaxDeductible(false);
        second->setTaxDeductible(true);
        TLMMultipleChangeSheet *sheet = open({first, second});
        EXPECT_EQ(sheet->Cleared_Button()->checkState(), Qt::PartiallyChecked);
        EXPECT_EQ(sheet->TaxDeductible_Button()->checkState(), Qt::PartiallyChecked);
        sheet->Cleared_Button()->setCheckState(c.cleared);
        sheet->TaxDeductible_Button()->setCheckState(c.taxDeductible);
        ASSERT_TRUE(sheet->OK());
        // Bit 256 is cleared and bit 64 is tax-deductible. In SQL, || joins text, so an entry that
        // is cleared but not tax-deductible gives "10", which is how the expected values are put
        // together too.
        const auto flags = [&](const std::shared_ptr<TLMAccountEntry> &entry) {
            return sql("SELECT ((entryFlags&256)>0)||((entryFlags&64)>0) FROM entries WHERE number=" +
                       number(entry));
        };
        EXPECT_EQ(flags(first), QString::number(c.firstCleared) + QString::number(c.firstTax)) << c.cleared;
        EXPECT_EQ(flags(second), QString::number(c.secondCleared) + QString::number(c.secondTax))
            << c.cleared;
    }
}

TEST_F(TLMMultipleChangeSheetTest, APayeeRemovesTheOtherHalvesAndAnAccountMakesThemEachWrittenOnce)
{
    // The triggers log each write to a row of account 10002, which is Savings. Being temporary,
    // the table and the triggers belong to this connection and stay out of the stored document.
    exec("CREATE TEMP TABLE writes (kind TEXT);"
         "CREATE TEMP TRIGGER inserted AFTER INSERT ON entries WHEN NEW.accountNumber=10002 "
         "BEGIN INSERT INTO writes VALUES ('insert'); END;"
         "CREATE TEMP TRIGGER updated AFTER UPDATE ON entries WHEN NEW.accountNumber=10002 "
         "BEGIN INSERT INTO writes VALUES ('update'); END;");
    TLMMultipleChangeSheet *sheet = open({first, second});
    transferTo(sheet, savings);
    ASSERT_TRUE(sheet->OK());
    // One insert for each half and no update: a half must be complete when it is first stored, not
    // inserted and then corrected.
    EXPECT_EQ(sql("SELECT group_concat(kind) FROM writes"), QStringLiteral("insert,insert"));
    const TLMAccountEntryList halves = savings->entries();
    ASSERT_EQ(halves.size(), 2);
    // The expected transfer type has number 100 and the same creator as the halves' own
    // identifiers.
    const QVUIID transferType = QVUIIDMake(halves.first()->idee().creator, 100);
    for (const auto &entry : {first, second}) {
        const auto half = document->entry_LinkedEntry(*entry);
        ASSERT_NE(half, nullptr);
        EXPECT_EQ(half->account(), savings);
        // For `first`, at -10, the half must read "6|10.00|Checking|20002|1": both flag bits set,
        // the opposite amount, the name of the account it came from, a link back to the entry and
        // the transfer type.
        EXPECT_EQ(sql("SELECT "
                      "(entryFlags&6)||'|'||printf('%.2f',amount)||'|'||toFrom||'|'||linkedEntryNumber||'|'||"
                      "(typeCreator=" +
                      QString::number(transferType.creator) +
                      " AND typeNumber=100) FROM entries WHERE number=" + number(half)),
                  QStringLiteral("6|%1|Checking|%2|1").arg(-entry->amount(), 0, 'f', 2).arg(number(entry)));
        EXPECT_EQ(sql("SELECT toFrom||'|'||linkedAccountNumber FROM entries WHERE number=" + number(entry)),
                  QStringLiteral("Savings|10002"));
    }
    // The halves carry 10 and 20, the opposites of the two debits.
    EXPECT_EQ(savings->balance(), 30);

    // Back to a payee: both halves go, each with a tombstone, and the entries are plain.
    const QStringList gone{number(halves[0]), number(halves[1])};
    sheet = open({first, second});
    // Both entries are transfers now, but to the same account, so the payee side may change.
    ASSERT_TRUE(sheet->ToFrom_Change_Button()->isEnabled());
    sheet->ToFrom_Change_Button()->click();
    sheet->ToFromLabel_Button_()->itemWithTag(0)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->ToFrom_Box_()->isHidden(); }, 1000));
    type(sheet->ToFrom_Box_(), QStringLiteral("Market"));
    ASSERT_TRUE(sheet->OK());
    EXPECT_EQ(sql("SELECT count(*) FROM removedentries WHERE number IN (" + gone.join(',') + ")"),
              QStringLiteral("2"));
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10002"), QStringLiteral("0"));
    EXPECT_TRUE(savings->entries().isEmpty());
    EXPECT_EQ(savings->balance(), 0);
    // Bit 4 is the link flag and must be off. The exchanged amount falls back to the entry's own,
    // so `first` reads "Market|0|-10.0".
    for (const auto &entry : {first, second})
        EXPECT_EQ(
            sql("SELECT toFrom||'|'||(entryFlags&4)||'|'||linkedExchangedAmount FROM entries WHERE number=" +
                number(entry)),
            QStringLiteral("Market|0|%1.0").arg(entry->amount()));
}

// A helper that accepts a rate of 0.25, multiplying.
struct QuarterExchangeHelper : TLMCurrencyExchangeHelperInterface
{
    QList<double> amounts;
    void setAmountLabelString(const QString &) override {}
    void setExchangedAmountLabelString(const QString &) override {}
    void setRateMode(int) override {}
    void setRate(double) override {}
    // The amounts are the only input kept; the other setters ignore what they are given, so
    // neither currencies nor rates set from outside influence the result.
    void setAmounts(const QList<double> &values) override { amounts = values; }
    void setSourceCurrencyCode(const QString &) override {}
    void setTargetCurrencyCode(const QString &) override {}
    void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    // Returns at once with the accepting result, so no window has to be operated during the test.
    int runAtPoint(const QPoint &) override { return 1; }
    // Without amounts, value(0) yields 0 and so does the result, instead of reading past the end
    // of an empty list.
    double exchangedAmount() const override { return amounts.value(0) * 0.25; }
    QList<double> exchangedAmounts() const override { return {exchangedAmount()}; }
    double rate() const override { return 0.25; }
    int rateMode() const override { return 1; }
};

TEST_F(TLMMultipleChangeSheetTest, EachOtherHalfBetweenTwoCurrenciesGetsItsOwnExchangedAmount)
{
    // Brokerage's currency is worth twice the dollar.
    auto dollar = std::make_shared<TLMCurrency>();
    dollar->setCode(QStringLiteral("USD"));
    ASSERT_TRUE(dollar->setRate(1));
    auto other = std::make_shared<TLMCurrency>();
    other->setCode(QStringLiteral("XTS"));
    ASSERT_TRUE(other->setRate(2));
    // With rates of 1 and 2, the dollar account's 10 and 20 become 5 and 10 in Brokerage, as the
    // first case expects.
    checking->setCurrency(dollar);
    brokerage->setCurrency(other);
    // Declared outside the loop so that it outlives each sheet that may call it; TearDown drops
    // the pointer to it.
    QuarterExchangeHelper helper;
    const struct
    {
        const char *name;
        bool useHelper;
        const char *amount; // typed with Amount ticked; none leaves each entry's own
        const char *exchanged;
        double firstHalf, secondHalf;
    } cases[] = {
        {"the currencies' rates", false, nullptr, nullptr, 5, 10},
        {"the helper's rate", true, nullptr, nullptr, 2.5, 5},
        {"one amount with its exchanged value", false, "40.00", "30.00", 30, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so that a case without the helper does not inherit it from the
        // one before.
        TLMSetSharedCurrencyExchangeHelper(c.useHelper ? &helper : nullptr);
        TLMMultipleChangeSheet *sheet = open({first, second});
        // In the last case 40.00 goes into both entries and 30.00 into both halves. In the others
        // each entry keeps its own amount, and so each half gets its own exchanged value.
        if (c.amount) {
            sheet->Amount_Change_Button()->click();
            type(sheet->Amount_Field(), QString::fromLatin1(c.amount));
        }
        transferTo(sheet, brokerage);
        ASSERT_FALSE(sheet->ToFromAccount_Exchanged_Field()->isHidden());
        if (c.exchanged)
            type(sheet->ToFromAccount_Exchanged_Field(), QString::fromLatin1(c.exchanged));
        // The click runs the helper, whose rate of 0.25 must then apply to each entry by itself:
        // 10 gives 2.5 and 20 gives 5.
        if (c.useHelper)
            sheet->ToFromAccount_ExchangeHelper_Button_()->click();
        ASSERT_TRUE(sheet->OK());
        for (const auto &[entry, expected] :
             {std::pair{first, c.firstHalf}, std::pair{second, c.secondHalf}}) {
            const auto half = document->entry_LinkedEntry(*entry);
            ASSERT_NE(half, nullptr);
            EXPECT_EQ(half->amount(), expected);
            // The half holds the converted amount and, as its linked amount, the opposite of the
            // entry's in the entry's own currency. `first` at the currencies' rates gives
            // "5.00|10.00"; with the typed amounts it gives "30.00|40.00".
            EXPECT_EQ(
                sql("SELECT printf('%.2f|%.2f',amount,linkedExchangedAmount) FROM entries WHERE number=" +
                    number(half)),
                QStringLiteral("%1|%2").arg(expected, 0, 'f', 2).arg(-entry->amount(), 0, 'f', 2));
        }
        // Back to plain entries for the next case.
        sheet = open({first, second});
        sheet->ToFrom_Change_Button()->click();
        sheet->ToFromLabel_Button_()->itemWithTag(0)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->ToFrom_Box_()->isHidden(); }, 1000));
        ASSERT_TRUE(sheet->OK());
        // A typed amount replaces the entries' own, so both are reset here and the cases do not
        // depend on their order in the table.
        first->setAmount(-10);
        second->setAmount(-20);
    }
}

TEST_F(TLMMultipleChangeSheetTest, CancelWritesNothingAndLeavesTheSelectionAndTheCounter)
{
    // Taken before the sheet opens, so that a write made merely by opening it would show up as
    // well.
    const QStringList before = databaseContents();
    TLMMultipleChangeSheet *sheet = open({first, second});
    // Read after opening, because `open` is what makes the selection.
    const QList<TLMAccountEntry *> selected = entries().selectedEntries();
    sheet->Amount_Change_Button()->click();
    type(sheet->Amount_Field(), QStringLiteral("99.00"));
    sheet->Category_Change_Button()->click();
    // No category has this name yet. Typing it must not create one, in memory or in the file,
    // unless OK follows.
    type(sheet->Category_Box(), QStringLiteral("New:Category"));
    QTest::mouseClick(sheet->Cancel_Button(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(first->amount(), -10);
    EXPECT_EQ(entries().selectedEntries(), selected);
    EXPECT_EQ(document->categoryWithFullName(QStringLiteral("New:Category")), nullptr);
    EXPECT_TRUE(window->entryEditState().editEntries.isEmpty());
}

TEST_F(TLMMultipleChangeSheetTest, AFailedWriteLeavesEveryTableAndListAsItWasWithTheSheetOpen)
{
    int shown = 0;
    // Takes the place of the error display: it counts each call that carries actual errors and
    // then empties the list, so nothing waits for an answer and the later OK starts without
    // leftovers.
    QVErrorController::setDisplayHandler([&shown](QVErrorController &errors, QObject *) {
        shown += errors.hasActualErrors() ? 1 : 0;
        errors.removeAllErrors();
    });
    // Blocks the inserts that the new other halves need. RAISE(ABORT) undoes only the statement
    // that fired it, so writes made earlier in the same save stay until the whole save is rolled
    // back, which the comparison below checks.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON entries BEGIN SELECT RAISE(ABORT,'no'); END;");
    const QStringList before = databaseContents();
    // The lists are copied, so a half added to an account and left there after the failure makes
    // the comparison fail.
    const TLMAccountEntryList checkingEntries = checking->entries();
    const TLMAccountEntryList savingsEntries = savings->entries();
    // "Transfers" is a name the save may have to add as a new category, so the count shows whether
    // one is left behind.
    const qsizetype categories = document->allCategories().size();
    const QVUIID category = first->category();
    TLMMultipleChangeSheet *sheet = open({first, second});
    transferTo(sheet, savings);
    sheet->Category_Change_Button()->click();
    type(sheet->Category_Box(), QStringLiteral("Transfers"));
    EXPECT_FALSE(sheet->OK());
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(sheet->isOpen());
    // The sheet is still open after the failure, so saving must remain blocked; it is released
    // only by the OK that succeeds.
    EXPECT_FALSE(document->canSaveOrSync());
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(checking->entries(), checkingEntries);
    EXPECT_EQ(savings->entries(), savingsEntries);
    EXPECT_EQ(savings->balance(), 0);
    EXPECT_EQ(document->allCategories().size(), categories);
    // The file alone would not be enough: links and categories already set on the entries in
    // memory must be taken back too.
    for (const auto &entry : {first, second}) {
        EXPECT_FALSE(entry->isLinked());
        EXPECT_TRUE(QVUIIDEqual(entry->category(), category));
    }
    EXPECT_EQ(first->toFrom(), QStringLiteral("Grocer"));

    // Without the trigger the same OK stores it.
    exec("DROP TRIGGER refuse;");
    // The same sheet is used with its input untouched, which shows that the failure lost neither
    // the ticks nor the chosen account.
    EXPECT_TRUE(sheet->OK());
    EXPECT_EQ(sql("SELECT count(*) FROM entries WHERE accountNumber=10002"), QStringLiteral("2"));
    EXPECT_TRUE(document->canSaveOrSync());
}

// A split entry shows its own category in the register: a new category goes into its lines as
// well, in memory and in the file, so the entry never names one category while its lines hold
// others; "None" clears both.
TEST_F(TLMMultipleChangeSheetTest, ACategoryGoesIntoEverySplitLineOfASplitEntry)
{
    const QVUIID food = document->addCategoryWithFullName(QStringLiteral("Food"))->idee();
    const QVUIID home = document->addCategoryWithFullName(QStringLiteral("Home"))->idee();
    // Each stored category as creator-number, "none" for the null one.
    const auto stored = [&](const char *table, const char *key) {
        // Gives one value for the entry's own row and a comma-separated list for its split lines,
        // so the same query serves both tables. Only rows that belong to `second` are read.
        return sql(QStringLiteral("SELECT group_concat(CASE WHEN categoryCreator=%1 THEN 'none' ELSE "
                                  "categoryCreator||'-'||categoryNumber END, ',') FROM %2 WHERE %3=%4")
                       .arg(QVUIIDNullCreator)
                       .arg(QLatin1String(table), QLatin1String(key), number(second)));
    };
    const struct
    {
        const char *name;
        QString typed;
    } cases[] = {{"Food", QStringLiteral("Food")}, {"None", QString()}};
    for (const auto &c : cases) {
        // The lines are rebuilt for each case, because the case before gave both the same
        // category. They start with two different ones while the entry itself has none.
        second->setSplitLineItems({});
        second->addSplitLineItemWithCategory(food, QString(), QString(), -20);
        second->addSplitLineItemWithCategory(home, QString(), QString(), -10);
        second->setCategory(QVUIIDNull());
        ASSERT_TRUE(second->writeToSQLite3(document->database()));
        TLMMultipleChangeSheet *sheet = open({first, second});
        sheet->Category_Change_Button()->click();
        // The text is set directly; for "None" it is empty, and the ticked but empty box is what
        // clears the categories.
        sheet->Category_Box()->setText(c.typed);
        ASSERT_TRUE(sheet->OK()) << c.name;
        ASSERT_EQ(second->splitLineItems().size(), 2) << c.name;
        // The lines add up to -20 - 10 = -30, and a change of category must leave both their
        // number and that sum alone.
        EXPECT_EQ(second->amount(), -30) << c.name;
        const std::shared_ptr<TLMAccountEntryCategory> category =
            document->categoryWithIdee(second->category());
        EXPECT_EQ(category ? category->fullName() : QString(), c.typed) << c.name;
        for (const auto &line : second->splitLineItems())
            EXPECT_TRUE(QVUIIDIsNull(line->category()) ? QVUIIDIsNull(second->category())
                                                       : QVUIIDEqual(line->category(), second->category()))
                << c.name;
        const QString entryCategory = stored("entries", "number");
        EXPECT_EQ(entryCategory == QLatin1String("none"), c.typed.isEmpty()) << c.name;
        // With two lines the stored list must be the entry's value twice, for example "none,none"
        // after the category was cleared.
        EXPECT_EQ(stored("splitlineitems", "entryNumber"), entryCategory + ',' + entryCategory) << c.name;
    }
}

TEST_F(TLMMultipleChangeSheetTest, TheBoxesCompleteFromTheAccountsListsOfTheKindsSelected)
{
    TLMMultipleChangeSheet *sheet = open({first, second});
    // Asks the sheet for the items as the combo box does, first the count and then each value by
    // index. No answer to the count is treated as an empty list.
    const auto listOf = [&](QVComboBox *box) {
        QStringList items;
        const qint64 count = sheet->numberOfItemsInComboBoxCell(box->cell()).value_or(0);
        for (qint64 index = 0; index < count; ++index)
            items << sheet->comboBoxCellObjectValueForItemAtIndex(box->cell(), index)->toString();
        return items;
    };
    // Debits only: the payees, not the deposit's payer.
    EXPECT_TRUE(listOf(sheet->ToFrom_Box_()).contains(QStringLiteral("Grocer")));
    EXPECT_FALSE(listOf(sheet->ToFrom_Box_()).contains(QStringLiteral("Employer")));
    sheet->Cancel();
    // With a deposit in the selection the payers are offered too, so Employer now appears.
    sheet = open({deposit, first});
    EXPECT_TRUE(listOf(sheet->ToFrom_Box_()).contains(QStringLiteral("Employer")));
    EXPECT_TRUE(listOf(sheet->Description_Box()).contains(QStringLiteral("Bread")));
    sheet->Cancel();
    // Closed, nothing is listed.
    EXPECT_EQ(sheet->numberOfItemsInComboBoxCell(sheet->ToFrom_Box_()->cell()), 0);
}

} // namespace

namespace {

// Edit and Delete after OK follow the register's rows, not the selection: changed entries that the
// filter now hides leave nothing selected while other entries still show.
TEST_F(TLMMultipleChangeSheetTest, EditAndDeleteStayOnWhileTheRegisterListsEntries)
{
    checking->setEntryFilterType(11); // the payee holds "r"
    checking->setEntryFilterData(QStringLiteral("r"));
    // The preference is shared by the whole process, so it is switched on only while the account
    // is selected with its filter, and its old value is put back at once.
    const bool kept = TLMPreferences::sharedPreferences()->saveFilterSettings();
    TLMPreferences::sharedPreferences()->setSaveFilterSettings(true);
    window->selectAccount(checking, {});
    TLMPreferences::sharedPreferences()->setSaveFilterSettings(kept);
    // Employer, Grocer and Garage all hold an "r", so all three entries are listed at first.
    ASSERT_EQ(entries().rowCount(), 3);
    TLMMultipleChangeSheet *sheet = open({first, second});
    sheet->ToFrom_Change_Button()->click();
    // "Bank" has no "r": both changed entries drop out of the filter on OK, and only the deposit
    // remains listed.
    type(sheet->ToFrom_Box_(), QStringLiteral("Bank"));
    QTest::mouseClick(sheet->OK_Button(), Qt::LeftButton);
    ASSERT_FALSE(sheet->isOpen());
    ASSERT_EQ(entries().rowCount(), 1);
    EXPECT_TRUE(entries().selectedEntries().isEmpty());
    for (const char *name : {"editEntry_Button", "deleteEntry_Button"})
        EXPECT_TRUE(window->window()->findChild<QWidget *>(QLatin1String(name))->isEnabled()) << name;
}

// A register of many entries, deposits and debits, some cleared and some tax-deductible: enough
// that entries taking the same values are stored together.
class TLMMultipleChangeSheetManyTest : public TLMMultipleChangeSheetTest
{
protected:
    const char *additionalSQL() const override
    {
        // Adds 150 entries to account 10001, numbered 30001 to 30150. Number 30020, for example,
        // has i = 20: date 20231210, amount 20 % 9 - 4 = -2, flags 1 + 256 + 64 = 321 and "Payee
        // 6". Columns left out here, such as the category and the description, get no value.
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150) "
               "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
               "folderCreator,toFrom) SELECT 0,10001,0,30000 + i,20231210 + i % 20,i % 9 - 4,"
               "(CASE WHEN i % 3 THEN 1 ELSE 2 END) | (CASE WHEN i % 4 = 0 THEN 256 ELSE 0 END) | "
               "(CASE WHEN i % 5 = 0 THEN 64 ELSE 0 END),2147483647,'Payee ' || (i % 7) FROM n;";
    }
};

TEST_F(TLMMultipleChangeSheetManyTest, EveryStoredRowTakesWhatItsEntryHolds)
{
    const struct
    {
        const char *name;
        Qt::CheckState cleared;
        bool description;
    } cases[] = {
        {"the category alone", Qt::PartiallyChecked, false},
        {"the category, cleared and a description", Qt::Checked, true},
    };
    QList<std::shared_ptr<TLMAccountEntry>> selection;
    // Takes every other added entry, the 75 odd numbers, so that changed and unchanged rows
    // alternate. An odd i is never a multiple of 4, so none of these starts with bit 256 set.
    for (const auto &entry : checking->entries())
        if (entry->idee().number > 30000 && entry->idee().number % 2)
            selection.append(entry);
    ASSERT_EQ(selection.size(), 75);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TLMMultipleChangeSheet *sheet = open(selection);
        sheet->Category_Change_Button()->click();
        // The case's name is part of the category, so the second case cannot pass on what the
        // first one stored.
        sheet->Category_Box()->setText(QStringLiteral("Home:") + QLatin1String(c.name));
        sheet->Cleared_Button()->setCheckState(c.cleared);
        if (c.description) {
            sheet->Description_Change_Button()->click();
            sheet->Description_Box()->setText(QStringLiteral("Changed"));
        }
        ASSERT_TRUE(sheet->OK());
        // In SQL, joining text with NULL gives NULL, so without ifnull a single empty column would
        // blank the whole line being compared.
        const auto stored = [&](const TLMAccountEntry &entry) {
            // A column never written reads as 0 or as empty, as the entry read it.
            return sql(
                "SELECT ifnull(categoryCreator,0)||'|'||ifnull(categoryNumber,0)||'|'||entryFlags||'|'||"
                "quote(ifnull(description,''))||'|'||printf('%.1f',ifnull(modifiedDate,0)) FROM entries "
                "WHERE number=" +
                QString::number(entry.idee().number));
        };
        // Builds the same line from memory, with the parts in the same order and format. Plain
        // quotes around the description match quote() because the descriptions hold no apostrophe.
        const auto held = [](const TLMAccountEntry &entry) {
            return QStringLiteral("%1|%2|%3|%4|%5")
                .arg(entry.category().creator)
                .arg(entry.category().number)
                .arg(entry.entryFlags())
                .arg("'" + entry.description() + "'")
                .arg(QString::number(entry.modifiedDate(), 'f', 1));
        };
        // Goes through the whole account, not just the selection, so that values stored for a
        // group of entries cannot spill over into rows outside it unnoticed.
        for (const auto &entry : checking->entries())
            EXPECT_EQ(stored(*entry).toStdString(), held(*entry).toStdString()) << entry->idee().number;
        EXPECT_EQ(entries().selectedEntries().size(), selection.size());
    }
}

} // namespace

// The deposit and debit sheets as the window's entry actions open them: the new entry's defaults,
// what Populate shows, the field a double-clicked register cell focuses, and that nothing is
// written and the save-permission counter comes back while a sheet is open or cancelled.

#include "TLMEntrySheetFixture.h"

namespace {

using namespace entrysheettest;

// The expected rate is exchanged divided by amount: 0.67 / 100 = 0.0067, and -1.25 / -250 = 0.005,
// so two negative amounts still give a positive rate.
TEST(TLMEntryCurrencyExchangeRateTest, KeepsFullPrecisionAndGivesNoneForAZeroAmount)
{
    const struct
    {
        double amount, exchanged;
        // An empty optional stands for no rate at all, which keeps a zero amount distinct from a
        // rate of 0.
        std::optional<double> rate;
    } cases[] = {
        {100, 0.67, 0.0067},  // rounding to cents would give 0.01
        {-250, -1.25, 0.005}, // and 0.01 again
        {10, 25, 2.5},
        {0, 12, std::nullopt}, // no division by zero: the helper falls back to the currencies' rates
    };
    for (const auto &c : cases) {
        const std::optional<double> rate = TLMEntryCurrencyExchangeRate(c.amount, c.exchanged);
        // This has to be an ASSERT: once both optionals agree on holding a value, testing rate
        // alone is enough to dereference c.rate below.
        ASSERT_EQ(rate.has_value(), c.rate.has_value()) << c.amount << " " << c.exchanged;
        if (rate) {
            EXPECT_DOUBLE_EQ(*rate, *c.rate) << c.amount << " " << c.exchanged;
        }
    }
}

// Two steps are checked as one chain: the clicked column becomes an edit identifier, and the
// identifier plus the sheet's state becomes a field. A wrong result in either step shows up as the
// wrong field.
TEST(TLMEntrySheetFocusTest, TheClickedColumnAndThePreferenceChooseTheField)
{
    using F = TLMEntrySheetField;
    const struct
    {
        QString column;
        bool splitRow;
        // Cases name just the members they change and leave the others at their defaults. With the
        // defaults, a column that has no field of its own, such as cleared, ends on the amount;
        // changingPreference 0 gives initial and 2 gives unchanged. The check number needs both
        // debitSheet and entryIsCheck, and toFrom falls from the payee to the transfer account to
        // none as those are hidden.
        TLMEntrySheetFocusContext context;
        F field;
    } cases[] = {
        {"date", false, {}, F::date},
        {"amount", false, {}, F::amount},
        {"amount", false, {.amountEnabled = false}, F::initial}, // a split entry's amount is disabled
        {"type", false, {}, F::type},
        {"toFrom", false, {}, F::payee},
        {"toFrom", false, {.payeeShown = false, .transferAccountShown = true}, F::transferAccount},
        {"toFrom", false, {.payeeShown = false}, F::none},
        {"category", false, {}, F::category},
        {"description", false, {}, F::description},
        {"notes", false, {}, F::notes},
        {"check", false, {.debitSheet = true, .entryIsCheck = true}, F::checkNumber},
        {"check", false, {.debitSheet = true, .entryIsCheck = false}, F::amount}, // the preference rule
        {"check", false, {.entryIsCheck = true}, F::amount},                      // a deposit has none
        {"deposit", false, {.changingPreference = 0}, F::initial},
        {"cleared", false, {}, F::amount},
        {"balance", false, {.changingPreference = 2}, F::unchanged},
        {"dateCreated", false, {.amountEnabled = false}, F::initial},
        {"", false, {}, F::amount},
        {"date", true, {}, F::amount}, // only four columns count in a split row
        {"category", true, {}, F::category},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLMEntrySheetFieldForChange(TLMEntryEditIdentifierForClickedColumn(c.column, c.splitRow),
                                              c.context),
                  c.field)
            << c.column.toStdString() << (c.splitRow ? " split row" : "");
    // A new entry has no clicked column, so the preference value decides alone. 7 shows that a
    // value other than 0 and 1 leaves the focus unchanged.
    EXPECT_EQ(TLMEntrySheetFieldForNewEntry(0), F::initial);
    EXPECT_EQ(TLMEntrySheetFieldForNewEntry(1), F::amount);
    EXPECT_EQ(TLMEntrySheetFieldForNewEntry(7), F::unchanged);
}

// A drawer that takes a few turns of the event loop to close.
class SlowDrawerController : public TLMAccountsDocumentController
{
public:
    // The tests below need no nib or document behind this controller, just the two drawer
    // overrides and the edge switching inherited from the base class.
    SlowDrawerController() : TLMAccountsDocumentController(QStringLiteral("AccountsDocument")) {}
    // The state the override reports to the base class. After a closing toggle it stays true until
    // the timer fires, so code that reads it at once still sees an open drawer.
    bool open = false;
    // Counts requests, not completed movements: a close is counted when it is asked for, before
    // open changes.
    int toggles = 0;

protected:
    bool isAccountsDrawerOpen() const override { return open; }
    // Opening takes effect at once, while closing takes 20 ms and needs a running event loop. That
    // difference forces the caller to wait for the close.
    void toggleAccountsDrawer() override
    {
        ++toggles;
        // Passing this as the timer's context drops the callback if the controller is destroyed
        // first, so the lambda can't write to a dead object.
        if (open)
            QTimer::singleShot(20, this, [this] { open = false; });
        else
            open = true;
    }
};

// An open drawer at edge 2 is toggled once and ends closed at edge 0. A closed one changes edge
// with no toggle: 0 becomes 2, and 1 becomes 0.
TEST(TLMAccountsDrawerEdgeTest, AnOpenDrawerClosesBeforeItMovesToTheOtherEdge)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The preferences object is shared by the whole test process, so the edge is put back at the
    // end for the tests that follow.
    const int savedEdge = preferences.accountsDrawerEdge();
    const struct
    {
        bool open;
        int edgeBefore, edgeAfter, toggles;
    } cases[] = {{true, 2, 0, 1}, {false, 0, 2, 0}, {false, 1, 0, 0}};
    for (const auto &c : cases) {
        SlowDrawerController window;
        window.open = c.open;
        preferences.setAccountsDrawerEdge(c.edgeBefore);
        window.accountsDrawer_SwitchEdge();
        // Since open turns false only from the timer, this holds right after the call only if
        // accountsDrawer_SwitchEdge itself runs the event loop until the drawer has closed.
        EXPECT_FALSE(window.open) << c.edgeBefore;
        EXPECT_EQ(preferences.accountsDrawerEdge(), c.edgeAfter);
        // One toggle for the open drawer also proves that it is not opened again at the new edge.
        EXPECT_EQ(window.toggles, c.toggles);
    }
    preferences.setAccountsDrawerEdge(savedEdge);
}

TEST_F(TLMEntrySheetTest, ANewDepositTakesTheLastEntryDateOrTodayAndLEntersTheLastEntryDate)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // Setting 1 expects the last entry's date, 5 January 2024, and setting 0 expects today, which
    // is 9 March 2024 here. The two dates differ so that one can't pass for the other.
    for (const auto &[setting, expected] :
         {std::pair{1, QDate(2024, 1, 5)}, std::pair{0, QDate(2024, 3, 9)}}) {
        preferences.setDefaultDateWhenAddingEntries(setting);
        window->Entry_Deposit(false);
        TLMEntrySheet *sheet = depositSheet();
        ASSERT_TRUE(sheet->isOpen());
        EXPECT_EQ(sheet->DatePicker()->dateValue().date(), expected) << setting;
        // The text is checked apart from the value because the display has its own format: month
        // and day carry no leading zero, so 5 January 2024 reads 1/5/2024.
        EXPECT_EQ(sheet->DatePicker()->datePicker()->text(), expected.toString(QStringLiteral("M/d/yyyy")));
        sheet->Cancel();
    }

    // "L" in the date field of an existing entry's sheet.
    entries().selectRow(rowOf(entryNumbered(20001).get()));
    // Entry_Edit works on the register's selection, so the row must be selected before this call.
    window->Entry_Edit();
    TLMEntrySheet *sheet = depositSheet();
    ASSERT_TRUE(sheet->isOpen());
    // The entry's own date is neither the last entry date nor today, so the jump made by the L key
    // is visible. The loop above left the preference at 0, which shows that L does not depend on
    // it.
    EXPECT_EQ(sheet->DatePicker()->dateValue().date(), QDate(2023, 12, 1));
    QTest::keyClick(sheet->DatePicker()->datePicker(), Qt::Key_L);
    EXPECT_EQ(sheet->DatePicker()->dateValue().date(), QDate(2024, 1, 5));
    sheet->Cancel();
}

TEST_F(TLMEntrySheetTest, ANewDebitTakesTheCheckNumberOfItsDefaultCheckTypeAndNoTypeShowsNone)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The same sheet object serves each opening in this test, so state left by one Cancel would be
    // seen by the next opening.
    TLMEntrySheet *sheet = debitSheet();
    window->Entry_Debit(false);
    EXPECT_EQ(sheet->Type_Button()->currentText(), QStringLiteral("None")) << "no default debit type";
    EXPECT_FALSE(sheet->CheckNumber_Button()->isChecked());
    sheet->Cancel();

    // The default type must be set before the sheet opens, because the type and check number are
    // filled in at opening. Making it a check type is what ticks the check number box below.
    checking->setDefaultDebitType(addType(QStringLiteral("Check"), false, true));
    checking->setStartingCheckNumber(103);
    // The starting number is 103. With automatic numbering the field shows it; without, it shows
    // 0, yet the box stays ticked and the field enabled because those follow the type.
    for (const auto &[automatic, shown] : {std::pair{true, "103"}, std::pair{false, "0"}}) {
        preferences.setNumberChecksAutomatically(automatic);
        window->Entry_Debit(false);
        EXPECT_EQ(sheet->Type_Button()->currentText(), QStringLiteral("Check"));
        EXPECT_TRUE(sheet->CheckNumber_Button()->isChecked());
        EXPECT_TRUE(sheet->CheckNumber_Field()->isEnabled());
        EXPECT_EQ(sheet->CheckNumber_Field()->text(), QString::fromLatin1(shown)) << automatic;
        sheet->Cancel();
        EXPECT_TRUE(sheet->CheckNumber_Field()->text().isEmpty()) << "Cancel empties the check number";
    }
}

TEST_F(TLMEntrySheetTest, ADoubleClickedCellChoosesTheTabAndTheField)
{
    const std::shared_ptr<TLMAccountEntry> split = entryNumbered(20002);
    // Two line items are needed so that the row picked later, index 1, differs from the first row,
    // which a sheet might select by default.
    for (const char *category : {"", ""}) {
        auto line = std::make_shared<TLMAccountEntrySplitLineItem>();
        line->setAmount(-10);
        line->setToFrom(QString::fromLatin1(category));
        split->addSplitLineItem(line);
    }
    // The line items have register rows of their own only when the entry is both split and
    // expanded. The entries are then set again so that the register rebuilds its rows and rowOf
    // can find the second item.
    split->setSplit(true);
    split->setIsExpandedInEntry(true);
    entries().setEntries(checking->entries());
    // A raw pointer is enough for looking up the row, as the split entry keeps owning the line
    // item for the rest of the test.
    TLMAccountEntrySplitLineItem *second = split->splitLineItems()[1].get();
    TLMEntrySheet *sheet = debitSheet();

    // The Category cell of a split row: the Split tab, that row, its Category cell edited.
    entries().selectRow(rowOf(split.get()));
    // The row argument identifies the line item and the string names the column. The sheet must
    // turn these into a tab, a table row and a table column.
    window->Entry_EditClicked(rowOf(split.get(), second), QStringLiteral("category"));
    ASSERT_TRUE(sheet->isOpen());
    EXPECT_EQ(sheet->selectedTab(), TLMEntrySheet::splitTab);
    EXPECT_EQ(sheet->Split_Table()->currentIndex().row(), 1);
    EXPECT_EQ(sheet->Split_Table()->currentIndex().column(), 0);
    EXPECT_TRUE(editing(*sheet));
    sheet->Cancel();
    EXPECT_EQ(sheet->selectedTab(), TLMEntrySheet::mainTab) << "the next sheet opens on the main tab";

    // Its Description cell edits that column.
    window->Entry_EditClicked(rowOf(split.get(), second), QStringLiteral("description"));
    EXPECT_EQ(sheet->Split_Table()->currentIndex().column(), 1);
    EXPECT_TRUE(editing(*sheet));
    sheet->Cancel();

    // Its Date cell edits the row's first column.
    window->Entry_EditClicked(rowOf(split.get(), second), QStringLiteral("date"));
    // Date is not among the columns that count in a split row, so the click falls back to column 0
    // of the split table instead of the date field on the main tab.
    EXPECT_EQ(sheet->Split_Table()->currentIndex().column(), 0);
    EXPECT_TRUE(editing(*sheet));
    sheet->Cancel();

    // Entry rows: the columns without a field focus by the preference; a split entry's amount
    // is disabled, so it gives the main tab's initial field.
    const std::shared_ptr<TLMAccountEntry> plain = entryNumbered(20003);
    // The two entries alternate within one pass, so the enabled state of the amount field has to
    // be worked out afresh at each opening. A state carried over from the split entry would break
    // the plain one in the next pass.
    for (const char *column : {"debit", "deposit", "cleared", "balance", "dateCreated", "amount"}) {
        entries().selectRow(rowOf(plain.get()));
        window->Entry_EditClicked(rowOf(plain.get()), QString::fromLatin1(column));
        EXPECT_EQ(sheet->selectedTab(), TLMEntrySheet::mainTab);
        EXPECT_EQ(sheet->focusWidget(), sheet->Amount_Field()) << column;
        sheet->Cancel();
        entries().selectRow(rowOf(split.get()));
        window->Entry_EditClicked(rowOf(split.get()), QString::fromLatin1(column));
        // The expected widget is read from the tab item instead of being named, so the check
        // follows whichever field the main tab declares as its first.
        EXPECT_EQ(sheet->focusWidget(), sheet->MainTabItem()->initialFirstResponder()) << column;
        sheet->Cancel();
    }
    entries().selectRow(rowOf(plain.get()));
    // Notes live on a tab of their own, so this click must switch tabs as well as choose a field,
    // and Cancel must switch back.
    window->Entry_EditClicked(rowOf(plain.get()), QStringLiteral("notes"));
    EXPECT_EQ(sheet->selectedTab(), TLMEntrySheet::notesTab);
    sheet->Cancel();
    EXPECT_EQ(sheet->selectedTab(), TLMEntrySheet::mainTab);
}

TEST_F(TLMEntrySheetTest, PopulateShowsReconciledEntriesInactiveTypesAndTheOtherAccounts)
{
    const std::shared_ptr<TLMAccountEntry> entry = entryNumbered(20001);
    const std::shared_ptr<TLMAccountEntryType> payroll = addType(QStringLiteral("Payroll"), true, false);
    addType(QStringLiteral("Interest"), true, false);
    entry->setType(payroll->idee());
    // The type is deactivated after the entry has taken it. The sheet must still list it, or the
    // entry would appear with a different type.
    checking->deactivateType(payroll);
    entry->setReconciled(true);
    entries().selectRow(rowOf(entry.get()));
    window->Entry_Edit();
    TLMEntrySheet *sheet = depositSheet();
    ASSERT_TRUE(sheet->isOpen());

    // Reconciling locks the Cleared box and blanks the split table's hint, as a reconciled entry
    // does not invite new line items.
    EXPECT_FALSE(sheet->Cleared_Button()->isEnabled());
    EXPECT_EQ(sheet->Cleared_Button()->toolTip(),
              QStringLiteral("This Entry is reconciled so it can't be unresolved."));
    EXPECT_TRUE(sheet->Split_Table()->emptyString().isEmpty());

    QVPopUpButton *types = sheet->Type_Button();
    const int selected = types->currentIndex();
    EXPECT_EQ(types->currentText(), QStringLiteral("Payroll"));
    // Qt's combo box marks a separator by storing the word "separator" under the accessible
    // description role, which is how one is recognised here.
    EXPECT_TRUE(types->itemData(selected - 1, Qt::AccessibleDescriptionRole).toString() ==
                QStringLiteral("separator"))
        << "the inactive type follows a separator";
    EXPECT_EQ(types->itemText(types->count() - 1), QStringLiteral("None"));

    QVPopUpButton *accounts = sheet->Account_Accounts_Button();
    // An ASSERT, because the next lines read items 1 and 2 and depend on there being exactly
    // three.
    ASSERT_EQ(accounts->count(), 3);
    EXPECT_EQ(accounts->itemText(1), QStringLiteral("Brokerage"));
    EXPECT_EQ(accounts->itemText(2), QStringLiteral("Savings"));
    EXPECT_EQ(accounts->currentIndex(), 1);
    sheet->Cancel();

    // An entry that is not reconciled offers its Cleared box and the table's hint.
    entry->setReconciled(false);
    // The row selected earlier is still selected, so the same entry opens again, and Populate must
    // undo what the reconciled state had set on the sheet.
    window->Entry_Edit();
    EXPECT_TRUE(sheet->Cleared_Button()->isEnabled());
    EXPECT_TRUE(sheet->Cleared_Button()->toolTip().isEmpty());
    EXPECT_EQ(sheet->Split_Table()->emptyString(), QStringLiteral("Double-click to add a line item"));
    sheet->Cancel();
}

TEST_F(TLMEntrySheetTest, TheEntryMenuOpensTheSheetsOfTheFrontDocument)
{
    TLMDocumentController &documents = TLMDocumentController::sharedDocumentController();
    // Ownership moves to the document controller in the next line and leaves the fixture's pointer
    // empty, so this raw pointer is the way to reach the document until it is handed back.
    TLMAccountsDocument *held = document.get();
    documents.addDocument(std::move(document));
    QMenu *menu = controller.mainMenu().entryMenu();
    // An ASSERT inside a lambda returns from the lambda alone. A missing item is therefore
    // reported with its tag, never triggered, and the test carries on.
    const auto choose = [&](int tag) {
        QAction *item = ZARNMainMenu::itemWithTag(menu, tag);
        ASSERT_NE(item, nullptr) << tag;
        item->trigger();
    };
    const struct
    {
        int tag;
        // Transfers have no sheet of their own: a transfer in opens the deposit sheet and a
        // transfer out the debit sheet.
        TLMEntrySheetKind kind;
    } cases[] = {{ZARNMainMenu::entryNewDepositTag, TLMEntrySheetKind::deposit},
                 {ZARNMainMenu::entryNewDebitTag, TLMEntrySheetKind::debit},
                 {ZARNMainMenu::entryNewTransferInTag, TLMEntrySheetKind::deposit},
                 {ZARNMainMenu::entryNewTransferOutTag, TLMEntrySheetKind::debit}};
    for (const auto &c : cases) {
        choose(c.tag);
        TLMEntrySheet *sheet = c.kind == TLMEntrySheetKind::deposit ? depositSheet() : debitSheet();
        EXPECT_TRUE(sheet->isOpen()) << c.tag;
        EXPECT_TRUE(window->entryEditState().editEntryIsNew) << c.tag;
        sheet->Cancel();
    }
    entries().selectRow(rowOf(entryNumbered(20003).get()));
    // Unlike the four items above, this one acts on the selected entry, and the debit sheet opens
    // because that entry is a debit.
    choose(ZARNMainMenu::entryChangeTag);
    EXPECT_TRUE(debitSheet()->isOpen());
    EXPECT_EQ(window->entryEditState().editEntry, entryNumbered(20003).get());
    debitSheet()->Cancel();
    EXPECT_TRUE(held->canSaveOrSync());
    // Hands ownership back to the fixture, so the shared controller does not keep this test's
    // document for later tests.
    document = documents.removeDocument(held);
}

TEST_F(TLMEntrySheetTest, OpeningOverSchedulesOrSummariesShowsTheRegisterFirst)
{
    QVSegmentedControl *mode = window->accountModeControl();
    ASSERT_NE(mode, nullptr);
    // Segments 2 and 3 don't show the register, so opening a sheet moves them to 0. Segments 1 and
    // 0 must stay put, which rules out a plain reset to 0.
    for (const auto &[shown, after] : {std::pair{2, 0}, std::pair{3, 0}, std::pair{1, 1}, std::pair{0, 0}}) {
        mode->selectSegmentWithTag(shown);
        window->Entry_Debit(false);
        EXPECT_EQ(mode->selectedSegmentTag(), after) << shown;
        debitSheet()->Cancel();
    }
}

TEST_F(TLMEntrySheetTest, EveryRaiseAndLowerNamesItsMethodFromLoggingLevelTwo)
{
    QStringList logged;
    // The sink holds a reference to the local list, so it has to be removed before the test
    // returns.
    QVSetLogSink([&logged](const QString &message) {
        if (message.contains(QLatin1String("canSaveOrSync")))
            logged << message.section(QLatin1Char(' '), 0, 1);
    });
    const int savedLevel = TLMLoggingLevel;
    const auto agent = [](const char *method) {
        return QStringLiteral(
                   "-[TLMAccountsDocumentController(TLMAccountsDocumentControllerSharedAdditions) %1]")
            .arg(QLatin1String(method));
    };
    // Gives eight log lines: two for each opened and cancelled sheet, of which there are three,
    // and two for the edit with nothing selected.
    const auto run = [&] {
        window->Entry_Deposit(false);
        depositSheet()->Cancel();
        window->Entry_Debit(false);
        debitSheet()->Cancel();
        entries().selectRows({});
        window->Entry_Edit();
        entries().selectRow(rowOf(entryNumbered(20001).get()));
        window->Entry_Edit();
        depositSheet()->Cancel();
    };
    TLMLoggingLevel = 2;
    run();
    // With no selection, Entry_Edit raises and lowers the counter by itself, hence its name twice
    // in a row. The third Entry_Edit is the raise for the real edit, and the sheet's Cancel makes
    // the matching lower.
    EXPECT_EQ(logged, QStringList({agent("Entry_Deposit:"), agent("DepositSheet_Cancel"),
                                   agent("Entry_Debit:"), agent("DebitSheet_Cancel"), agent("Entry_Edit"),
                                   agent("Entry_Edit"), agent("Entry_Edit"), agent("DepositSheet_Cancel")}));
    logged.clear();
    TLMLoggingLevel = 1;
    // The same steps at level 1 must log nothing, which fixes the threshold between 1 and 2.
    run();
    EXPECT_TRUE(logged.isEmpty());
    TLMLoggingLevel = savedLevel;
    QVSetLogSink(nullptr);
}

TEST_F(TLMEntrySheetTest, NothingIsWrittenWhileASheetIsOpenOrCancelled)
{
    // Compared once at the very end, so it covers both the new deposit and the edited debit.
    const QStringList before = databaseContents();
    const qsizetype count = checking->entries().size();
    ASSERT_TRUE(document->canSaveOrSync());

    // The buttons must be connected to the entry actions first, or the mouse click below would
    // open nothing.
    window->connectEntryActions();
    QTest::mouseClick(window->window()->findChild<QWidget *>(QStringLiteral("depositEntry_Button")),
                      Qt::LeftButton);
    TLMEntrySheet *sheet = depositSheet();
    ASSERT_TRUE(sheet->isOpen());
    EXPECT_FALSE(document->canSaveOrSync()) << "the open sheet holds saving off";
    QTest::keyClicks(sheet->Payee_Box(), QStringLiteral("Someone"));
    QTest::mouseClick(sheet->Cancel_Button(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isOpen());
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(checking->entries().size(), count);
    // Cancel must also drop the entry being edited, so that no later action works on an abandoned
    // one.
    EXPECT_EQ(window->entryEditState().editEntry, nullptr);
    EXPECT_TRUE(sheet->Amount_Field()->text().isEmpty());

    // An existing entry stays as it was, in memory and on disk.
    const std::shared_ptr<TLMAccountEntry> entry = entryNumbered(20002);
    // A copy of the entry's values taken before the sheet opens, so a field written straight into
    // the entry would show as a difference after Cancel.
    const QVariantMap stored = entry->asDictionary();
    entries().selectRow(rowOf(entry.get()));
    window->Entry_Edit();
    TLMEntrySheet *debits = debitSheet();
    ASSERT_TRUE(debits->isOpen());
    debits->Payee_Box()->setText(QStringLiteral("Someone else"));
    debits->Amount_Field()->setText(QStringLiteral("99.00"));
    debits->Cancel();
    EXPECT_EQ(entry->asDictionary(), stored);
    EXPECT_TRUE(document->canSaveOrSync());
    EXPECT_EQ(databaseContents(), before);
}

TEST_F(TLMEntrySheetTest, EveryEarlyExitLeavesTheCounterWhereItWas)
{
    QAction otherTransfer;
    otherTransfer.setProperty("tag", 5);
    const std::shared_ptr<TLMAccountEntry> neither = entryNumbered(20001);
    const struct
    {
        const char *name;
        // The actions run in table order and share the window. The last two cases rely on All
        // Accounts still being selected by the case before them, so they can't be moved ahead of
        // it.
        std::function<void()> act;
    } cases[] = {
        {"nothing selected",
         [&] {
             entries().selectRows({});
             window->Entry_Edit();
         }},
        {"a Transfer item of another tag", [&] { window->transferEntry_Button(&otherTransfer); }},
        {"no Transfer item", [&] { window->transferEntry_Button(nullptr); }},
        {"an entry neither deposit nor debit",
         [&] {
             neither->setIsDeposit(false);
             neither->setIsDebit(false);
             entries().selectRow(rowOf(neither.get()));
             window->Entry_Edit();
         }},
        {"two entries in an account, their multiple-change sheet cancelled",
         [&] {
             entries().selectRows({0, 1});
             window->Entry_Edit();
             // Here a sheet does open, though neither of the two checked below, and it is this
             // Cancel that brings the counter back.
             window->MultipleChangeSheet_Cancel();
         }},
        {"two entries in All Accounts",
         [&] {
             window->selectAllAccountsWithSubAccount({});
             entries().selectRows({0, 1});
             window->Entry_Edit();
         }},
        {"a new deposit in All Accounts", [&] { window->Entry_Deposit(false); }},
        {"a new debit in All Accounts", [&] { window->Entry_Debit(true); }},
    };
    for (const auto &c : cases) {
        // Checked before each action too, so that a counter left raised is blamed on the case that
        // raised it and stops the test there.
        ASSERT_TRUE(document->canSaveOrSync()) << c.name;
        c.act();
        EXPECT_TRUE(document->canSaveOrSync()) << c.name;
        EXPECT_FALSE(depositSheet()->isOpen()) << c.name;
        EXPECT_FALSE(debitSheet()->isOpen()) << c.name;
    }
}

TEST_F(TLMEntrySheetTest, AnOpenedSheetShowsItsMainTabWithTheKeyboardInItsFirstField)
{
    // The first opening, and one after a Cancel.
    for (int round = 0; round < 2; ++round) {
        window->Entry_Deposit(false);
        TLMEntrySheet *sheet = depositSheet();
        ASSERT_TRUE(sheet->isOpen());
        EXPECT_TRUE(sheet->isVisible()) << round;
        EXPECT_TRUE(sheet->Amount_Field()->isVisible()) << round;
        EXPECT_TRUE(sheet->DatePicker()->datePicker()->isVisible()) << round;
        EXPECT_EQ(sheet->focusWidget(), sheet->MainTabItem()->initialFirstResponder()) << round;
        // Tab passes the date's three sections and the type on its way to the amount.
        QApplication::setActiveWindow(sheet);
        // From the first date section, four Tabs go to the second section, the third, the type and
        // then the amount. The focused widget is looked up again for each key, since the previous
        // Tab may have moved it, and the sheet must be the active window for that lookup to find
        // one.
        for (int key = 0; key < 4; ++key)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), sheet->Amount_Field()) << round;
        sheet->Cancel();
    }
}

} // namespace

// The search fields of the document window driven through their keys and menus: what each choice
// shows, what the label beside the field says, what is stored in the document and when, and what
// a failed store leaves behind.
#include "QuickFilterFixture.h"

#include "entries/TLMEntrySheet.h"
#include "filters/TLMQuickFilterMenu.h"
#include "widgets/drawing/ZARNMenuItemMixedState.h"
#include "widgets/speech/ZARNSpeakingTextField.h"

#include <QPushButton>

namespace {

// The fixture's four deposits in the order that shown() sorts them, capitals before small letters.
// A fixture that inserts more entries cannot compare with it.
const QStringList all{"ABC", "ab", "abc", "abcd"};

using TLMSearchFields = QuickFilterFixture;

TEST_F(TLMSearchFields, ClearedSettingsShowEveryEntryUnderAPlainLabel)
{
    EXPECT_EQ(registerShows(), all);
    ASSERT_NE(label(), nullptr);
    EXPECT_EQ(label()->stringValue(), QStringLiteral("Search 'General'"));
    EXPECT_FALSE(bold(label()));
    EXPECT_TRUE(field()->isEnabled());
    EXPECT_TRUE(field()->text().isEmpty());
}

TEST_F(TLMSearchFields, TypingNarrowsTheRegisterAndIsStoredAtOnce)
{
    // Code 10 searches the description. It is chosen before typing, so the text is looked for in
    // that field from the first letter on.
    choose(field(), 10);
    type(field(), QStringLiteral("abc"));
    // "ab" drops out because it does not contain "abc"; "ABC" stays.
    EXPECT_EQ(registerShows(), QStringList({"ABC", "abc", "abcd"})) << "letter case is ignored";
    EXPECT_EQ(label()->stringValue(), QStringLiteral("Search 'Description'"));
    EXPECT_TRUE(bold(label()));
    EXPECT_EQ(icons(label()), 0);
    // Read from the document's database with no save in between, which is what "at once" means
    // here.
    EXPECT_EQ(value("SELECT entryFilterType FROM accounts").toInt(), 10);
    EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QStringLiteral("abc"));
    EXPECT_TRUE(item(field(), 10)->isChecked());
    // The check moves from General, code 0, to the field now searched.
    EXPECT_FALSE(item(field(), 0)->isChecked());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
}

TEST_F(TLMSearchFields, MenuChoicesNarrowTheRegisterAndShowInTheLabel)
{
    const struct
    {
        const char *name;
        int tag;
        const char *typed;
        QStringList shows;
        const char *label;
        int icons;
        const char *toolTip;
    } cases[] = {
        {"the amount as text", 14, "12.5", {"ABC", "abc"}, "Search 'Amount'", 0, "Search 'Amount'"},
        {"unresolved entries",
         81,
         "",
         {"abc", "abcd"},
         "Search 'General' +",
         1,
         "Search 'General'\n- Unresolved"},
        {"resolved entries", 80, "", {"ABC", "ab"}, "Search 'General' +", 1, "Search 'General'\n- Resolved"},
        {"this month", 31, "", all, "Search 'General' +", 1, "Search 'General'\n- This Month"},
        {"a code that sets nothing", 110, "", all, "Search 'General'", 0, "Search 'General'"},
    };
    for (const auto &test : cases) {
        // Drops the choice of the case before. Otherwise "this month" would still be limited to
        // the resolved entries and show two instead of four.
        window->Filter_Cancel();
        choose(field(), test.tag);
        if (*test.typed)
            type(field(), QLatin1String(test.typed));
        // The amount is compared as text, so "12.5" is found in 12.50 and also inside 112.50.
        EXPECT_EQ(registerShows(), test.shows) << test.name;
        // Compares the start alone, because the icons follow as characters of the same text.
        EXPECT_TRUE(label()->stringValue().startsWith(QLatin1String(test.label))) << test.name;
        EXPECT_EQ(icons(label()), test.icons) << test.name;
        EXPECT_EQ(label()->toolTip(), QLatin1String(test.toolTip)) << test.name;
        field()->clear();
    }
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
}

// The date range is answered twice, first with a cancel and then with two days. The setting
// changed beforehand in memory makes visible that even the cancelled choice refreshes the list and
// writes the settings.
TEST_F(TLMSearchFields, ACancelledCustomRangeKeepsTheRangeButStillRefreshesAndStores)
{
    // A setting changed in memory alone shows once the list is refreshed, and is stored with it.
    checking->setEntryResolvedFilterType(81);
    bool asked = false;
    // The comma expression notes the call and then returns false, which stands for Cancel.
    TLMQuickFilterServices::setDateRangeRunner([&](int32_t &, int32_t &) { return asked = true, false; });
    choose(field(), 61);
    EXPECT_TRUE(asked);
    // Stays at the code in force before, 60, and does not become 61 without a range.
    EXPECT_EQ(checking->entryDateFilterType(), 60);
    EXPECT_EQ(registerShows(), QStringList({"abc", "abcd"}));
    EXPECT_EQ(value("SELECT entryResolvedFilterType FROM accounts").toInt(), 81);
    EXPECT_EQ(value("SELECT entryDateFilterType FROM accounts").toInt(), 60);

    // Returning true accepts the range written to the two references.
    TLMQuickFilterServices::setDateRangeRunner([](int32_t &start, int32_t &end) {
        start = 20261202;
        end = 20261203;
        return true;
    });
    choose(field(), 61);
    // The same two entries for two reasons: they are unresolved, and their dates, 2 and 3
    // December, fill the range.
    EXPECT_EQ(registerShows(), QStringList({"abc", "abcd"}));
    EXPECT_EQ(value("SELECT entryDateFilterType FROM accounts").toInt(), 61);
    EXPECT_EQ(value("SELECT entryDateFilterStartDate FROM accounts").toInt(), 20261202);
    EXPECT_EQ(value("SELECT entryDateFilterEndDate FROM accounts").toInt(), 20261203);
    // One for the date range and one for the unresolved entries.
    EXPECT_EQ(icons(label()), 2);
    EXPECT_TRUE(label()->toolTip().contains(QLatin1String(" - "))) << label()->toolTip().toStdString();
}

TEST_F(TLMSearchFields, TheCancelButtonSelectsAgainWhatWasSelectedBeforeTheSearch)
{
    TLMAccountEntryOutlineViewController *list = window->entryOutlineViewController();
    const TLMAccountEntry *ab = nullptr;
    for (const auto &entry : list->entries())
        if (entry->description() == QLatin1String("ab"))
            ab = entry.get();
    ASSERT_NE(ab, nullptr);
    // Selects the one entry that the search for "abc" will hide, so after the search its selection
    // can come back only from what was remembered.
    list->selectEntry(ab);
    choose(field(), 10);
    type(field(), QStringLiteral("abc"));
    ASSERT_EQ(registerShows().size(), 3);
    // The button is there while there is a search to cancel.
    ASSERT_TRUE(field()->cancelButton()->isVisible());

    field()->cancelButton()->trigger();
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(registerShows(), all);
    // Compares addresses, so the same entry object must be selected and not one that looks alike.
    EXPECT_EQ(list->selectedEntries(), QList<TLMAccountEntry *>({const_cast<TLMAccountEntry *>(ab)}));
    EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QString(""));
    EXPECT_EQ(value("SELECT entryFilterType FROM accounts").toInt(), 10) << "the field searched stays";
}

TEST_F(TLMSearchFields, TheDownArrowOpensTheMenuAndCtrlBackspaceDeletesToTheStart)
{
    type(field(), QStringLiteral("abcd"));
    // Puts the cursor between "c" and "d", so deleting to the start leaves "d".
    QTest::keyClick(field(), Qt::Key_Left);
    QTest::keyClick(field(), Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(field()->text(), QStringLiteral("d"));
    EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QStringLiteral("d"));

    QTest::keyClick(field(), Qt::Key_Down);
    QMenu *menu = field()->searchMenuTemplate();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // An open pop-up would keep taking the keys and clicks.
    menu->close();
}

TEST_F(TLMSearchFields, TheReconcileListAndAllAccountsKeepSettingsOfTheirOwn)
{
    window->Reconcile_Enter();
    choose(field("reconcile_Search_Field"), 10);
    type(field("reconcile_Search_Field"), QStringLiteral("abc"));
    EXPECT_EQ(shown(window->reconcileOutlineViewController()), QStringList({"ABC", "abc", "abcd"}));
    EXPECT_EQ(label("reconcile_Filter_Label_Field")->stringValue(), QStringLiteral("Search 'Description'"));
    EXPECT_EQ(value("SELECT reconcileFilterType FROM accounts").toInt(), 10);
    EXPECT_EQ(value("SELECT reconcileFilterData FROM accounts").toString(), QStringLiteral("abc"));
    // The search in the reconcile list has left the register's own setting of the same account
    // alone.
    EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QString(""));

    window->selectAllAccountsWithSubAccount(std::monostate());
    choose(field("allAccounts_Search_Field"), 10);
    type(field("allAccounts_Search_Field"), QStringLiteral("abc"));
    EXPECT_EQ(shown(window->allAccountsEntries_OutlineViewController()), QStringList({"ABC", "abc", "abcd"}));
    EXPECT_EQ(label("allAccounts_Filter_Label_Field")->stringValue(), QStringLiteral("Search 'Description'"));
    // All Accounts belongs to no single account, so its settings are kept in the general table.
    EXPECT_EQ(value("SELECT allAccountsFilterType FROM general").toInt(), 10);
    EXPECT_EQ(value("SELECT allAccountsFilterData FROM general").toString(), QStringLiteral("abc"));
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(',').toStdString();
}

// The new deposit has no description and is unresolved, so it fails both parts of the filter.
// Behaviour 0 keeps the filter: 1 entry, "ABC". Behaviour 1 clears the text but not the resolved
// part: "ABC" and "ab", 2 entries. Behaviour 2 clears both: the four deposits and the new one, 5.
TEST_F(TLMSearchFields, AfterANewDepositTheListIsFilteredAsThePreferencesSay)
{
    const struct
    {
        const char *name;
        int behaviour;
        int shown;
        const char *text;
        int resolved;
    } cases[] = {
        {"filtered again: the new deposit stays hidden", 0, 1, "abc", 80},
        {"the search text cleared: the resolved entries show", 1, 2, "", 80},
        {"the whole quick filter cleared: every entry shows", 2, 5, "", 82},
    };
    for (const auto &test : cases) {
        TLMPreferences::sharedPreferences()->setFilterBehaviorAfterChangingEntries(test.behaviour);
        window->Filter_Cancel();
        choose(field(), 10);
        // Added to the search field choice and not replacing it: with "abc" typed, the entry must
        // match the text and be resolved, which leaves "ABC".
        choose(field(), 80);
        type(field(), QStringLiteral("abc"));
        ASSERT_EQ(registerShows(), QStringList({"ABC"})) << test.name;

        // A deposit without a description, not resolved.
        window->Entry_Deposit(false);
        auto *sheet = dynamic_cast<TLMEntrySheet *>(window->depositSheet());
        ASSERT_TRUE(sheet && sheet->isOpen()) << test.name;
        sheet->Amount_Field()->setFocus();
        sheet->Amount_Field()->selectAll();
        // Empties the amount first, so the typed 7.00 is not added to what the field holds.
        sheet->Amount_Field()->del();
        QTest::keyClicks(sheet->Amount_Field(), QStringLiteral("7.00"));
        QTest::mouseClick(sheet->OK_Button(), Qt::LeftButton);
        ASSERT_FALSE(sheet->isOpen()) << test.name;
        TLMAccountEntry *added = nullptr;
        // Looked up in the account and not in the list, which in the first case hides it. No other
        // deposit has the amount 7.
        for (const auto &entry : checking->entries())
            if (entry->amount() == 7.0 && !entry->cleared())
                added = entry.get();
        ASSERT_NE(added, nullptr) << test.name;
        EXPECT_EQ(field()->text(), QLatin1String(test.text)) << test.name;
        EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QLatin1String(test.text))
            << test.name;
        EXPECT_EQ(value("SELECT entryResolvedFilterType FROM accounts").toInt(), test.resolved) << test.name;
        EXPECT_EQ(registerShows().size(), test.shown) << test.name;
        // Back to four deposits, or the counts of the next case would be one too high.
        checking->removeEntry(added);
    }
}

TEST_F(TLMSearchFields, AReconcileCommandClearsTheQuickFilterWhenThePreferencesSaySo)
{
    TLMPreferences::sharedPreferences()->setFilterBehaviorAfterChangingEntries(2);
    // Answers the command's alert without showing it, as nobody could close it here. Cleared again
    // right after the command, since the fixture's TearDown does not do that.
    TLMAccountsDocumentController::setReconcileAlertRunner([](QVAlert &) { return qint64(0); });
    window->Reconcile_Enter();
    TLMQuickFilterField *search = field("reconcile_Search_Field");
    choose(search, 10);
    choose(search, 80);
    type(search, QStringLiteral("abc"));
    ASSERT_EQ(shown(window->reconcileOutlineViewController()), QStringList({"ABC"}));

    window->reconcile_ResetUnreconciled_MenuItem();
    TLMAccountsDocumentController::setReconcileAlertRunner(nullptr);
    EXPECT_EQ(shown(window->reconcileOutlineViewController()), all);
    EXPECT_TRUE(search->text().isEmpty());
    // Clears more than the cancel button does, which keeps the field searched: here the type goes
    // back to 0, General, and the resolved part to 82.
    EXPECT_EQ(value("SELECT reconcileFilterType FROM accounts").toInt(), 0);
    EXPECT_EQ(value("SELECT reconcileResolvedFilterType FROM accounts").toInt(), 82);
    EXPECT_EQ(label("reconcile_Filter_Label_Field")->stringValue(), QStringLiteral("Search 'General'"));
}

TEST_F(TLMSearchFields, AFailedStoreStillFiltersAndSaysTheSettingWasNotStored)
{
    // Makes the database refuse updates of the accounts table on this connection, while reading
    // goes on as before.
    ASSERT_TRUE(execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON accounts "
                        "BEGIN SELECT RAISE(ABORT,'refused'); END;"));
    choose(field(), 10);
    type(field(), QStringLiteral("abc"));
    // The list filters by the settings in memory, so it follows the typing although the row was
    // refused.
    EXPECT_EQ(registerShows(), QStringList({"ABC", "abc", "abcd"}));
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("searchSettingsNotStored")))
        << shownErrors.join(',').toStdString();
    EXPECT_EQ(value("SELECT entryFilterType FROM accounts").toInt(), 0);
    EXPECT_EQ(value("SELECT entryFilterData FROM accounts").toString(), QString(""));
    // Removed before TearDown, so that closing the document can write to accounts again.
    ASSERT_TRUE(execute("DROP TRIGGER refuse;"));
}

// Storing a search setting writes to the database, so a save that is copying it has to give up.
// Typing and menu choices reach the store by different routes and are tried in turn.
TEST_F(TLMSearchFields, StoringASettingFirstStopsABackgroundSaveInFlight)
{
    // A save that would copy the database while the row changes under it.
    const auto saveInFlight = [&] {
        const qint64 save = document->nextSaveOrSyncID();
        // Makes the new number the current one; a save goes on while its number is.
        document->setSaveOrSyncID(save);
        return save;
    };
    qint64 save = saveInFlight();
    // Without this check a false below would prove nothing, as the save might not have counted as
    // running at all.
    ASSERT_TRUE(document->saveOrSyncShouldContinue(save));
    type(field(), QStringLiteral("a"));
    EXPECT_FALSE(document->saveOrSyncShouldContinue(save)) << "typing";
    // A fresh number, because the typing has already stopped the first save.
    save = saveInFlight();
    choose(field(), 80);
    EXPECT_FALSE(document->saveOrSyncShouldContinue(save)) << "a menu choice";
}

TEST_F(TLMSearchFields, TheViewMenuTakesTheChecksOfTheListShown)
{
    QMenu options;
    TLMQuickFilterMenu::addItems(&options, true);
    choose(field(), 81);
    choose(field(), 31);
    window->syncViewSearchOptionsMenu(&options);
    // Looks at the top level and one level of submenus. Unlike item(), it compares an item that
    // opens a submenu too, as the period submenus carry codes of their own. A code that is not
    // found reads as off.
    const auto state = [&](int tag) {
        for (QAction *action : options.actions()) {
            if (action->data().toInt() == tag && !action->isSeparator())
                return ZARNMenuItemStateOf(action);
            if (action->menu())
                for (QAction *inner : action->menu()->actions())
                    if (inner->data().toInt() == tag && !inner->isSeparator())
                        return ZARNMenuItemStateOf(inner);
        }
        return ZARNMenuItemState::off;
    };
    EXPECT_EQ(state(81), ZARNMenuItemState::on);
    EXPECT_EQ(state(82), ZARNMenuItemState::off);
    EXPECT_EQ(state(31), ZARNMenuItemState::on);
    // This Month, code 31, is checked inside this submenu, so its title shows the mixed mark; the
    // submenu of last periods has nothing checked and stays off.
    EXPECT_EQ(state(TLMQuickFilterMenu::thisPeriodTag), ZARNMenuItemState::mixed);
    EXPECT_EQ(state(TLMQuickFilterMenu::lastPeriodTag), ZARNMenuItemState::off);
    // No field was chosen, so General remains checked beside the two filters.
    EXPECT_EQ(state(0), ZARNMenuItemState::on);
    for (QAction *action : options.actions())
        if (action->data().toInt() == 71 || action->data().toInt() == 72)
            EXPECT_FALSE(action->isVisible()) << "an account's lists have no split line fields";

    window->ScheduleTab_Enter();
    // Clears the marks left from the register. If the next call still took its settings, 81 would
    // be checked again.
    for (QAction *action : options.actions())
        ZARNMenuItemSetState(action, ZARNMenuItemState::off);
    window->syncViewSearchOptionsMenu(&options);
    EXPECT_EQ(state(81), ZARNMenuItemState::off) << "the schedules have no search options";
}

TEST_F(TLMSearchFields, FindShowsTheRegisterAndPutsTheFocusInItsSearchField)
{
    // Starts on another tab, so the command has to switch before it can set the focus.
    window->ScheduleTab_Enter();
    QAction find;
    find.setData(1);
    window->find_MenuItem(&find);
    EXPECT_EQ(window->mainTabViewSelectedIdentifier(), QStringLiteral("entry"));
    EXPECT_EQ(QApplication::focusWidget(), field());
}

class TLMSplitSearch : public QuickFilterFixture
{
protected:
    // A split entry (flag 0x200) with a line "Snacks", one described "Snacks", and a split one
    // without.
    const char *additionalSQL() const override
    {
        // Flags 513 are 0x200 + 1, the split ones; plain 1 is not split. The lines add up to their
        // entry: -4 and -5 make -9, -6 and -2 make -8.
        return "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,entryFlags,"
               "folderCreator,description) VALUES "
               "(0,10001,0,20005,20261205,-9,513,2147483647,'Market'),"
               "(0,10001,0,20006,20261206,-3,1,2147483647,'Snacks'),"
               "(0,10001,0,20007,20261207,-8,513,2147483647,'Hardware');"
               "INSERT INTO splitlineitems (entryCreator,entryNumber,description,amount,exchangedAmount) "
               "VALUES "
               "(0,20005,'Snacks',-4,-4),(0,20005,'Fruit',-5,-5),"
               "(0,20007,'Nails',-6,-6),(0,20007,'Glue',-2,-2);";
    }
};

TEST_F(TLMSplitSearch, ASplitDescriptionSearchInAllAccountsFindsLinesAndPlainEntries)
{
    // The split line fields are hidden for the lists of a single account, so the search is made in
    // All Accounts.
    window->selectAllAccountsWithSubAccount(std::monostate());
    TLMQuickFilterField *search = field("allAccounts_Search_Field");
    choose(search, 71);
    type(search, QStringLiteral("Snacks"));
    // "Market" is found through its line "Snacks", and the plain entry through its own
    // description, as it has no lines. "Hardware" matches in neither way.
    EXPECT_EQ(shown(window->allAccountsEntries_OutlineViewController()), QStringList({"Market", "Snacks"}));
    EXPECT_EQ(label("allAccounts_Filter_Label_Field")->stringValue(),
              QStringLiteral("Search 'Split Description'"));
}

} // namespace

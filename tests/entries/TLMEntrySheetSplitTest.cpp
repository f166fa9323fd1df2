// The Split tab of the entry sheets, driven offscreen through the real sheets: lines typed into
// the split table and their total, what OK stores, the signs and colours of a debit table, the
// refusals of a split that cannot be stored, removing lines and the selection left, a reconciled
// entry's locks, the exchange helper over the lines, the exchanged column's widths, Tab out of the
// last cell, the remove keys and an amount that cannot be read.

#include "TLMEntrySheetFixture.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "support/TestPrompter.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/ZARNTabView.h"

#include <QHeaderView>
#include <QLabel>

namespace {

using namespace entrysheettest;
using Column = TLMSplitTableModel::Column;

// Drives the Split tab through the real sheets and compares three places: the working lines in the
// edit dictionary, what the widgets show, and the database after OK. `openSplit` brings up a sheet
// on the tab; `typeInCell` then enters text through a cell's editor, while `setLines` puts amounts
// straight into the model. Stored amounts carry the sign of their effect on the account, so a
// debit typed as 12.50 is held as -12.5 and shown positive. The preferences are shared by the
// whole process, so the fixture saves, fixes and restores those it changes.
class TLMEntrySheetSplitTest : public TLMEntrySheetTest
{
protected:
    // The tests type their own decimal separators and compare colours, so both settings are fixed
    // here whatever the preferences held before. The column width is only saved, because one test
    // changes it.
    void SetUp() override
    {
        TLMEntrySheetTest::SetUp();
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        savedDecimal = preferences.automaticallyEnterDecimalSeparator();
        savedColors = preferences.useColorsForAccountBalancesAndTotals();
        savedWidth = preferences.entrySplitExchangedColumnWidth();
        preferences.setAutomaticallyEnterDecimalSeparator(false);
        preferences.setUseColorsForAccountBalancesAndTotals(true);
    }
    // Undoes SetUp in reverse: the preferences are put back before the base class takes down its
    // part.
    void TearDown() override
    {
        TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
        preferences.setAutomaticallyEnterDecimalSeparator(savedDecimal);
        preferences.setUseColorsForAccountBalancesAndTotals(savedColors);
        preferences.setEntrySplitExchangedColumnWidth(savedWidth);
        TLMEntrySheetTest::TearDown();
    }

    // A new deposit or debit on its Split tab, the sheet the active window.
    TLMEntrySheet *openSplit(bool debit)
    {
        debit ? window->Entry_Debit(false) : window->Entry_Deposit(false);
        TLMEntrySheet *sheet = debit ? debitSheet() : depositSheet();
        EXPECT_TRUE(sheet->isOpen());
        QApplication::setActiveWindow(sheet);
        // Mode_Control takes no argument, so the segment has to be chosen before it is called.
        sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
        sheet->Mode_Control();
        return sheet;
    }
    // Gives null when the index has no control or one that is not a line edit. `column` is the
    // model's index, not the place on screen.
    static QLineEdit *cell(TLMEntrySheet *sheet, int row, int column)
    {
        return qobject_cast<QLineEdit *>(
            sheet->Split_Table()->indexWidget(sheet->Split_Model()->index(row, column)));
    }
    // Edits the cell as a user does: into it, its text replaced, then `key` (none: stays editing).
    static void typeInCell(TLMEntrySheet *sheet, int row, int column, const QString &text,
                           Qt::Key key = Qt::Key_Tab)
    {
        QApplication::setActiveWindow(sheet); // the keyboard goes only to the active window
        // editColumn counts columns as they are shown, so the model's index is translated first. A
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(sheet->Split_Table()->editColumn(sheet->Split_Table()->columns().position(column), row));
        QLineEdit *field = cell(sheet, row, column);
        ASSERT_NE(field, nullptr);
        // The old text is removed first, so that the keys replace it and do not go in among it.
        field->selectAll();
        field->del();
        QTest::keyClicks(field, text);
        if (key != Qt::Key_unknown)
            QTest::keyClick(field, key);
    }
    // Lines of the given amounts (as stored) put straight into the working dictionary.
    static void setLines(TLMEntrySheet *sheet, const QList<std::pair<double, double>> &amounts)
    {
        // Each pair is amount and exchanged amount, signed as stored, so ordinary debit lines are
        // negative. The lines are added to those already there, and they carry no payee key.
        for (const auto &[amount, exchanged] : amounts)
            sheet->Split_Model()->appendLine({{QStringLiteral("category"), QString("")},
                                              {QStringLiteral("amount"), amount},
                                              {QStringLiteral("exchangedAmount"), exchanged}});
        sheet->Split_SyncUI();
        QCoreApplication::processEvents(); // the table places the new rows' controls
    }
    // Reads one number from each working line in table order. A line without the key counts as 0.
    static QList<double> stored(TLMEntrySheet *sheet, const char *key = "amount")
    {
        QList<double> values;
        for (const QVariantMap &line : sheet->editState().editEntryDictionary->splitLineItems)
            values << line.value(QLatin1String(key)).toDouble();
        return values;
    }
    // Expected texts come from the account currency's own formatter, so the tests do not depend on
    // how it writes money.
    QString money(double value) const
    {
        return checking->currency()->formatter()->stringForObjectValue(value);
    }
    // As the sheet's amount field shows it.
    QString shownAmount(double value) const
    {
        return checking->currency()->positiveFormatter()->stringForObjectValue(value);
    }
    static QColor color(const QVRGBAColor &color) { return ZARNNSColorAdditions::colorWithRGBAColor(color); }
    static void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    static void chooseTransfer(TLMEntrySheet *sheet, const QString &account)
    {
        sheet->FromLabel_Button(1);
        QComboBox *accounts = sheet->Account_Accounts_Button();
        accounts->setCurrentIndex(accounts->findText(account));
        // Setting a combo box's index from code does not emit activated, which Qt keeps for a
        // choice by the user, so it is sent by hand.
        Q_EMIT accounts->activated(accounts->currentIndex());
    }
    // Gives the account a currency of its own, so that a transfer to it needs exchanged amounts.
    // Savings keeps its currency and serves as the case without exchange.
    void giveBrokerageEuros()
    {
        auto euro = std::make_shared<TLMCurrency>();
        euro->setCode(QStringLiteral("EUR"));
        account(QStringLiteral("Brokerage"))->setCurrency(euro);
    }

    bool savedDecimal = false;
    bool savedColors = false;
    int savedWidth = 0;
};

TEST_F(TLMEntrySheetSplitTest, TypedLinesMakeTheTotalAndOKStoresTheSplitEntry)
{
    TLMEntrySheet *sheet = openSplit(false);
    click(sheet->Split_AddLineItem_Button());
    EXPECT_TRUE(editing(*sheet));
    // Adding a line has to start editing at once, with no further click.
    EXPECT_EQ(sheet->focusWidget(), cell(sheet, 0, Column::categoryColumn)) << "the new line's first cell";
    typeInCell(sheet, 0, Column::toFromColumn, QStringLiteral("Grocer"));
    typeInCell(sheet, 0, Column::amountColumn, QStringLiteral("10.00"));
    // Tab out of the last cell added the second line and edits its first cell.
    ASSERT_EQ(sheet->Split_Model()->rowCount(), 2);
    EXPECT_EQ(sheet->focusWidget(), cell(sheet, 1, Column::categoryColumn));
    typeInCell(sheet, 1, Column::amountColumn, QStringLiteral("5.25"), Qt::Key_Return);

    // 10.00 was ended with Tab and 5.25 with Return; both keys have to store the amount.
    EXPECT_EQ(stored(sheet), (QList<double>{10, 5.25}));
    // No exchanged amount was typed. Without a transfer to another currency it follows the amount.
    EXPECT_EQ(stored(sheet, "exchangedAmount"), (QList<double>{10, 5.25}));
    EXPECT_EQ(sheet->Split_Total_Field()->text(), money(15.25));
    // Once there are lines, the amount is their sum, 10 + 5.25 = 15.25, and can no longer be
    // typed.
    EXPECT_FALSE(sheet->Amount_Field()->isEnabled());
    EXPECT_EQ(sheet->Amount_Field()->text(), shownAmount(15.25));
    EXPECT_EQ(sheet->Amount_Field()->toolTip(),
              QStringLiteral("This is a Split Entry so its Amount can't be changed."));
    EXPECT_EQ(cell(sheet, 0, Column::toFromColumn)->text(), QStringLiteral("Grocer"));

    click(sheet->OK_Button());
    ASSERT_FALSE(sheet->isOpen());
    // OK hands back no entry, so the new one is looked up in the account by being split.
    std::shared_ptr<TLMAccountEntry> entry;
    for (const auto &candidate : checking->entries())
        if (candidate->isSplit())
            entry = candidate;
    ASSERT_NE(entry, nullptr);
    EXPECT_DOUBLE_EQ(entry->amount(), 15.25);
    EXPECT_EQ(databaseContents().filter(QStringLiteral("splitlineitems|")).size(), 2);
}

TEST_F(TLMEntrySheetSplitTest, ADebitTableShowsAmountsPositiveAndColoursThemByTheirEffect)
{
    TLMEntrySheet *sheet = openSplit(true);
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // One empty line for each case below, so a case's index is also its row.
    setLines(sheet, {{0, 0}, {0, 0}, {0, 0}});
    // The sign turns between the cell and the store: 12.50 is stored as -12.5, and -3, which
    // lowers the debit, as +3. The colour follows the stored sign, with 0 counted as a debit.
    const struct
    {
        QString typed;
        double stored;
        bool debitColour;
    } cases[] = {
        {QStringLiteral("12.50"), -12.5, true},
        {QStringLiteral("-3"), 3, false},
        {QStringLiteral("0"), 0, true}, // a 0 line takes the debit table's colour
    };
    for (int row = 0; row < 3; ++row) {
        const auto &c = cases[row];
        // Return ends the edit here, because Tab out of the last row's amount would add a fourth
        // line.
        typeInCell(sheet, row, Column::amountColumn, c.typed, Qt::Key_Return);
        const QVariantMap &line = sheet->editState().editEntryDictionary->splitLineItems[row];
        EXPECT_DOUBLE_EQ(line.value(QStringLiteral("amount")).toDouble(), c.stored) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(line.value(QStringLiteral("exchangedAmount")).toDouble(), c.stored)
            << "without the exchanged column the exchanged amount follows";
        // The cell negates the stored value again, so -12.5 shows as 12.50 and 3 as -3.
        EXPECT_EQ(cell(sheet, row, Column::amountColumn)->text(), money(-c.stored));
        EXPECT_EQ(sheet->Split_Model()->lineColor(row),
                  color(c.debitColour ? preferences.debitsColor() : preferences.depositsColor()))
            << c.typed.toStdString();
    }
    sheet->Cancel();

    // Typed 20 and 5: stored negative, a positive total in the debits colour.
    sheet = openSplit(true);
    setLines(sheet, {{0, 0}, {0, 0}});
    typeInCell(sheet, 0, Column::amountColumn, QStringLiteral("20"), Qt::Key_Return);
    typeInCell(sheet, 1, Column::amountColumn, QStringLiteral("5"), Qt::Key_Return);
    EXPECT_EQ(stored(sheet), (QList<double>{-20, -5}));
    // The stored sum is -20 + -5 = -25; a debit sheet shows it as 25.
    EXPECT_EQ(sheet->Split_Total_Field()->text(), money(25));
    EXPECT_EQ(sheet->Amount_Field()->text(), shownAmount(25));
    QColor tint = color(preferences.debitsColor());
    // The expected colour gets its alpha through the same Qt call with a float, so that comparing
    // for equality is not upset by rounding.
    tint.setAlphaF(0.95f);
    EXPECT_EQ(sheet->Split_Total_Scoop()->property("tint").value<QColor>(), tint);

    // The same payee text again keeps the line's completion lists.
    QVariantMap &line = sheet->editState().editEntryDictionary->splitLineItems[0];
    line.insert(QStringLiteral("toFrom"), QStringLiteral("Depot"));
    line.insert(QStringLiteral("entrySheetToFroms"), QStringList{QStringLiteral("kept")});
    typeInCell(sheet, 0, Column::toFromColumn, QStringLiteral("Depot"), Qt::Key_Return);
    EXPECT_TRUE(sheet->editState().editEntryDictionary->splitLineItems[0].contains(
        QStringLiteral("entrySheetToFroms")));
    // A different payee has to drop the lists, since they were held for the old one.
    typeInCell(sheet, 0, Column::toFromColumn, QStringLiteral("Depot 2"), Qt::Key_Return);
    EXPECT_FALSE(sheet->editState().editEntryDictionary->splitLineItems[0].contains(
        QStringLiteral("entrySheetToFroms")));
    sheet->Cancel();
}

TEST_F(TLMEntrySheetSplitTest, TheSplitTabRefusesTotalsBelowZeroAndUnmatchedSignsBetweenCurrencies)
{
    giveBrokerageEuros();
    // The total is judged with a small tolerance: 5 - 5.01 = -0.01 is refused, but -0.0005 passes.
    // On a debit the sign is turned, so a stored +0.01 is the total below zero.
    const struct
    {
        const char *name;
        bool debit;
        // Only a transfer to the account in another currency brings the exchanged amounts into the
        // check; to Savings the pair 10 and -8 is accepted.
        const char *transferTo; // none: no transfer
        // Zero has no sign to differ: 10 with 0 passes, and 0 with -2 passes the sign check, so
        // that its case reaches the exchanged total of 1 - 2 = -1.
        QList<std::pair<double, double>> lines;
        const char *refusal; // none: the tab may be left
    } cases[] = {
        {"below zero",
         false,
         nullptr,
         {{5, 5}, {-5.01, -5.01}},
         "Unable to proceed because the Split Total is less than zero."},
        {"half a tenth of a cent below", false, nullptr, {{-0.0005, -0.0005}}, nullptr},
        {"a debit above zero",
         true,
         nullptr,
         {{0.01, 0.01}},
         "Unable to proceed because the Split Total is less than zero."},
        {"signs differ",
         false,
         "Brokerage",
         {{10, -8}},
         "One or more Split line items contains an Amount that is not of the same sign as its Exchanged "
         "Amount."},
        {"exchanged 0", false, "Brokerage", {{10, 0}}, nullptr},
        {"exchanged below zero",
         false,
         "Brokerage",
         {{10, 1}, {0, -2}},
         "Unable to proceed because the Exchanged Total is less than zero."},
        {"one currency", false, "Savings", {{10, -8}}, nullptr},
    };
    for (const auto &c : cases) {
        // A new prompter for each case starts the count of questions at zero.
        TestPrompter prompter;
        TLMEntrySheet *sheet = openSplit(c.debit);
        if (c.transferTo) {
            // The account is chosen on the main tab, and this has to happen before the lines go
            // in: leaving the Split tab with them would already run the check under test.
            sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::mainTab);
            sheet->Mode_Control();
            chooseTransfer(sheet, QString::fromLatin1(c.transferTo));
            sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
            sheet->Mode_Control();
        }
        setLines(sheet, c.lines);
        // Taken with the sheet open and just before OK, so any difference later would come from
        // the refused OK.
        const QStringList before = databaseContents();
        click(sheet->OK_Button());
        if (!c.refusal) {
            EXPECT_TRUE(prompter.asked.isEmpty()) << c.name;
            EXPECT_FALSE(sheet->isOpen()) << c.name;
            // OK has closed the accepted sheet, so there is nothing to cancel.
            continue;
        }
        ASSERT_EQ(prompter.asked.size(), 1) << c.name;
        EXPECT_EQ(prompter.asked[0].statement, QString::fromLatin1(c.refusal)) << c.name;
        EXPECT_EQ(prompter.asked[0].iconName, QStringLiteral("alert_icon")) << c.name;
        EXPECT_EQ(prompter.asked[0].buttonTitles, QStringList{QStringLiteral("OK")}) << c.name;
        EXPECT_TRUE(sheet->isOpen()) << c.name;
        EXPECT_EQ(sheet->selectedTab(), int(TLMEntrySheet::splitTab)) << c.name;
        EXPECT_EQ(databaseContents(), before) << c.name;
        // The refused sheet is still up, and while it is the document must not offer to save or
        // sync.
        EXPECT_FALSE(document->canSaveOrSync()) << c.name;
        sheet->Cancel();
    }
    // The same refusal when the user switches tabs and does not press OK. The segment was set to
    // the notes, yet the selected tab has to remain the Split tab.
    TestPrompter prompter;
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{-0.01, -0.01}});
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::notesTab);
    sheet->Mode_Control();
    ASSERT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(prompter.asked[0].message,
              QStringLiteral("Check each line item Amount and make sure they total zero or more."));
    EXPECT_EQ(sheet->selectedTab(), int(TLMEntrySheet::splitTab));
    sheet->Cancel();
    // The prompts carry the icon only by name, so this checks that the name leads to an image. An
    // empty list gives a null image from value(0) and fails the test.
    EXPECT_FALSE(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).value(0).isNull());
}

TEST_F(TLMEntrySheetSplitTest, RemovingLinesSelectsTheLineThatTookTheirPlace)
{
    // After one line is removed, the selection stays at its index or moves to the new last line:
    // removing 2 of rows 0 to 2 selects 1, and removing 1 selects the former row 2, now at 1.
    // Removing two lines leaves nothing selected.
    const struct
    {
        const char *name;
        QList<int> selected;
        int selectedAfter; // -1: nothing
    } cases[] = {{"the last line", {2}, 1}, {"a middle line", {1}, 1}, {"two lines", {0, 1}, -1}};
    for (const auto &c : cases) {
        TLMEntrySheet *sheet = openSplit(false);
        setLines(sheet, {{1, 1}, {2, 2}, {3, 3}});
        QItemSelectionModel *selection = sheet->Split_Table()->selectionModel();
        selection->clearSelection();
        for (const int row : c.selected)
            selection->select(sheet->Split_Model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The selection was changed from code, so the sheet is synced before the remove button's
        // state is read.
        sheet->Split_SyncUI();
        ASSERT_TRUE(sheet->Split_RemoveLineItem_Button()->isEnabled()) << c.name;
        click(sheet->Split_RemoveLineItem_Button());
        const QModelIndexList after = selection->selectedRows();
        EXPECT_EQ(after.isEmpty() ? -1 : after.first().row(), c.selectedAfter) << c.name;
        EXPECT_EQ(sheet->Split_Model()->rowCount(), 3 - c.selected.size()) << c.name;
        // For the middle line the amounts show that the right one went: 1, 2, 3 becomes 1, 3.
        if (c.selected == QList<int>{1})
            EXPECT_EQ(stored(sheet), (QList<double>{1, 3})) << c.name;
        sheet->Cancel();
    }

    // Clear Split empties the table and frees the amount field again.
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{1, 1}, {2, 2}});
    EXPECT_FALSE(sheet->Amount_Field()->isEnabled());
    click(sheet->ClearSplit_Button());
    EXPECT_EQ(sheet->Split_Model()->rowCount(), 0);
    EXPECT_TRUE(sheet->Amount_Field()->isEnabled());
    // The amount goes back to 0 and does not keep the former total of 3.
    EXPECT_EQ(sheet->Amount_Field()->text(), shownAmount(0));
    EXPECT_FALSE(sheet->ClearSplit_Button()->isEnabled());
    sheet->Cancel();
}

TEST_F(TLMEntrySheetSplitTest, AReconciledEntryOrMirrorLocksTheLines)
{
    // Two ways to the same lock: the edited entry is reconciled itself, or the entry linked to it
    // is.
    for (const bool mirror : {false, true}) {
        TLMEntrySheet *sheet = openSplit(false);
        setLines(sheet, {{1, 1}});
        if (mirror) {
            // This linked entry exists only in the working dictionary, which is enough for the
            // sheet to lock the lines.
            auto linked = std::make_shared<TLMAccountEntry>();
            linked->setReconciled(true);
            sheet->editState().editEntryDictionary->linkedEntry = linked;
        } else {
            sheet->editState().editEntry->setReconciled(true);
        }
        // With a row selected, the remove button is off because of the lock and not for want of a
        // selection.
        sheet->Split_Table()->selectRowAlone(0);
        sheet->Split_SyncUI();
        EXPECT_FALSE(sheet->Split_AddLineItem_Button()->isEnabled()) << mirror;
        EXPECT_FALSE(sheet->Split_RemoveLineItem_Button()->isEnabled()) << mirror;
        EXPECT_FALSE(sheet->ClearSplit_Button()->isEnabled()) << mirror;
        // The amounts the lock covers cannot be edited and say why.
        sheet->Split_Table()->reloadCellViews();
        // The amount cell and its tooltip are checked only where the entry itself is reconciled.
        if (!mirror) {
            EXPECT_FALSE(sheet->Split_Table()->isEditableAtColumn(Column::amountColumn, 0));
            EXPECT_EQ(cell(sheet, 0, Column::amountColumn)->toolTip(),
                      QStringLiteral("This Entry is reconciled so its amounts can't be changed."));
        }
        // The lock covers amounts only; a description can still be changed in both cases.
        EXPECT_TRUE(sheet->Split_Table()->isEditableAtColumn(Column::descriptionColumn, 0)) << mirror;
        // A double click below the rows adds nothing.
        QWidget *viewport = sheet->Split_Table()->viewport();
        // Three pixels above the bottom edge of the viewport, well below the single row.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
        EXPECT_EQ(sheet->Split_Model()->rowCount(), 1) << mirror;
        sheet->editState().editEntry->setReconciled(false);
        sheet->Cancel();
    }
    // Unlocked, the same double click adds a line.
    TLMEntrySheet *sheet = openSplit(false);
    QWidget *viewport = sheet->Split_Table()->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    EXPECT_EQ(sheet->Split_Model()->rowCount(), 1);
    sheet->Cancel();
}

// A helper that answers the lines' exchanged amounts.
struct LinesExchangeHelper : TLMCurrencyExchangeHelperInterface
{
    // What runAtPoint returns: the test uses 0 for a cancelled helper and 1 for an accepted one.
    int answer = 1;
    // The amounts the sheet passed in, kept for the test to compare.
    QList<double> given;
    void setAmountLabelString(const QString &) override {}
    void setExchangedAmountLabelString(const QString &) override {}
    void setRateMode(int) override {}
    void setRate(double) override {}
    void setAmounts(const QList<double> &values) override { given = values; }
    void setSourceCurrencyCode(const QString &) override {}
    void setTargetCurrencyCode(const QString &) override {}
    void setSourceCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    void setTargetCurrencyFormatter(const std::shared_ptr<TLMAmountFormatter> &) override {}
    int runAtPoint(const QPoint &) override { return answer; }
    double exchangedAmount() const override { return 20; }
    // Three lines of 10 at 0.6666667 make 20 in all. Rounding each to 6.67 would give 20.01, so
    // one line takes 6.66 and the sum agrees with exchangedAmount.
    QList<double> exchangedAmounts() const override { return {6.66, 6.67, 6.67}; }
    double rate() const override { return 0.6666667; }
    int rateMode() const override { return 1; }
};

TEST_F(TLMEntrySheetSplitTest, TheExchangeHelperGivesTheLinesTheirExchangedAmounts)
{
    LinesExchangeHelper helper;
    // The shared pointer refers to a local object, so it is set before any sheet opens and cleared
    // at the end, before the helper goes out of scope.
    TLMSetSharedCurrencyExchangeHelper(&helper);
    giveBrokerageEuros();
    for (const int answer : {0, 1}) {
        helper.answer = answer;
        TLMEntrySheet *sheet = openSplit(false);
        sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::mainTab);
        sheet->Mode_Control();
        chooseTransfer(sheet, QStringLiteral("Brokerage"));
        sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
        sheet->Mode_Control();
        // The exchanged amounts start equal to the amounts, so it shows at once whether the
        // helper's values were taken over.
        setLines(sheet, {{10, 10}, {10, 10}, {10, 10}});
        ASSERT_TRUE(sheet->Split_ExchangeHelper_Button()->isEnabled());
        click(sheet->Split_ExchangeHelper_Button());
        // The amounts reach the helper whether or not it is then cancelled, one for each line and
        // in order.
        EXPECT_EQ(helper.given, (QList<double>{10, 10, 10}));
        const TLMEntryEditDictionary &dictionary = *sheet->editState().editEntryDictionary;
        if (answer == 0) {
            EXPECT_EQ(stored(sheet, "exchangedAmount"), (QList<double>{10, 10, 10})) << "cancelled";
            // A cancelled helper must leave no trace: neither the lines nor the rate mode change.
            EXPECT_FALSE(dictionary.currencyExchangeRateMode.has_value());
        } else {
            EXPECT_EQ(stored(sheet, "exchangedAmount"), (QList<double>{6.66, 6.67, 6.67}));
            EXPECT_EQ(dictionary.currencyExchangeRate, 0.6666667);
            EXPECT_EQ(dictionary.currencyExchangeRateMode, 1);
        }
        sheet->Cancel();
    }
    TLMSetSharedCurrencyExchangeHelper(nullptr);
}

TEST_F(TLMEntrySheetSplitTest, TheExchangedColumnComesAndGoesWithTheSplitViewKeepingTheOtherWidths)
{
    giveBrokerageEuros();
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    preferences.setEntrySplitExchangedColumnWidth(103); // a fresh installation's
    TLMEntrySheet *sheet = openSplit(false);
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::mainTab);
    sheet->Mode_Control();
    ZARNTableView *table = sheet->Split_Table();
    QHeaderView *header = table->horizontalHeader();
    // Reads the widths of the shown columns only, so the list grows and shrinks with the exchanged
    // column.
    const auto widths = [&] {
        QList<int> shown;
        for (const int logical : table->columns().shownLogicalIndexes())
            shown << header->sectionSize(logical);
        return shown;
    };
    const QList<int> before = widths();
    const int viewWidth = sheet->Split_View()->width();
    // A column takes its own width and one spacing between cells, so the view has to widen by
    // both.
    const int growth = 103 + TLMEntrySheet::splitTableIntercellSpacingWidth;

    chooseTransfer(sheet, QStringLiteral("Brokerage"));
    EXPECT_EQ(table->columnWithIdentifier(QStringLiteral("exchangedAmount")), 4) << "the last column";
    // The lists are joined: the earlier columns keep their widths exactly and 103 follows at the
    // end.
    EXPECT_EQ(widths(), before + QList<int>{103});
    EXPECT_EQ(sheet->Split_View()->width(), viewWidth + growth);
    EXPECT_EQ(sheet->Split_Model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Exchanged As"));
    // Called directly while the column is already there; neither the table nor the view may grow a
    // second time.
    TLMEntrySheet::entrySheetRestoreSplitExchangedColumn(table, sheet->Split_View());
    EXPECT_EQ(table->numberOfColumns(), 5) << "adding twice adds once";
    EXPECT_EQ(sheet->Split_View()->width(), viewWidth + growth);
    EXPECT_TRUE(sheet->Split_Model()->headerData(4, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

    // Leaving the Split tab keeps its size without the column's share: the sheet took the tab's
    // whole width, column and all, so an unchanged tab keeps the size it opened with.
    const QSizeF savedSection = preferences.entrySplitSectionSize();
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
    sheet->Mode_Control();
    EXPECT_GE(sheet->width(), sheet->Split_View()->width()) << "the tab shows whole";
    sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::mainTab);
    sheet->Mode_Control();
    EXPECT_EQ(preferences.entrySplitSectionSize().width(), savedSection.width());
    preferences.setEntrySplitSectionSize(savedSection);

    // The user drags it wider; a same-currency account takes it away and keeps its width.
    header->resizeSection(4, 120);
    // Measured after the resize, so the view already includes the wider column.
    const int widthWithColumn = sheet->Split_View()->width();
    chooseTransfer(sheet, QStringLiteral("Savings"));
    EXPECT_LT(table->columnWithIdentifier(QStringLiteral("exchangedAmount")), 0);
    EXPECT_EQ(widths(), before);
    // Taking the column away gives back its present width of 120 and the spacing of 3, not the 103
    // it came with.
    EXPECT_EQ(sheet->Split_View()->width(), widthWithColumn - 120 - 3);
    EXPECT_EQ(preferences.entrySplitExchangedColumnWidth(), 120);
    // A value unlike the stored 120, so that a second removal writing any width would show.
    preferences.setEntrySplitExchangedColumnWidth(77);
    TLMEntrySheet::entrySheetRemoveSplitExchangedColumn(table, sheet->Split_View());
    EXPECT_EQ(preferences.entrySplitExchangedColumnWidth(), 77) << "removing from a table without it";
    sheet->Cancel();
}

TEST_F(TLMEntrySheetSplitTest, TabPastTheLastCellAddsALineAndTheRemoveKeysSpareTextInACell)
{
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{1, 1}, {2, 2}});
    // Tab from another cell moves on as usual.
    typeInCell(sheet, 0, Column::amountColumn, QStringLiteral("4"));
    EXPECT_EQ(sheet->Split_Model()->rowCount(), 2);
    // Row 0 is not the last, so Tab goes to the first cell of row 1 and adds nothing.
    EXPECT_EQ(sheet->focusWidget(), cell(sheet, 1, Column::categoryColumn));
    typeInCell(sheet, 1, Column::amountColumn, QStringLiteral("5"));
    ASSERT_EQ(sheet->Split_Model()->rowCount(), 3);
    EXPECT_EQ(sheet->focusWidget(), cell(sheet, 2, Column::categoryColumn));
    // With nothing selected, value(0) gives an invalid index whose row is -1, so the check fails
    // without reading past the list.
    EXPECT_EQ(sheet->Split_Table()->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(cell(sheet, 1, Column::amountColumn)->text(), money(5))
        << "the left cell shows the stored value";

    // Ctrl+Delete with text in the cell edits the text; in an empty cell it removes the line.
    QLineEdit *description = cell(sheet, 2, Column::descriptionColumn);
    typeInCell(sheet, 2, Column::descriptionColumn, QStringLiteral("rent"), Qt::Key_unknown);
    // Ctrl+Delete removes from the cursor to the end of the word, so from the start it takes the
    // whole of "rent".
    description->setCursorPosition(0);
    QTest::keyClick(description, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(sheet->Split_Model()->rowCount(), 3);
    EXPECT_TRUE(description->text().isEmpty());
    // The same key again, now with the text gone, reaches the line itself. `description` is not
    // used after this, as its row no longer exists.
    QTest::keyClick(description, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(sheet->Split_Model()->rowCount(), 2);
    sheet->Cancel();
}

TEST_F(TLMEntrySheetSplitTest, ALinesPayeeFillsAnEmptyCategoryFromTheSheet)
{
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The fixture does not look after this preference, so the test saves it here and puts it back
    // at its end.
    const bool autofill = preferences.autofillCategories();
    preferences.setAutofillCategories(true);
    const QString category = QStringLiteral("category");
    const auto categoryOf = [&](TLMEntrySheet *sheet, int row) {
        return sheet->editState().editEntryDictionary->splitLineItems[row].value(category).toString();
    };
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // Payees and categories are written straight into the working lines, which avoids the fill-in
    // that typing them would set off.
    QList<QVariantMap> &lines = sheet->editState().editEntryDictionary->splitLineItems;
    lines[0].insert(QStringLiteral("toFrom"), QStringLiteral("Depot"));
    lines[0].insert(category, QStringLiteral("Tools"));
    lines[1].insert(QStringLiteral("toFrom"), QStringLiteral("depot"));
    lines[1].insert(category, QStringLiteral("Garden"));
    lines[3].insert(category, QStringLiteral("Kept"));
    // The lowest other line with the same payee, letter case ignored.
    typeInCell(sheet, 2, Column::toFromColumn, QStringLiteral("DEPOT"));
    // Rows 0 and 1 both match "DEPOT"; row 1 is the lower one in the table, so Garden wins over
    // Tools.
    EXPECT_EQ(categoryOf(sheet, 2), QStringLiteral("Garden"));
    EXPECT_EQ(cell(sheet, 2, Column::categoryColumn)->text(), QStringLiteral("Garden"));
    // A line with a category keeps it.
    typeInCell(sheet, 3, Column::toFromColumn, QStringLiteral("Depot"), Qt::Key_Return);
    EXPECT_EQ(categoryOf(sheet, 3), QStringLiteral("Kept"));
    // Else the payee box's category, when it names the same payee.
    sheet->Payee_Box()->setText(QStringLiteral("Baker"));
    sheet->Category_Box()->setText(QStringLiteral("Food"));
    // Emptied again, because only an empty category is filled. No other line names this payee, so
    // the search goes on to the sheet's own boxes.
    lines[2].insert(category, QString(""));
    typeInCell(sheet, 2, Column::toFromColumn, QStringLiteral("baker"), Qt::Key_Return);
    EXPECT_EQ(categoryOf(sheet, 2), QStringLiteral("Food"));
    sheet->Cancel();
    preferences.setAutofillCategories(autofill);
}

TEST_F(TLMEntrySheetSplitTest, AnAmountThatCannotBeReadKeepsTheCellEditingWithItsOldValue)
{
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{7.5, 7.5}});
    // Either key would normally leave the cell; with unreadable text both have to stay.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        typeInCell(sheet, 0, Column::amountColumn, QStringLiteral("12,x"), key);
        QLineEdit *field = cell(sheet, 0, Column::amountColumn);
        EXPECT_EQ(sheet->focusWidget(), field) << key;
        EXPECT_EQ(stored(sheet), QList<double>{7.5}) << key;
        // Reading the shown text succeeds only if "12,x" has been replaced; the stored 7.5 was
        // checked just above.
        EXPECT_TRUE(sheet->Split_Model()->readAmount(field->text(), checking->currency()->formatter().get()))
            << "the old value is back: " << field->text().toStdString();
    }
    // Leaving the tab with the bad text still in the cell is refused without an alert.
    TestPrompter prompter;
    QTest::keyClicks(cell(sheet, 0, Column::amountColumn), QStringLiteral("x"));
    cell(sheet, 0, Column::amountColumn)->setText(QStringLiteral("12,x"));
    // The exit check is asked directly. Unlike a total below zero, unreadable text is refused
    // without a question, and the focus stays on the cell to be mended.
    EXPECT_FALSE(sheet->SplitTab_CanExit());
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(sheet->focusWidget(), cell(sheet, 0, Column::amountColumn));
    EXPECT_EQ(stored(sheet), QList<double>{7.5});
    sheet->Cancel();
}

} // namespace

// The fixture is still found here, outside the unnamed namespace, because the names in one are
// visible to the rest of the file.
TEST_F(TLMEntrySheetSplitTest, ReturnMovesEditingDownTheColumnAndTheSelectionGoesWithIt)
{
    TLMEntrySheet *sheet = openSplit(false);
    setLines(sheet, {{1, 1}, {2, 2}, {3, 3}});
    QItemSelectionModel *selection = sheet->Split_Table()->selectionModel();
    // Into a line by a click, as a user does; Return then goes down, from the last line to the first.
    QTest::mouseClick(cell(sheet, 1, Column::amountColumn), Qt::LeftButton);
    // The steps form a chain, each starting where the last one ended: from 1 to 2, round to 0, and
    // back to 1. Their order therefore matters.
    const struct
    {
        int from;
        int to;
    } cases[] = {{1, 2}, {2, 0}, {0, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        ASSERT_EQ(sheet->focusWidget(), cell(sheet, c.from, Column::amountColumn));
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
        // Lets any events still queued by the key run before focus and selection are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->focusWidget(), cell(sheet, c.to, Column::amountColumn));
        QList<int> rows;
        for (const QModelIndex &index : selection->selectedRows())
            rows << index.row();
        EXPECT_EQ(rows, QList<int>{c.to});
        // The current index has to move as well as the selection, since Qt's views take keyboard
        // movement from it.
        EXPECT_EQ(selection->currentIndex().row(), c.to);
    }
    sheet->Cancel();
}

namespace {

// Whether the control lies whole inside the sheet.
bool showsWhole(const QWidget *sheet, const QWidget *control)
{
    // isVisibleTo is false for a control on a hidden tab. The position is mapped up to the sheet,
    // because a control may sit inside nested containers whose coordinates differ.
    return control->isVisibleTo(sheet) &&
           sheet->rect().contains(QRect(control->mapTo(sheet, QPoint(0, 0)), control->size()));
}

// The Split tab fits inside its sheet, and a sheet opens at its layout's size whatever sheet, or
// tab, was shown before it: the entry sheets after each other, after their Split tabs and after the
// Change Entries sheet.
TEST_F(TLMEntrySheetSplitTest, EverySheetAndItsSplitTabShowWholeWhateverCameBefore)
{
    window->Entry_Debit(false);
    TLMEntrySheet *debit = debitSheet();
    // The reference size comes from the first opening in this test, before any Split tab or other
    // sheet has been shown.
    const QSize debitSize = debit->size();
    debit->Cancel();
    // Opens the debit sheet again after something else was shown and compares it with the first
    // size. `debit` is used again, so it must still be the window's debit sheet. A failed ASSERT
    // leaves only this lambda.
    const auto opensAtItsSize = [&](const char *after) {
        SCOPED_TRACE(after);
        window->Entry_Debit(false);
        ASSERT_TRUE(debit->isOpen());
        EXPECT_EQ(debit->size(), debitSize);
        for (QWidget *control :
             QList<QWidget *>{debit->Amount_Field(), debit->OK_Button(), debit->Cancel_Button()})
            EXPECT_TRUE(showsWhole(debit, control)) << control->objectName().toStdString();
        debit->Cancel();
    };
    for (const bool isDebit : {true, false}) {
        SCOPED_TRACE(isDebit ? "debit" : "deposit");
        TLMEntrySheet *sheet = openSplit(isDebit);
        for (QWidget *control : QList<QWidget *>{sheet->Split_Table(), sheet->Split_Total_Field(),
                                                 sheet->Split_AddLineItem_Button(),
                                                 sheet->Split_RemoveLineItem_Button(), sheet->OK_Button()})
            EXPECT_TRUE(showsWhole(sheet, control)) << control->objectName().toStdString();
        // The add and remove buttons stand in one row.
        EXPECT_EQ(sheet->Split_AddLineItem_Button()->y(), sheet->Split_RemoveLineItem_Button()->y());
        // Cancelled while the Split tab is still shown, so the next opening has to get back to the
        // main layout and its size.
        sheet->Cancel();
        opensAtItsSize("after a Split tab");
    }
    // With two entries selected, Entry_Edit brings up the Change Entries sheet instead of an entry
    // sheet.
    std::vector<qint64> rows = {rowOf(entryNumbered(20002).get()), rowOf(entryNumbered(20003).get())};
    entries().selectRows(rows);
    window->Entry_Edit();
    auto *change = dynamic_cast<QWidget *>(window->multipleChangeSheet());
    ASSERT_TRUE(change && change->isVisible());
    // The sheet is held as a plain widget here, so its button is found by object name.
    QTest::mouseClick(change->findChild<QPushButton *>(QStringLiteral("multipleChangeSheet_Cancel_Button")),
                      Qt::LeftButton);
    opensAtItsSize("after Change Entries");
}

// The amount typed on the main tab goes into the first split line, and the split total shows it.
TEST_F(TLMEntrySheetSplitTest, TheFirstLineTakesTheAmountTypedBeforeSplitting)
{
    for (const bool isDebit : {true, false}) {
        SCOPED_TRACE(isDebit ? "debit" : "deposit");
        isDebit ? window->Entry_Debit(false) : window->Entry_Deposit(false);
        TLMEntrySheet *sheet = isDebit ? debitSheet() : depositSheet();
        QApplication::setActiveWindow(sheet);
        type(sheet->Amount_Field(), QStringLiteral("12.34"));
        sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
        sheet->Mode_Control();
        click(sheet->Split_AddLineItem_Button());
        // The typed 12.34 takes the sheet's sign on its way into the line, so a debit holds
        // -12.34.
        EXPECT_EQ(stored(sheet), QList<double>{isDebit ? -12.34 : 12.34});
        EXPECT_EQ(stored(sheet, "exchangedAmount"), QList<double>{isDebit ? -12.34 : 12.34});
        // The field now shows the split total, which for a debit is the stored sum turned
        // positive.
        EXPECT_EQ(sheet->Amount_Field()->text(), shownAmount(12.34));
        // A second line starts empty.
        click(sheet->Split_AddLineItem_Button());
        EXPECT_EQ(stored(sheet).size(), 2);
        // The typed amount was used up by the first line. A 0 here keeps the total at 12.34, where
        // a second copy would double it.
        EXPECT_EQ(stored(sheet).last(), 0);
        sheet->Cancel();
    }
}

} // namespace

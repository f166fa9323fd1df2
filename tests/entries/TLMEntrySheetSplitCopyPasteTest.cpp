// Copy and paste of split rows between the entry sheets, through the real clipboard and the Edit
// menu while the split table has the keyboard: where pasted rows land and that they end selected
// with the total following, clipboards that do not pass the check, and the sheets that take no rows.

#include "TLMEntrySheetFixture.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "platform/QVMenuItem.h"
#include "platform/QVPropertyList.h"
#include "support/TestPrompter.h"

#include <QClipboard>
#include <QItemSelectionModel>
#include <QMimeData>

#include <functional>
#include <limits>

namespace {

using namespace entrysheettest;

// Drives the split table's copy and paste through the Edit menu and the system clipboard, then
// checks the working lines kept in the sheet's edit dictionary. `line` builds a row with five
// keys, `openWithLines` puts such rows into a fresh deposit and gives its table the focus, and
// `edit` chooses a menu item much as a user would. Focus and clipboard both decide whether Paste
// is on, so each test sets the two before asking. The sheet is ended with OK or Cancel before the
// next one opens.
QVariantMap line(const QString &category, const QString &toFrom, double amount)
{
    return {{QStringLiteral("category"), category},
            {QStringLiteral("toFrom"), toFrom},
            {QStringLiteral("description"), QString("")},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("exchangedAmount"), amount}};
}

class TLMEntrySheetSplitCopyPasteTest : public TLMEntrySheetTest
{
protected:
    // A new deposit on its Split tab holding `lines`, its table with the keyboard.
    TLMEntrySheet *openWithLines(const QList<QVariantMap> &lines)
    {
        window->Entry_Deposit(false);
        TLMEntrySheet *sheet = depositSheet();
        EXPECT_TRUE(sheet->isOpen());
        QApplication::setActiveWindow(sheet);
        sheet->Mode_Control_()->selectSegmentWithTag(TLMEntrySheet::splitTab);
        sheet->Mode_Control();
        // The rows go straight into the model and not through the add button, so the total and the
        // cell controls are brought up to date explicitly before the table gets the focus.
        for (const QVariantMap &each : lines)
            sheet->Split_Model()->appendLine(each);
        sheet->Split_SyncUI();
        sheet->Split_Table()->reloadCellViews();
        giveKeyboard(sheet);
        return sheet;
    }
    // The window is made active first, because a widget in an inactive window does not become the
    // application's focus widget. The check fails early if the table did not get the focus.
    static void giveKeyboard(TLMEntrySheet *sheet)
    {
        QApplication::setActiveWindow(sheet);
        sheet->Split_Table()->setFocus(Qt::OtherFocusReason);
        EXPECT_EQ(QApplication::focusWidget(), sheet->Split_Table());
    }
    static void selectRows(TLMEntrySheet *sheet, const QList<int> &rows)
    {
        QItemSelectionModel &selection = *sheet->Split_Table()->selectionModel();
        // Select only adds to a selection, so the old one has to go first. An empty `rows`
        // therefore leaves nothing selected.
        selection.clearSelection();
        for (const int row : rows)
            selection.select(sheet->Split_Model()->index(row, 0),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static QList<int> selectedRows(TLMEntrySheet *sheet)
    {
        QList<int> rows;
        for (const QModelIndex &index : sheet->Split_Table()->selectionModel()->selectedRows())
            rows << index.row();
        // The selection model promises no order for its rows, so they are sorted to compare with
        // literal lists.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The working lines as "category amount" each.
    static QStringList lines(TLMEntrySheet *sheet)
    {
        // QString::number drops trailing zeros, so an amount of 10.0 reads "Food 10".
        QStringList shown;
        for (const QVariantMap &each : sheet->editState().editEntryDictionary->splitLineItems)
            shown << QStringLiteral("%1 %2").arg(
                each.value(QStringLiteral("category")).toString(),
                QString::number(each.value(QStringLiteral("amount")).toDouble()));
        return shown;
    }
    // An Edit menu item as the user chooses it: false when the item is off.
    bool edit(const QString &action)
    {
        QMenu *menu = controller.mainMenu().edit_Menu();
        // The menu is never popped up here, so the signal is sent by hand. Whatever refreshes the
        // items on it runs before isEnabled is read.
        Q_EMIT menu->aboutToShow();
        for (QAction *item : menu->actions())
            if (item->objectName() == action) {
                if (!item->isEnabled())
                    return false;
                item->trigger();
                return true;
            }
        return false;
    }
    QString money(double value) const
    {
        return checking->currency()->formatter()->stringForObjectValue(value);
    }
    // Rows as a sheet of this document copies them.
    QMimeData *copiedRows(const QVariantList &rows) const
    {
        // The object is handed out unowned. Callers pass it to QClipboard::setMimeData, which
        // takes ownership, so a new one is needed for each use.
        auto *data = new QMimeData;
        TLMEntryPasteboard::addSplitLineItems(rows, QStringLiteral("rows"), document->documentID(),
                                              QStringLiteral("run"), *data);
        return data;
    }
};

TEST_F(TLMEntrySheetSplitCopyPasteTest, CopiedRowsLandAfterTheLastSelectedRowSelectedWithTheTotalFollowing)
{
    TLMEntrySheet *source = openWithLines({line(QStringLiteral("Food"), QStringLiteral("Deli"), 10),
                                           line(QStringLiteral("Fuel"), QString(""), 20),
                                           line(QStringLiteral("Gifts"), QStringLiteral("Aunt"), 30)});
    // Selected in reverse on purpose: the paste below expects Food before Gifts, so copying
    // follows the table's order and not the order of selection.
    selectRows(source, {2, 0});
    ASSERT_TRUE(edit(ZARNMainMenu::copyAction));
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clipboard->hasFormat(TLMPasteboardTypes::splitLineItemData()));
    EXPECT_EQ(clipboard->text(), source->Split_Table()->stringFromSelection()) << "the table's own text";
    // The source sheet is closed before the paste, so the rows can come only from the clipboard.
    source->Cancel();

    TLMEntrySheet *sheet =
        openWithLines({line(QStringLiteral("A"), QString(""), 1), line(QStringLiteral("B"), QString(""), 2),
                       line(QStringLiteral("C"), QString(""), 3)});
    selectRows(sheet, {1});
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    // Row 1 (B) is the last selected row, so the two copied rows go in at indexes 2 and 3 and C
    // moves from 2 to 4.
    EXPECT_EQ(lines(sheet), (QStringList{"A 1", "B 2", "Food 10", "Gifts 30", "C 3"}));
    EXPECT_EQ(selectedRows(sheet), (QList<int>{2, 3}));
    // 1 + 2 + 10 + 30 + 3 = 46.
    EXPECT_EQ(sheet->Split_Total_Field()->text(), money(46));
    EXPECT_FALSE(sheet->Amount_Field()->isEnabled()) << "the entry is split now";
    // A pasted row is a working line like any other: its payee, its exchanged amount, no more keys.
    const QVariantMap pasted = sheet->editState().editEntryDictionary->splitLineItems.at(3);
    EXPECT_EQ(pasted.value(QStringLiteral("toFrom")).toString(), QStringLiteral("Aunt"));
    EXPECT_EQ(pasted.value(QStringLiteral("exchangedAmount")).toDouble(), 30);
    EXPECT_EQ(pasted.keys(), sheet->editState().editEntryDictionary->splitLineItems.at(0).keys());

    // Nothing selected: at the end.
    EXPECT_EQ(QApplication::focusWidget(), sheet->Split_Table()) << "the keyboard stays with the table";
    selectRows(sheet, {});
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    // The first five lines are those checked above; the second paste follows them at indexes 5 and
    // 6.
    EXPECT_EQ(lines(sheet).mid(5), (QStringList{"Food 10", "Gifts 30"}));
    EXPECT_EQ(selectedRows(sheet), (QList<int>{5, 6}));
    // The second paste adds 10 + 30 to 46.
    EXPECT_EQ(sheet->Split_Total_Field()->text(), money(86));

    // OK stores the pasted lines, their categories found by name.
    ASSERT_TRUE(sheet->OK());
    // Three lines from the start and two pastes of two rows each make 7.
    EXPECT_EQ(databaseContents().filter(QStringLiteral("splitlineitems|")).size(), 7);
}

TEST_F(TLMEntrySheetSplitCopyPasteTest, AClipboardThatFailsItsCheckLeavesPasteOffAndTheLinesAlone)
{
    const QVariantList good = {line(QStringLiteral("Food"), QString(""), 4)};
    // Makes a damage function that replaces only the row data and leaves the other formats as
    // copied, so the rows alone can cause the refusal. The value is captured by copy because the
    // returned function outlives the argument.
    const auto rows = [](const QVariant &value) {
        return [value](QMimeData &data) {
            data.setData(TLMPasteboardTypes::splitLineItemData(), QVPropertyListBinaryData(value));
        };
    };
    const struct
    {
        const char *name;
        std::function<void(QMimeData &)> damage;
    } cases[] = {
        {"version 2",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::versionData(), QVPropertyListBinaryData(qint64(2)));
         }},
        {"no document identifier",
         [](QMimeData &data) { data.removeFormat(TLMPasteboardTypes::documentIDData()); }},
        {"NaN amount", rows(QVariantList{QVariantMap{
                           {QStringLiteral("amount"), std::numeric_limits<double>::quiet_NaN()}}})},
        {"category as number",
         rows(QVariantList{QVariantMap{{QStringLiteral("amount"), 1.0}, {QStringLiteral("category"), 3}}})},
        {"no amount", rows(QVariantList{QVariantMap{{QStringLiteral("category"), QStringLiteral("Food")}}})},
        {"dictionary for the array", rows(QVariantMap{{QStringLiteral("amount"), 1.0}})},
        {"no rows", rows(QVariantList{})},
        {"no property list",
         [](QMimeData &data) {
             // The data begins with the signature of a binary property list but has no usable
             // body, so looking at the first bytes alone would not reveal it.
             data.setData(TLMPasteboardTypes::splitLineItemData(), QByteArray("bplist00\x01"));
         }},
    };
    // Records any question put to the user; at the end it must be empty, as a bad clipboard is
    // refused silently.
    TestPrompter prompter;
    TLMEntrySheet *sheet = openWithLines({line(QStringLiteral("A"), QString(""), 1)});
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QMimeData *data = copiedRows(good);
        test.damage(*data);
        // The clipboard now owns the data, so the damage has to be done before this call.
        QGuiApplication::clipboard()->setMimeData(data);
        giveKeyboard(sheet);
        EXPECT_FALSE(edit(ZARNMainMenu::pasteAction));
        sheet->Split_Table()->paste(); // the table's own key equivalent asks the same
        EXPECT_EQ(lines(sheet), QStringList{"A 1"});
    }
    EXPECT_TRUE(prompter.asked.isEmpty());
    // The same clipboard undamaged goes in.
    QGuiApplication::clipboard()->setMimeData(copiedRows(good));
    giveKeyboard(sheet);
    EXPECT_TRUE(edit(ZARNMainMenu::pasteAction));
    EXPECT_EQ(lines(sheet), (QStringList{"A 1", "Food 4"}));
    sheet->Cancel(); // no sheet stays open over a document that goes
}

TEST_F(TLMEntrySheetSplitCopyPasteTest, AReconciledEntryOrATransferOrATableWithoutTheKeyboardTakesNoRows)
{
    const struct
    {
        const char *name;
        std::function<void(TLMEntrySheet *)> lock;
    } cases[] = {
        {"reconciled", [](TLMEntrySheet *sheet) { sheet->editState().editEntry->setReconciled(true); }},
        {"linked", [](TLMEntrySheet *sheet) { sheet->editState().editEntry->setIsLinked(true); }},
        {"keyboard elsewhere", [](TLMEntrySheet *sheet) { sheet->Cancel_Button()->setFocus(); }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        QGuiApplication::clipboard()->setMimeData(copiedRows({line(QStringLiteral("Food"), QString(""), 4)}));
        TLMEntrySheet *sheet = openWithLines({line(QStringLiteral("A"), QString(""), 1)});
        // Paste must be on before the lock, or the refusal after it would prove nothing.
        ASSERT_TRUE(sheet->Split_Table()->validateMenuItem(QVMenuItem{ZARNMainMenu::pasteAction}));
        test.lock(sheet);
        EXPECT_FALSE(sheet->Split_Table()->validateMenuItem(QVMenuItem{ZARNMainMenu::pasteAction}));
        EXPECT_FALSE(edit(ZARNMainMenu::pasteAction));
        // Calling the table directly passes by the menu's disabled item, so the table itself has
        // to refuse as well.
        sheet->Split_Table()->paste();
        EXPECT_EQ(lines(sheet), QStringList{"A 1"});
        // The flags were set on the entry being edited and not on the working dictionary, so both
        // are put back before the sheet closes, whichever case set them.
        sheet->editState().editEntry->setReconciled(false);
        sheet->editState().editEntry->setIsLinked(false);
        sheet->Cancel();
    }
}

} // namespace

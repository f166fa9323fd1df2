// The kit's table view driven offscreen: copy and paste, hidden columns, the empty text, keys, the
// user's selection changes, right clicks, and calls into the program that fail.

#include "widgets/TestTableWindow.h"
#include "platform/QVMenuItem.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "support/TestEventLoop.h"
#include "support/TestLogCapture.h"
#include "widgets/windows/QVNSClipViewAdditions.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Reads one format from the clipboard as UTF-8 text. A clipboard with no data and a format that is
// not there both give an empty string, so a missing format fails a comparison instead of crashing
// the test.
QString clipboardData(const QString &type)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? QString::fromUtf8(data->data(type)) : QString();
}

// The rows are picked for the quoting rules of copying: row 0 has a tab inside its memo, row 1 has
// double quotes, and row 2 has a letter outside ASCII and needs no quotes. The column tests find
// the same columns as "payee", "memo" and "amount", so a changed title or order here breaks them
// too.
TestTableWindow payees()
{
    return TestTableWindow(
        {QStringLiteral("Payee"), QStringLiteral("Memo"), QStringLiteral("Amount")},
        {{QStringLiteral("Grocer"), QStringLiteral("weekly\tshop"), QStringLiteral("12.50")},
         {QStringLiteral("Bank"), QStringLiteral("say \"hi\""), QStringLiteral("3")},
         {QStringLiteral("Café"), QStringLiteral("x"), QStringLiteral("1")}});
}

void selectTableRows(ZARNTableView *table, std::initializer_list<int> rows)
{
    // Select adds to what is already selected, so the old selection has to go first. The Rows flag
    // widens the index in column 0 to the whole row, and a list such as {0, 2} leaves row 1
    // unselected between them.
    table->clearSelection();
    for (int row : rows)
        table->selectionModel()->select(table->model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

TEST(ZARNTableViewCopy, TitlesThenSelectedRowsJoinedByTabsWithQuotedFields)
{
    TestTableWindow form = payees();
    // Style 2 puts a line of column titles before the rows. Style 1, used further down, gives the
    // rows alone.
    form.table->setCopyToClipboardStyle(2);
    selectTableRows(form.table, {0, 2});
    form.table->copyAction()->trigger();
    // The memo with the tab is quoted, because its tab would otherwise read as a field border;
    // plain fields stay bare. Row 1 is not selected and leaves no blank line, and no line break
    // follows the last row.
    const QString expected =
        QStringLiteral("Payee\tMemo\tAmount\nGrocer\t\"weekly\tshop\"\t12.50\nCafé\tx\t1");
    EXPECT_EQ(clipboardData(QStringLiteral("text/plain")), expected);
    EXPECT_EQ(clipboardData(QStringLiteral("text/tab-separated-values")), expected);

    form.table->setCopyToClipboardStyle(1);
    selectTableRows(form.table, {1});
    // Quotes inside a field are doubled and the field is then wrapped in a pair of its own: say
    // "hi" becomes "say ""hi""".
    EXPECT_EQ(form.table->stringFromSelection(), QStringLiteral("Bank\t\"say \"\"hi\"\"\"\t3"));
    form.model.freshTexts = true; // each cell's text goes away once it is read
    selectTableRows(form.table, {0, 1, 2});
    EXPECT_EQ(form.table->stringFromSelection(),
              QStringLiteral("Grocer\t\"weekly\tshop\"\t12.50\nBank\t\"say \"\"hi\"\"\"\t3\nCafé\tx\t1"));
    // With nothing selected, style 1 has nothing to give, while style 2 still gives its title
    // line, here without a line break after it.
    form.table->clearSelection();
    EXPECT_EQ(form.table->stringFromSelection(), QString());
    form.table->setCopyToClipboardStyle(2);
    EXPECT_EQ(form.table->stringFromSelection(), QStringLiteral("Payee\tMemo\tAmount"));
}

TEST(ZARNTableViewCopy, StyleZeroDisablesCopyAndEmptyTablesDisableCopyAndSelectAll)
{
    TestTableWindow form = payees();
    // Whether copying is possible is asked in two ways, by menu item name and by the state of the
    // action, and the two have to agree.
    EXPECT_TRUE(form.table->copyAction()->isEnabled());
    form.table->setCopyToClipboardStyle(0);
    EXPECT_FALSE(form.table->validateMenuItem(QVMenuItem{QStringLiteral("copy")}));
    EXPECT_FALSE(form.table->copyAction()->isEnabled());
    // A marker on the clipboard: if triggering the action still copied row 0, this text would be
    // replaced.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    selectTableRows(form.table, {0});
    form.table->copyAction()->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    // Without rows there is nothing to copy or select, but pasting stays possible. A name that has
    // nothing to do with copying, such as "moveDocument", is accepted as well.
    TestTableWindow empty({QStringLiteral("A")}, {});
    EXPECT_FALSE(empty.table->validateMenuItem(QVMenuItem{QStringLiteral("copy")}));
    EXPECT_FALSE(empty.table->validateMenuItem(QVMenuItem{QStringLiteral("selectAll")}));
    EXPECT_TRUE(empty.table->validateMenuItem(QVMenuItem{QStringLiteral("paste")}));
    EXPECT_TRUE(empty.table->validateMenuItem(QVMenuItem{QStringLiteral("moveDocument")}));
    // The test makes no call to validate the actions after this row arrives, so the table has to
    // notice the model's change by itself.
    empty.model.appendRow({QStringLiteral("one")});
    EXPECT_TRUE(empty.table->selectAllAction()->isEnabled());
}

TEST(ZARNTableViewCopy, ADelegateThatWritesTheClipboardLeavesOnlyWhatItWrote)
{
    TestTableWindow form = payees();
    // Returning true tells the table that the delegate has filled the clipboard. The exact list of
    // formats checked below shows that the table then adds no text of its own beside it.
    form.delegate.writeCopy = [](QMimeData &pasteboard) {
        pasteboard.setData(QStringLiteral("application/x-tallomir-rows"), "rows");
        return true;
    };
    selectTableRows(form.table, {0});
    form.table->copy();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // The next line dereferences the pointer, so the test has to stop here if it is null.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->formats(), QStringList{QStringLiteral("application/x-tallomir-rows")});
}

TEST(ZARNTableViewPaste, TheDelegateGetsTheClipboardUnlessItRefuses)
{
    TestTableWindow form = payees();
    QStringList received;
    // The delegate is handed the clipboard's data as it is, so the tab in the text arrives
    // unsplit.
    form.delegate.pasteData = [&](const QMimeData &pasteboard) -> std::optional<bool> {
        received << pasteboard.text();
        return true;
    };
    QGuiApplication::clipboard()->setText(QStringLiteral("a\tb"));
    form.table->pasteAction()->trigger();
    EXPECT_EQ(received, QStringList{QStringLiteral("a\tb")});

    form.delegate.canPaste = false;
    // The delegate's answer has changed, so the actions are validated again before the state of
    // the paste action is read.
    form.table->validateActions();
    EXPECT_FALSE(form.table->pasteAction()->isEnabled());
    // A direct call does not pass through the disabled action, so paste() has to ask the delegate
    // itself. The count stays at the 1 from the first paste.
    form.table->paste();
    EXPECT_EQ(received.size(), 1);
}

TEST(ZARNTableViewPaste, APayloadTheDelegateCannotParseChangesNothing)
{
    TestTableWindow form = payees();
    selectTableRows(form.table, {1});
    // A copy, not a reference, so that it still holds the old rows if a paste changes the model.
    const auto rowsBefore = form.model.rows;
    QGuiApplication::clipboard()->setText(QStringLiteral("not rows at all"));
    TestLogCapture log;

    // One delegate answers that it did not parse it, another throws while parsing.
    form.delegate.pasteData = [](const QMimeData &) -> std::optional<bool> { return false; };
    form.table->paste();
    // The return type is spelled out because a body that just throws would be deduced as void,
    // which does not fit the delegate's callback.
    form.delegate.pasteData = [](const QMimeData &) -> std::optional<bool> {
        throw std::invalid_argument("no rows in the payload");
    };
    // The exception must end inside paste(). Its message goes to the log, where the last check
    // looks for it.
    EXPECT_NO_THROW(form.table->paste());

    EXPECT_EQ(form.model.rows, rowsBefore);
    EXPECT_EQ(form.selectedRows(), QList<int>{1});
    // The count covers both pastes. One line means that the delegate answering false is logged as
    // not parsing, and that the one that throws does not add the same line again.
    EXPECT_EQ(log.lines().filter(QStringLiteral("does not parse")).size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().filter(QStringLiteral("no rows in the payload")).size(), 1);
}

TEST(ZARNTableViewColumns, HidingTheSortedColumnDropsItsIndicatorAndShowingPutsItAtTheRightEnd)
{
    TestTableWindow form = payees();
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&form.model);
    // The table now sees the rows through the sorting proxy, so sorting leaves the order in
    // form.model alone. By memo the rows come as Bank, Grocer, Café.
    form.table->setModel(&sorted);
    form.table->setSortingEnabled(true);
    form.table->sortByColumn(1, Qt::AscendingOrder);
    // The comma operator selects everything before the text is read. That selection stays for the
    // rest of the test, which is why the later calls to stringFromSelection() select nothing
    // first.
    const QString rowsBefore = (form.table->selectAll(), form.table->stringFromSelection());
    ASSERT_EQ(form.table->horizontalHeader()->sortIndicatorSection(), 1);

    form.table->hideColumn(1);
    // Section -1 means no indicator. With sorting enabled Qt sorts again when the indicator
    // changes, and sorting a proxy by column -1 returns it to the source order. The check that the
    // proxy still sorts by column 1 catches that.
    EXPECT_EQ(form.table->horizontalHeader()->sortIndicatorSection(), -1);
    EXPECT_EQ(sorted.sortColumn(), 1) << "the rows keep their order";
    EXPECT_EQ(form.table->numberOfColumns(), 2);
    // The next line takes the first element, which an empty list does not have.
    ASSERT_EQ(form.table->hiddenTableColumns().size(), 1);
    EXPECT_EQ(form.table->hiddenTableColumns().first()->identifier, QStringLiteral("memo"));
    EXPECT_EQ(form.table->hiddenTableColumnWithIdentifier(QStringLiteral("memo"))->title,
              QStringLiteral("Memo"));
    // Positions count the shown columns: with Memo gone, Amount moves from 2 to 1.
    EXPECT_EQ(form.table->columnWithIdentifier(QStringLiteral("amount")), 1);
    // The word "shop" occurs in the Memo column alone, so its absence shows that hidden columns
    // are left out of the copied text.
    EXPECT_FALSE(form.table->stringFromSelection().contains(QStringLiteral("shop")));

    // The column does not return to its old place between the others: the order becomes Payee,
    // Amount, Memo.
    form.table->showColumnWithIdentifier(QStringLiteral("memo"));
    QStringList titles;
    for (const ZARNTableColumn *column : form.table->tableColumns())
        titles << column->title;
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Payee"), QStringLiteral("Amount"), QStringLiteral("Memo")}));
    EXPECT_TRUE(form.table->hiddenTableColumns().isEmpty());
    // The rows and the selection are the same as at the start, but Bank's amount now comes before
    // its memo, so the text has to differ.
    EXPECT_NE(form.table->stringFromSelection(), rowsBefore) << "fields follow the shown order";
}

TEST(ZARNTableViewColumns, IndexesAndIdentifiersOutsideTheColumnsChangeNothing)
{
    TestTableWindow form = payees();
    // The valid positions are 0 to 2, so -1 and 3 are the nearest values outside at either end,
    // and 100 is far outside.
    for (int column : {-1, 3, 100})
        form.table->hideColumn(column);
    form.table->hideColumnWithIdentifier(QStringLiteral("nothing"));
    form.table->showColumnWithIdentifier(QStringLiteral("payee")) /* shown, not hidden */;
    EXPECT_EQ(form.table->numberOfColumns(), 3);
    EXPECT_TRUE(form.table->hiddenTableColumns().isEmpty());
    EXPECT_EQ(form.table->hiddenTableColumnWithIdentifier(QString()), nullptr);
    // The order is untouched as well: the third place still holds the third column.
    EXPECT_EQ(form.table->columns().logicalIndex(2), 2);
}

TEST(ZARNTableViewEmptyText, ShowsGreyBoldCentredTextUntilARowArrives)
{
    TestTableWindow form({QStringLiteral("Payee")}, {});
    form.table->setEmptyString(QStringLiteral("No Entries"));
    ZARNTableViewEmptyStringOverlayView *overlay = form.table->emptyStringOverlayView();
    // The overlay exists while the table is empty and is dereferenced from here on, so a null
    // pointer has to end the test.
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), form.table->viewport()->rect());
    // The rectangle is optional because the overlay can be there without drawing text, as happens
    // when the text is too tall for the table.
    const std::optional<QRectF> textRect = overlay->drawnTextRect();
    ASSERT_TRUE(textRect.has_value());
    EXPECT_NEAR(textRect->center().x(), overlay->width() / 2.0, 0.5);
    EXPECT_NEAR(textRect->center().y(), overlay->height() / 2.0, 0.5);
    // The text area is 20 narrower than the overlay. As it is also centred, that leaves a margin
    // of 10 on each side.
    EXPECT_EQ(textRect->width(), overlay->width() - 20);

    // The style: grey, bold, 15 points, centred.
    QTextDocument styled;
    // The markup is loaded into a document and the resulting formats are checked, so the markup
    // may be worded differently as long as it gives the same look.
    styled.setHtml(
        ZARNTableViewEmptyStringOverlayView::attributedEmptyString(QStringLiteral("No Entries"), {}));
    QTextCursor cursor(&styled);
    // A cursor reports the format of the character before it, so position 1 reads that of the "N".
    cursor.setPosition(1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 15);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(0x80, 0x80, 0x80));
    // The alignment is a set of flags that may also hold a vertical one, so the test looks at the
    // one bit and does not compare the whole value.
    EXPECT_TRUE(styled.begin().blockFormat().alignment() & Qt::AlignHCenter);

    // Drawn without antialiasing: only the exact grey, around the middle.
    const QImage image = form.table->viewport()->grab().toImage();
    // Starts as a null rectangle and is united with each matching pixel, so it ends as the
    // bounding box of the drawn letters.
    QRect grey;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(0x80, 0x80, 0x80))
                grey |= QRect(x, y, 1, 1);
    ASSERT_FALSE(grey.isEmpty());
    // The tolerance is wider than for the text rectangle above, because the ink of the first and
    // last letters need not be equally far from its edges.
    EXPECT_NEAR(grey.center().x(), image.width() / 2.0, 4);
    // The overlay covers the viewport exactly, so pixel positions in the image and the overlay's
    // own coordinates can be compared directly.
    EXPECT_TRUE(textRect->contains(QRectF(grey)));

    // The first row takes the overlay away, and the getter then gives null. The pointer fetched
    // earlier must not be used after this line.
    form.model.appendRow({QStringLiteral("Grocer")});
    EXPECT_EQ(form.table->emptyStringOverlayView(), nullptr);
}

TEST(ZARNTableViewEmptyText, StyledTextWinsAndTextTallerThanTheTableIsNotDrawn)
{
    TestTableWindow form({QStringLiteral("Payee")}, {}, QSize(240, 120));
    form.table->setEmptyString(QStringLiteral("plain"));
    // Both texts are set at this point. Red pixels can come from the styled one and the exact grey
    // from the plain one, so counting the two colours tells which was drawn.
    form.table->setEmptyAttributedString(QStringLiteral("<p style=\"color:#ff0000\">Styled</p>"));
    const QImage styled = form.table->viewport()->grab().toImage();
    int red = 0, grey = 0;
    for (int y = 0; y < styled.height(); ++y)
        for (int x = 0; x < styled.width(); ++x) {
            // A comparison adds 1 when the colour matches exactly. A blended edge pixel would not
            // count.
            red += styled.pixelColor(x, y) == QColor(0xff, 0, 0);
            grey += styled.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(grey, 0);

    // The styled text has to go first, because it would win over the plain text set next.
    form.table->setEmptyAttributedString(QString());
    // This makes 2000 characters. In a table 240 wide they wrap into far more lines than a height
    // of 120 can hold.
    form.table->setEmptyString(QStringLiteral("word ").repeated(400));
    // The overlay is still there, as the table is still empty, but it reports no drawn rectangle.
    // Half a text would show up in the pixel check below.
    EXPECT_FALSE(form.table->emptyStringOverlayView()->drawnTextRect().has_value());
    const QImage tall = form.table->viewport()->grab().toImage();
    // ASSERT stops at the first grey pixel, where EXPECT would report a failure for each one.
    for (int y = 0; y < tall.height(); ++y)
        for (int x = 0; x < tall.width(); ++x)
            ASSERT_NE(tall.pixelColor(x, y), QColor(0x80, 0x80, 0x80)) << "nothing of it is drawn";
}

TEST(ZARNTableViewKeys, ReturnAndDeleteGoToTheDelegateFirstAndEveryKeyIsAnnounced)
{
    TestTableWindow form = payees();
    // Qt sends activated for Return when there is a current cell, so without this line the count
    // of 1 further down could not be reached.
    form.table->setCurrentIndex(form.model.index(0, 0));
    QStringList announced;
    // The observer listens for this table's notifications and writes to a local list through a
    // reference, so it has to be removed before the test ends. The token is kept for that.
    const auto token = QVNotificationCenter::defaultCenter().addObserver(
        ZARNTableViewKeyDownNotification, form.table, [&](const QVNotification &notification) {
            announced << notification.userInfo.value(QStringLiteral("characters")).toString();
        });
    QSignalSpy activated(form.table, &QAbstractItemView::activated);

    // An answer of true means that the delegate has dealt with the key, and Qt's handling is
    // skipped. With false the key goes on to Qt, which sends activated.
    form.delegate.returnAnswer = [] { return std::optional<bool>(true); };
    QTest::keyClick(form.table, Qt::Key_Return);
    EXPECT_EQ(form.delegate.returnKeys, 1);
    EXPECT_EQ(activated.count(), 0) << "a handled key goes no further";
    form.delegate.returnAnswer = [] { return std::optional<bool>(false); };
    QTest::keyClick(form.table, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1);

    // Backspace, Delete and a direct call to deleteBackward() all end in the same question to the
    // delegate, so the count goes from 2 to 3.
    form.delegate.deleteAnswer = true;
    QTest::keyClick(form.table, Qt::Key_Backspace);
    QTest::keyClick(form.table, Qt::Key_Delete);
    EXPECT_EQ(form.delegate.deleteKeys, 2);
    form.table->deleteBackward();
    EXPECT_EQ(form.delegate.deleteKeys, 3);
    QTest::keyClick(form.table, Qt::Key_A);
    QVNotificationCenter::defaultCenter().removeObserver(token);
    // Five key presses give five entries, including those the delegate handled. Delete carries no
    // characters and so gives an empty string. The direct call to deleteBackward() is no key press
    // and adds nothing.
    EXPECT_EQ(announced, (QStringList{QStringLiteral("\r"), QStringLiteral("\r"), QStringLiteral("\b"),
                                      QString(), QStringLiteral("a")}));
}

TEST(ZARNTableViewKeys, EscapeLeavesFullScreen)
{
    TestTableWindow form = payees();
    form.window.showFullScreen();
    ASSERT_TRUE(form.window.isFullScreen());
    // The key is sent to the table, not to the window, so the table has to pass its effect on to
    // the window that holds it.
    QTest::keyClick(form.table, Qt::Key_Escape);
    EXPECT_FALSE(form.window.isFullScreen());
}

TEST(ZARNTableViewKeys, ASinglePageDownScrollsSmoothlyByAPageAndAHeldOneScrollsQtsWay)
{
    // With 200 rows the content is much taller than the viewport, so a whole page can be scrolled
    // without reaching the end.
    TestTableWindow form({QStringLiteral("A")}, TestTableCells(200, 1));
    QScrollBar *bar = form.table->verticalScrollBar();
    const int page = form.table->viewport()->height();
    // Without a current cell this is -1, and the comparisons below work for that too.
    const int currentRow = form.table->currentIndex().row();
    QTest::keyClick(form.table, Qt::Key_PageDown);
    // The key just starts the scrolling, which then runs from the event loop. The loop has to spin
    // until it is finished before the bar's value means anything.
    EXPECT_TRUE(QVNSClipViewAdditions::isSmoothScrolling(form.table));
    EXPECT_TRUE(
        TestSpinEventLoop(2000, [&] { return !QVNSClipViewAdditions::isSmoothScrolling(form.table); }));
    // The bar counts in pixels here: one page moves it by exactly the height of the viewport.
    EXPECT_EQ(bar->value(), page);
    EXPECT_EQ(form.table->currentIndex().row(), currentRow) << "the current row does not move";

    // The last argument marks the event as an automatic repeat, which is how a held key arrives.
    // QTest::keyClick sends no repeats, so the event is built by hand.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(form.table, &held);
    EXPECT_FALSE(QVNSClipViewAdditions::isSmoothScrolling(form.table));
    EXPECT_GT(form.table->currentIndex().row(), currentRow) << "Qt's paging moves the current row";
}

TEST(ZARNTableViewSelection, OnlyChangesTheUserMakesAreReportedOncePerChange)
{
    TestTableWindow form = payees();
    TestTableDelegate &delegate = form.delegate;
    QTest::mouseClick(form.table->viewport(), Qt::LeftButton, {}, form.cellCentre(1));
    EXPECT_EQ(form.selectedRows(), QList<int>{1});
    // Two counters are kept apart: one for changes made by the user in whatever way, the other for
    // those made with the mouse. A click on a new row raises both.
    EXPECT_EQ(delegate.userSelectionChanges, 1);
    EXPECT_EQ(delegate.pressSelectionChanges, 1);

    QTest::mouseClick(form.table->viewport(), Qt::LeftButton, {}, form.cellCentre(1));
    EXPECT_EQ(delegate.userSelectionChanges, 1) << "the same row again changes nothing";

    form.table->selectRow(2);
    form.table->clearSelection();
    EXPECT_EQ(delegate.userSelectionChanges, 1) << "the program's selection is not the user's";

    // This is again the program's change and is not reported. Key_Down then moves from row 0 to
    // row 1 and is the one that brings the user's count to 2, while the mouse count stays at 1.
    form.table->setCurrentIndex(form.model.index(0, 0));
    QTest::keyClick(form.table, Qt::Key_Down);
    EXPECT_EQ(form.selectedRows(), QList<int>{1});
    EXPECT_EQ(delegate.userSelectionChanges, 2);
    EXPECT_EQ(delegate.pressSelectionChanges, 1);

    // Select All through its action counts as the user's doing, in contrast to the calls to
    // selectRow() and clearSelection() above.
    form.table->selectAllAction()->trigger();
    EXPECT_EQ(form.selectedRows(), (QList<int>{0, 1, 2}));
    EXPECT_EQ(delegate.userSelectionChanges, 3);

    // A click in a selection changes it when the button goes up.
    QTest::mouseClick(form.table->viewport(), Qt::LeftButton, {}, form.cellCentre(0));
    EXPECT_EQ(form.selectedRows(), QList<int>{0});
    // The whole change from three rows to one is reported once, and it counts as a mouse change
    // even though it does not happen at the press.
    EXPECT_EQ(delegate.userSelectionChanges, 4);
    EXPECT_EQ(delegate.pressSelectionChanges, 2);
}

TEST(ZARNTableViewSelection, RightClickSelectsAnUnselectedRowUnlessTheDelegateRefuses)
{
    TestTableWindow form = payees();
    form.table->selectRow(0);
    // Row 2 is not selected, so the click replaces the selection: row 0 drops out of it.
    QTest::mouseClick(form.table->viewport(), Qt::RightButton, {}, form.cellCentre(2));
    EXPECT_EQ(form.selectedRows(), QList<int>{2});
    EXPECT_EQ(form.delegate.pressSelectionChanges, 1);

    form.table->selectAll();
    QTest::mouseClick(form.table->viewport(), Qt::RightButton, {}, form.cellCentre(1));
    EXPECT_EQ(form.selectedRows(), (QList<int>{0, 1, 2})) << "a selected row keeps the selection";

    form.table->selectRow(0);
    // A refusal leaves the old selection in place, and nothing is reported: the count is still the
    // 1 from the first right click.
    form.delegate.selectRowAnswer = false;
    QTest::mouseClick(form.table->viewport(), Qt::RightButton, {}, form.cellCentre(1));
    EXPECT_EQ(form.selectedRows(), QList<int>{0});
    EXPECT_EQ(form.delegate.pressSelectionChanges, 1);
}

TEST(ZARNTableViewSelection, RightClickDoesNothingWhileAnotherWindowIsModal)
{
    TestTableWindow form = payees();
    form.table->selectRow(0);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    // If the dialog were not the active modal widget, the unchanged selection below would prove
    // nothing.
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    const QPoint at = form.cellCentre(2);
    // The event goes straight to the viewport, past the window system that would block input
    // behind a modal dialog, so it is the table's own check that is tested. The same event is sent
    // again once the dialog is hidden, which shows that it does select row 2 when nothing is
    // modal.
    QMouseEvent press(QEvent::MouseButtonPress, at, form.table->viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.table->viewport(), &press);
    EXPECT_EQ(form.selectedRows(), QList<int>{0});
    modal.hide();
    QCoreApplication::sendEvent(form.table->viewport(), &press);
    EXPECT_EQ(form.selectedRows(), QList<int>{2});
}

TEST(ZARNTableViewMends, CellsTheModelCannotGiveCopyAsEmptyFieldsWithALogLine)
{
    TestTableWindow form = payees();
    form.model.phantomRows = 1; // claimed, not held: reading it throws
    form.table->selectAll();
    TestLogCapture log;
    QString text;
    EXPECT_NO_THROW(text = form.table->stringFromSelection());
    // The claimed row still gets its line: three empty fields, which leaves the two tabs between
    // them.
    EXPECT_TRUE(text.endsWith(QStringLiteral("\nCafé\tx\t1\n\t\t"))) << text.toStdString();
    // One line is logged for each cell that could not be read, and the row has three columns.
    EXPECT_EQ(log.lines().filter(QStringLiteral("reading the model failed")).size(), 3);

    // A model that lost rows without saying so: the selection still names them.
    form.model.phantomRows = 0;
    // The row is taken out of the storage without the signals a model should send, so the
    // selection still covers rows 0 to 3 while two rows are left. Rows 2 and 3 copy as empty
    // fields, and their 2 x 3 cells give the six log lines.
    form.model.rows.pop_back();
    log.clear();
    EXPECT_TRUE(form.table->stringFromSelection().endsWith(QStringLiteral("\n\t\t\n\t\t")));
    EXPECT_EQ(log.lines().filter(QStringLiteral("no cell at row")).size(), 6)
        << log.lines().join('\n').toStdString();
}

TEST(ZARNTableViewMends, ADelegateThatThrowsCountsAsNotImplemented)
{
    TestTableWindow form = payees();
    form.table->setCurrentIndex(form.model.index(0, 0));
    QSignalSpy activated(form.table, &QAbstractItemView::activated);
    // The thrown error has to end inside the key handling and work as if no answer had been given,
    // so that Qt sends activated as it does for a table whose delegate takes no interest.
    form.delegate.returnAnswer = []() -> std::optional<bool> { throw std::runtime_error("no account"); };
    TestLogCapture log;
    QTest::keyClick(form.table, Qt::Key_Return);
    EXPECT_EQ(activated.count(), 1) << "Qt's own handling runs";
    EXPECT_EQ(log.lines().filter(QStringLiteral("no account")).size(), 1);
}

TEST(ZARNTableViewLook, NewTablesTakeTheClassStyleAndTheColourComesFromTheUserDefaults)
{
    ZARNTableView::setDefaultHighlightStyle(84);
    ZARNTableView recent;
    // A table takes the class style when it is constructed, so recent keeps 84 after this line.
    // The setting is shared by the whole process and has to be put back, or tables in later tests
    // would start with 84.
    ZARNTableView::setDefaultHighlightStyle(ZARNTableView::initialDefaultHighlightStyle);
    EXPECT_EQ(recent.highlightStyle(), 84u);
    EXPECT_EQ(ZARNTableView().highlightStyle(), 81u);

    // A value left from elsewhere would make the first check fail, so the key is removed before
    // the test as well as after it. A missing key gives no colour at all, not a default one.
    QVUserDefaults::removeObject(QStringLiteral("tableHighlightColor"));
    EXPECT_FALSE(ZARNTableView::highlightColorFromUserDefaults().has_value());
    // The stored form is four numbers joined by commas, read in order into the four parts of the
    // colour.
    QVUserDefaults::setObject(QStringLiteral("tableHighlightColor"), QStringLiteral("0.2,0.4,0.6,1"));
    EXPECT_EQ(ZARNTableView::highlightColorFromUserDefaults(), (QVRGBAColor{0.2, 0.4, 0.6, 1.0}));
    QVUserDefaults::removeObject(QStringLiteral("tableHighlightColor"));
}

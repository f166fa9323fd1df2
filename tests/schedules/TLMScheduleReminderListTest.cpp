/*
 * Checks how the reminder sheet's list looks and reacts to the mouse and the editor, apart from
 * what a commit writes. Every test opens the sheet through the shared fixture and then works on
 * the live table, so open() has to come before list(), sheet() or rows(). The rows are read as
 * strings such as "20261209+", a due day followed by a plus when the row is marked. Expected
 * colours, formatter and icon are taken from the same preferences, account and drawing helpers
 * that the application uses, so a changed preference does not break the tests.
 */
#include "ScheduleReminderFixture.h"

#include "model/currencies/TLMCurrency.h"
#include "model/preferences/TLMPreferences.h"
#include "schedules/TLMScheduleReminderTableModel.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyleOptionViewItem>

namespace {

using ReminderList = ScheduleReminderFixture;

// Looking the column up by identifier keeps the tests independent of the column order. An unknown
// identifier gives -1, which makes an invalid model index.
int columnOf(const char *identifier)
{
    return int(TLMScheduleReminderTableModel::columnIdentifiers().indexOf(QLatin1String(identifier)));
}

TEST_F(ReminderList, IsTheKitsTableWithTheGridRowColoursAndRowHeightsOfThePreferences)
{
    open();
    auto *table = qobject_cast<ZARNTableView *>(list());
    ASSERT_NE(table, nullptr);
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    EXPECT_TRUE(table->showGrid());
    // The grid colour is asked of the style in effect, with an option filled from this table,
    // because a style sheet can override what the palette says.
    QStyleOptionViewItem option;
    option.initFrom(table);
    // The style sheet keeps 8 bits a channel.
    EXPECT_EQ(QRgb(table->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, table)),
              ZARNNSColorAdditions::colorWithRGBAColor(preferences.entryListsGridColor()).rgba());
    EXPECT_TRUE(table->alternatingRowColors());
    QList<QColor> rowColors;
    for (const QVRGBAColor &color : preferences.alternatingRowColors())
        rowColors << ZARNNSColorAdditions::colorWithRGBAColor(color);
    // Compares the whole list, so the number of colours and their order count too.
    EXPECT_EQ(table->alternatingRowBackgroundColors(), rowColors);
    EXPECT_FALSE(table->isCornerButtonEnabled());
    // Without this, two heights of zero would pass as equal.
    ASSERT_GT(window->reminderRowHeight(), 0);
    EXPECT_EQ(table->rowHeight(0), window->reminderRowHeight());
}

// Row 1 is 9 December, which starts out marked. A click one pixel inside the cell's left edge
// changes nothing, while a click in the middle turns the mark off, and a second one turns it on
// again.
TEST_F(ReminderList, AClickOnACommitBoxTurnsItsRowsMarkAndTheBalance)
{
    open();
    // A function instead of a stored text, since the label has to be read anew after every click.
    const auto balance = [this] { return control<QLabel>("scheduleReminderSheet_Balance_Field")->text(); };
    const QString before = balance();
    // The box sits in the middle of its cell; the cell's edge is not the box.
    const QRect cell = list()->visualRect(list()->model()->index(1, columnOf("commit")));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 1, cell.center().y()));
    EXPECT_EQ(rows(), (QStringList{"20261208+", "20261209+", "20261210+", "20261211", "20261212"}));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(rows(), (QStringList{"20261208+", "20261209", "20261210+", "20261211", "20261212"}));
    // An unmarked row no longer counts towards the balance; marking it again must bring back
    // exactly the earlier text.
    EXPECT_NE(balance(), before);
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(rows().value(1), QStringLiteral("20261209+"));
    EXPECT_EQ(balance(), before);
}

TEST_F(ReminderList, TheAmountIsEditedThroughTheAmountEditorWithTheAccountsCurrency)
{
    open();
    sheet()->show();
    // The sheet is shown and the list focused first, so that the cell is edited under the same
    // conditions as for a user.
    list()->setFocus();
    const QModelIndex amount = list()->model()->index(0, columnOf("amount"));
    list()->setCurrentIndex(amount);
    list()->edit(amount);
    // The editor exists only while the cell is being edited, and it is found as a line edit
    // somewhere below the list.
    auto *field = list()->findChild<QLineEdit *>();
    ASSERT_NE(field, nullptr);
    const auto *formatter =
        dynamic_cast<const TLMAmountFieldFormatter *>(sheet()->amountFieldEditor()->formatterForField(field));
    ASSERT_NE(formatter, nullptr);
    // Compares addresses: the editor must use the currency's own formatter object, not another one
    // that happens to be set up alike.
    EXPECT_EQ(&formatter->amountFormatter(), checking->currency()->formatter().get());
}

} // namespace

namespace {

// The expected picture is composed here with the same scaling helper, then compared pixel by pixel
// with what the sheet returns.
TEST_F(ReminderList, TheSkipQuestionShowsTheAccountsIconWithTheRemovalBadge)
{
    QImage red(128, 128, QImage::Format_ARGB32);
    red.fill(Qt::red);
    checking->setHighResolutionIcon(TLMAccountIconAdditions::iconDataWithImage(red));
    open();
    const QImage badge = ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_remove")).value(0);
    const QImage expected = TLMScaledImageInRect(
        TLMAccountIconAdditions::imageWithIconData(checking->highResolutionIcon()), badge);
    // Two null images compare equal, so a missing badge or icon could otherwise slip through the
    // comparison below.
    ASSERT_FALSE(expected.isNull());
    const QImage icon = sheet()->skipQuestionIcon({0, 1}).toImage();
    // QImage treats images of different formats as different, so both are brought to one format
    // first.
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(icon.size(), badge.size()) << "the badge is drawn over the icon, not alone";
}

} // namespace

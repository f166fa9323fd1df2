// Completion of an editable combo box: typed letters kept, the list's spelling at the end of
// editing, data-source answers, and scrolling the list to the named item.

#include "widgets/comboboxes/ZARNComboBoxCell.h"

#include "support/TestEventLoop.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Answers from `items` at every call, so a test can change the list or the proposal without
// installing the source again.
class CellListSource : public ZARNComboBoxCellDataSource
{
public:
    QStringList items;
    // Three states: nullopt leaves completion to the items, a null string is the answer that there
    // is no completion, and a text is used if it begins with the typed letters.
    std::optional<QString> proposal;
    std::optional<qint64> numberOfItemsInComboBoxCell(ZARNComboBoxCell *) override { return items.size(); }
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(ZARNComboBoxCell *, qint64 index) override
    {
        return items.at(index);
    }
    std::optional<QString> comboBoxCellCompletedString(ZARNComboBoxCell *, const QString &) override
    {
        return proposal;
    }
    std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(ZARNComboBoxCell *,
                                                                 const QString &value) override
    {
        // An exact, case-sensitive match; -1 when no item has this spelling.
        return items.indexOf(value);
    }
};

// Completion only, the list answering nothing about items.
class SilentSource : public ZARNComboBoxCellDataSource
{
};

} // namespace

TEST(ZARNComboBoxCell, TypingCompletesAndEditingEndsInTheListsSpelling)
{
    QWidget window;
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Cash"), QStringLiteral("Checking")});
    // A plain QComboBox has no line edit until it becomes editable, which the cell's constructor
    // brings about; lineEdit() is usable only from here on.
    auto *cell = new ZARNComboBoxCell(combo);
    window.show();
    QApplication::setActiveWindow(&window);
    // The first item added became the current one, so the edit would otherwise start with "Cash".
    combo->lineEdit()->clear();
    combo->setFocus();

    QTest::keyClicks(combo->lineEdit(), QStringLiteral("che"));
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("checking")) << "the typed part kept";
    // The 3 typed letters stay as typed; the other 5 of "Checking" are selected, so the next key
    // replaces them.
    EXPECT_EQ(combo->lineEdit()->selectedText(), QStringLiteral("cking"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("che")) << "deleting does not complete again";

    combo->lineEdit()->setText(QStringLiteral("CHECKING"));
    cell->endEditing();
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Checking"));
    // Shares only "Che" with an item: ending the edit respells whole matches and does not complete
    // a beginning.
    combo->lineEdit()->setText(QStringLiteral("Chequing"));
    cell->endEditing();
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("Chequing"));
    EXPECT_TRUE(cell->completedString(QStringLiteral("x")).isNull());
}

TEST(ZARNComboBoxCell, DataSourceAnswers)
{
    QComboBox combo;
    ZARNComboBoxCell cell(&combo);
    CellListSource source;
    source.items = {QStringLiteral("Cash"), QStringLiteral("Checking")};
    cell.setDataSource(&source);

    // The expected text is the typed letters plus the rest of the completion: "che" and "Chequing"
    // give "che" + "quing".
    const struct
    {
        const char *name;
        std::optional<QString> proposal;
        const char *typed;
        QString expected;
    } cases[] = {
        {"from the items", std::nullopt, "che", QStringLiteral("checking")},
        {"the source's own completion", QStringLiteral("Chequing"), "che", QStringLiteral("chequing")},
        {"a completion not beginning with the text", QStringLiteral("Savings"), "che", QString()},
        {"no completion", QString(), "che", QString()},
    };
    for (const auto &c : cases) {
        source.proposal = c.proposal;
        EXPECT_EQ(cell.completedString(QString::fromLatin1(c.typed)), c.expected) << c.name;
    }

    // The last case left a null proposal behind, which would answer that nothing completes.
    source.proposal = QStringLiteral("Checking");
    combo.lineEdit()->setText(QStringLiteral("checking"));
    cell.endEditing();
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("Checking"));

    SilentSource silent;
    cell.setDataSource(&silent);
    EXPECT_TRUE(cell.completedString(QStringLiteral("c")).isNull())
        << "a source without items completes nothing";
}

TEST(ZARNComboBoxCell, SettingTheTextScrollsItsItemToTheTop)
{
    QComboBox combo;
    for (int item = 0; item < 100; ++item)
        combo.addItem(QStringLiteral("Item %1").arg(item));
    ZARNComboBoxCell cell(&combo);
    CellListSource source;
    for (int item = 0; item < 100; ++item)
        source.items.append(QStringLiteral("Item %1").arg(item));
    cell.setDataSource(&source);
    // Too low for 100 rows, so row 60 shows only after scrolling, and enough rows follow it for it
    // to reach the top.
    combo.view()->resize(200, 100);
    cell.setStringValue(QStringLiteral("Item 60"));
    EXPECT_EQ(combo.lineEdit()->text(), QStringLiteral("Item 60"));
    EXPECT_EQ(combo.view()->indexAt(QPoint(5, 1)).row(), 60);

    // The current item is set first because that rewrites the text; row 0 then differs from the
    // text's row 40, so the check below tells which of them the list follows.
    combo.setCurrentIndex(0);
    combo.lineEdit()->setText(QStringLiteral("Item 40"));
    combo.show();
    // Near the right edge lies the arrow; a click in the edit field would only place the cursor.
    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(combo.width() - 5, combo.height() / 2));
    ASSERT_TRUE(TestSpinEventLoop(1000, [&] { return combo.view()->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(combo.view()->indexAt(QPoint(5, 1)).row(), 40) << "opening the list scrolls to the text's item";
    combo.hidePopup();
}

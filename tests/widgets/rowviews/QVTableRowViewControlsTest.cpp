// The text field and combo box of view-based table rows, driven in a shown table: their text in a
// selected row and its exact return, the end of their editing handed to the table, and the combo
// box's press that selects its row and opens the list from the margin.

#include "widgets/rowviews/QVTableRowView.h"
#include "widgets/rowviews/QVTableRowViewComboBox.h"
#include "widgets/rowviews/QVTableRowViewTextField.h"
#include "widgets/text/QVTextFieldFormatter.h"
#include "widgets/tables/ZARNTableViewDelegateProxy.h"
#include "widgets/tables/ZARNTableViewRowViewSource.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two lists run in parallel: entry n of each belongs to table row n, and the tests compare the
// controls with them again later.
const QStringList memos = {QStringLiteral("Household supplies"), QStringLiteral("Weekly groceries"),
                           QStringLiteral("Garden centre")};
const QStringList categories = {QStringLiteral("Household"), QStringLiteral("Food"),
                                QStringLiteral("Garden")};

// Cells of the "memo" column are row text fields, of the "category" column row combo boxes.
struct ControlsDelegate : ZARNTableViewDelegate, ZARNTableViewViewSource, ZARNTableViewRowViewSource
{
    // Each control is named after its column and row, such as "memo1", which is how the tests find
    // it. It is created without a parent, so the lookup works only once the table has taken it
    // into the window.
    QWidget *tableViewViewForTableColumn(ZARNTableView *, const ZARNTableColumn &column, qint64 row) override
    {
        if (column.identifier == QLatin1String("memo")) {
            auto *field = new QVTableRowViewTextField;
            field->setObjectName(QStringLiteral("memo%1").arg(row));
            field->setAccessibleName(QStringLiteral("Memo"));
            // QList::value answers a row outside the list with an empty string instead of
            // asserting.
            field->setText(memos.value(int(row)));
            return field;
        }
        if (column.identifier == QLatin1String("category")) {
            auto *box = new QVTableRowViewComboBox;
            box->setObjectName(QStringLiteral("category%1").arg(row));
            box->setAccessibleName(QStringLiteral("Category"));
            box->cell()->setObjectValues(categories);
            box->setText(categories.value(int(row)));
            return box;
        }
        // The amount column gets no control of its own; its items in the model carry the text "1".
        return nullptr;
    }
    QVTableRowView *tableViewRowViewForRow(ZARNTableView *, qint64) override
    {
        auto *rowView = new QVTableRowView;
        // The grey is chosen to be neither kind of ink: it is not pure white, and its lightness of
        // 225 is far above the limit of 90 for dark. An unselected row can therefore be expected
        // to have no white pixels at all.
        rowView->setBackgroundColor(QColor(225, 225, 225));
        return rowView;
    }
};

struct ControlsTable
{
    QStandardItemModel model;
    ControlsDelegate delegate;
    QWidget window;
    // The window owns the table. Members are destroyed in reverse order, so the window and its
    // table go first, while the model and delegate they use still exist.
    ZARNViewBasedTableView *table = new ZARNViewBasedTableView(&window);

    ControlsTable()
    {
        // The columns must exist before their headers are set, since QStandardItemModel refuses
        // header data for a column it does not have.
        model.setColumnCount(3);
        const char *identifiers[] = {"memo", "category", "amount"};
        for (int column = 0; column < 3; ++column)
            model.setHeaderData(column, Qt::Horizontal, QString::fromLatin1(identifiers[column]),
                                ZARNTableColumn::identifierRole);
        for (int row = 0; row < 3; ++row)
            model.appendRow({new QStandardItem, new QStandardItem, new QStandardItem(QStringLiteral("1"))});
        table->setObjectName(QStringLiteral("splits"));
        table->setAccessibleName(QStringLiteral("Splits"));
        // The column identifiers are in the model and the delegate is set before the table
        // receives the model, so everything needed to make the controls is ready when the rows
        // arrive.
        table->setDelegate(&delegate);
        table->setModel(&model);
        table->setColumnWidth(0, 200);
        table->setColumnWidth(1, 140);
        table->setColumnWidth(2, 80);
        table->verticalHeader()->hide();
        table->verticalHeader()->setDefaultSectionSize(26);
        table->setGeometry(0, 0, 440, 150);
        window.resize(440, 150);
        window.show();
        QApplication::setActiveWindow(&window);
        // The tests send keys and read the focus widget, which needs an active window. EXPECT is
        // used because a constructor cannot contain googletest's ASSERT macros.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The search goes through all levels below the window and gives nullptr if no child has both
    // the name and the type. Asking for QLineEdit finds text fields and combo boxes alike.
    template <typename T> T *control(const QString &name) const { return window.findChild<T *>(name); }
    QVTableRowViewTextField *memo(int row) const
    {
        return control<QVTableRowViewTextField>(QStringLiteral("memo%1").arg(row));
    }
    QVTableRowViewComboBox *category(int row) const
    {
        return control<QVTableRowViewComboBox>(QStringLiteral("category%1").arg(row));
    }
    QList<int> selectedRows() const
    {
        QList<int> rows;
        // The selection model lists only rows selected across all their columns, so a single
        // selected cell would not count as a selected row.
        for (const QModelIndex &index : table->selectionModel()->selectedRows())
            rows.append(index.row());
        return rows;
    }
};

// The ink of a control as painted in its row, white or dark: how much, how wide it spreads, and how
// much of it has a dark shadow right under it.
struct Ink
{
    int pixels = 0;
    // The width is in widget units, while the two counts are in pixels of the grabbed image and
    // grow with the screen's scale.
    int width = 0;
    int shadowed = 0;
};

bool isWhite(const QColor &color)
{
    // Only exact white counts, so the blended edges of smoothed text are left out.
    return color == QColor(Qt::white);
}

bool isDark(const QColor &color)
{
    return color.lightness() < 90;
}

Ink ink(const ControlsTable &form, QWidget *control, bool (*isInk)(const QColor &))
{
    // The whole viewport is grabbed instead of the control alone, so that the picture includes
    // what the row paints behind the control.
    const QImage row = form.table->viewport()->grab().toImage();
    const QRect area(control->mapTo(form.table->viewport(), QPoint(0, 0)), control->size());
    // The grabbed image has device pixels. At a ratio of 2, a control whose top is at 26 starts at
    // image row 52.
    const double scale = row.devicePixelRatio();
    Ink found;
    int left = INT_MAX, right = -1;
    // QRect's bottom() is the last row inside, hence the + 1. The final - 1 leaves one row for the
    // look at y + 1: a control 26 high at the top, at scale 1, is scanned from row 0 to 24.
    for (int y = int(area.top() * scale); y < int((area.bottom() + 1) * scale) - 1; ++y)
        for (int x = int(area.left() * scale); x < int((area.right() + 1) * scale); ++x) {
            if (!isInk(row.pixelColor(x, y)))
                continue;
            ++found.pixels;
            left = std::min(left, x);
            right = std::max(right, x);
            found.shadowed += isDark(row.pixelColor(x, y + 1));
        }
    // Without ink, right is still -1 and the width is 0; the starting values never enter the
    // subtraction.
    found.width = right < 0 ? 0 : int((right - left + 1) / scale);
    return found;
}

// Selects a row without making it current, which would give the focus to its field.
void selectRowOnly(ControlsTable &form, int row)
{
    form.table->selectionModel()->select(form.model.index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

TEST(QVTableRowViewControls, SelectedRowTextIsWhiteBoldAndShadowedThenExactlyBack)
{
    ControlsTable form;
    const QList<QLineEdit *> controls = {form.memo(1), form.category(1)};
    QMap<QLineEdit *, int> plainWidths;
    for (QLineEdit *control : controls) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ink(form, control, isWhite).pixels, 0) << control->objectName().toStdString();
        // The plain width is kept for two comparisons: the bold text must be wider than it, and
        // the text after deselection must match it exactly.
        plainWidths[control] = ink(form, control, isDark).width;
    }

    selectRowOnly(form, 1);
    // The picture is for looking at only. It is saved when the variable names a folder, and no
    // check depends on it.
    if (const QByteArray folder = qgetenv("TALLOMIR_TEST_PICTURES"); !folder.isEmpty())
        form.table->grab().save(QString::fromLocal8Bit(folder) + "/selectedcontrols.png");
    for (QLineEdit *control : controls) {
        const std::string name = control->objectName().toStdString();
        const Ink white = ink(form, control, isWhite);
        EXPECT_GT(white.width, plainWidths[control]) << name << ": bold, wider than the plain text";
        EXPECT_GT(white.shadowed, 0) << name << ": a dark shadow under the white text";
        // The list holds QLineEdit pointers, and the cell interface is another base of the same
        // objects, so it takes a dynamic_cast to reach it.
        const auto *cell = dynamic_cast<QVTableRowViewCell *>(control);
        // The white, bold and shadowed look exists only in the painting. The cell still reports
        // its plain text and background style 0 while its row is selected.
        EXPECT_EQ(cell->cellText(), (QVTableRowViewCellText{control->text(), {}})) << name;
        EXPECT_EQ(cell->backgroundStyle(), 0) << name;
    }
    EXPECT_EQ(form.memo(1)->text(), memos[1]);
    EXPECT_EQ(form.category(1)->text(), categories[1]);

    form.table->clearSelection();
    for (QLineEdit *control : controls) {
        EXPECT_EQ(ink(form, control, isWhite).pixels, 0) << control->objectName().toStdString();
        EXPECT_EQ(ink(form, control, isDark).width, plainWidths[control]) << "drawn as it was";
    }

    // A background style other than the normal one decorates outside a selected row too, and stays.
    form.category(2)->setBackgroundStyle(1);
    EXPECT_GT(ink(form, form.category(2), isWhite).pixels, 0);
    EXPECT_EQ(form.category(2)->backgroundStyle(), 1);
}

TEST(QVTableRowViewControls, EditingEndsThroughTheTable)
{
    ControlsTable form;
    struct Case
    {
        const char *name;
        QString from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString to;
        int selectedRow;
        bool listOpen = false;
    };
    // All cases run in one table, one after the other, so focus, selection and typed text carry
    // over from case to case. Each one therefore sets the focus itself before it types.
    const Case cases[] = {
        {"Return in a field moves down the column", "memo0", Qt::Key_Return, Qt::NoModifier, "memo1", 1},
        {"Return in the last row wraps to the top", "memo2", Qt::Key_Return, Qt::NoModifier, "memo0", 0},
        {"Return in a combo box moves down", "category1", Qt::Key_Return, Qt::NoModifier, "category2", 2},
        {"Tab moves right", "memo1", Qt::Key_Tab, Qt::NoModifier, "category1", 1},
        {"Backtab moves left", "category0", Qt::Key_Tab, Qt::ShiftModifier, "memo0", 0},
        {"Return with the list open stays in the box", "category0", Qt::Key_Return, Qt::NoModifier,
         "category0", 0, true},
    };
    for (const Case &c : cases) {
        QLineEdit *from = form.control<QLineEdit>(c.from);
        ASSERT_NE(from, nullptr) << c.name;
        from->setFocus();
        QTest::keyClicks(from, QStringLiteral(" (edited)"));
        if (c.listOpen)
            QTest::keyClick(from, Qt::Key_F4);
        // category0 is the only box whose list a case opens, so it is checked in every round:
        // closed where no F4 was sent, open where it was.
        ASSERT_EQ(form.category(0)->isListShowing(), c.listOpen) << c.name;
        QTest::keyClick(from, c.key, c.modifiers);
        // With the list open, Return is used up by closing it. The focus then stays in category0
        // instead of moving down to category1.
        EXPECT_FALSE(form.category(0)->isListShowing()) << c.name;
        QWidget *focused = QApplication::focusWidget();
        // No widget may have the focus at all; the empty name then gives a readable failure
        // instead of a crash.
        EXPECT_EQ((focused ? focused->objectName() : QString()).toStdString(), c.to.toStdString()) << c.name;
        EXPECT_EQ(form.selectedRows(), QList<int>{c.selectedRow}) << c.name;
        // Only the ending is compared, because category0 is typed into by two of the cases.
        EXPECT_TRUE(from->text().endsWith(QStringLiteral(" (edited)"))) << c.name << ": the typing is kept";
    }
}

TEST(QVTableRowViewControls, EscapeRestoresTheValueAndGivesTheFocusToTheTable)
{
    ControlsTable form;
    const QStringList names = {QStringLiteral("memo1"), QStringLiteral("category1")};
    for (const QString &name : names) {
        QLineEdit *control = form.control<QLineEdit>(name);
        const QString before = control->text();
        control->setFocus();
        QTest::keyClicks(control, QStringLiteral("Rent"));
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_EQ(control->text(), before) << name.toStdString();
        // Unlike Return, Escape moves to no other field: the table itself has the focus
        // afterwards.
        EXPECT_EQ(QApplication::focusWidget(), form.table) << name.toStdString();

        // Editing again after Escape ends through the table as before.
        control->setFocus();
        QTest::keyClick(control, Qt::Key_Return);
        QWidget *focused = QApplication::focusWidget();
        // The expected control is one row down in the same column: memo1 leads to memo2, and
        // category1 to category2.
        EXPECT_EQ((focused ? focused->objectName() : QString()).toStdString(),
                  QString(name).replace(QLatin1Char('1'), QLatin1Char('2')).toStdString());
    }
}

TEST(QVTableRowViewControls, AComboBoxPressSelectsItsRowAloneAndTheMarginOpensTheList)
{
    struct Case
    {
        const char *name;
        bool inMargin;
        bool opens;
        bool focusedFirst; // the focus alone then selects nothing
    };
    const Case cases[] = {
        {"the empty margin opens the list", true, true, false},
        {"the text takes the press as text", false, false, false},
        {"a box with the focus selects its row again", true, true, true},
    };
    for (const Case &c : cases) {
        // A new table for each case keeps the selection, the focus and an open list from reaching
        // the next one.
        ControlsTable form;
        QVTableRowViewComboBox *box = form.category(2);
        if (c.focusedFirst)
            box->setFocus();
        // Row 0 is selected after the focus is given, so in the last case the box has the focus
        // while its row is not selected. No change of focus follows the press there, so the press
        // itself has to select row 2.
        selectRowOnly(form, 0);
        const QRect title = box->cell()->titleRectForBounds(box->rect());
        ASSERT_GT(title.top(), 1) << "the box has a margin above its text";
        // The margin point is 4 to the right of the text's left edge and 1 below the top of the
        // box. It is above the text only because title.top() was found to be greater than 1.
        const QPoint point = c.inMargin ? QPoint(title.left() + 4, 1) : title.center();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, point);
        // Row 0 must be gone from the selection: the press replaces it and does not add to it.
        EXPECT_EQ(form.selectedRows(), QList<int>{2}) << c.name;
        EXPECT_EQ(box->cell()->isListShowing(), c.opens) << c.name;
        // The list is closed while its box still exists, since the table is destroyed at the end
        // of this round.
        box->cell()->setListShowing(false);
    }
}

TEST(QVTableRowViewControls, TheTableEndsTheFieldsOwnEditingAndNothingElseDoes)
{
    // Both formatters do the same, so the checks compare their addresses. They are declared before
    // the tables and windows, and so outlive the fields that are given them.
    struct Shown : QVTextFieldFormatter
    {
        QString stringForObjectValue(const QVariant &value) const override { return value.toString(); }
    } shown, editing;

    ControlsTable form;
    form.table->setFocus(); // the window gave the first field the focus as it was shown
    QVTableRowViewTextField *field = form.memo(0);
    field->setFormatter(&shown);
    field->setEditingFormatter(&editing);
    // Receiving the focus is what puts the editing formatter in place. Had the field kept the
    // focus from the start, this call would change nothing and the switch would not happen.
    field->setFocus();
    ASSERT_EQ(field->formatter(), &editing);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->formatter(), &shown) << "the field's own end of editing ran once the table moved on";
    EXPECT_EQ(QApplication::focusWidget(), form.memo(1));

    // Outside a kit table nothing takes the end of editing: the field stays as it was while edited.
    QWidget window;
    auto *alone = new QVTableRowViewTextField(&window);
    alone->setAccessibleName(QStringLiteral("Memo"));
    auto *other = new QLineEdit(&window);
    other->setAccessibleName(QStringLiteral("Other"));
    other->move(0, 40);
    // Both formatters are set before the window is shown, because activating the window may
    // already give the field the focus.
    alone->setFormatter(&shown);
    alone->setEditingFormatter(&editing);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    alone->setFocus();
    QTest::keyClick(alone, Qt::Key_Return);
    other->setFocus();
    // Neither Return nor the loss of focus brought the display formatter back, so in the table
    // above it was the table that ended the editing.
    EXPECT_EQ(alone->formatter(), &editing);
}

// The completing combo box driven offscreen with real keys and clicks: completion that keeps the
// typed letters, deleting that never completes, choices with and without the typed letter case,
// disabled items, the list opening by itself and scrolling to the match, widening inside the
// screen, Escape inside a table row, clicks through a disabled box, and data sources that fail.

#include "widgets/comboboxes/QVComboBox.h"
#include "foundation/text/QVComboBoxCellAdditions.h"
#include "support/TestEventLoop.h"
#include "support/TestLogCapture.h"
#include "widgets/comboboxes/QVComboBoxListWindow.h"
#include "widgets/tables/ZARNTableView.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using QVComboBoxCellAdditions::disabledItemMark;

// A list kept by the test; each answer can be switched off.
class ComboBoxListSource : public QVComboBoxCellDataSource
{
public:
    QStringList items;
    // While false, the completion method gives no answer at all (nullopt), which differs from the
    // empty string it returns when no item matches.
    bool answersCompletion = false;
    bool answersLookup = true;
    // The index whose reading throws; -1 matches no item, so by default nothing fails.
    int throwingItem = -1;
    std::optional<qint64> numberOfItemsInComboBoxCell(QVComboBoxCell *) override { return items.size(); }
    std::optional<QVariant> comboBoxCellObjectValueForItemAtIndex(QVComboBoxCell *, qint64 index) override
    {
        if (index == throwingItem)
            throw std::out_of_range("no such payee");
        // The index has to be within the list, as at() does no recovery of its own.
        return items.at(index);
    }
    // The first item in list order wins, whatever its case: with Abc and abd, typing "ab" gives
    // "Abc". The item's own spelling is returned, so keeping the typed letters is left to the box.
    std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *, const QString &typed) override
    {
        if (!answersCompletion)
            return std::nullopt;
        for (const QString &item : items)
            if (item.startsWith(typed, Qt::CaseInsensitive))
                return item;
        return QString();
    }
    // Compares whole texts without regard to case, where completion compares only beginnings. A
    // result of -1 says that no item matches; nullopt says that the source does not answer
    // lookups.
    std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *,
                                                                 const QString &text) override
    {
        if (!answersLookup)
            return std::nullopt;
        for (qsizetype index = 0; index < items.size(); ++index)
            if (items[index].compare(text, Qt::CaseInsensitive) == 0)
                return index;
        return -1;
    }
};

class Delegate : public QVComboBoxCellDelegate
{
public:
    // Left unset, the delegate gives no opinion and the cell's own setting decides.
    std::optional<bool> popUp;
    std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QVComboBoxCell *) override { return popUp; }
};

// A window holding the box, shown, active and with the box focused.
struct ComboBoxForm
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVComboBox *box = nullptr;
    QLineEdit *other = nullptr;

    // Builds the window, fills the list and then waits for activation before giving the box the
    // focus, so tests can send keys at once. A data source or delegate should be declared before
    // the form, so that it outlives the cell that refers to it.
    explicit ComboBoxForm(const QStringList &items, QPoint at = {40, 40})
    {
        window->resize(400, 200);
        window->move(at);
        auto *made = new QVComboBox(window.get());
        made->setObjectName(QStringLiteral("payeeBox"));
        made->setGeometry(10, 10, 140, 24);
        made->cell()->setObjectValues(items);
        other = new QLineEdit(window.get());
        other->setObjectName(QStringLiteral("memoField"));
        other->setGeometry(10, 60, 140, 24);
        window->show();
        QApplication::setActiveWindow(window.get());
        // The fatal ASSERT macros return from the function and so cannot be used in a constructor;
        // this only records the failure.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        box = window->findChild<QVComboBox *>(QStringLiteral("payeeBox"));
        // Comes last because a widget really holds the keyboard focus only in an active window.
        box->setFocus();
    }
    // A list left open is a popup and would catch the keys that the next form sends, so it is
    // hidden before the window goes.
    ~ComboBoxForm()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
    }
    QVComboBoxCell *cell() const { return box->cell(); }
    // Keys go where the window system sends them: to the open list, which hands typing on.
    QWidget *keyTarget() const
    {
        QWidget *popup = QApplication::activePopupWidget();
        return popup ? popup : static_cast<QWidget *>(box);
    }
    // The target is looked up again for every character, because a letter may open the list and
    // the following ones must then go to it. Only Latin-1 text can be typed this way.
    void type(const QString &text) const
    {
        for (const QChar character : text)
            QTest::keyClick(keyTarget(), character.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        QTest::keyClick(keyTarget(), key, modifiers);
    }
    // Searched anew at each call. findChild() gives null when the box has no such child, so the
    // helpers built on this need a list that has been created.
    QListView *list() const { return box->findChild<QListView *>(QStringLiteral("comboBoxList")); }
    // The row under a point just inside the top left corner, which is the first one in view; -1 if
    // no row is there.
    int topRow() const { return list()->indexAt(QPoint(2, 2)).row(); }
    // Sends a real click to the middle of the row. The row must be scrolled into view, or its
    // centre lies outside the viewport.
    void clickRow(int row) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 0)).center());
    }
};

// Three padded digits keep the alphabetical and numerical order alike, and make index and number
// agree: index 50 is "Item 050", the first item to begin with "item 05".
QStringList numberedItems(int count)
{
    QStringList items;
    for (int item = 0; item < count; ++item)
        items.append(QStringLiteral("Item %1").arg(item, 3, 10, QLatin1Char('0')));
    return items;
}

} // namespace

TEST(QVComboBox, TypingCompletesKeepingTheTypedLetters)
{
    const QStringList items = {QStringLiteral("Abc"), QStringLiteral("abd")};
    const struct
    {
        const char *name;
        bool dataSource;
        bool sourceCompletes;
    } cases[] = {{"own items", false, false},
                 {"data source items", true, false},
                 {"data source completion", true, true}};
    for (const auto &c : cases) {
        // Declared before the form and therefore destroyed after it, as the cell is given its
        // address.
        ComboBoxListSource source;
        source.items = items;
        ComboBoxForm form(items);
        source.answersCompletion = c.sourceCompletes;
        if (c.dataSource) {
            form.cell()->setDataSource(&source);
            form.cell()->setUsesDataSource(true);
        }
        // The "a" becomes "abc" with "bc" selected; the "b" replaces that selection and completes
        // to "abc" again, now with only "c" selected. The capital A of the item is not taken over.
        form.type(QStringLiteral("ab"));
        EXPECT_EQ(form.box->text(), QStringLiteral("abc")) << c.name;
        EXPECT_EQ(form.box->selectedText(), QStringLiteral("c")) << c.name;
    }
}

TEST(QVComboBox, ACompletionThatDoesNotBeginWithTheTypingIsIgnored)
{
    // Offers the same text for any typing. As "Zebra" does not begin with "ab", there is no tail
    // to append and the typed text must stand.
    class Elsewhere : public ComboBoxListSource
    {
    public:
        std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *, const QString &) override
        {
            return QStringLiteral("Zebra");
        }
    } source;
    source.items = {QStringLiteral("Abc")};
    ComboBoxForm form(source.items);
    form.cell()->setDataSource(&source);
    form.cell()->setUsesDataSource(true);
    form.type(QStringLiteral("ab"));
    EXPECT_EQ(form.box->text(), QStringLiteral("ab"));
}

TEST(QVComboBox, DeletingNeitherCompletesNorOpensTheList)
{
    // The selection start doubles as the cursor position when the selection length is 0. In "ab
    // cx" with the cursor at 5, deleting a word backward removes "cx" and leaves "ab " with its
    // space.
    const struct
    {
        const char *name;
        const char *text;
        int selectionStart;
        int selectionLength;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *left;
    } cases[] = {
        {"Backspace", "abx", 3, 0, Qt::Key_Backspace, Qt::NoModifier, "ab"},
        {"Delete", "abx", 2, 0, Qt::Key_Delete, Qt::NoModifier, "ab"},
        {"delete word backward", "ab cx", 5, 0, Qt::Key_Backspace, Qt::ControlModifier, "ab "},
        {"delete word forward", "ab xyz", 3, 0, Qt::Key_Delete, Qt::ControlModifier, "ab "},
        {"delete to end of line", "ab xyz", 3, 0, Qt::Key_K, Qt::ControlModifier, "ab "},
        {"cut", "ab xyz", 3, 3, Qt::Key_X, Qt::ControlModifier, "ab "},
    };
    for (const auto &c : cases) {
        ComboBoxForm form({QStringLiteral("Abc"), QStringLiteral("ab cd")});
        // Automatic opening is on, and the text left over begins an item ("ab" begins "Abc"). A
        // deletion treated as typing would therefore both complete and open the list.
        form.cell()->setAutomaticallyPopsUp(true);
        form.box->setText(QString::fromLatin1(c.text));
        form.box->setSelection(c.selectionStart, c.selectionLength);
        if (c.selectionLength == 0)
            form.box->setCursorPosition(c.selectionStart);
        form.press(c.key, c.modifiers);
        EXPECT_EQ(form.box->text(), QString::fromLatin1(c.left)) << c.name;
        EXPECT_FALSE(form.cell()->isListShowing()) << c.name;
    }

    ComboBoxForm form({QStringLiteral("Abc")});
    form.cell()->setAutomaticallyPopsUp(true);
    form.box->setText(QStringLiteral("abx"));
    form.box->setSelection(2, 1);
    // Calls the command directly, so it passes through no key handling; deletion has to be
    // recognised here too.
    form.box->cut();
    EXPECT_EQ(form.box->text(), QStringLiteral("ab")) << "the cut command";
    EXPECT_FALSE(form.cell()->isListShowing());
}

TEST(QVComboBox, ChoosingKeepsTheTypedCaseOnlyWhileTyping)
{
    const QStringList items = {QStringLiteral("Groceries"), QStringLiteral("Rent")};
    {
        ComboBoxForm form(items);
        // Completes to "groceries", with the typed small g.
        form.type(QStringLiteral("gro"));
        form.press(Qt::Key_Down);
        EXPECT_EQ(form.box->text(), QStringLiteral("groceries")) << "arrow keys keep the typing";
        EXPECT_TRUE(form.box->hasFocus());
    }
    {
        ComboBoxForm form(items);
        form.type(QStringLiteral("gro"));
        form.press(Qt::Key_F4);
        ASSERT_TRUE(form.cell()->isListShowing());
        // With the list open the arrow key goes to the list, yet the typed case is still kept; the
        // spelling changes only when Return confirms the choice.
        form.press(Qt::Key_Down);
        EXPECT_EQ(form.box->text(), QStringLiteral("groceries"));
        form.press(Qt::Key_Return);
        EXPECT_EQ(form.box->text(), QStringLiteral("Groceries")) << "Return takes the item's spelling";
        EXPECT_EQ(form.box->selectedText(), QStringLiteral("Groceries"));
        EXPECT_FALSE(form.cell()->isListShowing());
    }
    {
        ComboBoxForm form(items);
        // Counts confirmed choices; one click must report exactly one.
        QSignalSpy activated(form.cell(), &QVComboBoxCell::activated);
        form.type(QStringLiteral("gro"));
        form.press(Qt::Key_F4);
        form.clickRow(0);
        EXPECT_EQ(form.box->text(), QStringLiteral("Groceries")) << "a click in the list";
        EXPECT_EQ(form.box->selectedText(), QStringLiteral("Groceries"));
        EXPECT_EQ(activated.count(), 1);
        EXPECT_FALSE(form.cell()->isListShowing());
    }
    // Nothing is typed here. Losing the focus is what finds the item, without regard to case, and
    // takes its spelling.
    for (const char *typed : {"groceries", "GROCERIES"}) {
        ComboBoxForm form(items);
        form.box->setText(QString::fromLatin1(typed));
        form.other->setFocus();
        EXPECT_EQ(form.box->text(), QStringLiteral("Groceries")) << typed;
    }
}

TEST(QVComboBox, DisabledItemsAreNeverChosenNorBold)
{
    // The mark at the end of an item's text is what makes that item disabled.
    const QString header = QStringLiteral("Recent") + disabledItemMark;
    ComboBoxForm form({header, QStringLiteral("Rent"), QStringLiteral("Repairs")});
    QSignalSpy activated(form.cell(), &QVComboBoxCell::activated);
    form.press(Qt::Key_F4);
    ASSERT_TRUE(form.cell()->isListShowing());
    EXPECT_EQ(form.list()->model()->flags(form.list()->model()->index(0, 0)), Qt::NoItemFlags);

    // Nothing is selected yet and row 0 is the header, so the first Down lands on row 1.
    form.press(Qt::Key_Down);
    EXPECT_EQ(form.cell()->indexOfSelectedItem(), 1) << "Down skips the header";
    form.press(Qt::Key_Up);
    EXPECT_EQ(form.cell()->indexOfSelectedItem(), 1) << "Up does not reach it";
    // Home would normally go to row 0; it stops at the first row that can be chosen.
    form.press(Qt::Key_Home);
    EXPECT_EQ(form.cell()->indexOfSelectedItem(), 1);

    form.clickRow(0);
    EXPECT_EQ(form.box->text(), QStringLiteral("Rent")) << "a click on the header chooses nothing";
    // Still none, even after the arrow keys: moving through the list changes the text but does not
    // confirm a choice.
    EXPECT_EQ(activated.count(), 0);
    EXPECT_TRUE(form.cell()->isListShowing());

    // The highlight is drawn bold in the enabled rows that hold it, never in the header.
    const QImage plain = form.list()->viewport()->grab().toImage();
    // The header "Recent" contains "re" as well, so its pixels would change if disabled rows were
    // highlighted.
    form.cell()->setSubstringToHighlight(QStringLiteral("re"));
    const QImage highlighted = form.list()->viewport()->grab().toImage();
    const QRect headerRow = form.list()->visualRect(form.list()->model()->index(0, 0));
    // The last row, "Repairs", is enabled and holds the text, so it has to look different in the
    // second picture.
    const QRect lastRow = form.list()->visualRect(form.list()->model()->index(2, 0));
    EXPECT_EQ(plain.copy(headerRow), highlighted.copy(headerRow));
    EXPECT_NE(plain.copy(lastRow), highlighted.copy(lastRow));
}

TEST(QVComboBox, TheListWidensToItsWidestItemAndStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString wide = QStringLiteral("A payee with a very long name indeed, longer than the box");
    {
        ComboBoxForm form({QStringLiteral("Short"), wide});
        form.press(Qt::Key_F4);
        QVComboBoxListWindow *window = form.cell()->listWindow();
        EXPECT_GT(window->width(), form.box->width());
        // The viewport, which excludes the frame, has to hold the whole text in the list's own
        // font.
        EXPECT_GE(form.list()->viewport()->width(), form.list()->fontMetrics().horizontalAdvance(wide));
    }
    {
        // Indented items widen the list by the deepest indentation.
        class Indenting : public ComboBoxListSource
        {
        public:
            std::optional<qint64> comboBoxCellIndentationForItemAtIndex(QVComboBoxCell *,
                                                                        qint64 index) override
            {
                // Only the long item is indented, so the widest row is also the deepest and the
                // list must grow by exactly 40.
                return index == 1 ? 40 : 0;
            }
        } indenting;
        indenting.items = {QStringLiteral("Short"), wide};
        // The same items without indentation, read through a data source too, so that indentation
        // is the only difference between the two widths.
        ComboBoxListSource flat;
        flat.items = indenting.items;
        ComboBoxForm form(flat.items);
        form.cell()->setDataSource(&flat);
        form.cell()->setUsesDataSource(true);
        form.press(Qt::Key_F4);
        const int flatWidth = form.cell()->listWindow()->width();
        // The list is closed before the source changes, so that F4 opens it anew and its width is
        // worked out again.
        form.press(Qt::Key_Escape);
        form.cell()->setDataSource(&indenting);
        form.press(Qt::Key_F4);
        EXPECT_EQ(form.cell()->listWindow()->width(), flatWidth + 40);
    }
    // The window starts 200 points before the screen's right edge, so a list beginning at the box
    // and wide enough for the long item would run past that edge.
    ComboBoxForm form({QStringLiteral("Short"), wide}, QPoint(screen.right() - 200, 40));
    form.press(Qt::Key_F4);
    QVComboBoxListWindow *window = form.cell()->listWindow();
    // QRect::right() is the last point inside a rectangle on both sides of the comparison, so
    // equality means that the list ends flush with the screen.
    EXPECT_EQ(window->geometry().right(), screen.right()) << "moved left to end at the screen's edge";
    EXPECT_LT(window->x(), form.box->mapToGlobal(QPoint(0, 0)).x());
    // Two rows plus the frame at top and bottom; widening and moving leave the height alone.
    EXPECT_EQ(window->height(), 2 * window->rowHeight() + 2 * window->frameWidth()) << "height unchanged";
}

TEST(QVComboBox, TypingOpensTheListOnlyWhenAllowedAndScrollsToTheMatch)
{
    // Without a delegate answer the cell's own setting decides. With the setting on, the delegate
    // can still refuse.
    const struct
    {
        const char *name;
        bool popsUp;
        std::optional<bool> delegateAnswer;
        bool opens;
    } cases[] = {
        {"off", false, std::nullopt, false},
        {"on", true, std::nullopt, true},
        {"delegate refuses", true, false, false},
        {"delegate agrees", true, true, true},
    };
    for (const auto &c : cases) {
        ComboBoxListSource source;
        source.items = numberedItems(100);
        source.answersCompletion = true;
        Delegate delegate;
        ComboBoxForm form(numberedItems(100));
        delegate.popUp = c.delegateAnswer;
        form.cell()->setDataSource(&source);
        form.cell()->setUsesDataSource(true);
        form.cell()->setDelegate(&delegate);
        form.cell()->setAutomaticallyPopsUp(c.popsUp);
        // Completes to "item 050", of which only the last "0" was not typed. The match has index
        // 50, so with one item shown above it the top row is 49.
        form.type(QStringLiteral("item 05"));
        EXPECT_EQ(form.cell()->isListShowing(), c.opens) << c.name;
        EXPECT_EQ(form.box->text(), QStringLiteral("item 050")) << c.name;
        EXPECT_EQ(form.box->selectedText(), QStringLiteral("0"))
            << c.name << ": the completed tail stays selected";
        if (c.opens)
            EXPECT_EQ(form.topRow(), 49) << c.name << ": one item above the match";
    }
}

// While typing, the text is looked up in the source to find the row to scroll to, and is shortened
// when nothing matches. This source undoes each shortening, so the search has to notice that it
// makes no progress.
TEST(QVComboBox, TheTypingLookupEndsWhenShorteningNoLongerShortens)
{
    // Every prefix completes to a longer text that is never found.
    class Runaway : public ComboBoxListSource
    {
    public:
        int lookups = 0;
        std::optional<QString> comboBoxCellCompletedString(QVComboBoxCell *, const QString &typed) override
        {
            // "abc" becomes "abczz", and any shorter beginning grows again in the same way.
            return typed + QStringLiteral("zz");
        }
        std::optional<qint64> comboBoxCellIndexOfItemWithStringValue(QVComboBoxCell *,
                                                                     const QString &) override
        {
            // After 1000 failed lookups it claims a match, so that an endless search stops and
            // fails the count below instead of hanging the test.
            return ++lookups > 1000 ? 0 : -1;
        }
    } source;
    source.items = numberedItems(30);
    ComboBoxForm form(source.items);
    form.cell()->setDataSource(&source);
    form.cell()->setUsesDataSource(true);
    form.cell()->setAutomaticallyPopsUp(true);
    form.box->setText(QStringLiteral("ab"));
    // Setting the text may already have caused lookups; only those of the next key are to count.
    source.lookups = 0;
    form.type(QStringLiteral("c"));
    EXPECT_LT(source.lookups, 10);
    // Nothing was found, so the list stays at its beginning.
    EXPECT_EQ(form.topRow(), 0);
}

TEST(QVComboBox, AFailingDataSourceLeavesTheListUsable)
{
    ComboBoxListSource source;
    source.items = {QStringLiteral("Gas"), QStringLiteral("Groceries"), QStringLiteral("Rent")};
    // Reading "Groceries" will throw; the items on either side of it stay readable.
    source.throwingItem = 1;
    ComboBoxForm form(source.items);
    form.cell()->setDataSource(&source);
    form.cell()->setUsesDataSource(true);
    // Capturing starts before the list opens, so the first failed read is included.
    TestLogCapture log;
    form.press(Qt::Key_F4);
    form.press(Qt::Key_Down);
    // The first Down reaches row 0 and the second passes over row 1 to row 2.
    form.press(Qt::Key_Down);
    EXPECT_EQ(form.cell()->indexOfSelectedItem(), 2) << "the item that cannot be read is passed over";
    // However often the list reads the item, the failure is logged once. The space after the 1
    // keeps other numbers that begin with 1 from matching.
    EXPECT_EQ(log.lines().filter(QStringLiteral("item 1 ")).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();

    // An index the list does not have.
    log.clear();
    // The list has three items, so 7 must leave the selection where it is and log one line.
    form.cell()->selectItemAtIndex(7);
    EXPECT_EQ(form.cell()->indexOfSelectedItem(), 2);
    EXPECT_EQ(log.lines().size(), 1);
    // Passes over the unreadable row in this direction as well, from row 2 to row 0.
    form.press(Qt::Key_Up);
    form.press(Qt::Key_Return);
    EXPECT_EQ(form.box->text(), QStringLiteral("Gas"));
}

TEST(QVComboBox, EscapeInATableRowRestoresTheValueAndReturnsTheFocus)
{
    QStandardItemModel model(3, 1);
    ZARNTableView table;
    table.setModel(&model);
    table.resize(300, 200);
    auto *box = new QVComboBox;
    box->setObjectName(QStringLiteral("categoryBox"));
    // The value that Escape has to bring back, present before the box receives the focus.
    box->setText(QStringLiteral("Rent"));
    box->cell()->setObjectValues({QStringLiteral("Rent"), QStringLiteral("Repairs")});
    // The table takes ownership of the widget, so the test does not delete it.
    table.setIndexWidget(model.index(1, 0), box);
    table.show();
    QApplication::setActiveWindow(&table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    QVComboBox *found = table.findChild<QVComboBox *>(QStringLiteral("categoryBox"));
    // Receiving the focus is enough to make the box the table's edited cell.
    found->setFocus();
    EXPECT_EQ(table.editedCell(), found);
    EXPECT_TRUE(found->cell()->isTableStyle());
    QTest::keyClicks(found, QStringLiteral("xy"));
    // Makes sure that there is a change for Escape to undo; otherwise the next check would prove
    // nothing.
    ASSERT_NE(found->text(), QStringLiteral("Rent"));
    QTest::keyClick(found, Qt::Key_Escape);
    EXPECT_EQ(found->text(), QStringLiteral("Rent"));
    EXPECT_TRUE(table.hasFocus());
}

TEST(QVComboBox, EditingFormatterWhileFocused)
{
    class Cents : public QVTextFieldFormatter
    {
    public:
        QString prefix;
        QString stringForObjectValue(const QVariant &value) const override
        {
            return prefix + QString::number(value.toInt());
        }
        // Undoes stringForObjectValue() by taking the prefix off before parsing. Text that is not
        // a whole number yields nullopt, meaning that it has no value.
        std::optional<QVariant> objectValueForString(const QString &text) const override
        {
            bool ok = false;
            const int value = QString(text).remove(prefix).toInt(&ok);
            return ok ? std::optional<QVariant>(value) : std::nullopt;
        }
    } shown, editing;
    shown.prefix = QStringLiteral("$");
    ComboBoxForm form({});
    // The form starts with the box focused, and the ordinary formatter shows only while the focus
    // is elsewhere.
    form.other->setFocus();
    form.box->setFormatter(&shown);
    form.box->setEditingFormatter(&editing);
    form.box->setObjectValue(12);
    EXPECT_EQ(form.box->text(), QStringLiteral("$12"));
    // Taking the focus rewrites the same value, 12, with the editing formatter, without the
    // prefix.
    form.box->setFocus();
    EXPECT_EQ(form.box->text(), QStringLiteral("12"));
    form.box->selectAll();
    form.type(QStringLiteral("40"));
    form.press(Qt::Key_Escape);
    EXPECT_EQ(form.box->text(), QStringLiteral("12")) << "Escape restores the value from the focus";
    // The letter is added behind the restored text, giving "125"; leaving the box reads that as
    // 125 and shows it with the prefix.
    form.type(QStringLiteral("5"));
    form.other->setFocus();
    EXPECT_EQ(form.box->text(), QStringLiteral("$125"));
    // The editing formatter never takes the place of the one that formatter() reports.
    EXPECT_EQ(form.box->formatter(), &shown);
}

TEST(QVComboBox, AClickOnADisabledBoxReachesTheControlBehindIt)
{
    QWidget window;
    auto *behind = new QPushButton(QStringLiteral("Behind"), &window);
    behind->setGeometry(0, 0, 200, 40);
    // Created after the button and lying wholly inside it, so the box is on top and receives the
    // click first.
    auto *box = new QVComboBox(&window);
    box->setGeometry(10, 5, 150, 24);
    window.show();
    QSignalSpy pressed(behind, &QPushButton::pressed);
    box->setEnabled(false);
    // Point (20, 10) in the box is (30, 15) in the window and in the button, because the box sits
    // at (10, 5).
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(pressed.count(), 1);
    // Ends the press on the button, which received it, before the box is enabled again.
    QTest::mouseRelease(behind, Qt::LeftButton, {}, QPoint(30, 15));
    box->setEnabled(true);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(pressed.count(), 1) << "an enabled box keeps its clicks";
}

TEST(QVComboBox, ReturnWithTheListOpenInATableRowChoosesAndKeepsEditing)
{
    // The table edits its cells with boxes, as the split tables do.
    class BoxEditors : public QStyledItemDelegate
    {
    public:
        // The view supplies the parent, which owns the box. The name is how the test finds the
        // editor that the table created.
        QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                              const QModelIndex &) const override
        {
            auto *box = new QVComboBox(parent);
            box->setObjectName(QStringLiteral("categoryBox"));
            box->cell()->setObjectValues({QStringLiteral("Rent"), QStringLiteral("Repairs")});
            box->cell()->setAutomaticallyPopsUp(true);
            return box;
        }
    } editors;
    QStandardItemModel model(3, 1);
    ZARNTableView table;
    table.setModel(&model);
    table.setItemDelegate(&editors);
    table.resize(300, 200);
    table.show();
    QApplication::setActiveWindow(&table);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    // Opens the editor through the table, so the box here comes from the delegate and not from
    // setIndexWidget().
    ASSERT_TRUE(table.editColumn(0, 0, true));
    QVComboBox *box = table.findChild<QVComboBox *>(QStringLiteral("categoryBox"));
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box, Qt::Key_R);
    ASSERT_TRUE(box->isListShowing()) << "typing opened the list";
    EXPECT_EQ(table.editedCell(), box);
    QWidget *list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    // The list has just two rows, so the second Down ends on the last one, "Repairs".
    QTest::keyClick(list, Qt::Key_Down);
    // Return goes to the open list and confirms the choice. It must not reach the table as well,
    // where it could end the editing.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(box->text(), QStringLiteral("Repairs"));
    EXPECT_FALSE(box->isListShowing());
    EXPECT_EQ(QApplication::focusWidget(), box) << "editing stays in the row";
    EXPECT_EQ(table.currentIndex().row(), 0);
}

TEST(QVComboBox, ClicksOnTheListButtonOpenTheListAndClicksOnTheTextEdit)
{
    ComboBoxForm form({QStringLiteral("Rent"), QStringLiteral("Repairs")});
    form.box->setText(QStringLiteral("Rent"));
    // Ten points from the left edge lies in the text, which only places the cursor.
    QTest::mouseClick(form.box, Qt::LeftButton, {}, QPoint(10, form.box->height() / 2));
    EXPECT_FALSE(form.cell()->isListShowing());
    // Five points from the right edge lies on the list button: x is 135 in a box 140 wide.
    const QPoint button(form.box->width() - 5, form.box->height() / 2);
    QTest::mouseClick(form.box, Qt::LeftButton, {}, button);
    EXPECT_TRUE(form.cell()->isListShowing());
    // Sent to the box itself while the list is open, so the box must see that the list is showing
    // and close it instead of opening it again.
    QTest::mouseClick(form.box, Qt::LeftButton, {}, button);
    EXPECT_FALSE(form.cell()->isListShowing()) << "a second click closes it";
}

TEST(QVComboBox, TheDelegateMayCloseTheListWhileTheUserTypes)
{
    class Closing : public QVComboBoxCellDelegate
    {
    public:
        int willPopUp = 0;
        std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QVComboBoxCell *cell) override
        {
            // The cell's text is already completed when this is asked: "r" and "re" both give
            // "rent", so the list stays; "rep" gives "repairs" and closes it.
            return cell->stringValue().startsWith(QStringLiteral("rep"), Qt::CaseInsensitive);
        }
        void comboBoxCellWillPopUp(QVComboBoxCell *cell) override
        {
            ++willPopUp;
            // The list is about to open but the text is complete by now, so the highlight becomes
            // "rent" and not the single typed letter.
            cell->setSubstringToHighlight(cell->stringValue());
        }
    } delegate;
    ComboBoxForm form({QStringLiteral("Rent"), QStringLiteral("Repairs")});
    form.cell()->setDelegate(&delegate);
    form.cell()->setAutomaticallyPopsUp(true);
    form.type(QStringLiteral("r"));
    EXPECT_TRUE(form.cell()->isListShowing());
    EXPECT_EQ(delegate.willPopUp, 1);
    EXPECT_EQ(form.cell()->substringToHighlight(), QStringLiteral("rent"));
    form.type(QStringLiteral("e"));
    EXPECT_TRUE(form.cell()->isListShowing());
    form.type(QStringLiteral("p"));
    EXPECT_FALSE(form.cell()->isListShowing());
    EXPECT_EQ(form.box->text(), QStringLiteral("repairs"));
}

TEST(QVComboBox, TheDelegateProposesTheTextAfterAChoice)
{
    class Proposing : public QVComboBoxCellDelegate
    {
    public:
        QString original;
        std::optional<QString> comboBoxCellProposedStringValue(QVComboBoxCell *, const QString &proposed,
                                                               const QString &originalText,
                                                               qint64 index) override
        {
            // Keeps the text the box held before the choice, so that the test can check it was
            // passed on unchanged.
            original = originalText;
            // Adds the row's index to the proposed text, so choosing "Rent" in row 0 gives "Rent
            // (0)".
            return QStringLiteral("%1 (%2)").arg(proposed).arg(index);
        }
    } delegate;
    ComboBoxForm form({QStringLiteral("Rent"), QStringLiteral("Repairs")});
    form.cell()->setDelegate(&delegate);
    // No item begins with "x", so nothing is completed and the original text is exactly what was
    // typed.
    form.type(QStringLiteral("x"));
    form.press(Qt::Key_F4);
    form.press(Qt::Key_Down);
    EXPECT_EQ(form.box->text(), QStringLiteral("Rent (0)"));
    EXPECT_EQ(delegate.original, QStringLiteral("x"));
}

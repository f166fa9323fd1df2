// The entry-detail combo box driven offscreen with real keys and clicks: the string the replace
// button hands over, the button as a strip in the open list or in a floating window under the box
// (never both, never before editing, never without a delegate), the list's width around the strip,
// and the case-variant test of the items.

#include "widgets/comboboxes/QVComboBoxListWindow.h"
#include "widgets/comboboxes/TLMEntryDetailComboBox.h"
#include "widgets/rowviews/TLMEntryDetailTableRowViewComboBox.h"

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Offers the replace for a string that one of `variants` spells in another letter case.
class Offer : public TLMEntryDetailComboBoxCellEditingDelegate
{
public:
    QStringList variants;
    QStringList replaced;
    int endings = 0;
    // Ends the editing as the replace does before it rewrites anything.
    bool endsEditingOnReplace = false;
    // Set when a floating window existed while the list was being opened.
    bool floatingWhileOpening = false;

    std::optional<bool> shouldPresentReplaceOptionForString(const QString &string,
                                                            TLMEntryDetailComboBoxCell *cell) override
    {
        if (cell->isPoppingUp() && cell->replaceWindow())
            floatingWhileOpening = true;
        for (const QString &variant : variants)
            if (variant.compare(string, Qt::CaseInsensitive) == 0 && variant != string)
                return true;
        return false;
    }
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                    const QString &string) override
    {
        return QStringLiteral("Update to \"%1\"").arg(string);
    }
    std::optional<QString> replaceButtonToolTipForEntryDetailComboBoxCell(TLMEntryDetailComboBoxCell *,
                                                                          const QString &string) override
    {
        return QStringLiteral("Update all items with the same spelling to \"%1\"").arg(string);
    }
    void entryDetailComboBoxCellDidEndEditing(TLMEntryDetailComboBoxCell *) override { ++endings; }
    void entryDetailComboBoxCellDidReplaceWithString(TLMEntryDetailComboBoxCell *cell,
                                                     const QString &string) override
    {
        replaced.append(string);
        if (endsEditingOnReplace)
            cell->endEditing();
    }
};

struct DetailForm
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TLMEntryDetailComboBox *box = nullptr;
    QLineEdit *other = nullptr;

    explicit DetailForm(TLMEntryDetailComboBoxCellEditingDelegate *delegate, bool popsUp = false)
    {
        window->resize(400, 300);
        window->move(60, 60);
        box = new TLMEntryDetailComboBox(window.get());
        box->setGeometry(20, 20, 160, 24);
        cell()->setObjectValues(
            {QStringLiteral("Acme"), QStringLiteral("Bank"), QStringLiteral("Groceries")});
        cell()->setEditingDelegate(delegate);
        cell()->setAutomaticallyPopsUp(popsUp);
        other = new QLineEdit(window.get());
        other->setGeometry(20, 200, 160, 24);
        window->show();
        activate();
        // Editing starts when a test focuses the box.
        other->setFocus();
    }
    // The offscreen platform makes every window it shows active, the floating one too: the form's
    // window is made active again before focus moves within it.
    void activate() const
    {
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    ~DetailForm()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->hide();
    }
    TLMEntryDetailComboBoxCell *cell() const { return box->entryDetailCell(); }
    QWidget *keyTarget() const
    {
        QWidget *popup = QApplication::activePopupWidget();
        return popup ? popup : static_cast<QWidget *>(box);
    }
    void type(const QString &text) const
    {
        for (const QChar character : text)
            QTest::keyClick(keyTarget(), character.toLatin1());
    }
    void press(Qt::Key key) const { QTest::keyClick(keyTarget(), key); }
    QListView *list() const { return cell()->tableView(); }
    void pressRow(int row, bool release) const
    {
        const QPoint at = list()->visualRect(list()->model()->index(row, 0)).center();
        if (release)
            QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mousePress(list()->viewport(), Qt::LeftButton, {}, at);
    }
    bool stripShown() const { return cell()->replaceView() && cell()->isListShowing(); }
    bool floatingShown() const { return cell()->replaceWindow() && cell()->replaceWindow()->isVisible(); }
};

} // namespace

TEST(TLMEntryDetailComboBoxCell, ReplacementStringFollowsTypingAndMouseChoicesButNotArrowKeys)
{
    Offer offer;
    DetailForm form(&offer);
    form.box->setFocus();
    form.type(QStringLiteral("gr"));
    EXPECT_EQ(form.box->text(), QStringLiteral("groceries"));
    EXPECT_EQ(form.cell()->replacementString(), QStringLiteral("groceries"));

    // Rows reached with the arrow keys change the text, not the string.
    form.press(Qt::Key_F4);
    ASSERT_TRUE(form.cell()->isListShowing());
    const std::optional<QString> opened = form.cell()->replacementString();
    form.press(Qt::Key_Up);
    form.press(Qt::Key_Up);
    EXPECT_EQ(form.box->text(), QStringLiteral("Bank"));
    EXPECT_EQ(form.cell()->replacementString(), opened);

    // A row pressed with the mouse is the string, also once the click has closed the list.
    form.pressRow(1, false);
    EXPECT_EQ(form.cell()->replacementString(), QStringLiteral("Bank"));
    QTest::mouseRelease(form.list()->viewport(), Qt::LeftButton, {},
                        form.list()->visualRect(form.list()->model()->index(1, 0)).center());
    EXPECT_FALSE(form.cell()->isListShowing());
    EXPECT_EQ(form.cell()->replacementString(), QStringLiteral("Bank"));

    form.cell()->setStringValue(QStringLiteral("Zed"));
    EXPECT_EQ(form.cell()->replacementString(), QStringLiteral("Zed"));
    form.cell()->selectItemAtIndex(0);
    EXPECT_EQ(form.cell()->replacementString(), QStringLiteral("Acme"));
}

TEST(TLMEntryDetailComboBoxCell, TheOfferIsAFloatingWindowWhileTheListIsClosedAndAStripWhileItIsOpen)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    DetailForm form(&offer);
    form.box->setFocus();
    const int endings = offer.endings;
    EXPECT_EQ(form.cell()->editingView(), form.box);
    form.type(QStringLiteral("acme"));

    ASSERT_TRUE(form.floatingShown());
    EXPECT_FALSE(form.cell()->replaceView());
    const QPointer<TLMEntryDetailReplaceWindow> floating = form.cell()->replaceWindow();
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(floating->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(floating->isTranslucent()); // the offscreen platform composites nothing
    const QPoint boxOnScreen = form.box->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(floating->pos(), QPoint(boxOnScreen.x() - 11, boxOnScreen.y() + form.box->height() - 1));
    EXPECT_EQ(form.cell()->replaceButton()->text(), QStringLiteral("Update to \"acme\""));
    EXPECT_EQ(form.cell()->replaceButton()->toolTip(),
              QStringLiteral("Update all items with the same spelling to \"acme\""));
    EXPECT_EQ(floating->width(), form.cell()->replaceButton()->width() + 18);
    EXPECT_TRUE(form.box->hasFocus());

    // It moves with its window.
    const QPoint before = floating->pos();
    form.window->move(form.window->pos() + QPoint(30, 20));
    QTest::qWait(0);
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->pos(), before + QPoint(30, 20));

    // Opening the list trades it for the strip: the list grows downwards by the strip's height.
    form.press(Qt::Key_F4);
    ASSERT_TRUE(form.cell()->isListShowing());
    EXPECT_FALSE(form.cell()->replaceWindow());
    ASSERT_TRUE(form.stripShown());
    QVComboBoxListWindow *listWindow = form.cell()->listWindow();
    const int rows = 3 * listWindow->rowHeight() + 2 * listWindow->frameWidth();
    EXPECT_EQ(listWindow->y(), form.box->mapToGlobal(QPoint(0, form.box->height())).y());
    EXPECT_EQ(listWindow->height(), rows + form.cell()->replaceView()->height());
    EXPECT_EQ(form.cell()->replaceView()->height(), form.cell()->replaceButton()->height() + 7);
    EXPECT_GE(form.list()->y(), form.cell()->replaceView()->height());
    EXPECT_EQ(form.cell()->replaceButton()->text(), QStringLiteral("Update to \"acme\""));

    // The strip's button hands the string over.
    QTest::mouseClick(form.cell()->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(offer.replaced, QStringList{QStringLiteral("acme")});

    // Closing the list takes the strip away, restores the width and brings the window back.
    form.press(Qt::Key_Escape);
    EXPECT_FALSE(form.cell()->isListShowing());
    EXPECT_FALSE(form.cell()->replaceView());
    EXPECT_EQ(listWindow->width(), form.cell()->savedTableViewWindowWidth());
    EXPECT_EQ(listWindow->height(), rows);
    ASSERT_TRUE(form.floatingShown());
    QTest::mouseClick(form.cell()->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(offer.replaced.size(), 2);

    // A text without variants takes the offer away; the end of editing takes the window away.
    form.type(QStringLiteral("x"));
    EXPECT_FALSE(form.cell()->replaceWindow());
    form.press(Qt::Key_Backspace);
    EXPECT_TRUE(form.floatingShown());
    form.activate();
    form.other->setFocus();
    EXPECT_FALSE(form.cell()->replaceWindow());
    EXPECT_FALSE(form.cell()->editingView());
    EXPECT_EQ(offer.endings, endings + 1);
}

TEST(TLMEntryDetailComboBoxCell, WithTheListOpeningByItselfTheOfferShowsInTheListOnly)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    DetailForm form(&offer, true);
    form.box->setFocus();
    form.type(QStringLiteral("a"));
    ASSERT_TRUE(form.cell()->isListShowing());
    EXPECT_TRUE(form.stripShown());
    EXPECT_FALSE(form.cell()->replaceWindow());
    form.type(QStringLiteral("cme"));
    // A reload while the list is open (as its owner does after each change) brings the strip back.
    form.cell()->reloadData();
    EXPECT_TRUE(form.stripShown());
    EXPECT_FALSE(form.cell()->replaceWindow());
    // Hidden and opened again by typing: never a floating window while opening.
    form.press(Qt::Key_Escape);
    form.press(Qt::Key_Backspace);
    form.type(QStringLiteral("e"));
    EXPECT_FALSE(offer.floatingWhileOpening);
    EXPECT_FALSE(form.stripShown() && form.floatingShown());
}

TEST(TLMEntryDetailComboBoxCell, NoDelegateOrNoEditingMeansNoButton)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    {
        // Before editing starts nothing is built, whatever the delegate says.
        DetailForm form(&offer);
        form.cell()->setStringValue(QStringLiteral("acme"));
        form.cell()->reloadData();
        form.cell()->addReplaceWindow();
        EXPECT_FALSE(form.cell()->replaceWindow());
        EXPECT_FALSE(form.cell()->replaceButton());
    }
    for (const bool popsUp : {false, true}) {
        DetailForm form(nullptr, popsUp);
        form.box->setFocus();
        form.type(QStringLiteral("acme"));
        form.press(Qt::Key_F4);
        form.pressRow(0, true);
        form.cell()->reloadData();
        EXPECT_FALSE(form.cell()->replaceButton()) << popsUp;
        EXPECT_FALSE(form.window->findChild<QToolButton *>(QStringLiteral("entryDetailReplaceButton")));
        for (QWidget *widget : QApplication::topLevelWidgets())
            EXPECT_NE(widget->objectName(), QStringLiteral("entryDetailReplaceWindow")) << popsUp;
    }
}

TEST(TLMEntryDetailComboBoxCell, AWideTitleWidensTheListWhichNeverNarrowsUntilTheStripGoes)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    DetailForm form(&offer);
    form.box->setFocus();
    form.type(QStringLiteral("acme"));
    form.press(Qt::Key_F4);
    ASSERT_TRUE(form.stripShown());
    QVComboBoxListWindow *listWindow = form.cell()->listWindow();
    const qint64 saved = form.cell()->savedTableViewWindowWidth();
    const int opened = listWindow->width();

    form.cell()->setReplaceMessage(
        QStringLiteral("Update every spelling to a title far wider than the list"));
    QToolButton *button = form.cell()->replaceButton();
    EXPECT_EQ(form.cell()->replaceView()->width(), button->width() + 18);
    EXPECT_GT(listWindow->width(), opened);
    const int widened = listWindow->width();
    // The base's sizing after a reload keeps the width.
    form.cell()->doTableViewMagic();
    EXPECT_EQ(listWindow->width(), widened);

    form.cell()->setReplaceMessage(QStringLiteral("Up"));
    button = form.cell()->replaceButton();
    EXPECT_EQ(listWindow->width(), widened);
    EXPECT_EQ(button->x(), (form.cell()->replaceView()->width() - button->width()) / 2);

    form.press(Qt::Key_Escape);
    EXPECT_EQ(listWindow->width(), saved);
}

TEST(TLMEntryDetailComboBoxCell, CaseVariantsAreOtherSpellingsOfTheSameLetters)
{
    DetailForm form(nullptr);
    form.cell()->setObjectValues({QStringLiteral("acme"), QStringLiteral("ACME"), QStringLiteral("Bank")});
    const struct
    {
        const char *name;
        QString string;
        bool expected;
    } cases[] = {
        {"the string and its capitals", QStringLiteral("acme"), true},
        {"another spelling only", QStringLiteral("Acme"), true},
        {"only the identical string", QStringLiteral("Bank"), false},
        {"no such letters", QStringLiteral("Zed"), false},
    };
    for (const auto &test : cases)
        EXPECT_EQ(form.cell()->hasCaseVariantsOfString(test.string), test.expected) << test.name;
    form.cell()->setObjectValues({});
    EXPECT_FALSE(form.cell()->hasCaseVariantsOfString(QStringLiteral("acme")));
}

TEST(TLMEntryDetailComboBoxCell, BesideATableTheFloatingWindowTakesTheTablesPlaceValues)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    QWidget window;
    window.resize(400, 300);
    auto *table = new QTableView(&window);
    table->setGeometry(10, 10, 380, 280);
    QStandardItemModel model(3, 2);
    table->setModel(&model);
    // A row box edits in the table's row: the table is where editing happens.
    auto *box = new TLMEntryDetailTableRowViewComboBox;
    table->setIndexWidget(model.index(1, 1), box);
    TLMEntryDetailComboBoxCell *cell = box->entryDetailCell();
    cell->setObjectValues({QStringLiteral("Acme")});
    cell->setEditingDelegate(&offer);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    EXPECT_EQ(cell->editingView(), table);
    EXPECT_EQ(cell->editingFrame(), QRect(box->mapTo(table, QPoint(0, 0)), box->size()));
    for (const QChar character : QStringLiteral("acme"))
        QTest::keyClick(box, character.toLatin1());
    ASSERT_TRUE(cell->replaceWindow());
    const QPoint boxOnScreen = box->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(cell->replaceWindow()->pos(), QPoint(boxOnScreen.x() - 6, boxOnScreen.y() + box->height() - 4));
}

TEST(TLMEntryDetailComboBoxCell, AReplaceThatEndsTheEditTakesTheClickedButtonAwaySafely)
{
    Offer offer;
    offer.variants = {QStringLiteral("ACME")};
    offer.endsEditingOnReplace = true;
    DetailForm form(&offer);
    form.box->setFocus();
    form.type(QStringLiteral("acme"));
    form.press(Qt::Key_F4);
    ASSERT_TRUE(form.stripShown());
    const QPointer<QWidget> strip = form.cell()->replaceView();
    QTest::mouseClick(form.cell()->replaceButton(), Qt::LeftButton);
    EXPECT_EQ(offer.replaced, QStringList{QStringLiteral("acme")});
    EXPECT_FALSE(form.cell()->isListShowing());
    EXPECT_FALSE(form.cell()->replaceView());
    EXPECT_FALSE(form.cell()->replaceButton());
    // The strip goes once the click's handling is over.
    EXPECT_TRUE(strip);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(strip);
}

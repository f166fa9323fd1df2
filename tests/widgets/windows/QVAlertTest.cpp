// The kit's alert: the buttons' order, tags and clicks, the delegate's three calls, the window's
// height per kind of run, the countdown, the checkbox's widening, retitled buttons, and the errors
// shown through the prompter.

#include "widgets/windows/QVAlert.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "platform/QVUserDefaults.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/QVAlertPrompter.h"
#include "widgets/windows/TLMPackageFileDialog.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QKeySequence>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixes the statement, message and empty picture so that a test varies only the button titles and,
// if it matters, the title. The caller owns the alert through the returned pointer. Leaving the
// title out gives an untitled alert, which runs at a different height from a titled one.
std::unique_ptr<QVAlert> makeAlert(const QStringList &titles, const QString &title = QString())
{
    return std::unique_ptr<QVAlert>(QVAlert::alertWithTitle(title, QStringLiteral("Statement"),
                                                            QStringLiteral("Message"), QPixmap(), titles));
}

// Clicks the button of that index once the run has begun.
void clickSoon(QVAlert *alert, int index)
{
    // The click has to be scheduled before the run, because runModal blocks until a button
    // answers. The alert is the timer's context object, so an alert destroyed within the 50 ms
    // takes the pending click with it. The button is looked up when the timer fires, not when it
    // is set.
    QTimer::singleShot(50, alert, [alert, index] { alert->buttonAtIndex(index)->click(); });
}

// Answers the alert from fields set by the test and records what the alert tells it. The alert
// receives only a pointer to it, so it must stay alive through each run.
struct ScriptedDelegate : QVAlertDelegate
{
    // Left empty, it gives no opinion and the run goes on until a click; false ends the run on its
    // first turn.
    std::optional<bool> continueAnswer;
    // The default matches no button index, so no click is refused unless a test sets this.
    qint64 refusedCode = -100;
    int turns = 0;
    // Codes are kept in the order they arrive, so comparing the whole list also proves that
    // nothing was reported twice and that a refused code was not reported.
    QList<qint64> stopped;
    std::optional<bool> alertShouldContinueRunning(QVAlert *) override
    {
        ++turns;
        return continueAnswer;
    }
    // Gives a definite answer for every code: false for the refused one and true for the rest, so
    // the optional is never empty here.
    std::optional<bool> alertShouldStopWithCode(QVAlert *, qint64 code) override
    {
        return code != refusedCode;
    }
    void alertDidStopWithCode(QVAlert *, qint64 code) override { stopped << code; }
};

} // namespace

TEST(QVAlert, FirstTitleIsRightmostAndClicksAnswerTheirIndex)
{
    const auto alert = makeAlert({QStringLiteral("OK"), QStringLiteral("Cancel")});
    ASSERT_TRUE(alert);
    QVAlertButton *ok = alert->buttonAtIndex(0);
    QVAlertButton *cancel = alert->buttonAtIndex(1);
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(alert->buttonAtIndex(2), nullptr);
    EXPECT_EQ(ok->text(), "OK");
    // The tag is the title's position in the list, and it is also what runModal returns for a
    // click on that button.
    EXPECT_EQ(QVAlert::tagOf(ok), 0);
    EXPECT_EQ(QVAlert::tagOf(cancel), 1);
    // The row is built from right to left, so the second button's right edge must equal the first
    // button's left edge.
    EXPECT_EQ(cancel->x() + cancel->width(), ok->x()) << "the buttons touch, the first on the right";
    EXPECT_EQ(ok->y(), cancel->y());
    // The window holds a further QVAlertButton under this object name, separate from the titled
    // ones. It has to stay hidden or it would show up beside them.
    EXPECT_TRUE(alert->window()->findChild<QVAlertButton *>(QStringLiteral("button"))->isHidden());

    clickSoon(alert.get(), 1);
    EXPECT_EQ(alert->runModal(), 1);
    EXPECT_FALSE(alert->window()->isVisible());

    // An empty list of titles still yields one button, titled OK with index 0, so an alert can
    // always be answered.
    const auto lone = makeAlert({});
    ASSERT_EQ(lone->buttons().size(), 1);
    EXPECT_EQ(lone->buttonAtIndex(0)->text(), "OK");
    clickSoon(lone.get(), 0);
    EXPECT_EQ(lone->runModal(), 0);
}

// A missing title makes no button: the others keep their order and take the tags in turn.
TEST(QVAlert, MissingTitlesAreLeftOut)
{
    // Both a null and an empty string count as missing. Of these four entries only B and C become
    // buttons, so B moves from position 1 to tag 0 and C from position 3 to tag 1.
    const auto alert = makeAlert({QString(), QStringLiteral("B"), QStringLiteral(""), QStringLiteral("C")});
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->buttons().size(), 2);
    QVAlertButton *b = alert->buttonAtIndex(0);
    QVAlertButton *c = alert->buttonAtIndex(1);
    EXPECT_EQ(b->text(), "B");
    EXPECT_EQ(QVAlert::tagOf(b), 0);
    EXPECT_EQ(c->text(), "C");
    EXPECT_EQ(QVAlert::tagOf(c), 1);
    EXPECT_EQ(c->x() + c->width(), b->x()) << "B rightmost, C touching it on the left";
    for (const QVAlertButton *button : alert->window()->findChildren<QVAlertButton *>()) {
        // The hidden button of this name is not made from a title, so its text is left out of the
        // check.
        if (button->objectName() != QStringLiteral("button")) {
            EXPECT_FALSE(button->text().isEmpty()) << "no blank button";
        }
    }
    clickSoon(alert.get(), 1);
    // The answer counts the buttons that were made, not the entries passed in: C was the fourth
    // title and still answers 1.
    EXPECT_EQ(alert->runModal(), 1);
}

TEST(QVAlert, DelegateRefusesClicksAndEndsRuns)
{
    {
        const auto alert = makeAlert({QStringLiteral("OK"), QStringLiteral("Cancel")});
        ScriptedDelegate delegate;
        delegate.continueAnswer = false;
        alert->setDelegate(&delegate);
        // No click is scheduled, so the delegate's refusal to continue is the only thing that ends
        // this run. The result is then continueCode instead of a button's index.
        EXPECT_EQ(alert->runModal(), QVAlert::continueCode);
        EXPECT_EQ(delegate.turns, 1) << "ended on the first turn";
        // A run ended by the delegate is still reported to it as stopped, with the same code that
        // runModal returns.
        EXPECT_EQ(delegate.stopped, QList<qint64>({QVAlert::continueCode}));
    }
    {
        // A refused click leaves the alert up; another button still ends it.
        const auto alert = makeAlert({QStringLiteral("OK"), QStringLiteral("Cancel")});
        ScriptedDelegate delegate;
        delegate.refusedCode = 1;
        alert->setDelegate(&delegate);
        clickSoon(alert.get(), 1);
        // By 200 ms the click made at 50 ms has been handled and refused, so a window that is
        // still visible proves the refusal held. The second click then ends the run, which would
        // otherwise not return.
        QTimer::singleShot(200, alert.get(), [&] {
            EXPECT_TRUE(alert->window()->isVisible());
            alert->buttonAtIndex(0)->click();
        });
        EXPECT_EQ(alert->runModal(), 0);
        // Code 1 is absent: a refused click never gets as far as alertDidStopWithCode.
        EXPECT_EQ(delegate.stopped, QList<qint64>({0}));
    }
}

TEST(QVAlert, HeightOfEachKindOfRun)
{
    // Ends every run on its first turn, so the heights can be read afterwards without any click.
    // One delegate serves all three alerts.
    ScriptedDelegate stopAtOnce;
    stopAtOnce.continueAnswer = false;
    const auto titled = makeAlert({QStringLiteral("OK")}, QStringLiteral("Title"));
    const auto untitled = makeAlert({QStringLiteral("OK")});
    titled->setDelegate(&stopAtOnce);
    untitled->setDelegate(&stopAtOnce);
    titled->layoutSubviews();
    // The height of a plain layout, before any run, is the base that the three kinds of run are
    // measured against.
    const int laidOut = titled->window()->height();
    // The runs matter here only for the height they leave behind, so their codes are dropped.
    std::ignore = titled->runModal();
    std::ignore = untitled->runModal();
    EXPECT_EQ(titled->window()->height(), laidOut);
    // An untitled modal run gives up 15 points. With a laid out height of 200, the titled alert
    // would stay at 200 and this one would end at 185.
    EXPECT_EQ(untitled->window()->height(), laidOut - 15);
    const QVAlertButton *ok = untitled->buttonAtIndex(0);
    // Each side is the window's height less the bottom edge of its button. Equal values mean the
    // 15 points were taken from above the buttons and the row moved up with the window's bottom
    // edge.
    EXPECT_EQ(untitled->window()->height() - (ok->y() + ok->height()),
              titled->window()->height() - (titled->buttonAtIndex(0)->y() + ok->height()))
        << "the buttons keep their distance from the bottom";

    ZARNWindow parent;
    parent.setGeometry(100, 100, 600, 400);
    parent.show();
    // The sheet has no title either, yet it does not shrink as the untitled modal run does: it
    // ends 5 points above the laid out height, 20 more than that run.
    const auto sheet = makeAlert({QStringLiteral("OK")});
    sheet->setDelegate(&stopAtOnce);
    EXPECT_EQ(sheet->runAsSheetForWindow(&parent), QVAlert::continueCode);
    EXPECT_EQ(sheet->window()->height(), laidOut + 5);
}

TEST(QVAlert, CountdownShowsTheSecondsThenTheRealTitle)
{
    const auto alert = makeAlert({QStringLiteral("Delete"), QStringLiteral("Cancel")});
    QVAlertButton *button = alert->buttonAtIndex(0);
    // This width includes 14 points of widening that the button has on top of its title's size;
    // they are gone once the countdown ends.
    const int widened = button->width();
    // Set before the countdown on purpose. In Qt, setting a button's text replaces or clears its
    // shortcut, so every change of the shown number would lose the Return key unless the button
    // put it back.
    button->setShortcut(QKeySequence(Qt::Key_Return));
    button->countdownForSeconds(5);
    // Read before the first tick, so the list starts with the 5 that countdownForSeconds puts up
    // at once.
    QStringList shown{button->text()};
    EXPECT_FALSE(button->isEnabled());
    // Ticks are given by hand, so the test need not wait five seconds. The first four turn 5 into
    // 4, 3, 2 and 1; the fifth restores the title and ends the loop.
    while (button->isCountingDown()) {
        EXPECT_FALSE(button->isEnabled());
        button->updateCountdown(); // the tick the button's timer gives once a second
        shown << button->text();
    }
    EXPECT_EQ(shown, QStringList({"5", "4", "3", "2", "1", "Delete"}));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::Key_Return))
        << "the key equivalent outlasts the countdown";
    EXPECT_EQ(button->width(), widened - 14) << "sized to its title, without the widening";
    // Delete became narrower when its title returned, so Cancel has to be placed again for the two
    // to keep touching.
    const QVAlertButton *cancel = alert->buttonAtIndex(1);
    EXPECT_EQ(cancel->x() + cancel->width(), button->x()) << "laid out again after the tick";
}

TEST(QVAlert, WindowWidensForTheCheckboxAndTheButtons)
{
    const auto alert = makeAlert({QStringLiteral("OK"), QStringLiteral("Cancel")});
    alert->layoutSubviews();
    EXPECT_EQ(alert->window()->width(), alert->defaultWindowWidth()) << "a hidden checkbox leaves the width";
    // Buttons run from right to left, so the one with the last index has the smallest x and is the
    // first that the checkbox would run into.
    const int leftmost = alert->buttonAtIndex(1)->x();
    // Long enough to reach past the leftmost button; a short message would fit beside the buttons
    // and leave the width alone.
    alert->setDontShowThisAgainMessage(
        QStringLiteral("Do not ask me this again, nor anything like it, ever"));
    alert->showDontShowThisAgainButton();
    const QCheckBox *checkbox = alert->dontShowThisAgainButton();
    // The checkbox needs 12 points of clearance after its right edge. The window grows by exactly
    // what is lacking: with r at 300 and the leftmost button at 250, it becomes 50 points wider
    // than the default.
    const int r = checkbox->x() + checkbox->width() + 12;
    // Guards the premise of the next check, because without an overlap the formula would ask for a
    // narrower window.
    ASSERT_GT(r, leftmost);
    EXPECT_EQ(alert->window()->width(), r - leftmost + alert->defaultWindowWidth());
    // The checkbox and its label end at the same x, so measuring the checkbox alone accounts for
    // the text as well.
    EXPECT_EQ(checkbox->x() + checkbox->width(),
              alert->dontShowThisAgainButtonLabel()->x() + alert->dontShowThisAgainButtonLabel()->width());

    // A question the user may turn off shows its checkbox until the default of its key is set.
    for (const bool turnedOff : {false, true}) {
        QVUserDefaults::setBool(QStringLiteral("QVAlertTestDontAsk"), turnedOff);
        const auto question = makeAlert({QStringLiteral("OK")});
        question->setDontShowThisAgainPreferencesIdentifier(QStringLiteral("QVAlertTestDontAsk"));
        question->layoutSubviews();
        EXPECT_EQ(question->dontShowThisAgainButton()->isHidden(), turnedOff);
        EXPECT_EQ(question->dontShowThisAgainButtonLabel()->isHidden(), turnedOff);
    }
    // The key is stored outside the alert, so it is removed here to keep it from reaching a later
    // test.
    QVUserDefaults::removeObject(QStringLiteral("QVAlertTestDontAsk"));

    QStringList many;
    for (int i = 0; i < 8; ++i)
        many << QStringLiteral("A rather long button title %1").arg(i);
    // Eight long titles do not fit the default width. The last button is the leftmost, so its x
    // being zero or more shows that the whole row fits.
    const auto wide = makeAlert(many);
    EXPECT_GE(wide->buttons().last()->x(), 0) << "no button runs off the left edge";
    EXPECT_GT(wide->window()->width(), wide->defaultWindowWidth());
}

TEST(QVAlert, RetitledButtonsAndGrowingTexts)
{
    const auto alert =
        makeAlert({QStringLiteral("OK"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")});
    QVAlertButton *first = alert->buttonAtIndex(0);
    const int rightEdge = first->x() + first->width();
    // Emptying a title later differs from leaving it out at creation. The button is hidden and
    // disabled but keeps its index, and its neighbours stay laid out against it, so codes 1 and 2
    // still mean the same buttons.
    alert->setTitle(QString(), 0);
    EXPECT_TRUE(first->isHidden());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(first->x() + first->width(), rightEdge);
    EXPECT_EQ(alert->buttonAtIndex(1)->x() + alert->buttonAtIndex(1)->width(), first->x());
    EXPECT_EQ(alert->buttonAtIndex(2)->x() + alert->buttonAtIndex(2)->width(), alert->buttonAtIndex(1)->x());
    alert->setTitle(QStringLiteral("x"), 7); // beyond the buttons: nothing

    // Heights with the short texts, taken first so that growth can be measured whatever the font.
    const int statementHeight = alert->statementField()->height();
    const int messageHeight = alert->messageView()->height();
    alert->setStatement(
        QStringLiteral("A statement long enough to wrap onto a second and then a third line of "
                       "the alert's statement field, which keeps its width"));
    alert->setMessage(QString(QStringLiteral("Line\n")).repeated(6));
    EXPECT_GT(alert->statementField()->height(), statementHeight);
    EXPECT_GT(alert->messageView()->height(), messageHeight);
    alert->setStatement(QString());
    EXPECT_EQ(alert->statement(), "");
}

// Errors whose only text is their title say where and why in their details; the alert shows them
// in place of the title a second time.
TEST(QVAlertPrompter, AnErrorWithoutAMessageIsToldByItsDetailsNotItsTitleAgain)
{
    const struct
    {
        const char *name;
        const char *statement;
        const char *details;
    } cases[] = {
        {"fileDoesNotExist", "A file doesn't exist.",
         "File:  /home/user/Household.tlaccounts/Accounts.db\n\nNo such file or directory"},
        {"unableToOpenDocument", "Unable to open the document.",
         "The document /home/user/Household is not a valid Accounts document."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QVErrorController controller;
        controller.addErrorNamed(QString::fromLatin1(c.name), QString::fromUtf8(c.details));
        // With no message of its own, the error's title becomes the statement and its details the
        // message. The details must arrive unchanged, including the blank line and the double
        // space in the first case.
        const QVPrompt prompt = QVAlertPrompter::promptForErrors(controller, nullptr);
        EXPECT_EQ(prompt.statement, QString::fromUtf8(c.statement));
        EXPECT_EQ(prompt.message, QString::fromUtf8(c.details));
    }
}

TEST(QVAlertPrompter, CollectedErrorsMakeOneAlert)
{
    QVErrorController controller;
    controller.addErrorWithTitle(QStringLiteral("Can't save"), QStringLiteral("The disk is full."),
                                 QVariant(), false);
    // This error has no text, so its title is the only thing that can stand for it in the joined
    // message.
    controller.addErrorWithTitle(QStringLiteral("Can't back up"), QString(), QVariant(), false);
    const QVPrompt prompt = QVAlertPrompter::promptForErrors(controller, nullptr);
    EXPECT_FALSE(prompt.statement.isEmpty());
    EXPECT_TRUE(prompt.message.contains(QStringLiteral("The disk is full.")));
    EXPECT_TRUE(prompt.message.contains(QStringLiteral("Can't back up")));
    // Titles left empty here are what makes the alert fall back to its single OK button.
    EXPECT_TRUE(prompt.buttonTitles.isEmpty()) << "one OK";
}

// The keyboard starts on the Return button, so one Tab takes it to the next button.
TEST(QVAlertPrompter, TheAlertOpensWithTheReturnButtonFocused)
{
    QVPrompt prompt;
    prompt.statement = QStringLiteral("The document \"Accounts\" is damaged.");
    prompt.buttonTitles = {QStringLiteral("Repair"), QStringLiteral("Restore Backup..."),
                           QStringLiteral("Cancel")};
    // Both values are indexes into buttonTitles: Return belongs to Repair and Escape to Cancel.
    prompt.returnButton = 0;
    prompt.escapeButton = 2;
    QString focused, afterTab;
    // The prompt call below blocks, so the checks are queued first and run inside its event loop.
    // The captured locals stay valid because they outlive that call.
    QTimer::singleShot(0, [&] {
        // The timer can fire before the window is active, and until then there is no focus to
        // read. The wait keeps handling events for up to five seconds.
        std::ignore = QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 5000);
        auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        // When no button has the focus the text stays empty, so the test fails on a comparison
        // below instead of on a null pointer.
        focused = button ? button->text() : QString();
        if (QWidget *window = QApplication::activeWindow()) {
            QTest::keyClick(window, Qt::Key_Tab);
            button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            afterTab = button ? button->text() : QString();
        }
        // Clicks whichever button Tab reached. That is Restore Backup at index 1, so the answer of
        // 1 confirms the focus move a second time.
        if (button)
            button->click();
    });
    QVAlertPrompter prompter;
    EXPECT_EQ(prompter.prompt(prompt), 1);
    EXPECT_EQ(focused, QStringLiteral("Repair"));
    EXPECT_EQ(afterTab, QStringLiteral("Restore Backup..."));
}

// The "do not show this again" box comes unticked only when the question asks for it, and its state
// at the click comes back with the answer.
TEST(QVAlertPrompter, TheDoNotShowAgainBoxComesBackWithTheAnswer)
{
    struct BoxCase
    {
        const char *name;
        bool tick;
    };
    for (const BoxCase c : {BoxCase{"LeftUnticked", false}, BoxCase{"Ticked", true}}) {
        SCOPED_TRACE(c.name);
        QVPrompt prompt;
        prompt.statement = QStringLiteral("We strongly recommend selecting a different location.");
        prompt.buttonTitles = {QStringLiteral("Go Back"), QStringLiteral("Continue")};
        // Starts as the opposite of the expected result, so the right value can only come from the
        // prompter writing it back. In the LeftUnticked case it starts as true, which also shows
        // that the box ignores the old value and opens unticked.
        bool neverAgain = !c.tick;
        // Setting this pointer is what asks for the box. The bool behind it has to live until
        // prompt returns.
        prompt.dontShowThisAgain = &neverAgain;
        bool shownUnticked = false;
        QTimer::singleShot(0, [&] {
            std::ignore = QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 5000);
            QWidget *window = QApplication::activeWindow();
            if (!window)
                return;
            auto *box = window->findChild<QCheckBox *>();
            shownUnticked = box && box->isVisible() && !box->isChecked();
            // The box is ticked before Continue is clicked, because the click on the button is the
            // moment its state is taken.
            if (box && c.tick)
                box->click();
            for (auto *button : window->findChildren<QAbstractButton *>())
                if (button->text() == QStringLiteral("Continue"))
                    button->click();
        });
        QVAlertPrompter prompter;
        EXPECT_EQ(prompter.prompt(prompt), 1);
        EXPECT_TRUE(shownUnticked);
        EXPECT_EQ(neverAgain, c.tick);
    }
}

// The access panel: the item at the path can be picked, its neighbours and the folder around it
// cannot.
TEST(QVAlertPrompter, TheAccessPanelOffersOnlyTheItemAtItsPath)
{
    QTemporaryDir folder;
    // The temporary folder may be reached through a symbolic link. Resolving it first lets the
    // test and the panel name the same item by the same path.
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const QString package = root + QStringLiteral("/Household.tlaccounts");
    const QString other = root + QStringLiteral("/Other");
    ASSERT_TRUE(QDir().mkpath(package));
    ASSERT_TRUE(QDir().mkpath(other));
    QVPrompt prompt;
    prompt.title = QStringLiteral("Allow Access");
    prompt.buttonTitles = {QStringLiteral("Allow")};
    prompt.folderPanelPath = package;
    prompt.folderPanelOffersOnlyItsPath = true;
    // Each flag starts at the opposite of what is expected below, so if the panel never appears
    // and the timer returns early, the test fails.
    bool packageEnabled = false, otherEnabled = true, rootEnabled = true, otherItemDisabled = false;
    QTimer::singleShot(0, [&] {
        std::ignore = QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        auto *panel = qobject_cast<TLMPackageFileDialog *>(QApplication::activeModalWidget());
        if (!panel)
            return;
        packageEnabled = panel->isItemEnabled(package);
        otherEnabled = panel->isItemEnabled(other);
        rootEnabled = panel->isItemEnabled(root);
        auto *proxy = qobject_cast<QSortFilterProxyModel *>(panel->proxyModel());
        auto *files = proxy ? qobject_cast<QFileSystemModel *>(proxy->sourceModel()) : nullptr;
        // Checks the same rule where the list of files gets it. The file model's index has to be
        // mapped through the proxy, or its flags would be those from before the panel's
        // restriction.
        if (files)
            otherItemDisabled = !(proxy->mapFromSource(files->index(other)).flags() & Qt::ItemIsEnabled);
        panel->reject();
    });
    QVAlertPrompter prompter;
    // The only title, Allow, has index 0, so rejecting the panel answers with the number after it.
    EXPECT_EQ(prompter.prompt(prompt), 1) << "cancelled";
    EXPECT_TRUE(packageEnabled);
    EXPECT_FALSE(otherEnabled);
    EXPECT_FALSE(rootEnabled);
    EXPECT_TRUE(otherItemDisabled);
}

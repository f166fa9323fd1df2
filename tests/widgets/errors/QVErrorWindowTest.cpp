// The error window through its widgets: the list and the single layout with their texts, OK and
// "Send to Quorvex..." (the mail link, escaped), errors added while the window is up, the sheet on
// a document window, requests from a worker thread, and the desktop notification.

#include "widgets/errors/QVErrorWindow.h"
#include "widgets/errors/QVErrorWindowController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "support/TestEventLoop.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/text/ZARNChiseledTextView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Stands in for the desktop's URL opener, so that no mail program starts and the tests can read
// the link. It answers true, as if the opening had worked.
struct RecordingOpener : QVURLOpener
{
    QList<QUrl> opened;
    bool openURL(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

// Keeps title and text of each notification, in order of delivery, instead of showing them on the
// desktop.
struct RecordingNotifications : QVUserNotificationCenter
{
    QList<QPair<QString, QString>> delivered;
    void deliverNotification(const QString &title, const QString &text) override
    {
        delivered.append({title, text});
    }
};

// The version macros are string literals joined at compile time, so the expected header follows
// the version being built.
const QString kHeader = QStringLiteral("Tallomir " TALLOMIR_VERSION " (" TALLOMIR_BUNDLE_VERSION ")");

// Runs each test against the main thread's error controller, which is shared by the whole process,
// with the URL opener and the notification centre replaced by recording ones. Since all three are
// global, SetUp starts from an empty controller and TearDown undoes the replacements.
class QVErrorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVErrorWindowController::install();
        QVURLOpener::setShared(&opener);
        QVUserNotificationCenter::setDefaultCenter(&notifications);
        errors().removeAllErrors();
    }
    void TearDown() override
    {
        errors().removeAllErrors();
        // The recorders are members of the fixture and are destroyed with it, so the global
        // pointers to them have to be reset first.
        QVURLOpener::setShared(nullptr);
        QVUserNotificationCenter::setDefaultCenter(nullptr);
        QVErrorController::setDisplayHandler(nullptr);
    }

    static QVErrorController &errors() { return QVErrorController::errorControllerForMainThread(); }

    // Asks for the display, then, once the window is up, runs `act` on it (which closes it); answers
    // whether a window came up and went away again.
    bool display(QObject *parent, const std::function<void(QVErrorWindow *)> &act)
    {
        // The request returns before the window is dealt with; act runs later, from the timer that
        // whenShown starts.
        errors().displayErrorsForParentWindow(parent);
        return whenShown(act);
    }
    bool whenShown(const std::function<void(QVErrorWindow *)> &act)
    {
        bool acted = false;
        QTimer poll;
        poll.setInterval(10);
        // Looks for the window every 10 ms and acts once, when it is visible. The flag is set
        // before act runs, because act may run events itself and let the timer fire again. The
        // captured locals outlive the timer, which is destroyed first on return.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QVErrorWindow *window = QVErrorWindowController::shownWindow();
            if (acted || !window || !window->isVisible())
                return;
            acted = true;
            ++shownCount;
            act(window);
        });
        poll.start();
        // Waits for both the action and the closing. If act leaves the window open, the wait runs
        // out and the answer is false, so callers wrap it in ASSERT_TRUE.
        return TestSpinEventLoop(5000, [&] { return acted && !QVErrorWindowController::shownWindow(); });
    }

    // Adds one error, with the details "a b", inside a named scope that itself lies in an
    // invisible one. Only the outer scope's reference is kept, and ending that one is the last
    // step. A failed ASSERT here leaves just this helper, not the test that called it.
    void addMovingDocumentError()
    {
        const QVErrorEntryRef outer = errors().beginInvisibleErrorScope();
        ASSERT_TRUE(errors().beginErrorScope(QStringLiteral("movingDocument")));
        errors().addErrorNamed(QStringLiteral("unableToCopyFile"), QStringLiteral("a b"));
        errors().endErrorScope(outer);
    }

    RecordingOpener opener;
    RecordingNotifications notifications;
    int shownCount = 0;
};

// Finds a descendant by both type and object name. It gives null when there is none, which the
// single layout test uses to show that the list is absent.
template <typename T> T *windowChild(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

TEST_F(QVErrorWindowTest, AScopeWithOneErrorIsListedUnderTheDefaultHeadingAndOKClearsIt)
{
    addMovingDocumentError();
    ASSERT_TRUE(display(nullptr, [](QVErrorWindow *window) {
        EXPECT_EQ(window->objectName(), QStringLiteral("errorWindow"));
        EXPECT_FALSE(window->accessibleName().isEmpty());
        for (const char *name : {"errorWindow_Icon_View", "errorWindow_Title_View", "errorWindow_List_View",
                                 "errorWindow_OK_Button", "errorWindow_Send_Button"}) {
            QWidget *control = windowChild<QWidget>(window, name);
            // A failed ASSERT returns from the lambda before OK is clicked, so the window stays up
            // and the surrounding display call fails too.
            ASSERT_NE(control, nullptr) << name;
            EXPECT_FALSE(control->accessibleName().isEmpty()) << name;
        }
        EXPECT_FALSE(window->isSingleLayout());
        EXPECT_EQ(windowChild<ZARNChiseledTextView>(window, "errorWindow_Title_View")->toPlainText(),
                  QStringLiteral("Tallomir encountered the following error(s):"));
        auto *list = windowChild<QTextBrowser>(window, "errorWindow_List_View");
        EXPECT_TRUE(list->isReadOnly());
        EXPECT_TRUE(list->textInteractionFlags() & Qt::TextSelectableByMouse);
        const QStringList lines = window->listPlainText().split(QLatin1Char('\n'));
        // Guards the fixed indexes below: header, scope, error and at least one line of details.
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines[0], kHeader);
        EXPECT_EQ(lines[1], QStringLiteral("While moving the document:"));
        EXPECT_EQ(lines[2], QStringLiteral(" Unable to copy a file."));
        EXPECT_EQ(lines.last(), QStringLiteral("a b"));

        // Where each paragraph's first line starts, and whether its text is slanted.
        QTextDocument *document = list->document();
        // The first line of a paragraph starts at the left margin plus the text indent, and the
        // indent may be negative for a hanging paragraph. Neither value alone tells where the text
        // begins.
        const auto firstLineIndent = [](const QTextBlock &block) {
            return block.blockFormat().leftMargin() + block.blockFormat().textIndent();
        };
        // Block 0 is the header, so the scope is block 1 and its error block 2; the details end
        // the document.
        const QTextBlock scope = document->findBlockByNumber(1);
        const QTextBlock error = document->findBlockByNumber(2);
        const QTextBlock details = document->lastBlock();
        // Each level of nesting adds 12: the scope starts at 12 and the error inside it at 24. For
        // the details only a deeper start is required.
        EXPECT_DOUBLE_EQ(firstLineIndent(scope), 12);
        EXPECT_DOUBLE_EQ(firstLineIndent(error), 24);
        EXPECT_GT(firstLineIndent(details), firstLineIndent(error));
        EXPECT_TRUE(details.begin().fragment().charFormat().fontItalic());
        EXPECT_FALSE(error.begin().fragment().charFormat().fontItalic());

        EXPECT_EQ(window->focusWidget(), window->okButton());
        window->okButton()->click();
    }));
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(QVErrorWindowTest, OneErrorWithoutAHeadingHasTheSingleLayoutAndReturnPressesOK)
{
    // A null heading takes away the default one. Together with there being just one error, this
    // makes the window choose the single layout instead of the list.
    errors().setMasterError(QString());
    errors().addErrorWithTitle(QStringLiteral("Unable to save."), QStringLiteral("The disk is full."),
                               QStringLiteral("<b>/tmp/x</b>"), QVariant(), false);
    ASSERT_TRUE(display(nullptr, [](QVErrorWindow *window) {
        EXPECT_TRUE(window->isSingleLayout());
        EXPECT_EQ(windowChild<QWidget>(window, "errorWindow_List_View"), nullptr);
        EXPECT_EQ(window->titleView()->toPlainText(), QStringLiteral("Unable to save."));
        auto *message = windowChild<ZARNChiseledTextView>(window, "errorWindow_Message_View");
        ASSERT_NE(message, nullptr);
        EXPECT_FALSE(message->accessibleName().isEmpty());
        // Details are outside text: their markup shows as it was typed.
        EXPECT_EQ(message->toPlainText(), QStringLiteral("The disk is full.\n\n<b>/tmp/x</b>"));
        QTest::keyClick(window->okButton(), Qt::Key_Return);
    }));
    EXPECT_FALSE(errors().hasActualErrors());
    // One showing delivers exactly one notification, with the same title and joined text as the
    // window.
    ASSERT_EQ(notifications.delivered.size(), 1);
    EXPECT_EQ(notifications.delivered[0].first, QStringLiteral("Unable to save."));
    EXPECT_EQ(notifications.delivered[0].second, QStringLiteral("The disk is full.\n\n<b>/tmp/x</b>"));
}

TEST_F(QVErrorWindowTest, AnEmptyListShowsTheHeaderTheGeneralHelpAndTheLogCommand)
{
    // No error has been added since SetUp emptied the controller, yet the request still brings up
    // a window, now with general help in place of a list.
    ASSERT_TRUE(display(nullptr, [](QVErrorWindow *window) {
        const QString text = window->listPlainText();
        EXPECT_TRUE(text.startsWith(kHeader + QLatin1Char('\n'))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("An unexpected error occurred.")));
        EXPECT_FALSE(text.contains(QStringLiteral("System Information")));
        EXPECT_TRUE(text.contains(QStringLiteral("journalctl -t Tallomir --since \"14 days ago\"")));
        EXPECT_TRUE(text.contains(QStringLiteral("Attach Quorvex.log.gzip to your error report.")));
        window->okButton()->click();
    }));
}

TEST_F(QVErrorWindowTest, SendOpensTheEscapedMailReportAndClosesAsOKDoes)
{
    // The details hold a space, an ampersand, a line break, an equals sign and a hash, characters
    // that would split or cut the link if they went in unescaped.
    errors().addErrorWithTitle(QStringLiteral("Failed"), QString(), QStringLiteral("a & b\nc=d#e"),
                               QVariant(), false);
    ASSERT_TRUE(display(nullptr, [](QVErrorWindow *window) { window->sendButton()->click(); }));
    EXPECT_FALSE(errors().hasActualErrors());
    ASSERT_EQ(opener.opened.size(), 1);
    // The encoded form is compared because QUrl's readable form may decode some escapes and hide
    // whether they were there.
    const QString url = QString::fromLatin1(opener.opened[0].toEncoded());
    EXPECT_TRUE(url.startsWith(QStringLiteral("mailto:support@quorvex.example?subject=Tallomir%20")))
        << url.toStdString();
    EXPECT_TRUE(url.contains(QStringLiteral("%20Error%20Report&body=")));
    // In the body "&" becomes %26, the line break %0A, "=" %3D and "#" %23.
    EXPECT_TRUE(url.contains(QStringLiteral("a%20%26%20b%0Ac%3Dd%23e")));
    // The one bare ampersand is the separator between subject and body; a second would start
    // another field and cut the details off.
    EXPECT_EQ(url.count(QLatin1Char('&')), 1);
}

TEST_F(QVErrorWindowTest, AnErrorAddedWhileTheWindowIsUpWaitsForTheNextShowing)
{
    errors().addErrorNamed(QStringLiteral("first"));
    ASSERT_TRUE(display(nullptr, [](QVErrorWindow *window) {
        // Added from inside the action, when the window already has its content.
        errors().addErrorNamed(QStringLiteral("late"));
        // A second request for the same controller while its window is up does nothing.
        errors().displayErrorsForParentWindow(nullptr);
        window->okButton()->click();
    }));
    EXPECT_EQ(shownCount, 1);
    // OK removes the errors this window was showing and not everything in the controller. Clearing
    // it all would lose "late" without anyone having seen it.
    EXPECT_FALSE(errors().containsErrorNamed(QStringLiteral("first")));
    EXPECT_TRUE(errors().containsErrorNamed(QStringLiteral("late")));
    // The request made while the window was up was dropped; the next display shows the late error.
    QString shown;
    ASSERT_TRUE(display(nullptr, [&](QVErrorWindow *window) {
        shown = window->listPlainText();
        window->okButton()->click();
    }));
    EXPECT_TRUE(shown.contains(QStringLiteral("late")));
    EXPECT_FALSE(shown.contains(QStringLiteral("first")));
    EXPECT_FALSE(errors().hasActualErrors());
}

TEST_F(QVErrorWindowTest, OverADocumentWindowItIsItsSheetUnlessTheWindowHasOneAlready)
{
    ZARNWindow document;
    document.resize(700, 500);
    document.show();
    errors().addErrorNamed(QStringLiteral("one"));
    // The parent given to the request decides the form: a document window without a sheet gets the
    // error window attached to itself.
    ASSERT_TRUE(display(&document, [&](QVErrorWindow *window) {
        EXPECT_TRUE(window->QVisSheet());
        EXPECT_EQ(document.attachedSheet(), window);
        window->okButton()->click();
    }));
    // Closing must also detach the sheet, or the document would still count as having one and the
    // next sheet could not take its place.
    EXPECT_EQ(document.attachedSheet(), nullptr);

    ZARNWindow sheet;
    sheet.resize(300, 200);
    // Takes the document's place for a sheet, so the next error window cannot attach there. It
    // becomes application modal instead, and the first sheet stays where it is.
    ZARNApplication::sharedApplication()->beginSheet(&sheet, &document);
    errors().addErrorNamed(QStringLiteral("two"));
    ASSERT_TRUE(display(&document, [&](QVErrorWindow *window) {
        EXPECT_FALSE(window->QVisSheet());
        EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(document.attachedSheet(), &sheet);
        window->okButton()->click();
    }));
    // Ended while both windows still exist; at the end of the test the locals are destroyed in
    // reverse order, the sheet before its document.
    ZARNApplication::sharedApplication()->endSheet(&sheet);
}

TEST_F(QVErrorWindowTest, AWorkersErrorsAreHandedOverAndShownOnceOnTheMainThread)
{
    // Written by the worker and read only after the join, which orders the two accesses without a
    // lock.
    bool workerEmptyAfterwards = false;
    // A standard thread, whose join a race checker sees (the wait of a QThread it does not).
    std::thread worker([&] {
        // The worker gets a controller of its own, so adding an error here does not touch the one
        // errors() returns on the main thread.
        QVErrorController &mine = QVErrorController::errorControllerForCurrentThread();
        mine.addErrorNamed(QStringLiteral("fromWorker"), QStringLiteral("details"));
        mine.displayErrorsForParentWindow(nullptr);
        // Read right after the request, so the errors must have left this controller by the time
        // the call returns.
        workerEmptyAfterwards = mine.errors().isEmpty() && !mine.hasActualErrors();
    });
    // The main thread runs no events while it waits here, so the worker's request must not wait
    // for the window to be shown; if it did, both threads would hang.
    worker.join();
    EXPECT_TRUE(workerEmptyAfterwards);
    QString shown;
    // Uses whenShown and not display, because the worker has already made the request and a second
    // one from here would blur whose errors are shown.
    ASSERT_TRUE(whenShown([&](QVErrorWindow *window) {
        shown = window->listPlainText();
        window->okButton()->click();
    }));
    EXPECT_TRUE(shown.contains(QStringLiteral("fromWorker")));
    TestSpinEventLoop(100);
    EXPECT_EQ(shownCount, 1);
    EXPECT_FALSE(errors().hasActualErrors());
}

} // namespace

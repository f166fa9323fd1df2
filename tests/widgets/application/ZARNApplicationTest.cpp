// The application object: time stamps and notifications of window-system events, the top strip of
// a sheet, shortcuts of inactive windows, typed text at quit, sheets moving their parent into view,
// and attention suppressed while a sheet begins.

#include "widgets/application/ZARNApplication.h"
#include "platform/QVNotificationCenter.h"
#include "support/TestClickCounter.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAbstractAnimation>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStringList>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

namespace {

// Dereferences the shared instance unchecked, so the application object has to exist before a test
// calls this.
ZARNApplication &app()
{
    return *ZARNApplication::sharedApplication();
}

// Records the names of the application's notifications while it lives.
struct NotificationLog
{
    QStringList names;
    QVNotificationCenter::Token token;
    NotificationLog()
    {
        // The observer holds this object's address. The log must therefore stay where it was
        // created, and not be copied, until the destructor removes the observer.
        token = QVNotificationCenter::defaultCenter().addObserver(
            QString(), &app(), [this](const QVNotification &notification) { names << notification.name; });
    }
    ~NotificationLog() { QVNotificationCenter::defaultCenter().removeObserver(token); }
};

// Delivers an event as the window system does.
bool deliver(QObject *receiver, QEvent &&event)
{
    // Qt marks only events from the window system as spontaneous, and its test library offers this
    // way to set the mark. Without it the event would count as one the program sent itself.
    QSpontaneKeyEvent::setSpontaneous(&event);
    return app().notify(receiver, &event);
}

// The same point serves as local and global position. button is the one whose change caused the
// event and buttons are those held down, so a move passes no button and a drag still names the
// held one.
QMouseEvent mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, at, at, button, buttons, Qt::NoModifier);
}

} // namespace

TEST(ZARNApplication, StampsAndAnnouncesWindowSystemEvents)
{
    ASSERT_NE(ZARNApplication::sharedApplication(), nullptr);
    EXPECT_GT(app().launchTime(), 0);
    EXPECT_EQ(app().uniqueProcessIdentifier().size(), 36);
    QWidget window;
    window.show();
    NotificationLog log;
    const QString userInput = ZARNApplicationUserInputNotification;
    const QString mouseDown = ZARNApplicationMouseDownNotification;
    // Each case sends one event and names the notifications it must post, in order, and whether it
    // counts as interaction. A left press posts two, the mouse-down before the user input; a right
    // press posts only the second.
    const struct
    {
        const char *name;
        std::function<void()> send;
        QStringList posted;
        bool interactive;
    } cases[] = {
        {"key down",
         [&] {
             deliver(&window, QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
         },
         {userInput},
         true},
        {"key up",
         [&] { deliver(&window, QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier)); },
         {},
         false},
        {"left mouse-down",
         [&] {
             deliver(&window, mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton, Qt::LeftButton));
         },
         {mouseDown, userInput},
         true},
        {"right mouse-down",
         [&] {
             deliver(&window, mouse(QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton));
         },
         {userInput},
         true},
        {"drag",
         [&] {
             // Differs from the plain move below only in the held left button, and that alone
             // makes it interaction.
             deliver(&window, mouse(QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::LeftButton));
         },
         {userInput},
         true},
        {"move",
         [&] {
             deliver(&window, mouse(QEvent::MouseMove, {6, 6}, Qt::NoButton, Qt::NoButton));
         },
         {},
         false},
    };
    for (const auto &c : cases) {
        log.names.clear();
        // Read just before sending. The checks below are strict, so the clock has to advance
        // between two events; an event without interaction must leave the first stamp as it was
        // and still raise the second.
        const double interactive = app().lastInteractiveEventTimestamp(), any = app().lastEventTimestamp();
        c.send();
        EXPECT_EQ(log.names, c.posted) << c.name;
        EXPECT_GT(app().lastEventTimestamp(), any) << c.name;
        EXPECT_EQ(app().lastInteractiveEventTimestamp() > interactive, c.interactive) << c.name;
    }
    // Events the program sends itself are not the user's.
    log.names.clear();
    const double any = app().lastEventTimestamp();
    // The same key as in the first case but not marked spontaneous, so it must neither post a
    // notification nor move the stamp.
    QKeyEvent own(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    app().notify(&window, &own);
    EXPECT_TRUE(log.names.isEmpty());
    EXPECT_EQ(app().lastEventTimestamp(), any);
}

TEST(ZARNApplication, ShortcutsOfAnInactiveWindowDoNothing)
{
    QWidget active, inactive;
    active.show();
    inactive.show();
    QApplication::setActiveWindow(&active);
    QShortcut shortcut(QKeySequence(QStringLiteral("Ctrl+K")), &inactive);
    // With this context Qt would fire the shortcut whichever of the program's windows is active,
    // so the refusal has to come from the application object's notify.
    shortcut.setContext(Qt::ApplicationShortcut);
    int activations = 0;
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++activations; });
    // One event is sent twice and only the active window changes in between, so the count going
    // from 0 to 1 depends on that alone.
    QShortcutEvent event(shortcut.key(), false);
    app().notify(&shortcut, &event);
    EXPECT_EQ(activations, 0);
    QApplication::setActiveWindow(&inactive);
    app().notify(&shortcut, &event);
    EXPECT_EQ(activations, 1);
}

TEST(ZARNApplication, TypedTextIsCommittedBeforeQuitting)
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QString committed;
    // Emitted when editing ends, not for each key, so committed stays empty while the characters
    // go in.
    QObject::connect(field, &QLineEdit::editingFinished, [&] { committed = field->text(); });
    for (const QChar c : QStringLiteral("42.50")) {
        // The key code is 0 because the line edit inserts the event's text, which is all that
        // matters here.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
    // Starts after the typing, so the exact comparison below sees only what ending the program
    // posts.
    NotificationLog log;
    app().prepareToTerminate();
    EXPECT_EQ(committed, QStringLiteral("42.50"));
    EXPECT_EQ(log.names, QStringList({QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate}));
}

TEST(ZARNApplication, SheetMovesItsParentIntoViewAndBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool animated : {false, true}) {
        app().setUseCustomSheets(animated);
        ZARNWindow parent;
        // The parent's centre lies 170 points from the screen's left edge. A sheet 500 wide
        // centred there would start at 170 - 250 = -80, off the screen, so the parent has to move
        // right.
        parent.setGeometry(screen.x() + 20, screen.y() + 100, 300, 200);
        parent.show();
        // Taken after showing and before the sheet begins; it is the place the parent must return
        // to.
        const QPoint origin = parent.pos();
        ZARNWindow sheet;
        sheet.resize(500, 120);
        app().beginSheet(&sheet, &parent);
        EXPECT_EQ(app().sheets(), QList<ZARNWindow *>({&sheet}));
        EXPECT_EQ(parent.attachedSheet(), &sheet);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_GE(sheet.frameGeometry().left(), screen.left())
            << "the whole sheet shows, animated " << animated;
        EXPECT_EQ(sheet.frameGeometry().left(), screen.left());
        EXPECT_GT(parent.pos().x(), origin.x());

        // The top strip of the sheet takes no clicks; below it they pass.
        auto *content = new TestClickCounter(&sheet);
        content->setGeometry(0, 0, 500, 120);
        content->show();
        // The swallowed press must not even count as an event, so the stamp is kept for
        // comparison.
        const double stamp = app().lastEventTimestamp();
        // At y = 5 the press falls in the strip and never reaches the widget; the one at y = 30
        // does.
        deliver(content, mouse(QEvent::MouseButtonPress, {100, 5}, Qt::LeftButton, Qt::LeftButton));
        EXPECT_EQ(content->presses, 0);
        EXPECT_EQ(app().lastEventTimestamp(), stamp);
        deliver(content, mouse(QEvent::MouseButtonPress, {100, 30}, Qt::LeftButton, Qt::LeftButton));
        EXPECT_EQ(content->presses, 1);

        app().endSheet(&sheet);
        EXPECT_TRUE(app().sheets().isEmpty());
        EXPECT_EQ(parent.attachedSheet(), nullptr);
        EXPECT_FALSE(sheet.isVisible());
        // Waits for the way back to finish. The loop also ends when no animation is left under the
        // parent, so a parent that stops in the wrong place fails the check below and does not
        // hang the test.
        while (parent.pos() != origin && parent.findChild<QAbstractAnimation *>())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(parent.pos(), origin) << "back where it was, animated " << animated;

        // Moved by the user while the sheet was up: it stays where the user put it.
        app().beginSheet(&sheet, &parent);
        parent.move(parent.pos() + QPoint(0, 40));
        const QPoint usersPlace = parent.pos();
        app().endSheet(&sheet);
        // Gives a late move back the chance to happen before the position is checked.
        QApplication::processEvents();
        EXPECT_EQ(parent.pos(), usersPlace);
    }
    // The setting belongs to the shared application and the last round left it on, so it is put
    // back for the tests that follow.
    app().setUseCustomSheets(false);
}

TEST(ZARNApplication, ClickOnAParentBringsItsSheetBack)
{
    app().setUseCustomSheets(true);
    ZARNWindow parent;
    parent.setGeometry(200, 200, 400, 300);
    auto *content = new TestClickCounter(&parent);
    content->setGeometry(0, 0, 400, 300);
    parent.show();
    ZARNWindow sheet;
    sheet.resize(200, 100);
    app().beginSheet(&sheet, &parent);
    QWidget elsewhere;
    elsewhere.show();
    // Takes the focus away from the sheet; the assertion after it makes sure that the click has
    // something to bring back.
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_FALSE(sheet.isActiveWindow());
    // The bottom left corner of the parent, clear of the sheet, which is 200 wide over a parent of
    // 400 and only 100 high.
    deliver(content, mouse(QEvent::MouseButtonPress, {5, 295}, Qt::LeftButton, Qt::LeftButton));
    QApplication::processEvents();
    EXPECT_TRUE(sheet.isActiveWindow());
    EXPECT_EQ(content->presses, 1) << "then the click goes on to the parent";
    app().endSheet(&sheet);
    app().setUseCustomSheets(false);
}

TEST(ZARNApplication, AttentionSuppressedWhileASheetBegins)
{
    ZARNWindow parent;
    parent.setGeometry(200, 200, 400, 300);
    parent.show();
    ZARNWindow sheet;
    sheet.resize(200, 100);
    // Stays empty if the sheet is never shown, which keeps "not asked" apart from "asked and
    // refused".
    std::optional<bool> askedWhileBeginning;
    struct ShowWatcher : QObject
    {
        std::function<void()> onShow;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                onShow();
            // Lets the event go on, so watching does not disturb how the sheet is shown.
            return false;
        }
    } watcher;
    // The show event arrives inside beginSheet, which makes this the one moment to ask while the
    // sheet is beginning. It is set before the filter is installed because the filter calls it
    // unchecked.
    watcher.onShow = [&] { askedWhileBeginning = app().requestUserAttention(&parent); };
    sheet.installEventFilter(&watcher);
    app().beginSheet(&sheet, &parent, true);
    ASSERT_TRUE(askedWhileBeginning.has_value());
    EXPECT_FALSE(*askedWhileBeginning);
    EXPECT_FALSE(app().shortCircuitRequestUserAttention()) << "restored after the begin";
    // The same request as the refused one, now granted because the sheet has begun.
    EXPECT_TRUE(app().requestUserAttention(&parent));
    app().endSheet(&sheet);
}

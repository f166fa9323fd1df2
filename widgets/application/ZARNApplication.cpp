// The application object. Time stamps come from a monotonic timer started with the object, added
// to the absolute time of its start, so that stamping an event costs no date arithmetic. Events
// are handled once each: on their delivery from the window system to a widget.

#include "widgets/application/ZARNApplication.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVSafeBeep.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "widgets/images/QVNSBitmapImageRepAdditions.h"
#include "widgets/windows/QVNSWindowAdditions.h"
#include "widgets/windows/TLMSheetHooks.h"
#include "widgets/windows/ZARNWindow.h"

#include <QAction>
#include <QEnterEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScreen>
#include <QUuid>

#include <cmath>

const QString ZARNApplicationMouseDownNotification = QStringLiteral("ZARNApplicationMouseDownNotification");
const QString ZARNApplicationUserInputNotification = QStringLiteral("ZARNApplicationUserInputNotification");
const QString QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate =
    QStringLiteral("QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate");

namespace {

const QString useCustomSheetsKey = QStringLiteral("useCustomSheets");
constexpr int sheetAnimationMilliseconds = 200;
// The top strip of a sheet that takes no clicks.
constexpr double sheetTopStrip = 12;

// Moves without a button held do not count, so merely passing the pointer over a window is not
// taken for input.
bool isUserInput(const QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        return true;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent *>(event)->buttons() != Qt::NoButton; // a drag
    default:
        return false;
    }
}

// Qt sends the second press of a double click as MouseButtonDblClick, so both types are needed to
// catch every press.
bool isLeftMouseDown(const QEvent *event)
{
    return (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
           static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
}

// Blocks the caller in a nested event loop until the animation ends. Other events are still
// handled meanwhile, so callers must expect state to change. The animation is not deleted here.
void runUntilFinished(QAbstractAnimation *animation)
{
    QEventLoop loop;
    QObject::connect(animation, &QAbstractAnimation::finished, &loop, &QEventLoop::quit);
    animation->start();
    // An animation that finishes within start has already sent its quit, which a loop not yet
    // running ignores; exec would then never return.
    if (animation->state() == QAbstractAnimation::Running)
        loop.exec();
}

// No start value is set, so the animation begins from the property's value at the time it starts.
// The parent owns the result.
QPropertyAnimation *animation(QObject *target, const char *property, const QVariant &end, QObject *parent)
{
    auto *step = new QPropertyAnimation(target, property, parent);
    step->setDuration(sheetAnimationMilliseconds);
    step->setEasingCurve(QEasingCurve::OutCubic);
    step->setEndValue(end);
    return step;
}

} // namespace

ZARNApplication::ZARNApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The timer and the absolute time are taken one after the other, because now adds the two.
    // Later changes to the system clock do not move the stamps.
    sinceLaunch.start();
    launch = QVTimeIntervalSinceReferenceDate();
    // A fresh random identifier for each run, not the system's process number.
    processIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    refreshUseCustomSheets();
    QVSetBeepFunction([] { QApplication::beep(); });

    // The largest backing scale follows the screens.
    const auto screensChanged = [] { QVNSBitmapImageRepAdditions::applicationDidChangeScreenParameters(); };
    // Used for the screens present now and for each one added later, so that a change of
    // resolution is noticed on both.
    const auto watchScreen = [this, screensChanged](QScreen *screen) {
        connect(screen, &QScreen::physicalDotsPerInchChanged, this, screensChanged);
    };
    connect(this, &QGuiApplication::screenAdded, this, [watchScreen, screensChanged](QScreen *screen) {
        watchScreen(screen);
        screensChanged();
    });
    connect(this, &QGuiApplication::screenRemoved, this, screensChanged);
    for (QScreen *screen : screens())
        watchScreen(screen);
    screensChanged();
}

ZARNApplication::~ZARNApplication()
{
    // The installed function calls QApplication, so it is removed before the application object is
    // gone.
    QVSetBeepFunction({});
}

// Null when there is no application object or it is of another class.
ZARNApplication *ZARNApplication::sharedApplication()
{
    return qobject_cast<ZARNApplication *>(QCoreApplication::instance());
}

// Seconds since the reference date. With a launch time of 1000 and 2,500,000,000 nanoseconds
// elapsed, the result is 1002.5.
double ZARNApplication::now() const
{
    return launch + double(sinceLaunch.nsecsElapsed()) / 1e9;
}

// Two checks come before Qt's delivery. A shortcut goes on only if performKeyEquivalent agrees. An
// event from the window system is filtered when it reaches a widget; the window objects that
// receive it earlier are not widgets, so it is not stamped twice. A filtered event returns true,
// which reports it as handled.
bool ZARNApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Shortcut && !QVNSWindowAdditions::performKeyEquivalent(receiver))
        return false;
    if (event->spontaneous() && receiver->isWidgetType() &&
        !filterWindowSystemEvent(static_cast<QWidget *>(receiver), event))
        return true;
    return QApplication::notify(receiver, event);
}

// False when the event is dropped.
bool ZARNApplication::filterWindowSystemEvent(QWidget *receiver, QEvent *event)
{
    // The order matters: the mouse-down notification is posted and a sheet is brought back before
    // the strip check, so both happen even for a click that is then dropped. The time stamps come
    // last, so a dropped event leaves them unchanged.
    const QEvent::Type type = event->type();
    const bool leftMouseDown = isLeftMouseDown(event);
    if (leftMouseDown) {
        QVNotificationCenter::defaultCenter().postNotification(ZARNApplicationMouseDownNotification, this);
        // A click on a window whose sheet lost the focus (after switching programs) brings the sheet
        // back first.
        auto *window = qobject_cast<ZARNWindow *>(receiver->window());
        if (window && customSheets)
            if (ZARNWindow *sheet = window->attachedSheet(); sheet && !sheet->isActiveWindow()) {
                window->activateWindow();
                sheet->raise();
                sheet->activateWindow();
            }
    }
    // Enter events are dropped as well as clicks, so a control does not react to the pointer where
    // it could not be clicked.
    if ((leftMouseDown || type == QEvent::Enter) && !shownSheets.isEmpty()) {
        QWidget *window = receiver->window();
        for (const auto &sheet : shownSheets) {
            if (sheet != window)
                continue;
            const QPointF position = type == QEvent::Enter ? static_cast<QEnterEvent *>(event)->position()
                                                           : static_cast<QMouseEvent *>(event)->position();
            // The position is relative to the receiver, so it is mapped to the sheet first. In a
            // control whose top is at 8, a click at 3 maps to 11 and is dropped, while one at 4
            // maps to 12 and passes.
            if (receiver->mapTo(window, position).y() < sheetTopStrip)
                return false;
        }
    }
    // Read once, so that for user input both stamps are exactly equal.
    const double stamp = now();
    if (isUserInput(event)) {
        lastInteractiveEvent = stamp;
        QVNotificationCenter::defaultCenter().postNotification(ZARNApplicationUserInputNotification, this);
    }
    lastEvent = stamp;
    return true;
}

void ZARNApplication::prepareToTerminate()
{
    // Taking the focus away lets a field that commits on losing it store its text before the
    // notification is posted.
    if (QWidget *window = activeWindow())
        if (QWidget *editing = window->focusWidget())
            editing->clearFocus();
    QVNotificationCenter::defaultCenter().postNotification(
        QVApplicationWillMaybeKindaSortaTerminateButYeahItsGonnaTerminate, this);
}

void ZARNApplication::terminate()
{
    prepareToTerminate();
    quit();
}

// The cached flag is what the event filter and moveAnimated read. beginSheet and endSheet refresh
// it, so a preference changed elsewhere takes effect with the next sheet that opens or closes.
void ZARNApplication::refreshUseCustomSheets()
{
    customSheets = QVUserDefaults::boolForKey(useCustomSheetsKey);
}

void ZARNApplication::setUseCustomSheets(bool on)
{
    QVUserDefaults::setBool(useCustomSheetsKey, on);
    // The cache is set along with the preference, so the change holds at once without reading it
    // back.
    customSheets = on;
}

QList<ZARNWindow *> ZARNApplication::sheets() const
{
    QList<ZARNWindow *> result;
    // An entry may have become null, so those are left out of the result.
    for (const auto &sheet : shownSheets)
        if (sheet)
            result.append(sheet);
    return result;
}

// Without custom sheets the window jumps at once and wait has no effect. Otherwise wait decides
// whether the call returns after the move or while it is still going on.
void ZARNApplication::moveAnimated(QWidget *window, const QPoint &origin, bool wait)
{
    if (!customSheets) {
        window->move(origin);
        return;
    }
    QPropertyAnimation *move = animation(window, "pos", origin, window);
    if (wait) {
        runUntilFinished(move);
        // runUntilFinished leaves the animation alive, and as a child of the window it would
        // otherwise stay until the window is destroyed.
        delete move;
    } else {
        move->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Shows sheet attached to parent, first moving the parent if the sheet would leave the screen.
// With custom sheets the call returns only after the animations, having handled other events
// meanwhile. shortCircuit makes requestUserAttention refuse for as long as this call runs.
void ZARNApplication::beginSheet(ZARNWindow *sheet, ZARNWindow *parent, bool shortCircuit)
{
    TLMSheetWillOpenHook(parent);
    // The earlier value is put back at the end, so a call nested in another one does not switch
    // the outer one's setting off.
    const bool remembered = shortCircuitAttention;
    if (shortCircuit)
        shortCircuitAttention = true;
    refreshUseCustomSheets();
    const double T = QVNSWindowAdditions::defaultTitlebarHeight();

    // Stored before the parent is moved, since endSheet sends it back to this point.
    parent->setPreAttachedSheetOrigin(parent->frame().topLeft());
    sheet->prepareForSheetness();
    const QScreen *screen = parent->screen();
    const QRect V = screen ? screen->availableGeometry() : QRect();
    const QRect pf = parent->frame();
    const QSize sf = sheet->frame().size();
    // Centred across the parent, its top on the lower edge of the parent's title bar, or as far
    // under it as the parent asks.
    const auto target = [&](const QPoint &parentOrigin) {
        // For a parent at (100, 50) that is 800 wide, a sheet 400 wide, a title bar of 28 and no
        // extra offset, the sheet's top left corner is (300, 78).
        return QRect(int(std::lround(parentOrigin.x() + (pf.width() - sf.width()) * 0.5)),
                     int(std::lround(parentOrigin.y() + T)) + parent->sheetOffsetBelowTitleBar(), sf.width(),
                     sf.height());
    };
    QRect R = target(pf.topLeft());

    // The parent moves so that the whole sheet shows on the screen.
    QPoint O = pf.topLeft();
    // The parent moves by exactly what sticks out: on a screen 1440 wide, a sheet from 1200 to
    // 1600 moves it 160 to the left. The left edge is tested first, so a sheet that sticks out on
    // both sides is lined up with the left.
    if (V.x() > R.x())
        O.rx() += V.x() - R.x();
    else if (R.x() + R.width() > V.x() + V.width())
        O.rx() -= R.x() + R.width() - (V.x() + V.width());
    if (R.y() + R.height() > V.y() + V.height())
        O.ry() -= R.y() + R.height() - (V.y() + V.height());
    else if (V.y() > R.y())
        O.ry() += V.y() - R.y();
    if (O != pf.topLeft()) {
        // This waits, because the next line reads the parent's real frame to place the sheet, and
        // that frame is then recorded for endSheet to compare.
        moveAnimated(parent, O, true);
        R = target(parent->frame().topLeft());
        parent->setPostAttachedSheetFrame(parent->frame());
    }

    // The sheet drops in from under the title bar.
    const QPoint origin = sheet->pos();
    sheet->setParent(parent, sheet->windowFlags());
    sheet->move(origin);
    // Qt applies a change of modality only when a window is shown, so this must come before show.
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAnimatingToSheetness(true);
    // The starting place is one title bar height above the final one, and the drop covers that
    // distance.
    sheet->setGeometry(QRect(R.topLeft() - QPoint(0, int(T)), R.size()));
    // Added before the animation, so the top strip already refuses clicks while the sheet is
    // dropping in.
    shownSheets.append(sheet);
    if (customSheets) {
        // Made transparent before it is shown, so it does not flash at full strength before fading
        // in.
        sheet->setWindowOpacity(0);
        sheet->show();
        sheet->raise();
        sheet->activateWindow();
        // The group is on the stack and owns both animations, so they are destroyed with it once
        // they have run together.
        QParallelAnimationGroup dropIn;
        dropIn.addAnimation(animation(sheet, "windowOpacity", 1.0, &dropIn));
        dropIn.addAnimation(animation(sheet, "pos", R.topLeft(), &dropIn));
        runUntilFinished(&dropIn);
    } else {
        sheet->move(R.topLeft());
        sheet->show();
        sheet->raise();
        sheet->activateWindow();
    }
    sheet->setAnimatingToSheetness(false);
    // The parent is told of the sheet only after it has reached its place.
    parent->QVsetAttachedSheet(sheet);
    shortCircuitAttention = remembered;
}

void ZARNApplication::addKeyEquivalentOfEveryWindow(QAction *item)
{
    everyWindowItems.append(item);
}

// Adds the items registered so far. One registered later reaches this window only through another
// call. Items deleted in the meantime are null and are skipped.
void ZARNApplication::answerKeyEquivalentsOfEveryWindowIn(QWidget *window)
{
    // An item's key is answered by whichever of its widgets' windows is active.
    for (QAction *item : std::as_const(everyWindowItems))
        if (item)
            window->addAction(item);
}

// Takes the sheet away in the reverse manner, rising by a title bar height as it fades. The parent
// may be missing, in which case the sheet is still hidden and reset.
void ZARNApplication::endSheet(ZARNWindow *sheet)
{
    refreshUseCustomSheets();
    const double T = QVNSWindowAdditions::defaultTitlebarHeight();
    auto *parent = qobject_cast<ZARNWindow *>(sheet->sheetParent());
    if (customSheets) {
        sheet->setAnimatingToSheetness(true);
        QParallelAnimationGroup rise;
        rise.addAnimation(animation(sheet, "windowOpacity", 0.0, &rise));
        rise.addAnimation(animation(sheet, "pos", sheet->pos() - QPoint(0, int(T)), &rise));
        runUntilFinished(&rise);
        sheet->setAnimatingToSheetness(false);
    }
    if (parent && parent->attachedSheet() == sheet)
        parent->endAttachedSheet();
    else if (parent)
        parent->QVsetAttachedSheet(nullptr);
    // Hidden before the resets: full opacity would otherwise make the faded sheet flash up again,
    // and the modality change needs a hidden window. Both leave the window ready to be shown
    // again.
    sheet->hide();
    sheet->setWindowOpacity(1);
    sheet->setWindowModality(Qt::NonModal);
    shownSheets.removeAll(sheet);
    // Back where it was, unless the user moved or resized it while the sheet was up.
    if (parent && parent->frame() == parent->postAttachedSheetFrame())
        moveAnimated(parent, parent->preAttachedSheetOrigin(), false);
    if (parent)
        TLMSheetDidCloseHook(parent);
}

// Returns whether an alert was asked for, not whether the user noticed it. It is refused while
// beginSheet runs with shortCircuit set.
bool ZARNApplication::requestUserAttention(QWidget *window)
{
    if (shortCircuitAttention)
        return false;
    alert(window);
    return true;
}

// The calendar pop-up is a Qt popup: it holds the keyboard and the mouse while open, and a click
// outside it closes it. The button runs a local event loop until it closes, so that the action that
// opened it returns with the calendar's final date.

#include "widgets/dates/ZARNDatePickerButton.h"

#include "widgets/application/ZARNApplicationActivation.h"
#include "widgets/images/ZARNNSImageAdditions.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>

namespace {

constexpr int okButtonGap = 4;

QFont popUpButtonFont(const QFont &font)
{
    QFont small = font;
    small.setPointSizeF(10);
    return small;
}

} // namespace

// The children are placed by hand, without a layout, so the order counts: contentSize reads the
// sizes of the calendar and the OK button, and both must be set before it is called. As a child of
// the button, the window is deleted with it.
ZARNDatePickerWindow::ZARNDatePickerWindow(ZARNDatePickerButton *button)
    : QFrame(button, Qt::Popup), owner(button)
{
    setObjectName(QStringLiteral("datePickerWindow"));
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    calendarWidget = new QCalendarWidget(this);
    calendarWidget->setObjectName(QStringLiteral("calendar"));
    calendarWidget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendarWidget->setGridVisible(false);
    calendarWidget->resize(calendarWidget->sizeHint());
    calendarWidget->installEventFilter(this);
    // Focus inside a QCalendarWidget sits on its inner table, so arrow keys arrive there and the
    // filter has to be on the table too.
    if (auto *view = calendarWidget->findChild<QTableView *>())
        view->installEventFilter(this);

    ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setFont(popUpButtonFont(ok->font()));
    ok->resize(ok->sizeHint().width() + 10, ok->sizeHint().height());
    const QSize size = contentSize();
    ok->move(size.width() - ok->width(), calendarWidget->height() + okButtonGap);
    resize(size);
    setFocusProxy(calendarWidget);
}

QSize ZARNDatePickerWindow::contentSize() const
{
    return {calendarWidget->width(), calendarWidget->height() + okButtonGap + ok->height()};
}

// Takes the arrow keys before the calendar sees them and returns true, so that Qt's own key
// handling does not move the date a second time. Return is let through: the calendar answers it
// with activated, which closes the pop-up.
bool ZARNDatePickerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Each press of an arrow key moves the date once; key releases do nothing.
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
            owner->subtractDay();
            return true;
        case Qt::Key_Right:
            owner->addDay();
            return true;
        case Qt::Key_Up:
            owner->subtractWeek();
            return true;
        case Qt::Key_Down:
            owner->addWeek();
            return true;
        case Qt::Key_Escape:
            owner->cancelButton();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ZARNDatePickerWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        owner->cancelButton();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        owner->okButton();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ZARNDatePickerWindow::mousePressEvent(QMouseEvent *event)
{
    // A click outside closes the calendar and does nothing else: it is not handed on to what lies
    // under it.
    if (!rect().contains(event->position().toPoint())) {
        // Without this Qt may replay the press to the widget underneath, and a click on the
        // calendar button would open the pop-up again at once.
        setAttribute(Qt::WA_NoMouseReplay);
        event->accept();
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

void ZARNDatePickerWindow::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // Sent however the pop-up was hidden, by close, hide or Qt itself; it is what ends the loop in
    // trackDatePicker.
    Q_EMIT closed();
}

ZARNDatePickerButton::ZARNDatePickerButton(QWidget *parent) : ZARNButton(parent)
{
    setFlat(true);
    // Takes focus by Tab but not by click, so a click leaves focus where openDatePickerAtLocation
    // can remember it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription(tr("date picker"));
    popUp = new ZARNDatePickerWindow(this);
    QCalendarWidget *calendar = popUp->calendar();
    // Quiet while setDateValue runs; otherwise the field's update of the calendar would come back
    // to it as a change by the user.
    connect(calendar, &QCalendarWidget::selectionChanged, this, [this] {
        if (!settingDate)
            Q_EMIT action();
    });
    // A double click on a day or Return; the navigation bar never sends it.
    connect(calendar, &QCalendarWidget::activated, this, [this] { okButton(); });
    connect(popUp->okButton(), &QPushButton::clicked, this, [this] { okButton(); });
    connect(this, &QAbstractButton::clicked, this, [this] { openDatePicker(); });
    setControlSize(0);
}

ZARNDatePickerButton::~ZARNDatePickerButton()
{
    if (tracking)
        tracking->quit();
}

QCalendarWidget *ZARNDatePickerButton::datePicker() const
{
    return popUp->calendar();
}

QDate ZARNDatePickerButton::dateValue() const
{
    return popUp->calendar()->selectedDate();
}

void ZARNDatePickerButton::setDateValue(const QDate &date)
{
    settingDate = true;
    popUp->calendar()->setSelectedDate(date);
    settingDate = false;
}

// Sizes 1 and 2 share the mini pictures; any other value gets the small ones. Size 2 pressed, for
// example, puts datepicker_mini over miniwidebuttonbaseactive.
QImage ZARNDatePickerButton::compositeImage(int controlSize, bool pressed)
{
    const bool mini = controlSize == 1 || controlSize == 2;
    const QString base = mini ? QStringLiteral("miniwidebuttonbase") : QStringLiteral("smallwidebuttonbase");
    const QString glyph = mini ? QStringLiteral("datepicker_mini") : QStringLiteral("datepicker");
    return ZARNNSImageAdditions::imageByCompositingImages(
        {ZARNNSImageAdditions::imageNamed(pressed ? base + QStringLiteral("active") : base),
         ZARNNSImageAdditions::imageNamed(glyph)});
}

void ZARNDatePickerButton::setControlSize(int controlSize)
{
    sizeOfControl = controlSize;
    const QImage idle = compositeImage(controlSize, false);
    QIcon pictures(QPixmap::fromImage(idle));
    pictures.addPixmap(QPixmap::fromImage(compositeImage(controlSize, true)), QIcon::Active);
    setIcon(pictures);
    // Points, not pixels: a picture 40 pixels wide with a device pixel ratio of 2 makes a button
    // 20 wide.
    const QSize points = idle.deviceIndependentSize().toSize();
    setIconSize(points);
    setFixedSize(points);
}

void ZARNDatePickerButton::paintEvent(QPaintEvent *)
{
    // Only the picture: the base is the button's whole look.
    QPainter painter(this);
    const QIcon::Mode mode = isDown() ? QIcon::Active : QIcon::Normal;
    icon().paint(&painter, rect(), Qt::AlignCenter, isEnabled() ? mode : QIcon::Disabled);
}

bool ZARNDatePickerButton::isDatePickerWindowVisible() const
{
    return popUp->isVisible();
}

QSize ZARNDatePickerButton::datePickerWindowSize() const
{
    return popUp->contentSize();
}

QRect ZARNDatePickerButton::datePickerWindowFrame(const QPoint &location, const QSize &size,
                                                  const QRect &buttonFrame, const QRect &visibleFrame)
{
    QRect frame(location, size);
    // QRect::bottom is the last row inside, hence the + 1. With the screen ending at 1080, a
    // button from 880 to 900 and a pop-up 200 high at y 900, only 180 are free, so the pop-up
    // moves up to start at 680.
    if (size.height() > visibleFrame.bottom() + 1 - location.y())
        frame.moveBottom(buttonFrame.top() - 1);
    const int buttonLeft = buttonFrame.left();
    // Measured from the button, not from location. With the button at 1800 on a screen 1920 wide,
    // a pop-up 250 wide has only 120 and moves to 1550. If it fits but location lies left of the
    // screen, it starts at the button's right edge.
    if (size.width() > visibleFrame.right() + 1 - buttonLeft)
        frame.moveLeft(buttonLeft - size.width());
    else if (visibleFrame.left() > location.x())
        frame.moveLeft(buttonLeft + buttonFrame.width());
    return frame;
}

void ZARNDatePickerButton::openDatePicker()
{
    openDatePickerAtLocation(mapToGlobal(QPoint(0, height())));
}

void ZARNDatePickerButton::openDatePickerAtLocation(const QPoint &location)
{
    if (popUp->isVisible())
        return;
    if (tracking) {
        // The previous pop-up is still winding down: end its loop and try again shortly.
        tracking->quit();
        // Tries again every 10 ms until tracking is cleared; with the button as its context, the
        // timer is dropped if the button is destroyed.
        QTimer::singleShot(10, this, [this, location] { openDatePickerAtLocation(location); });
        return;
    }
    const QScreen *screen = window()->screen();
    if (!screen)
        return;
    savedWindowFirstResponder = window()->focusWidget();

    const QRect buttonFrame(mapToGlobal(QPoint(0, 0)), size());
    popUp->setGeometry(
        datePickerWindowFrame(location, datePickerWindowSize(), buttonFrame, screen->availableGeometry()));
    // Kept for cancelButton, so it must be read before the user can change the calendar.
    savedDate = dateValue();
    popUp->calendar()->setCurrentPage(savedDate.year(), savedDate.month());
    popUp->show();
    popUp->calendar()->setFocus(Qt::PopupFocusReason);
    Q_EMIT willOpenDatePicker(this);
    // Switching to another program closes the calendar and keeps its date.
    const QMetaObject::Connection resign =
        connect(ZARNApplicationActivation::shared(), &ZARNApplicationActivation::didResignActive, this,
                [this] { okButton(); });
    trackDatePicker();
    disconnect(resign);
}

void ZARNDatePickerButton::trackDatePicker()
{
    QEventLoop loop;
    tracking = &loop;
    const QMetaObject::Connection closing =
        connect(popUp, &ZARNDatePickerWindow::closed, &loop, &QEventLoop::quit);
    // A willOpenDatePicker handler may already have closed the pop-up; closed was then sent before
    // the connection above, and the loop would wait for a signal that is past.
    if (popUp->isVisible())
        loop.exec();
    disconnect(closing);
    // Cleared before closeDatePicker, so that a willCloseDatePicker handler can open the pop-up
    // again without going through the retry timer.
    tracking = nullptr;
    closeDatePicker();
}

void ZARNDatePickerButton::closeDatePicker()
{
    if (popUp->isVisible())
        popUp->hide();
    Q_EMIT willCloseDatePicker(this);
    // Where the window system made the pop-up the active window, the button's window takes that back.
    if (QApplication::activeWindow() == popUp)
        window()->activateWindow();
    if (savedWindowFirstResponder && savedWindowFirstResponder->window() == window()) {
        savedWindowFirstResponder->setFocus(Qt::PopupFocusReason);
        savedWindowFirstResponder = nullptr;
    }
    // A null savedDate tells cancelButton that there is nothing to put back.
    savedDate = QDate();
}

void ZARNDatePickerButton::moveDate(int days)
{
    setDateValue(dateValue().addDays(days));
    Q_EMIT action();
}

// Only closes: each change was reported when it was made, so there is nothing left to send.
void ZARNDatePickerButton::okButton()
{
    popUp->close();
}

void ZARNDatePickerButton::cancelButton()
{
    if (savedDate.isValid())
        setDateValue(savedDate);
    // setDateValue was silent, so this action carries the restored date to the field. Opened on
    // the 10th and moved to the 12th, Escape reports the 10th.
    Q_EMIT action();
    popUp->close();
}

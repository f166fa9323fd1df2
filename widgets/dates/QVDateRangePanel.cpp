/*
 * Shows a two-date form as an application-modal window and holds its caller in a nested event loop
 * until the dates are accepted. The stored dates and the fields are separate copies: run() loads
 * the fields from the stored dates, and okButton() writes them back once the fields have given up
 * the focus. The interface is built once, in the constructor, and run() can be called again on the
 * same panel.
 */
#include "widgets/dates/QVDateRangePanel.h"

#include "foundation/numbers/QVGeometry.h"
#include "widgets/buttons/ZARNButton.h"
#include "widgets/text/ZARNChiseledTextField.h"
#include "widgets/dates/ZARNDatePicker.h"
#include "widgets/dates/ZARNTextDatePicker.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShortcut>

QVDateRangePanel::QVDateRangePanel(const QPoint &, const QDateTime &fromDate, const QDateTime &toDate,
                                   QWidget *parent)
    // Titled, with no close button: OK is the only way out.
    : ZARNWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The dates come first because initInterface() fills the fields from them.
    setFromDate(fromDate);
    setToDate(toDate);
    initInterface();
}

QVDateRangePanel::~QVDateRangePanel()
{
    if (modalLoop)
        modalLoop->quit();
}

void QVDateRangePanel::setFromDate(const QDateTime &date)
{
    from = date.isValid() ? date : QDateTime::currentDateTime();
}

void QVDateRangePanel::setToDate(const QDateTime &date)
{
    to = date.isValid() ? date : QDateTime::currentDateTime();
}

void QVDateRangePanel::initInterface()
{
    setWindowTitle(tr("Enter Date Range"));
    setObjectName(QStringLiteral("dateRangePanel"));
    setAccessibleName(tr("Enter Date Range"));
    // The panel itself takes the focus to end editing in the fields.
    setFocusPolicy(Qt::ClickFocus);

    ok = new ZARNButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setAccessibleName(tr("OK"));
    ok->adjustSize();
    ok->resize(ok->width() + 10, ok->height());
    connect(ok, &QPushButton::clicked, this, &QVDateRangePanel::okButton);
    // Qt gives the main Return key and the keypad's Enter separate codes, so each has its own
    // shortcut.
    auto *returnKey = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(returnKey, &QShortcut::activated, this, &QVDateRangePanel::okButton);
    auto *enterKey = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    connect(enterKey, &QShortcut::activated, this, &QVDateRangePanel::okButton);

    const auto makeLabel = [this](const QString &name, const char *objectName) {
        auto *label = new ZARNChiseledTextField(QStringLiteral("%1:").arg(name), this);
        label->setObjectName(QLatin1String(objectName));
        label->setAccessibleName(name);
        label->resize(label->sizeHint());
        return label;
    };
    fromLabel = makeLabel(tr("From"), "fromLabel");
    toLabel = makeLabel(tr("To"), "toLabel");

    // The system's fixed-width font: digits of one width, so that dates do not jitter.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF());
    const auto makeField = [this, &digits](const char *objectName, const QString &name) {
        auto *field = new ZARNTextDatePicker(this);
        field->setObjectName(QLatin1String(objectName));
        field->setAccessibleName(name);
        field->datePicker()->setAccessibleName(name);
        field->setGeometry(0, 0, 100, 22);
        field->setShowsDatePickerButton(true);
        field->datePicker()->setFont(digits);
        field->sizeToFit();
        return field;
    };
    fromField = makeField("fromDate", tr("From"));
    toField = makeField("toDate", tr("To"));

    // Every gap as the panel has always had it: 12 points at the sides, a label 1 point before
    // its field, 10 points above the fields and below OK, 12 between the fields and OK.
    const QSize field = fromField->size();
    const int width =
        12 + fromLabel->width() + 1 + field.width() + 12 + toLabel->width() + 1 + field.width() + 12;
    const int height = 10 + field.height() + 12 + ok->height() + 10;
    // QRect::right() is x plus width minus 1, hence the first + 1 in each step. With labels 40 and
    // 30 wide and fields of 120, the four start at 12, 53, 185 and 216; the last ends at 336, and
    // 12 more gives the width of 348.
    fromLabel->move(12, 18);
    fromField->move(fromLabel->geometry().right() + 1 + 1, 10);
    toLabel->move(fromField->geometry().right() + 1 + 12, 18);
    toField->move(toLabel->geometry().right() + 1 + 1, 10);
    ok->move(width - 12 - ok->width() + 5, height - 10 - ok->height());
    setFixedSize(width, height);
    QWidget::setTabOrder(fromField->datePicker(), toField->datePicker());
    fromField->setDateValue(from);
    toField->setDateValue(to);
}

bool QVDateRangePanel::run()
{
    // setFromDate() and setToDate() change only the stored dates, so the fields are loaded afresh
    // on each run.
    fromField->setDateValue(from);
    toField->setDateValue(to);
    // A change of modality has no effect on a visible window, so it is set before show().
    setWindowModality(Qt::ApplicationModal);
    stopped = false;
    show();
    // Centred once shown, when the frame's decoration is known.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    raise();
    activateWindow();
    fromField->datePicker()->setFocus();
    QEventLoop loop;
    modalLoop = &loop;
    // A quit() sent before exec() starts is lost, so an OK that came earlier must skip the loop.
    if (!stopped)
        loop.exec();
    setWindowModality(Qt::NonModal);
    return stopped;
}

void QVDateRangePanel::okButton()
{
    // Taking the focus ends editing in a field and commits what was typed.
    if (!makeFirstResponder(this))
        return;
    stopped = true;
    // quit() only tells the loop to end; run() resumes after this method returns, by which time
    // both dates are stored.
    if (modalLoop)
        modalLoop->quit();
    hide();
    from = fromField->dateValue();
    to = toField->dateValue();
}

QRect QVDateRangePanel::windowShouldChangeFrame(const QRect &proposed) const
{
    if (!isVisible())
        return proposed;
    // A frame 300 wide at x 100 with a proposal 340 wide gives x 80: 20 more on each side.
    return QVCenterRectInRect(QRectF(proposed), QRectF(frameGeometry())).toRect();
}

void QVDateRangePanel::resizeAboutCentre(const QSize &size)
{
    // The size asked for is the content's, so the decoration is added: content of 300 by 80 in a
    // frame of 300 by 108 adds 28 to the height. This has to precede setFixedSize(), which would
    // alter the frame being centred on.
    const QRect outer = windowShouldChangeFrame(
        QRect(frameGeometry().topLeft(), size + (frameGeometry().size() - this->size())));
    setFixedSize(size);
    move(outer.topLeft());
}

// hide() sends no close event, so okButton() can still take the panel down.
void QVDateRangePanel::closeEvent(QCloseEvent *event)
{
    // Only OK ends the panel.
    event->ignore();
}

void QVDateRangePanel::keyPressEvent(QKeyEvent *event)
{
    // Escape does not dismiss the panel.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    ZARNWindow::keyPressEvent(event);
}

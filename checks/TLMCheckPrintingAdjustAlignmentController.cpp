/*
 * Runs the modal window in which sample checks are shifted until they match a test printout, and
 * stores the offsets in the user defaults on Done. Drags, arrow keys and buttons all end in the
 * same two setters, which keep the offsets, move the sample checks and decide whether the faded
 * copy of the last printed position shows. A test print makes the current offsets the last printed
 * ones. A template and a printer must be set before the window can run, because running it
 * rebuilds the page views from the template.
 */
#include "checks/TLMCheckPrintingAdjustAlignmentController.h"

#include "foundation/diagnostics/QVLog.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVPrintInfo.h"
#include "platform/QVUserDefaults.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/printing/ZARNPrintOperation.h"
#include "widgets/printing/ZARNPrintPanel.h"

#include "ui_CheckPrintingAdjustAlignment.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <exception>

// Under this key lies one map from adjustmentKey strings to small maps with "horizontal" and
// "vertical". Offsets already stored are found only while this string and the form of
// adjustmentKey stay the same.
const QString TLMCheckPrintingAdjustAlignmentController::adjustmentsDefaultsKey =
    QStringLiteral("checkPrintingAlignmentAdjustments");

namespace {

std::function<Qt::KeyboardModifiers()> &modifiersSource()
{
    // Kept inside the function so that it is built on first use, whatever the order of static
    // initialization. An empty function means that the real keyboard is asked.
    static std::function<Qt::KeyboardModifiers()> source;
    return source;
}

// A small arrow pointing `degrees` clockwise from up, drawn so that no image file is needed.
QImage arrowImage(int degrees)
{
    QImage image(QSize(22, 22), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialized pixels, so it has to be cleared before anything is drawn
    // over it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the middle of the 22 by 22 image makes the rotation turn the arrow in
    // place. The painter's y grows downward, so the tip at (0, -6) points up; at 90 degrees it
    // lands on (6, 0) and points right.
    painter.translate(11, 11);
    painter.rotate(degrees);
    QPainterPath arrow;
    arrow.moveTo(0, -6);
    arrow.lineTo(6, 4);
    arrow.lineTo(-6, 4);
    arrow.closeSubpath();
    painter.fillPath(arrow, QColor(60, 60, 60));
    return image;
}

QImage resetImage()
{
    // The same size as the arrows, so that all five buttons get icons of one size; the dot has a
    // radius of 4 around the centre.
    QImage image(QSize(22, 22), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 60));
    painter.drawEllipse(QPointF(11, 11), 4, 4);
    return image;
}

// The button shows `image`, and while pressed the same image with the pressed base drawn over it.
void giveImages(QAbstractButton *button, const QImage &image)
{
    const QList<QImage> base = ZARNNSImageAdditions::imageNamed(QStringLiteral("smallbuttonbaseactive"));
    // An empty list is checked first because first() needs at least one element; the overlay is
    // then a null image. Otherwise the base is stretched to the size of the icon.
    const QImage overlay = base.isEmpty() ? QImage() : base.first().scaled(image.size());
    const QIcon normal(QPixmap::fromImage(image));
    const QIcon pressed(QPixmap::fromImage(TLMLayeredImage(image, overlay, QColor(), QImage())));
    button->setIcon(normal);
    button->setIconSize(image.size());
    // The icons are captured by value because the connections outlive this call. With the button
    // as context, they end when it is destroyed.
    QObject::connect(button, &QAbstractButton::pressed, button,
                     [button, pressed] { button->setIcon(pressed); });
    QObject::connect(button, &QAbstractButton::released, button,
                     [button, normal] { button->setIcon(normal); });
}

} // namespace

QString TLMCheckPrintingAdjustAlignmentController::adjustmentKey(const QString &printerName,
                                                                 const QString &templateID)
{
    // Both values go into one arg() call, so a printer name that itself contains "%2" is not
    // filled in a second time. Printer "Office" and template "12" give "Office-12"; an empty
    // printer name gives "-12".
    return QStringLiteral("%1-%2").arg(printerName, templateID);
}

QString TLMCheckPrintingAdjustAlignmentController::printerTitle(const QString &printerName)
{
    // For display only: the stored key is built from the raw name, so a change of this title loses
    // no saved offsets.
    return printerName.isEmpty() ? ZARNPrintPanel::saveAsPdfTitle() : printerName;
}

Qt::KeyboardModifiers TLMCheckPrintingAdjustAlignmentController::keyboardModifiers()
{
    return modifiersSource() ? modifiersSource()() : QGuiApplication::queryKeyboardModifiers();
}

void TLMCheckPrintingAdjustAlignmentController::setKeyboardModifiersForTesting(
    std::function<Qt::KeyboardModifiers()> modifiers)
{
    // Passing an empty function brings back the real keyboard, since keyboardModifiers tests the
    // source before calling it.
    modifiersSource() = std::move(modifiers);
}

TLMCheckPrintingAdjustAlignmentController &
TLMCheckPrintingAdjustAlignmentController::sharedCheckPrintingAdjustAlignmentController()
{
    // Made on first use and gone before the application, whose widgets it holds.
    static QPointer<TLMCheckPrintingAdjustAlignmentController> shared;
    // The QPointer turns null once the quit handler has deleted the controller, so a stale pointer
    // is never handed out.
    if (!shared) {
        shared = new TLMCheckPrintingAdjustAlignmentController;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete shared.data(); });
    }
    return *shared;
}

TLMCheckPrintingAdjustAlignmentController::TLMCheckPrintingAdjustAlignmentController()
{
    loadWindow();
}

TLMCheckPrintingAdjustAlignmentController::~TLMCheckPrintingAdjustAlignmentController()
{
    // The dialog has no parent, so it is deleted here; the page views inside it go with it, while
    // the controller they report to still exists.
    delete m_window;
}

void TLMCheckPrintingAdjustAlignmentController::loadWindow()
{
    m_window = new QDialog;
    // The form only holds pointers. The widgets belong to the dialog after setupUi, so the form
    // may go out of scope at the end of this method.
    Ui::CheckPrintingAdjustAlignment form;
    form.setupUi(m_window);
    m_window->setWindowModality(Qt::ApplicationModal);
    m_alignmentScrollView = form.alignmentScrollView;
    m_statementField = form.statementField;
    m_instructionsView = form.instructionsView;
    const QList<std::pair<QToolButton *, int>> buttons{{form.resetButton, -1},
                                                       {form.leftArrowButton, 0},
                                                       {form.downArrowButton, 1},
                                                       {form.rightArrowButton, 2},
                                                       {form.upArrowButton, 3}};
    for (const auto &[button, tag] : buttons) {
        // The tags run left, down, right, up, which in clockwise degrees from up is 270, 180, 90
        // and 0. The negative tag marks the reset button with its dot.
        giveImages(button, tag < 0 ? resetImage()
                                   : arrowImage(tag == 0   ? 270
                                                : tag == 1 ? 180
                                                : tag == 2 ? 90
                                                           : 0));
        // The tag is copied into a capture of its own because structured bindings cannot be
        // captured directly before C++20.
        connect(button, &QToolButton::clicked, this, [this, tag = tag] { adjustAlignmentButton(tag); });
    }
    connect(form.printButton, &QAbstractButton::clicked, this, [this] { printButton(); });
    connect(form.doneButton, &QAbstractButton::clicked, this, [this] { doneButton(); });
}

void TLMCheckPrintingAdjustAlignmentController::setCheckTemplate(TLMCheckDictionary *checkTemplate)
{
    m_checkTemplate = checkTemplate;
    // Rebuilding the page is put off by 10 ms, and the flag merges several calls in a row into one
    // rebuild. Whoever clears the flag meanwhile, such as run or doneButton, cancels the rebuild:
    // the timer still fires but then does nothing.
    if (!m_syncPending) {
        m_syncPending = true;
        QTimer::singleShot(10, this, [this] {
            if (m_syncPending)
                syncAlignmentScrollView();
        });
    }
}

void TLMCheckPrintingAdjustAlignmentController::setPrinter(const QVariantMap &printInfo)
{
    m_printInfo = printInfo;
    m_hasPrinter = true;
    // Setting the template it already has serves only to schedule the rebuild.
    setCheckTemplate(m_checkTemplate);
}

QString TLMCheckPrintingAdjustAlignmentController::printerName() const
{
    // Without a name in the settings this is an empty string, which printerTitle and adjustmentKey
    // take as a PDF file.
    return m_printInfo.value(QVPrintInfo::printerNameKey).toString();
}

void TLMCheckPrintingAdjustAlignmentController::setInitialHorizontalAdjustment(float points)
{
    // Stored before setHorizontalAdjustment is called, because that call compares the offsets with
    // the last printed ones to show or hide the faded copy. The views exist only after the first
    // syncAlignmentScrollView, hence the null check.
    m_lastPrintedHorizontalAdjustment = points;
    if (m_baseView)
        m_baseView->setPageOrigin(QPoint(int(points), m_baseView->pageOrigin().y()));
    setHorizontalAdjustment(points);
}

void TLMCheckPrintingAdjustAlignmentController::setInitialVerticalAdjustment(float points)
{
    m_lastPrintedVerticalAdjustment = points;
    if (m_baseView)
        m_baseView->setPageOrigin(QPoint(m_baseView->pageOrigin().x(), int(points)));
    setVerticalAdjustment(points);
}

void TLMCheckPrintingAdjustAlignmentController::setHorizontalAdjustment(float points)
{
    // The float is kept as given, while the view moves by whole points, cut toward zero: 2.7 moves
    // it by 2 and -2.7 by -2. Setting the page origin does not notify the delegate, so a move that
    // came from the view does not loop back.
    m_horizontalAdjustment = points;
    if (m_alignmentView)
        m_alignmentView->setPageOrigin(QPoint(int(points), m_alignmentView->pageOrigin().y()));
    syncBaseViewVisibility();
}

void TLMCheckPrintingAdjustAlignmentController::setVerticalAdjustment(float points)
{
    m_verticalAdjustment = points;
    if (m_alignmentView)
        m_alignmentView->setPageOrigin(QPoint(m_alignmentView->pageOrigin().x(), int(points)));
    syncBaseViewVisibility();
}

void TLMCheckPrintingAdjustAlignmentController::syncBaseViewVisibility()
{
    // While both offsets equal the last printed ones, the copy would lie exactly under the movable
    // checks, so it is hidden. With (3, -2) printed, a move to (3, -1) shows it and a move back
    // hides it again.
    if (m_baseView)
        m_baseView->setHidden(m_horizontalAdjustment == m_lastPrintedHorizontalAdjustment &&
                              m_verticalAdjustment == m_lastPrintedVerticalAdjustment);
}

void TLMCheckPrintingAdjustAlignmentController::
    checkPrintingAdjustAlignmentCheckPrintingViewAlignmentDidChange(
        TLMCheckPrintingAdjustAlignmentCheckPrintingView &, const QPoint &origin)
{
    // The view already stands at this origin, so the setters leave it in place and only update the
    // stored offsets and the faded copy.
    setHorizontalAdjustment(float(origin.x()));
    setVerticalAdjustment(float(origin.y()));
}

void TLMCheckPrintingAdjustAlignmentController::syncAlignmentScrollView()
{
    // Cleared first, so that a timer still waiting does not build the same page again. Without a
    // template the page is 0 by 0.
    m_syncPending = false;
    const QSizeF paper = m_checkTemplate ? m_checkTemplate->size(QStringLiteral("Paper Size")) : QSizeF(0, 0);
    const QSize size(int(paper.width()), int(paper.height()));
    auto *document = new QWidget;
    document->setObjectName(QStringLiteral("alignmentDocumentView"));
    document->setFixedSize(size);
    document->setAutoFillBackground(true);
    QPalette palette = document->palette();
    palette.setColor(QPalette::Window, Qt::white);
    document->setPalette(palette);

    // Sibling widgets stack in the order they are made: the faded copy at the bottom, the movable
    // checks above it and the grid, made last, on top.
    m_baseView = new TLMCheckPrintingAdjustAlignmentBaseCheckPrintingView(document);
    m_baseView->setObjectName(QStringLiteral("alignmentBaseView"));
    m_alignmentView = new TLMCheckPrintingAdjustAlignmentCheckPrintingView(document);
    m_alignmentView->setObjectName(QStringLiteral("alignmentView"));
    m_alignmentView->setDelegate(this);
    for (TLMCheckPrintingAdjustAlignmentPageWidget *view :
         {static_cast<TLMCheckPrintingAdjustAlignmentPageWidget *>(m_baseView),
          static_cast<TLMCheckPrintingAdjustAlignmentPageWidget *>(m_alignmentView)}) {
        // Both views are as large as the page, so an origin of (0, 0) lays them exactly over it.
        view->resize(size);
        view->setCheckTemplate(m_checkTemplate);
    }
    // The new views start at (0, 0), so the offsets held by the controller are applied to them
    // again.
    m_baseView->setPageOrigin(
        QPoint(int(m_lastPrintedHorizontalAdjustment), int(m_lastPrintedVerticalAdjustment)));
    m_alignmentView->setPageOrigin(QPoint(int(m_horizontalAdjustment), int(m_verticalAdjustment)));
    syncBaseViewVisibility();
    auto *overlay = new TLMCheckPrintingAdjustAlignmentOverlayView(document);
    overlay->setObjectName(QStringLiteral("alignmentOverlayView"));
    overlay->setGeometry(QRect(QPoint(0, 0), size));

    // The scroll area deletes the document view it showed before.
    m_alignmentScrollView->setWidget(document);
    // The grid covers only the right half of the page, so the window starts scrolled to the right
    // edge, and to the top.
    m_alignmentScrollView->horizontalScrollBar()->setValue(
        m_alignmentScrollView->horizontalScrollBar()->maximum());
    m_alignmentScrollView->verticalScrollBar()->setValue(
        m_alignmentScrollView->verticalScrollBar()->minimum());
    m_documentView = document;
}

void TLMCheckPrintingAdjustAlignmentController::layOutStatement()
{
    // Uses the template without a check, so it may be called only once run has made sure that
    // there is one.
    m_statementField->setText(
        TLMLocalized("To adjust the alignment for the template \"%1\" on the printer \"%2\":")
            .arg(m_checkTemplate->string(QStringLiteral("Name")), printerTitle(printerName())));
    const QRect frame = m_statementField->geometry();
    // heightForWidth returns -1 for a label without word wrap, so the height is kept at 1 or more.
    // QRect's bottom() is the last row inside, hence the 1 before the gap of 8: a label at y 20
    // with height 32 puts the instructions at y 60.
    const int height = m_statementField->heightForWidth(frame.width());
    m_statementField->setGeometry(frame.x(), frame.y(), frame.width(), std::max(height, 1));
    const QRect instructions = m_instructionsView->geometry();
    m_instructionsView->move(instructions.x(), m_statementField->geometry().bottom() + 1 + 8);
}

bool TLMCheckPrintingAdjustAlignmentController::run()
{
    if (!m_checkTemplate || !m_hasPrinter)
        return false;
    // Built at once instead of by the timer, because the window must open with the current
    // template and m_alignmentView has to exist to take the focus below.
    syncAlignmentScrollView();
    layOutStatement();
    const float openingHorizontal = m_horizontalAdjustment;
    const float openingVertical = m_verticalAdjustment;
    if (const QScreen *screen = m_window->screen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_window->raise();
    m_window->activateWindow();
    // Lets the arrow keys move the checks without a click first.
    m_alignmentView->setFocus();
    // Blocks until doneButton accepts the dialog or the user closes it. Only the two offsets are
    // put back after a close; the last printed ones stay as a test print left them.
    const bool done = m_window->exec() == QDialog::Accepted;
    if (!done) {
        // Closed without Done: the window leaves the offsets as they came.
        setHorizontalAdjustment(openingHorizontal);
        setVerticalAdjustment(openingVertical);
    }
    m_syncPending = false;
    return done;
}

void TLMCheckPrintingAdjustAlignmentController::adjustAlignmentButton(int tag)
{
    switch (tag) {
    case -1:
        // Reset goes to (0, 0), not to the offsets the window opened with. Offsets count y upward,
        // so down subtracts: from (0, 0), right and then up give (1, 1).
        setHorizontalAdjustment(0);
        setVerticalAdjustment(0);
        break;
    case 0:
        setHorizontalAdjustment(m_horizontalAdjustment - 1);
        break;
    case 1:
        setVerticalAdjustment(m_verticalAdjustment - 1);
        break;
    case 2:
        setHorizontalAdjustment(m_horizontalAdjustment + 1);
        break;
    case 3:
        setVerticalAdjustment(m_verticalAdjustment + 1);
        break;
    default:
        break;
    }
}

void TLMCheckPrintingAdjustAlignmentController::printButton()
{
    if (!m_checkTemplate)
        return;
    TLMCheckPrintingAdjustAlignmentPrintingView view(m_checkTemplate->size(QStringLiteral("Paper Size")));
    view.setCheckTemplate(m_checkTemplate);
    view.setTestMode(true);
    // On screen the whole widget is moved, but on paper the view gets the offsets itself and the
    // grid stays where it is.
    view.setHorizontalAdjustment(m_horizontalAdjustment);
    view.setVerticalAdjustment(m_verticalAdjustment);
    // A copy, so that the paper size and margins of the test page do not change the settings kept
    // for the printer.
    QVariantMap info = m_printInfo;
    const QSizeF paper = m_checkTemplate->size(QStringLiteral("Paper Size"));
    info.insert(QVPrintInfo::paperWidthKey, paper.width());
    info.insert(QVPrintInfo::paperHeightKey, paper.height());
    info.insert(QVPrintInfo::paperNameKey, QString());
    // The grid and the checks lie on the whole sheet, as the checks themselves print.
    for (const QString &margin : {QVPrintInfo::topMarginKey, QVPrintInfo::bottomMarginKey,
                                  QVPrintInfo::leftMarginKey, QVPrintInfo::rightMarginKey})
        info.insert(margin, 0.0);
    // The operation works on a view that lives on this stack frame. The view is declared before
    // the operation and the panel after it, so they are destroyed in the order panel, operation,
    // view.
    auto operation = ZARNPrintOperation::printOperationWithView(&view, info);
    // The print panel appears only when Alt (Option on a Mac) is held during the click.
    const bool showsPanel = keyboardModifiers().testFlag(Qt::AltModifier);
    operation->setShowsPrintPanel(showsPanel);
    std::unique_ptr<ZARNPrintPanel> panel;
    if (showsPanel) {
        panel = std::make_unique<ZARNPrintPanel>(operation.get(), m_window);
        panel->setObjectName(QStringLiteral("alignmentPrintPanel"));
    }
    // Qt does not support exceptions that pass through its event loop, so one thrown while
    // printing is logged here.
    try {
        operation->runOperation(m_window);
    } catch (const std::exception &exception) {
        QVLog(QStringLiteral("%@"), QString::fromUtf8(exception.what()));
    }
    // The current offsets become the last printed ones; once both are set they match, and the
    // faded copy is hidden until the next move.
    setInitialHorizontalAdjustment(m_horizontalAdjustment);
    setInitialVerticalAdjustment(m_verticalAdjustment);
}

void TLMCheckPrintingAdjustAlignmentController::doneButton()
{
    // The whole map is read, changed and written back, so the offsets of other printer and
    // template pairs survive. A default not yet set reads as an empty map, and an existing entry
    // for this pair is replaced.
    QVariantMap adjustments = QVUserDefaults::objectForKey(adjustmentsDefaultsKey).toMap();
    adjustments.insert(adjustmentKey(printerName(), m_checkTemplate
                                                        ? m_checkTemplate->string(QStringLiteral("ID"))
                                                        : QString()),
                       QVariantMap{{QStringLiteral("horizontal"), double(m_horizontalAdjustment)},
                                   {QStringLiteral("vertical"), double(m_verticalAdjustment)}});
    QVUserDefaults::setObject(adjustmentsDefaultsKey, adjustments);
    m_syncPending = false;
    // Makes exec in run return Accepted, so the offsets are not put back.
    m_window->accept();
}

// The summary report's fonts, styles, bar images, column widths, frame rules, keyboard scrolling,
// and its rebuild on a worker thread behind the progress window.
#include "reports/TLMAccountSummaryView.h"

#include "foundation/numbers/QVGeometry.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesNotifications.h"
#include "model/summaries/TLMAccountSummary.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVPrintInfo.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/drawing/QVNSFontAdditions.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/TLMFloatingProgressController.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

namespace {

// The two font caches and the hook live in function-local statics, so they are made on first use
// and not while the program loads. An empty optional means "not made yet"; updateFonts() empties
// both caches so that the next request builds the fonts anew.
std::optional<QFont> &cachedPlainFont()
{
    static std::optional<QFont> font;
    return font;
}

std::optional<QFont> &cachedBoldFont()
{
    static std::optional<QFont> font;
    return font;
}

std::function<void()> &refreshHook()
{
    static std::function<void()> hook;
    return hook;
}

// QScrollArea puts its widget inside a viewport, so the scroll area is the grandparent and not the
// parent. A view without a parent, or with one outside a scroll area, gets null, and the callers
// then treat it as free-standing.
QScrollArea *enclosingScrollArea(const QWidget *view)
{
    QWidget *viewport = view->parentWidget();
    return viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
}

QColor preferenceColor(QVRGBAColor (TLMPreferences::*color)() const)
{
    return ZARNNSColorAdditions::colorWithRGBAColor((TLMPreferences::sharedPreferences()->*color)());
}

} // namespace

TLMAccountSummaryView::TLMAccountSummaryView(QWidget *parent) : QWidget(parent)
{
    installAccessibility();
    setObjectName(QStringLiteral("accountSummaryView"));
    setAccessibleName(tr("Account Summary Report"));
    setFocusPolicy(Qt::StrongFocus);
    // This also computes the column widths, so the columns hold usable values before the first
    // rebuild. The images and styles below are filled here as well, because drawing reads them
    // without checking that they were made.
    setFrameSize(QSizeF(width(), height()));
    refreshBarImages();
    refreshStyles();
    // The callback captures this view, so it must not outlive it. The view is passed as the owner,
    // which lets the destructor drop the registration without the stored number.
    m_preferencesObservation = QVNotificationCenter::defaultCenter().addObserver(
        TLMPreferencesDidChangeNotification, nullptr,
        [this](const QVNotification &) { preferencesDidChange(); }, this);
}

TLMAccountSummaryView::~TLMAccountSummaryView()
{
    QVNotificationCenter::defaultCenter().removeObserversOwnedBy(this);
}

QFont TLMAccountSummaryView::plainFontOfSize(double size)
{
    // The report is laid out in points, a point a pixel on screen as on paper (printed at 72 dots
    // per inch): its fonts are sized in pixels, so that an 18-point row holds its text on screen.
    QFont font(QStringLiteral("Helvetica"));
    // The size is rounded to whole pixels, 10.5 becoming 11, and held at 1 or more because QFont
    // refuses a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    return font;
}

QFont TLMAccountSummaryView::boldFontOfSize(double size)
{
    return QVNSFontAdditions::boldFace(plainFontOfSize(size));
}

QFont TLMAccountSummaryView::plainFont()
{
    if (!cachedPlainFont())
        cachedPlainFont() = plainFontOfSize(11);
    return *cachedPlainFont();
}

QFont TLMAccountSummaryView::boldFont()
{
    if (!cachedBoldFont())
        cachedBoldFont() = boldFontOfSize(11);
    return *cachedBoldFont();
}

// Styles hold copies of the fonts, so a caller that wants new fonts on screen must call
// refreshStyles() afterwards; resetting the caches alone changes no existing style.
void TLMAccountSummaryView::updateFonts()
{
    cachedPlainFont().reset();
    cachedBoldFont().reset();
    plainFont();
    boldFont();
}

void TLMAccountSummaryView::setSummary(TLMAccountSummary *summary)
{
    m_report.setSummary(summary);
    applyDocument();
}

// The document is the one of the summary's accounts: categories are looked up in it.
void TLMAccountSummaryView::applyDocument()
{
    // The document stays null when there is no summary, no account or a null first account, and
    // category names are then empty. reloadData() repeats this step because the summary's accounts
    // may differ from those present when it was set.
    TLMAccountSummary *shown = summary();
    TLMAccountsDocumentServices *document = nullptr;
    if (shown && !shown->accounts().isEmpty() && shown->accounts().first())
        document = shown->accounts().first()->accountsController();
    m_report.setDocument(document);
}

void TLMAccountSummaryView::refreshStyles()
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const QColor deposits = preferenceColor(&TLMPreferences::depositsColor);
    const QColor debits = preferenceColor(&TLMPreferences::debitsColor);
    // The preference affects only the styles coloured by sign, which turn black when it is off.
    // Entry, description and split line styles keep the deposit and debit colours either way.
    const bool signedColors = preferences.useColorsForAccountSummaryBalancesAndTotals();
    const QColor positive = signedColors ? deposits : QColor(Qt::black);
    const QColor negative = signedColors ? debits : QColor(Qt::black);
    const QFont plain = plainFont();
    const QFont bold = boldFont();
    const QFont small = plainFontOfSize(10);
    struct Row
    {
        QFont font;
        Qt::Alignment alignment;
        QColor color;
        bool oblique;
    };
    // The rows are matched to the Style enum by position alone. A style added or moved there needs
    // the same change here: a missing row would compile and leave the last style with default
    // values.
    const Row rows[styleCount] = {
        {boldFontOfSize(13), Qt::AlignLeft, Qt::black, false},
        {bold, Qt::AlignLeft, Qt::black, false},
        {bold, Qt::AlignRight, positive, false},
        {bold, Qt::AlignRight, negative, false},
        {boldFontOfSize(12), Qt::AlignLeft, Qt::black, false},
        {bold, Qt::AlignLeft, Qt::black, true},
        {plain, Qt::AlignLeft, Qt::black, false},
        {small, Qt::AlignRight, Qt::black, true},
        {small, Qt::AlignRight, Qt::black, true},
        {plain, Qt::AlignRight, positive, false},
        {plain, Qt::AlignRight, negative, false},
        {plain, Qt::AlignLeft, deposits, false},
        {small, Qt::AlignLeft, deposits, true},
        {plain, Qt::AlignRight, deposits, false},
        {plain, Qt::AlignLeft, debits, false},
        {small, Qt::AlignLeft, debits, true},
        {plain, Qt::AlignRight, debits, false},
        {small, Qt::AlignLeft, deposits, true},
        {small, Qt::AlignLeft, debits, true},
        {small, Qt::AlignRight, deposits, true},
        {small, Qt::AlignRight, debits, true},
        {plain, Qt::AlignRight, Qt::black, false},
        {plain, Qt::AlignRight, Qt::black, false},
        {plain, Qt::AlignRight, positive, false},
        {plain, Qt::AlignRight, negative, false},
    };
    for (int i = 0; i < styleCount; ++i)
        m_styles[i] = ZARNTextStyle{rows[i].font, rows[i].alignment, rows[i].color, rows[i].oblique, true};
}

void TLMAccountSummaryView::refreshBarImages()
{
    // An absent picture gives a null image through value(0). The tinted results are kept because
    // drawBar() needs one for each subtotal row; they must be made again when a preference colour
    // changes.
    const QImage bar = ZARNNSImageAdditions::imageNamed(QStringLiteral("summary_bar")).value(0);
    const QImage mask = ZARNNSImageAdditions::imageNamed(QStringLiteral("summary_bar_mask")).value(0);
    m_depositsBarImage =
        TLMImageDrawnIntoNewImage(bar, mask, preferenceColor(&TLMPreferences::depositsColor));
    m_debitsBarImage = TLMImageDrawnIntoNewImage(bar, mask, preferenceColor(&TLMPreferences::debitsColor));
}

double TLMAccountSummaryView::minimumWidth() const
{
    return 2 * m_xIndentation + entryDateColumnWidth + entryCheckNumberColumnWidth + entryAmountColumnWidth;
}

void TLMAccountSummaryView::calculateDrawingInfo()
{
    // With a width of 595 and an indentation of 16, f is 315, so the To/From and type columns get
    // 140 each; g is 185, so the subtotal name gets 225 and the bar 185. Truncation keeps the sums
    // within the width.
    const double w = width();
    const double f = 2 * m_xIndentation + entryDateColumnWidth + entryCheckNumberColumnWidth +
                     entryAmountColumnWidth + 4 * xPadding;
    const double g = 2 * m_xIndentation + 2 * xPadding + subtotalAmountColumnWidth + 2;
    m_columns.entryToFrom = std::trunc((w - f) * 0.5);
    m_columns.entryType = std::trunc((w - f) * 0.5);
    m_columns.splitLineItemDescription = m_columns.entryToFrom;
    m_columns.splitLineItemCategory = m_columns.entryType;
    m_columns.subtotalName = std::trunc((w - g) * 0.55);
    // Category subtotals start 16 points further right, so their name column is 16 narrower. Their
    // amounts and bars thus line up with those of the other subtotals.
    m_columns.subtotalByCategoryName = m_columns.subtotalName - 16;
    m_columns.subtotalBarGraph = std::trunc(w - (m_columns.subtotalName + g));
    // The column for total labels is measured on the ending balance label with a placeholder date,
    // in the same plain font those labels use, plus 8 points of room. On a narrow view it is cut
    // so that the label starts no further left than the indentation.
    const QString sample = QStringLiteral("%1 %2").arg(tr("Balance as of"), QStringLiteral("XX-XX-XXXX"));
    const double sampleWidth = QFontMetricsF(plainFont(), ZARNPointsPaintDevice()).horizontalAdvance(sample);
    m_columns.totalName =
        std::trunc(std::min(w - (2 * m_xIndentation + xPadding + entryAmountColumnWidth), sampleWidth + 8));
}

void TLMAccountSummaryView::setFrameSize(const QSizeF &size)
{
    const double w = std::max(size.width(), minimumWidth());
    double h = std::max(size.height(), contentHeight());
    // In a scroll area the requested height is dropped: the view is as high as the visible area or
    // its rows, whichever is more. Keeping the old height would leave blank space to scroll
    // through after a shorter rebuild.
    if (const QScrollArea *scroll = enclosingScrollArea(this))
        h = std::max<double>(scroll->viewport()->height(), contentHeight());
    // The resize comes first because calculateDrawingInfo() reads width(). Changing the size
    // without this method would leave the columns at their old widths.
    resize(int(std::ceil(w)), int(std::ceil(h)));
    calculateDrawingInfo();
}

QPointF TLMAccountSummaryView::clipOrigin() const
{
    const QScrollArea *scroll = enclosingScrollArea(this);
    if (!scroll)
        return {};
    // The one turn of y for scrolling: the visible area's top in the widget is the scroll bar's
    // value; its lower edge, counted from the report's bottom, is the clip origin.
    const double visibleTop = scroll->verticalScrollBar()->value();
    // For a view 1000 high with 400 visible, a scroll value of 0 gives y = 600, and the end of the
    // report, value 600, gives y = 0.
    return {double(scroll->horizontalScrollBar()->value()),
            height() - (visibleTop + scroll->viewport()->height())};
}

void TLMAccountSummaryView::scrollToPoint(const QPointF &point)
{
    QScrollArea *scroll = enclosingScrollArea(this);
    if (!scroll)
        return;
    // This is the inverse of clipOrigin(). Points beyond the report need no check, since a scroll
    // bar holds its value within its own range.
    scroll->horizontalScrollBar()->setValue(int(std::lround(point.x())));
    scroll->verticalScrollBar()->setValue(
        int(std::lround(height() - point.y() - scroll->viewport()->height())));
}

void TLMAccountSummaryView::keyPressEvent(QKeyEvent *event)
{
    const QPointF clip = clipOrigin();
    std::optional<double> y;
    // With y up, moving towards the start of the report means a larger y. Home asks for y =
    // height(), which works out as a negative scroll value and is held at the top; End asks for 0,
    // the report's foot. Other keys go to the base class, so they can still reach the parent
    // widget.
    switch (event->key()) {
    case Qt::Key_Up:
        y = clip.y() + rowHeight;
        break;
    case Qt::Key_Down:
        y = clip.y() - rowHeight;
        break;
    case Qt::Key_Home:
        y = height();
        break;
    case Qt::Key_End:
        y = 0;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    scrollToPoint(QPointF(clip.x(), *y));
    event->accept();
}

// Inside a scroll area the view follows the visible area's width and height.
bool TLMAccountSummaryView::eventFilter(QObject *watched, QEvent *event)
{
    // reloadData() installs this filter on the viewport. The event is not consumed: the view
    // adjusts its own size and the viewport still handles the resize.
    if (event->type() == QEvent::Resize && watched == parentWidget())
        setFrameSize(QSizeF(parentWidget()->width(), height()));
    return QWidget::eventFilter(watched, event);
}

void TLMAccountSummaryView::preferencesDidChange()
{
    // The fonts come first because refreshStyles() copies them from the caches. The images and
    // styles must both be new before the repaint, or bars and texts would show different colours.
    updateFonts();
    refreshBarImages();
    refreshStyles();
    repaint();
}

void TLMAccountSummaryView::setRefreshHookForTesting(std::function<void()> hook)
{
    refreshHook() = std::move(hook);
}

void TLMAccountSummaryView::reloadData()
{
    // Rebuilds never nest: the rows being written are the ones a second rebuild would write.
    if (isRefreshingInBackground() || m_showingProgress)
        return;
    // Installing the same filter again on a later rebuild does no harm: Qt keeps one entry per
    // filter object and moves it to the front.
    if (QWidget *viewport = parentWidget(); viewport && enclosingScrollArea(this))
        viewport->installEventFilter(this);
    applyDocument();
    // Nothing may change the summary, its entries or the categories while the worker reads them:
    // saving and merging wait, from before the progress window first lets events through.
    auto *document = dynamic_cast<TLMAccountsDocument *>(m_report.document());
    if (document)
        document->preventCanSaveOrSyncWithAgent(QStringLiteral("summary rebuild"));
    // The flag is raised before the thread exists. If the worker alone raised it, the loop below
    // could find it still false and go straight to join(), which would block without handling
    // events.
    m_refreshingInBackground.store(true, std::memory_order_release);
    beginReloadProgressIndicator();
    // With the progress flag set, drawRect() returns at once, so this clears the old report from
    // the screen while the new one is built.
    repaint();
    updateFonts();
    refreshStyles();
    std::thread worker([this] { refreshInBackground(); });
    // The loop keeps windows painting and timers running while user input is held back. Timers and
    // notifications can still call reloadData() from here, which the check at the top turns away.
    while (m_refreshingInBackground.load(std::memory_order_acquire)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    worker.join();
    // The rows are copied after the worker has ended, so drawing and the screen reader's list
    // never read rows that are still being written. Saving is allowed again only after this copy,
    // and the sizing below needs the new row count.
    m_summaryData = m_report.summaryData();
    if (document)
        document->allowCanSaveOrSyncWithAgent(QStringLiteral("summary rebuild"));
    endReloadProgressIndicator();
    QWidget *viewport = parentWidget();
    setFrameSize(
        QSizeF(viewport && enclosingScrollArea(this) ? viewport->width() : width(), contentHeight()));
    move(0, 0);
    if (QScrollArea *scroll = enclosingScrollArea(this))
        scroll->verticalScrollBar()->setValue(0);
    update();
}

void TLMAccountSummaryView::refreshInBackground()
{
    m_refreshingInBackground.store(true, std::memory_order_release);
    // The hook runs on the worker thread and is read without a lock, so it has to be set before a
    // rebuild starts.
    if (refreshHook())
        refreshHook()();
    m_report.refresh();
    // The release store pairs with the acquire load in the waiting loop: once that loop sees
    // false, the rows written here are visible to its thread. It must stay the last step.
    m_refreshingInBackground.store(false, std::memory_order_release);
}

void TLMAccountSummaryView::beginReloadProgressIndicator()
{
    if (!m_progressController) {
        m_progressController = new TLMFloatingProgressController(this);
        m_progressController->setMessage(tr("Building Account Summary"));
        m_progressController->setParentWindow(window());
    }
    m_showingProgress = true;
    QWidget *area = enclosingScrollArea(this);
    if (!area)
        area = this;
    // The visible area is used and not the whole view, which may be far higher than the screen.
    // The rectangle is in the window's coordinates, so the result is mapped to the screen through
    // the window as well.
    const QRectF frame(area->mapTo(window(), QPoint(0, 0)), area->size());
    const QRectF placed = ZARNIntegralRect(
        ZARNCenterRectInRect(QRectF(QPointF(), m_progressController->window()->size()), frame));
    m_progressController->setWindowOrigin(window()->mapToGlobal(placed.topLeft().toPoint()));
    m_progressController->start();
}

void TLMAccountSummaryView::endReloadProgressIndicator()
{
    if (m_progressController)
        m_progressController->stop();
    m_showingProgress = false;
}

QVariantMap TLMAccountSummaryView::documentPrintInfo() const
{
    // The shared settings are used when the summary has no document, when its document is of
    // another type, or when that document's settings are empty.
    if (auto *document = dynamic_cast<TLMAccountsDocument *>(m_report.document()))
        if (!document->printInfo().isEmpty())
            return document->printInfo();
    return QVPrintInfo::sharedPrintInfo();
}

// The report of an account summary: a header of up to five lines (title, date range, what is shown,
// how it is subtotaled, the filter), then one 18-point row per row of the summary's report, drawn
// by the row's kind, with underlined headings, struck-through void entries and subtotal bars. On
// screen it is the widget of a scroll area; for printing a copy of it is laid out for the paper and
// paginates itself. Lengths are points with y up (0 at the bottom of the report); paintEvent turns
// y once, so the screen and the paper share every drawing step.
#pragma once

#include "model/summaries/TLMAccountSummaryReport.h"
#include "widgets/drawing/ZARNTransformedTextDrawing.h"
#include "widgets/printing/ZARNPrintableView.h"

#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <atomic>
#include <functional>
#include <optional>

class TLMAccountSummary;
class TLMAccountSummaryItem;
class TLMFloatingProgressController;

class TLMAccountSummaryView : public QWidget, public ZARNPrintableView
{
    Q_OBJECT
public:
    static constexpr double rowHeight = 18;
    static constexpr double headerHeight = 120;

    // The text styles, in the order they are built.
    enum Style {
        titleAttributes,
        groupHeaderNameAttributes,
        positiveGroupHeaderAmountAttributes,
        negativeGroupHeaderAmountAttributes,
        subtotalHeaderAttributes,
        subtotalCategoryHeaderAttributes,
        subtotalRowAttributes,
        subtotalDepositsRowAttributes,
        subtotalDebitsRowAttributes,
        positiveSubtotalAmountAttributes,
        negativeSubtotalAmountAttributes,
        depositDataAttributes,
        depositDescriptionAttributes,
        depositAmountAttributes,
        debitDataAttributes,
        debitDescriptionAttributes,
        debitAmountAttributes,
        positiveSplitLineItemAttributes,
        negativeSplitLineItemAttributes,
        positiveSplitLineItemAmountAttributes,
        negativeSplitLineItemAmountAttributes,
        totalLabelAttributes,
        totalValueAttributes,
        positiveTotalValueAttributes,
        negativeTotalValueAttributes,
        styleCount
    };

    explicit TLMAccountSummaryView(QWidget *parent = nullptr);
    ~TLMAccountSummaryView() override;

    static QFont plainFontOfSize(double size);
    static QFont boldFontOfSize(double size);
    static QFont plainFont();
    static QFont boldFont();
    // Makes both cached fonts again, after the font set-up may have changed.
    static void updateFonts();

    TLMAccountSummary *summary() const { return m_report.summary(); }
    void setSummary(TLMAccountSummary *summary);
    // The rows drawn: those of the last rebuild.
    const TLMAccountSummaryReportRows &summaryData() const { return m_summaryData; }
    void setSummaryData(const TLMAccountSummaryReportRows &rows) { m_summaryData = rows; }
    void setPrinting(bool printing) { m_printing = printing; }

    void refreshStyles();
    void refreshBarImages();
    const ZARNTextStyle &style(Style which) const { return m_styles[which]; }
    const QImage &depositsBarImage() const { return m_depositsBarImage; }
    const QImage &debitsBarImage() const { return m_debitsBarImage; }

    // Fixed widths.
    double xIndentation() const { return m_xIndentation; }
    void setXIndentation(double indentation) { m_xIndentation = indentation; }
    static constexpr double xPadding = 4;
    static constexpr double groupHeaderAmountColumnWidth = 153;
    static constexpr double entryDateColumnWidth = 76;
    static constexpr double entryCheckNumberColumnWidth = 48;
    static constexpr double entryAmountColumnWidth = 143;
    static constexpr double splitLineItemAmountColumnWidth = 143;
    static constexpr double subtotalAmountColumnWidth = 143;

    // Widths computed from the view's width.
    struct Columns
    {
        double subtotalBarGraph = 0;
        double subtotalName = 0;
        double subtotalByCategoryName = 0;
        double totalName = 0;
        double entryToFrom = 0;
        double entryType = 0;
        double splitLineItemDescription = 0;
        double splitLineItemCategory = 0;
    };
    const Columns &columns() const { return m_columns; }
    void calculateDrawingInfo();

    double minimumWidth() const;
    double contentHeight() const { return rowHeight * double(summaryData().size()) + 138; }
    // Sizes the view by its rules: never narrower than its minimum width, never lower than its
    // rows; inside a scroll area at least as high as the visible area, whatever height is asked.
    void setFrameSize(const QSizeF &size);

    // The visible area's lower left corner in the view's y-up coordinates ((0, 0) outside a scroll
    // area), and scrolling so that a point becomes that corner.
    QPointF clipOrigin() const;
    void scrollToPoint(const QPointF &point);

    // Rebuilds the rows on a worker thread behind the progress window and returns when they are
    // complete, sized and scrolled to the top. A request while a rebuild runs is refused.
    void reloadData();
    bool isRefreshingInBackground() const { return m_refreshingInBackground.load(std::memory_order_acquire); }
    bool isShowingProgress() const { return m_showingProgress; }
    TLMFloatingProgressController *progressController() const { return m_progressController; }
    // Tests hold the worker before it builds, to act while a rebuild runs.
    static void setRefreshHookForTesting(std::function<void()> hook);
    // Screen readers read the report as a list of its header lines and rows.
    static void installAccessibility();

    // The header's lines as drawn; the fifth only with the filter on.
    QStringList headerLines() const;
    QString titleText() const;
    // The texts one row draws, in column order.
    QStringList rowTexts(qsizetype row) const;
    // What the rows' columns show: amounts in the summary's currency (an entry's converted from its
    // account's), dates in the rebuild's short style, category names from the document.
    QString amountText(double amount) const;
    QString entryAmountText(const TLMAccountEntry &entry, double amount) const;
    QString rowDateText(int32_t dateNumber) const;
    QString categoryName(const QVUIID &idee) const;

    // Printing: the settings of the print being laid out or drawn.
    struct PageLayout
    {
        double printableHeight = 0;
        double scale = 1;
        int rowsOnFirstPage = 1;
        int rowsPerPage = 1;
    };
    // Rows per page from a printable height and a scale; at least one row on every page.
    static PageLayout pageLayout(double printableHeight, double scale);
    std::pair<qsizetype, qsizetype> rowsForPage(int page) const;
    bool knowsPageRange(int &firstPage, int &lastPage) override;
    QRectF rectForPage(int page) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;
    void drawPageBorderWithSize(QPainter &painter, const QSizeF &paperSize) override;
    QString footerText(int page) const;

    // The document's print settings (the shared ones when the summary has no document).
    QVariantMap documentPrintInfo() const;
    // The summary printed through a copy laid out for the paper of `printInfo`, with the print
    // panel when `showsPanel`; errors are shown over this view's window. True when it printed.
    bool printCopy(const QVariantMap &printInfo, bool showsPanel);
    void print();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void preferencesDidChange();
    void beginReloadProgressIndicator();
    void endReloadProgressIndicator();
    void refreshInBackground();
    void applyDocument();

    void drawHeader(QPainter &painter);
    void drawRow(QPainter &painter, qsizetype row, const QRectF &rowRect);
    void drawItemRow(QPainter &painter, const TLMAccountSummaryItem &item, const QRectF &rowRect);
    void drawEntryRow(QPainter &painter, const TLMAccountEntry &entry, const QRectF &rowRect);
    void drawUnderline(QPainter &painter, const QRectF &textRect, const ZARNTextStyle &style,
                       const QRectF &rowRect, double left, double right);
    void drawVoidLine(QPainter &painter, const QRectF &rowRect, const QColor &color);
    void drawBar(QPainter &painter, double relativePercentage, double amountEnd, const QRectF &rowRect);
    double top() const { return height(); }

    TLMAccountSummaryReport m_report;
    TLMAccountSummaryReportRows m_summaryData;
    bool m_printing = false;
    double m_xIndentation = 16;
    Columns m_columns;
    ZARNTextStyle m_styles[styleCount];
    QImage m_depositsBarImage;
    QImage m_debitsBarImage;
    TLMFloatingProgressController *m_progressController = nullptr;
    std::atomic<bool> m_refreshingInBackground{false};
    bool m_showingProgress = false;
    uint64_t m_preferencesObservation = 0;
    // The layout of the print being drawn.
    PageLayout m_pageLayout;
};

// The printed register: the entries of the list the window shows, each followed by its split line
// items when they print, in the list's own columns, under a band of column titles on every page and
// above a footer with the list's name, total, balance, today's date and the page number. It
// paginates itself for the print operation; the preview and the sheets come from the same drawing.
// Lengths are points with y up; pages are stacked in the view, page 1 at the top.
#pragma once

#include "reports/TLMRegisterPrintServices.h"
#include "widgets/printing/ZARNPrintableView.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

// Layout modes: 0 the register's font, the table scaled down to fit the page width; 1 the print
// font at its own size, the text columns stretched or shrunk to fill the page width; any other the
// register's font at the panel's scale alone.
enum TLMEntryPrintLayoutMode { TLMEntryPrintLayoutRegister = 0, TLMEntryPrintLayoutFitWidth = 1 };

// One printed column.
struct TLMPrintColumn
{
    QString title;
    // The tax-deductible column's title is an image instead.
    QImage titleImage;
    int minWidth = 50;
    QString identifier;
    std::optional<QFont> font;
    Qt::Alignment headerAlignment = Qt::AlignLeft;
    Qt::Alignment alignment = Qt::AlignLeft;
    double contentWidth = 0;
    double width = 0;
    double printWidth = 0;
};

class TLMAccountEntryPrintView : public QObject, public ZARNPrintableView
{
public:
    explicit TLMAccountEntryPrintView(TLMAccountsDocument *document);
    ~TLMAccountEntryPrintView() override;

    void setRowData(const QList<TLMRegisterPrintRow> &rows);
    const QList<TLMRegisterPrintRow> &rowData() const { return m_rowData; }
    const QList<TLMRegisterPrintRow> &printRowData() const { return m_printRowData; }
    void setColumnsFromTableColumns(const QList<TLMRegisterPrintColumn> &columns);
    const QList<TLMPrintColumn> &columns() const { return m_columns; }
    void setTotalString(const QString &text) { m_totalString = text; }
    void setBalanceString(const QString &text) { m_balanceString = text; }
    void setAccountName(const QString &text) { m_accountName = text; }
    QString totalString() const { return m_totalString; }
    QString balanceString() const { return m_balanceString; }
    QString accountName() const { return m_accountName; }
    TLMAccountsDocument *document() const { return m_document; }
    void setDocument(TLMAccountsDocument *document) { m_document = document; }
    // The register's font, which rows print in outside layout mode 1.
    void setRegisterFont(const QFont &font);
    QFont registerFont() const { return m_registerFont; }

    int entryFontSize() const { return m_entryFontSize; }
    void setEntryFontSize(int size);
    int layoutMode() const { return m_layoutMode; }
    void setLayoutMode(int mode);
    bool useShortestDateFormat() const { return m_useShortestDateFormat; }
    void setUseShortestDateFormat(bool use);
    bool printSplitLineItems() const { return m_printSplitLineItems; }
    void setPrintSplitLineItems(bool print);
    bool printHorizontalGridLines() const { return m_printHorizontalGridLines; }
    void setPrintHorizontalGridLines(bool print) { m_printHorizontalGridLines = print; }
    bool printVerticalGridLines() const { return m_printVerticalGridLines; }
    void setPrintVerticalGridLines(bool print) { m_printVerticalGridLines = print; }

    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(const QSizeF &size) { m_pageSize = size; }
    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }
    int headerHeight() const { return m_headerHeight; }
    void setHeaderHeight(int height) { m_headerHeight = height; }
    int footerHeight() const { return m_footerHeight; }
    void setFooterHeight(int height) { m_footerHeight = height; }
    int reportSummaryHeight() const { return m_reportSummaryHeight; }
    void setReportSummaryHeight(int height) { m_reportSummaryHeight = height; }
    float scalingFactor() const { return m_scalingFactor; }
    qint64 numberOfPages() const { return m_numberOfPages; }
    QFont regularTableFont() const { return m_regularTableFont; }

    QString dateFormat();
    void updatePrintRowData();
    void updateRegularTableFont();
    void calculateColumnWidths();
    void layoutColumns();
    int layoutWidth() const;
    QFont headerHeightCalculationFont() const;
    void calculatePagination();
    // Rows on the first page and on the others: at least one, whatever the font or the paper.
    int rowsPerFirstPage() const;
    int rowsPerPage() const;
    // The `printRowData` indexes page `page` prints: first index and count.
    std::pair<qsizetype, qsizetype> rowsForPage(qint64 page) const;

    bool knowsPageRange(int &firstPage, int &lastPage) override;
    QRectF rectForPage(int page) override;
    void drawRect(QPainter &painter, const QRectF &rect) override;

    // The text a cell of the row shows in the column.
    QString cellText(const TLMRegisterPrintRow &row, const QString &identifier);
    // The font rows print in: the print font in layout mode 1, else the register's.
    QFont rowFont() const;
    // How many pages the view has drawn, for tests of what the preview costs.
    int drawnPageCount() const { return m_drawnPageCount; }

    // The locale changed: the date format is built again and the columns measured again.
    void localeDidChange();

protected:
    // Watches the application for a change of locale.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    double measureContent(const TLMPrintColumn &column, const QFont &font);
    QString amountText(const TLMAccountEntry *entry, double amount) const;
    QString dateText(int32_t dateNumber);
    void drawPageRows(QPainter &painter, const QRectF &rect, double headerY, qsizetype first,
                      qsizetype count);
    void drawFooter(QPainter &painter, const QRectF &rect, int page);

    QFont m_regularTableFont;
    QFont m_registerFont;
    int m_entryFontSize = 10;
    int m_headerHeight = 20;
    int m_footerHeight = 20;
    int m_reportSummaryHeight = 0;
    int m_layoutMode = 0;
    bool m_useShortestDateFormat = false;
    bool m_printSplitLineItems = true;
    bool m_printHorizontalGridLines = false;
    bool m_printVerticalGridLines = false;
    QList<TLMRegisterPrintRow> m_rowData;
    QList<TLMRegisterPrintRow> m_printRowData;
    QString m_totalString;
    QString m_accountName;
    QString m_balanceString;
    QList<TLMPrintColumn> m_columns;
    TLMAccountsDocument *m_document = nullptr;
    std::optional<QString> m_dateFormat;
    QHash<int32_t, QString> m_dateTexts;
    QSizeF m_pageSize;
    int m_rowHeight = 1;
    float m_scalingFactor = 1;
    qint64 m_numberOfPages = 1;
    int m_drawnPageCount = 0;
    // The table is scaled down to the page width: layout mode 0, or mode 1 when its fixed columns
    // alone are wider than the page. Lines and the footer then span the page width divided by the
    // scale.
    bool m_scaledToWidth = false;
};

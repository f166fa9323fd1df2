// A print of a view that paginates itself: on a CUPS printer in its own format or into a PDF file,
// with or without the print panel. The view's pages are mapped onto the paper inside the margins,
// y up, point for point: a point of the paper is a point of a PDF page.
#pragma once

#include "widgets/printing/ZARNPrintableView.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// What the operation asks of the print panel that runs before it prints.
class ZARNPrintPanelRunner
{
public:
    virtual ~ZARNPrintPanelRunner() = default;
    // True for Print, false for Cancel.
    virtual bool runModal(QWidget *parent) = 0;
    // What the printer's own dialog changed, on the printer that prints.
    virtual void applyPrinterOptions(QPrinter &printer) const = 0;
};

// One printer of the panel's pop-up. A printer with a `pdfFile` writes that file instead of a CUPS
// queue (tests name such printers to see what each printer is given).
struct ZARNPrinterChoice
{
    QString name;
    bool isDefault = false;
    QString pdfFile;
};

class ZARNPrintOperation
{
public:
    enum class Result { printed, cancelled, failed };

    // The operation keeps `view` (not owned) and works on a copy of `printInfo`: nothing it or its
    // panel changes reaches the settings it was given.
    static std::unique_ptr<ZARNPrintOperation> printOperationWithView(ZARNPrintableView *view,
                                                                      const QVariantMap &printInfo);
    ~ZARNPrintOperation();
    ZARNPrintOperation(const ZARNPrintOperation &) = delete;
    ZARNPrintOperation &operator=(const ZARNPrintOperation &) = delete;

    ZARNPrintableView *view() const { return m_view; }
    const QVariantMap &printInfo() const { return m_printInfo; }
    void setPrintInfo(const QVariantMap &printInfo) { m_printInfo = printInfo; }
    void setPrintInfoValue(const QString &key, const QVariant &value) { m_printInfo.insert(key, value); }

    // The panel shown by runOperation (not owned; a panel made for the operation gives itself
    // here). Without one, or when it is not to show, the operation prints at once.
    bool showsPrintPanel() const { return m_showsPrintPanel; }
    void setShowsPrintPanel(bool shows) { m_showsPrintPanel = shows; }
    ZARNPrintPanelRunner *printPanel() const { return m_panel; }
    void setPrintPanel(ZARNPrintPanelRunner *panel) { m_panel = panel; }

    // Runs the print: the panel first when it shows (Cancel answers cancelled), then every page of
    // the chosen range. A PDF that cannot be written or a printer that refuses the job answers
    // failed, with its reasons in errors() and, when `parent` is given, shown over it.
    Result runOperation(QWidget *parent = nullptr);
    QStringList errors() const { return m_errors; }

    // The page being drawn (from 1), 0 when none; and the operation that draws now, for the view's
    // drawing to ask (null outside a print or a preview).
    int currentPage() const { return m_currentPage; }
    static ZARNPrintOperation *currentOperation();

    // Paginates the view under this operation's settings: its first and last page (0 and -1 when
    // it gives none).
    std::pair<int, int> paginate();
    // Draws one page on a painter whose units are points of the paper, top left at (0, 0). The
    // view must have paginated under these settings.
    void drawPage(QPainter &painter, int page);
    QSizeF paperSize() const;

    // Every printer the panel offers: CUPS's, the default first. Tests replace the list; an empty
    // function gives CUPS's again.
    static QList<ZARNPrinterChoice> availablePrinters();
    static void setAvailablePrintersForTesting(std::function<QList<ZARNPrinterChoice>()> printers);
    // Tests make the opening of a PDF file fail with an errno, as a folder that cannot be written
    // does (the tests run as root, who may write anywhere).
    static void setPdfOpenFailureForTesting(std::function<int(const QString &path)> failure);

private:
    ZARNPrintOperation(ZARNPrintableView *view, const QVariantMap &printInfo);
    bool print();
    bool openPdfFile(const QString &path);
    bool drawPages(QPrinter &printer, int firstPage, int lastPage);

    ZARNPrintableView *m_view = nullptr;
    QVariantMap m_printInfo;
    bool m_showsPrintPanel = true;
    ZARNPrintPanelRunner *m_panel = nullptr;
    int m_currentPage = 0;
    QStringList m_errors;
};

// Makes `operation` the current one while it lives, restoring the one before.
class ZARNCurrentPrintOperation
{
public:
    explicit ZARNCurrentPrintOperation(ZARNPrintOperation *operation);
    ~ZARNCurrentPrintOperation();
    ZARNCurrentPrintOperation(const ZARNCurrentPrintOperation &) = delete;
    ZARNCurrentPrintOperation &operator=(const ZARNCurrentPrintOperation &) = delete;

private:
    ZARNPrintOperation *m_former;
};

// The File menu's commands that act on the document's window, chosen by the item's tag: backup,
// page setup, printing, syncing and showing the package in its folder.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "platform/QVPrintInfo.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrinter>

namespace {

// The document's print settings on a printer, and back; what the dictionary lacks keeps the
// shared defaults.
void applyPrintInfo(const QVariantMap &given, QPrinter &printer)
{
    QVariantMap info = QVPrintInfo::sharedPrintInfo();
    for (auto it = given.begin(); it != given.end(); ++it)
        info.insert(it.key(), it.value());
    const QSizeF size(info.value(QVPrintInfo::paperWidthKey).toDouble(),
                      info.value(QVPrintInfo::paperHeightKey).toDouble());
    const QPageSize pageSize =
        size.isValid() && !size.isEmpty()
            ? QPageSize(size, QPageSize::Point, info.value(QVPrintInfo::paperNameKey).toString(),
                        QPageSize::FuzzyOrientationMatch)
            : QPageSize(QPageSize::A4);
    const QMarginsF margins(info.value(QVPrintInfo::leftMarginKey).toDouble(),
                            info.value(QVPrintInfo::topMarginKey).toDouble(),
                            info.value(QVPrintInfo::rightMarginKey).toDouble(),
                            info.value(QVPrintInfo::bottomMarginKey).toDouble());
    const auto orientation =
        info.value(QVPrintInfo::orientationKey).toInt() == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    printer.setPageLayout(QPageLayout(pageSize, orientation, margins, QPageLayout::Point));
    const QString printerName = info.value(QVPrintInfo::printerNameKey).toString();
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
}

QVariantMap printInfoOf(const QPrinter &printer, const QVariantMap &former)
{
    QVariantMap info = former;
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    info.insert(QVPrintInfo::paperNameKey, layout.pageSize().name());
    info.insert(QVPrintInfo::paperWidthKey, size.width());
    info.insert(QVPrintInfo::paperHeightKey, size.height());
    info.insert(QVPrintInfo::orientationKey, layout.orientation() == QPageLayout::Landscape ? 1 : 0);
    info.insert(QVPrintInfo::leftMarginKey, margins.left());
    info.insert(QVPrintInfo::topMarginKey, margins.top());
    info.insert(QVPrintInfo::rightMarginKey, margins.right());
    info.insert(QVPrintInfo::bottomMarginKey, margins.bottom());
    info.insert(QVPrintInfo::printerNameKey, printer.printerName());
    return info;
}

} // namespace

void TLMAccountsDocumentController::file_Menu(int tag)
{
    if (!validateFileMenuItem(tag))
        return;
    switch (tag) {
    case backupTag:
        backup();
        break;
    case pageSetupTag:
        runPageLayout();
        break;
    case printTag:
        Print();
        break;
    case printChecksTag:
        printChecks(false);
        break;
    case printSelectedChecksTag:
        printChecks(true);
        break;
    case syncTag:
        sync();
        break;
    case revealTag:
        revealDocument();
        break;
    case lockTag:
        lock_MenuItem();
        break;
    default:
        break;
    }
    // A panel or dialog the command ran has gone: the items follow the window again.
    windowMenuStateDidChange();
}

bool TLMAccountsDocumentController::validateFileMenuItem(int tag) const
{
    switch (tag) {
    case printTag:
    case printChecksTag:
    case printSelectedChecksTag:
    case syncTag:
        // Printing, check printing and syncing stay off until their commands are in the window.
        return false;
    case lockTag:
        // A locked document is locked already.
        return accountsDocument() && accountsDocument()->authenticated() &&
               TLMValidateMenuItem(TLMMenuKind::file, tag, QString(), menuValidationStateWithFacts(0))
                   .enabled;
    default:
        // The others read nothing of the registers or the account.
        return TLMValidateMenuItem(TLMMenuKind::file, tag, QString(), menuValidationStateWithFacts(0))
            .enabled;
    }
}

void TLMAccountsDocumentController::runPageLayout()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    QPrinter printer;
    applyPrintInfo(document->printInfo(), printer);
    QPageSetupDialog dialog(&printer, mainWindow);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!document->setPrintInfo(printInfoOf(printer, document->printInfo())))
        errors.displayErrorsForParentWindow(mainWindow);
}

void TLMAccountsDocumentController::revealDocument()
{
    if (const TLMAccountsDocument *document = accountsDocument()) {
        const QString package = document->fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile();
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(package).absolutePath());
        // The application opens folders in the file viewer it uses for every folder it shows.
        if (TLMAccountsDocumentApplication *application = TLMAccountsDocumentApplication::sharedApplication())
            application->openURL(folder);
        else
            QDesktopServices::openUrl(folder);
    }
}

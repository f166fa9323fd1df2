// The File menu's commands that act on the document's window, chosen by the item's tag: backup,
// page setup, printing, syncing, merging another document and showing the package in its folder.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/window/TLMDirectMergeCommands.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "widgets/printing/ZARNPrintInfoPrinter.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>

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
    case TLMMergeWithDocumentTag:
        std::ignore = TLMSyncWithDocument(*this); // a failure has shown its errors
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
    case printTag: {
        bool printable = true;
        if (printShowsSummary(&printable) && !printable)
            return false;
        // 1: the facts of the register shown (its entry count).
        const TLMMenuValidationState state = menuValidationStateWithFacts(1);
        return !state.modal && TLMValidateMenuItem(TLMMenuKind::file, tag, QString(), state).enabled;
    }
    case printChecksTag:
    case printSelectedChecksTag: {
        // 4: whether the account or the selection has checks to print.
        const TLMMenuValidationState state = menuValidationStateWithFacts(4);
        return !state.modal && TLMValidateMenuItem(TLMMenuKind::file, tag, QString(), state).enabled;
    }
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
    ZARNPrintInfo::applyPrintInfo(document->printInfo(), printer);
    QPageSetupDialog dialog(&printer, mainWindow);
    dialog.setObjectName(QStringLiteral("pageSetupDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!document->setPrintInfo(ZARNPrintInfo::printInfoOf(printer, document->printInfo())))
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

// Closing the document: the close check that every way out of the document asks first, the
// window's close request, the close itself and the notice to the window controller. A document
// closes only once its working database has reached the package, and never from a Trash.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "platform/QVNotificationCenter.h"
#include "store/backup/TLMTrash.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

const QString TLMAccountsDocumentWillCloseNotification =
    QStringLiteral("TLMAccountsDocumentWillCloseNotification");

namespace {

// A package shows its name without the extension, as the document's title does.
QString displayNameOfPath(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).completeBaseName();
}

} // namespace

bool TLMAccountsDocument::canCloseDocument_TL()
{
    QVLog(QStringLiteral("Closing document:  %@ (%@)"), fileURL().toLocalFile(),
          QVNSFileManagerAdditions::fileSystemFormatDescriptionOfItemAtURL(fileURL()));
    cancelSaveTimer();

    // Making the window its own first responder ends the editing of any field, so that what was
    // typed reaches the working database before the save.
    if (TLMAccountsDocumentWindowController *controller = windowController();
        controller && !controller->makeWindowFirstResponder()) {
        scheduleSaveTimer(m_autosaveInterval);
        return false;
    }

    while (TLMPathIsInTrash(fileURL().toLocalFile())) {
        QVPrompt alert;
        alert.statement =
            QVFormat(TLMLocalized("The document \"%@\" can't be closed because it's in the Trash."),
                     displayNameOfPath(fileURL().toLocalFile()));
        alert.message = TLMLocalized(
            "Drag the document out of the Trash and put it somewhere safe, like your Documents folder.");
        alert.buttonTitles = {TLMLocalized("OK")};
        alert.returnButton = 0;
        // Without anyone to ask the package cannot leave the Trash while the check waits.
        if (QVPromptUser(alert) == QVPrompter::noPrompterCode) {
            scheduleSaveTimer(m_autosaveInterval);
            return false;
        }
    }

    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    const bool saved = save();
    errors.endErrorScope(scope);
    if (saved)
        return true;
    // A volume that is gone has its own alert.
    if (!errors.containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")) && errors.hasActualErrors())
        errors.displayErrorsForParentWindow(nullptr);
    scheduleSaveTimer(m_autosaveInterval);
    return false;
}

void TLMAccountsDocument::canCloseDocumentWithDelegate(const ShouldCloseHandler &shouldClose)
{
    if (canCloseDocument_TL())
        QVDocument::canCloseDocumentWithDelegate(shouldClose);
}

void TLMAccountsDocument::cancelTimedRequests()
{
    for (const std::unique_ptr<QTimer> *timer :
         {&m_saveTimer, &m_saveInBackgroundTimer, &m_presentItemIsInTrashTimer, &m_noLongerInSandboxTimer,
          &m_syncInBackgroundTimer, &m_reopenInPlaceTimer})
        if (*timer)
            (*timer)->stop();
    // Calls queued for the main thread die with their context.
    m_queuedCallsContext.reset();
}

void TLMAccountsDocument::close()
{
    QVNotificationCenter::defaultCenter().removeObserversOwnedBy(this);
    if (m_filePresenter)
        m_filePresenter->stopPresenting();
    cancelTimedRequests();
    // The open's backup goes on without the document: the close does not wait for it.
    startPendingBackup();
    // Paths here carry no security scope: there is no access to end.
    QVDocument::close();
}

std::unique_ptr<QVDocumentWindowController>
TLMAccountsDocument::removeWindowController(QVDocumentWindowController *controller)
{
    // Only a controller of this document is removed, and only a removal is announced.
    if (!windowControllers().contains(controller))
        return nullptr;
    QVNotificationCenter::defaultCenter().postNotification(TLMAccountsDocumentWillCloseNotification,
                                                           static_cast<const void *>(this));
    return QVDocument::removeWindowController(controller);
}

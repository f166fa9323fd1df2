// Merging a database into the open document without a peer: another Accounts document chosen in
// File > Merge with Document..., the document's own database (which must change nothing), or a
// given database file. The merge runs on scratch copies, and only a whole merged copy is renamed
// over the working database, so that a failure or a crash leaves the old working database or the
// new one, never a mix. Whatever fails is shown over the window.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "mainwindow/window/TLMDirectMergeCommands.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString mergeAgent = QStringLiteral("directMerge");

QString runMergeDocumentPanel(QWidget *window, const QString &directory)
{
    TLMPackageFileDialog panel(window, QObject::tr("Merge with Document"), directory);
    panel.setObjectName(QStringLiteral("mergeDocumentPanel"));
    panel.setAccessibleName(QObject::tr("Merge with Document"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setNameFilters(
        {QObject::tr("Accounts Documents (*.%1)").arg(TLMPackageFileDialog::packageExtension)});
    panel.setLabelText(QFileDialog::Accept, QObject::tr("Merge"));
    panel.setWindowModality(Qt::ApplicationModal);
    return panel.exec() == QDialog::Accepted ? panel.chosenPath() : QString();
}

TLMMergeDocumentPanel &mergeDocumentPanel()
{
    static TLMMergeDocumentPanel panel = runMergeDocumentPanel;
    return panel;
}

// A rollback journal left beside the working database belongs to the old file, not to the merged
// copy that now has its name, and must never be played back into it: it goes. One that will not go
// is logged.
void removeStaleJournal(const QString &workingPath)
{
    const QString journal = workingPath + QStringLiteral("-journal");
    QVError error;
    if (QVFileManagerPrivate::itemExists(journal) && !QVFileManagerPrivate::removeItem(journal, &error))
        QVLog(QStringLiteral("%@"), error.description());
}

} // namespace

void TLMSetMergeDocumentPanel(TLMMergeDocumentPanel panel)
{
    mergeDocumentPanel() = panel ? std::move(panel) : runMergeDocumentPanel;
}

bool TLMSyncWithDocument(TLMAccountsDocumentController &window)
{
    TLMAccountsDocument *document = window.accountsDocument();
    if (!document)
        return false;
    const QString package = document->fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile();
    // No save runs while the user chooses: its end would clear the errors collected for the merge.
    document->preventCanSaveOrSyncWithAgent(mergeAgent);
    const QString chosen = mergeDocumentPanel()(window.window(), QFileInfo(package).absolutePath());
    document->allowCanSaveOrSyncWithAgent(mergeAgent);
    if (chosen.isEmpty())
        return false;
    const QString database = QDir(chosen).filePath(QStringLiteral("Accounts.db"));
    if (!QFileInfo(database).isFile())
        return false;
    if (!TLMSyncWithDatabaseAtPath(window, database, false))
        return false;
    window.syncReopenDocument();
    return true;
}

bool TLMSyncWithSelf(TLMAccountsDocumentController &window)
{
    TLMAccountsDocument *document = window.accountsDocument();
    // The merge copies the working database before it changes anything, so it may name itself.
    if (!document || !TLMSyncWithDatabaseAtPath(window, document->workingDatabasePath(), false))
        return false;
    window.syncReopenDocument();
    return true;
}

bool TLMSyncWithDatabaseAtPath(TLMAccountsDocumentController &window, const QString &path,
                               bool reopenDocument)
{
    TLMAccountsDocument *document = window.accountsDocument();
    if (!document)
        return false;
    // A field being edited gives its text to the working database first.
    if (!window.makeWindowFirstResponder())
        return false;
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    document->preventCanSaveOrSyncWithAgent(mergeAgent);
    // A background save's copy reads the working file, which must not change under it; a
    // background merge under way started from the file this one replaces, so its result is stale.
    document->waitForBackgroundCopy();
    document->cancelSaveOrSync();
    // A cancelled merge counts as failed here: the working database keeps what it had.
    const bool merged = TLMSyncWithDatabaseAtPath(*document, path);
    if (merged)
        removeStaleJournal(document->workingDatabasePath());
    document->allowCanSaveOrSyncWithAgent(mergeAgent);
    // A failed merge has shown its own errors; what is left failed around it.
    const bool unshown = QVErrorController::errorScopeContainsError(scope);
    errors.endErrorScope(scope);
    if (unshown)
        errors.displayErrorsForParentWindow(window.window());
    if (merged && reopenDocument)
        QMetaObject::invokeMethod(
            &window, [&window] { window.syncReopenDocumentInline(); }, Qt::QueuedConnection);
    return merged;
}

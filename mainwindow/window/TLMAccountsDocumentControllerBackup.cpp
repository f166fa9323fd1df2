// File > Backup...: a copy of the whole package at a place the user chooses, after a synchronous
// save and under the document's coordinated write. The copy is built beside the chosen place under
// a hidden name, made durable, and only then renamed over whatever had the name: an earlier backup
// there stays as it was until the new one is whole, and a failed copy leaves nothing behind.

#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/saving/TLMPackageWriteCoordination.h"
#include "widgets/windows/QVLocationAdvice.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <cerrno>

namespace {

const char *const backupAccessor = "-[TLMAccountsDocumentController backup]";

QString packagePathOf(const TLMAccountsDocument &document)
{
    return QDir::cleanPath(document.fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile());
}

void addError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

// The copy of `package` at `destination`, built under a hidden sibling name and swapped in whole.
bool copyPackage(const QString &package, const QString &destination)
{
    const QString building = QVFileManagerPrivate::siblingTemporaryPath(destination);
    QVError error;
    // The swap syncs the copy before it renames it, and removes it when it fails.
    if (QVNSFileManagerAdditions::moreCompatibleCopyItemAtPath(package, building, &error) &&
        QVFileManagerPrivate::replaceItem(building, destination, &error))
        return true;
    if (!error.isNull())
        QVLog(QStringLiteral("%@"), error.description());
    addError("unableToCopyFile", TLMDetailsForCopyItemAt(package, destination, error));
    QVError removal;
    if (QVFileManagerPrivate::itemExists(building) && !QVFileManagerPrivate::removeItem(building, &removal))
        addError("unableToRemoveFile", TLMDetailsForItemAt(building, removal));
    return false;
}

} // namespace

QFileDialog *TLMAccountsDocumentController::backupSavePanel() const
{
    return backupPanel;
}

void TLMAccountsDocumentController::backup()
{
    std::ignore = backupAccountsDocument(); // the command reports its own failures
}

bool TLMAccountsDocumentController::backupAccountsDocument()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document || backupPanel)
        return true;
    // No background save starts while the user chooses and the copy is made: its end clears the
    // collected errors, the backup's scope with them, and its coordinated write keeps the package
    // busy for the backup's own.
    document->preventCanSaveOrSyncWithAgent(QStringLiteral("backup"));
    const QString package = packagePathOf(*document);
    TLMPackageFileDialog panel(mainWindow, tr("Backup..."), QFileInfo(package).absolutePath());
    panel.setObjectName(QStringLiteral("backupSavePanel"));
    panel.setAccessibleName(tr("Backup"));
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setDefaultSuffix(TLMPackageFileDialog::packageExtension);
    panel.selectFile(QFileInfo(package).fileName());
    panel.setWindowModality(Qt::ApplicationModal);
    panel.setSaveCheck([this](const QString &path) {
        return panelUserEnteredFilename(path) && panelValidateURL(QUrl::fromLocalFile(path));
    });
    backupPanel = &panel;
    const bool chosen = panel.exec() == QDialog::Accepted && !panel.chosenPath().isEmpty();
    const QString destination = chosen ? QDir::cleanPath(panel.chosenPath()) : QString();

    // The scopes open once the panel is gone: a background save that ran while the user chose
    // cleared the collected errors, and with them scopes opened before.
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    errors.removeAllErrors();
    const QVErrorEntryRef invisible = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("backingUpAccountsDocument"));

    bool result = true;
    // The panel refuses the document itself and places inside it; a path that still names them
    // is left alone, since replacing it would destroy the document. Only the files themselves
    // tell: names that differ in letter case are two files on most of this system's volumes.
    const bool ownPlace =
        chosen && (QVPathsReferToSameFile(destination, package) ||
                   QVPathsReferToSameFile(
                       TLMPackageFileDialog::enclosingPackage(QFileInfo(destination).path()), package));
    if (ownPlace) {
        result = false;
        addError("unableToCopyFile",
                 TLMDetailsForCopyItemAt(package, destination, QVError::posixError(EEXIST, destination)));
    } else if (chosen) {
        result = false;
        if (document->save()) {
            TLMWritePackageWithCoordination(document->fileURL(), backupAccessor, [&](const QUrl &) {
                result = copyPackage(package, destination);
            });
        }
    }
    errors.endErrorScope(invisible);
    document->allowCanSaveOrSyncWithAgent(QStringLiteral("backup"));
    if (!result && !errors.containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
        errors.displayErrorsForParentWindow(nullptr);
    backupPanel = nullptr;
    return result;
}

bool TLMAccountsDocumentController::panelUserEnteredFilename(const QString &path)
{
    const TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return true;
    const QString package = packagePathOf(*document);
    const QString chosen = QDir::cleanPath(path);
    const bool ownPlace =
        QVPathsReferToSameFile(chosen, package) ||
        QVPathsReferToSameFile(TLMPackageFileDialog::enclosingPackage(QFileInfo(chosen).path()), package);
    if (!ownPlace)
        return true;
    QVPrompt alert;
    alert.statement = tr("You can't replace an open document with a backup.");
    alert.message = tr("Choose another name for your backup or try saving in a different folder.");
    alert.buttonTitles = {tr("OK")};
    alert.returnButton = 0;
    alert.parentWindow = backupPanel;
    std::ignore = QVPromptUser(alert); // one button: the panel comes back either way
    return false;
}

bool TLMAccountsDocumentController::panelValidateURL(const QUrl &url)
{
    // The chosen item need not exist yet: the volume of its folder is the one that matters.
    const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    if (QVNSFileManagerAdditions::fileSystemTypeOfItemAtPathIsAppleNative(folder) &&
        QVNSFileManagerAdditions::volumeOfItemAtPathIsLocal(folder))
        return true;
    return QVAdviseVolumeBeforeSaving(url);
}

// The controller's folders: the maker's folder, the product folder and its "Backups" folder, made
// private to the user, and the alert that says why one cannot be had.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/TLMApplicationFolders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool ZARNController::constructNecessaryFileStructure()
{
    for (const QString &path :
         {TLMMakerApplicationSupportFolder(), TLMApplicationSupportFolder(), TLMBackupsFolder()}) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink()) {
            QVError error;
            if (!QVMakePrivateFolder(path, &error)) {
                QVLog(QStringLiteral("%@"), error.localizedDescription());
                showFolderAlert(path, FolderProblem::CannotCreate);
                return false;
            }
        } else if (!info.isDir()) {
            showFolderAlert(path, FolderProblem::FileInTheWay);
            return false;
        }
    }
    return true;
}

void ZARNController::showFolderAlert(const QString &path, FolderProblem problem)
{
    const QFileInfo info(path);
    // The folder the "Go to" button shows: the parent of a folder that cannot be made, the item
    // that stands in the way.
    const QString shown =
        problem == FolderProblem::CannotCreate ? info.absolutePath() : info.absoluteFilePath();
    QVPrompt alert;
    alert.statement = QVFormat(tr("The \"%@\" folder can't be created."), info.fileName());
    if (problem == FolderProblem::CannotCreate) {
        alert.message = TLMDocumentController::permissionStepsMessage();
    } else {
        alert.message = QVFormat(
            tr("\"%@\" already exists but it's a file instead of a folder.  Remove the file and try again."),
            info.absoluteFilePath());
    }
    alert.buttonTitles = {tr("Quit"), QVFormat(tr("Go to %@"), QFileInfo(shown).fileName())};
    alert.escapeButton = -1;
    if (QVPromptUser(alert) != 1)
        return;
    if (launchHooks.revealInFileViewer) {
        launchHooks.revealInFileViewer(shown);
        return;
    }
    // The file manager shows the folder itself, or the folder that holds the item in the way.
    const QString folder = problem == FolderProblem::CannotCreate ? shown : info.absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

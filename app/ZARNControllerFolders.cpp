// The controller's folders: the maker's folder, the product folder and its "Backups" folder, made
// private to the user, and the alert that says why one cannot be had.

#include "app/ZARNController.h"

#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/TLMApplicationFolders.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// The help page behind the permissions link of the folder alert.
const char *const permissionsHelpAddress = "https://www.quorvex.example/tallomir/help/permissions";

} // namespace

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
        const QString steps =
            tr("1. Click the \"Go to\" button below.\n\n2. In the file manager, open the properties "
               "of the folder.\n\n3. On the Permissions tab, be sure you have read & write "
               "permission.");
        const QString link = QVFormat(tr("Learn more about %@"), tr("permissions"));
        alert.message =
            QStringLiteral("<html>") +
            QVFormat(QStringLiteral("%@\n\n"), steps).toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")) +
            QStringLiteral("<a href=\"%1\">%2</a>")
                .arg(QLatin1String(permissionsHelpAddress), link.toHtmlEscaped());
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

// Where an older Accounts file converted into a new document goes: the question that asks whether
// to convert it and where the new document is saved, and the package made there from the
// document's data. What stood at the chosen place stays until the new package is there, and comes
// back when it cannot be.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "foundation/identifiers/QVKitNames.h"
#include "foundation/text/TLMLocalized.h"
#include "store/document/TLMFileErrorDetails.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace QVNSFileManagerAdditions;

namespace {

QVErrorController &errorController()
{
    return QVErrorController::errorControllerForCurrentThread();
}

// The name people see for the older file: its name without its extension ("Old" for "Old.plist").
QString displayNameAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
}

void addFileError(const char *name, const QString &details, const QVError &error)
{
    QVLog(QStringLiteral("%@"), error.description());
    errorController().addErrorNamed(QString::fromLatin1(name), details);
}

} // namespace

bool TLMAccountsDocument::saveToPath(const QString &givenPath)
{
    QVErrorController &errors = errorController();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore = errors.beginErrorScope(QStringLiteral("savingAccountsDocument"));
    const auto finish = [&](bool saved) {
        errors.endErrorScope(scope);
        return saved;
    };
    const QString path = QDir::cleanPath(givenPath);
    const QString ownPath = fileURL().adjusted(QUrl::StripTrailingSlash).toLocalFile();
    // The document's own package already holds its data: writing it again could only lose it.
    if (QVPathsReferToSameFile(path, ownPath) &&
        QFile::exists(QDir(path).filePath(QStringLiteral("Accounts.db"))))
        return finish(true);

    const QString temporary =
        QDir(QVTemporaryDirectory()).filePath(QVCreateUUIDString() + QStringLiteral(".tlaccounts"));
    if (!createAccountsPackageAtPath(temporary) ||
        !saveDatabaseToPath(QDir(temporary).filePath(QStringLiteral("Accounts.db"))))
        return finish(false);

    QVError error;
    QString setAside;
    if (QVFileManagerPrivate::itemExists(path)) {
        setAside = QVFileManagerPrivate::siblingTemporaryPath(path);
        if (!moreCompatibleMoveItemAtPath(path, setAside, &error)) {
            addFileError("unableToRemoveFile", TLMDetailsForItemAt(path, error), error);
            return finish(false);
        }
    }
    if (!moreCompatibleMoveItemAtPath(temporary, path, &error)) {
        // The temporary package stays in the session's folder, which the next launch sweeps.
        addFileError("unableToMoveFile", TLMDetailsForCopyItemAt(temporary, path, error), error);
        QVError putBack;
        if (!setAside.isEmpty() && !moreCompatibleMoveItemAtPath(setAside, path, &putBack))
            QVLog(QStringLiteral("%@"), putBack.description());
        return finish(false);
    }
    if (!setAside.isEmpty() && !QVFileManagerPrivate::removeItem(setAside, &error))
        QVLog(QStringLiteral("%@"), error.description()); // a hidden leftover, the package is in place
    return finish(true);
}

QString TLMAccountsDocument::askUserToCreateDocumentForAccountsFile(const QString &path)
{
    const QString applicationName = TLMLocalized("Tallomir");
    const QString fileName = displayNameAtPath(path);
    QVPrompt alert;
    alert.statement = QVFormat(TLMLocalized("%@ needs to upgrade the data in \"%@\" and create a new "
                                            "Accounts document."),
                               applicationName, fileName);
    alert.message = QStringLiteral("<html>") +
                    QVFormat(TLMLocalized("Click the <strong>Continue</strong> button to choose where to "
                                          "save your new Accounts document.  The data in "
                                          "<strong>\"%@\"</strong> won't be changed."),
                             fileName.toHtmlEscaped());
    alert.buttonTitles = {TLMLocalized("Continue"), TLMLocalized("Cancel")};
    alert.returnButton = 0;
    alert.escapeButton = 1;
    if (QVPromptUser(alert) != 0)
        return QString();

    QVSavePanel panel;
    panel.title = TLMLocalized("Create Accounts Document");
    panel.prompt = TLMLocalized("Create");
    panel.allowedFileTypes = {QStringLiteral("tlaccounts")};
    panel.nameFieldStringValue = QStringLiteral("Accounts.tlaccounts");
    for (;;) {
        const QString chosen = QVRunSavePanel(panel);
        if (chosen.isEmpty())
            return QString();
        // A panel confirmed without a name is shown again.
        if (QFileInfo(chosen).fileName().isEmpty())
            continue;
        const QString extension = QStringLiteral(".tlaccounts");
        return chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension;
    }
}

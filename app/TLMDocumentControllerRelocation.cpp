// The two rescues that the open path offers a document that cannot be worked on where it is: one in
// a backup of the whole disk, and one on a volume this system does not keep safe, which the user
// may move into a folder of their choice before it opens from there.

#include "app/TLMDocumentController.h"

#include "foundation/diagnostics/QVError.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMFileErrorDetails.h"
#include "widgets/windows/QVLocationAdvice.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>

#include <unistd.h>

using namespace QVNSFileManagerAdditions;

namespace {

// A package loses only its last extension, so "My.Books.tlaccounts" is shown as "My.Books"; other
// items keep their full name.
QString displayName(const QString &path)
{
    const QFileInfo info(path);
    return TLMPackageFileDialog::isPackagePath(path) ? info.completeBaseName() : info.fileName();
}

// If the system reports no such folder the result is empty, and runFileDialog then starts in the
// application support folder.
QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Only queues the error for the current thread; the open path shows the queue once the move
// reports that it failed.
void addFileError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

void logError(const QVError &error)
{
    if (!error.isNull())
        QVLog(QStringLiteral("%@"), error.description());
}

// Replace and keepBoth both start by moving the existing item to another name; they differ only in
// whether that item is deleted after the document has arrived. Cancel leads back to the folder
// panel.
enum class Clash { replace, keepBoth, cancel };

Clash askAboutClash(const QString &documentPath)
{
    QVPrompt question;
    question.statement =
        QVFormat(TLMLocalized("An item named \"%@\" already exists in this location.  Do you want to replace "
                              "it with this document?"),
                 displayName(documentPath));
    question.buttonTitles = {TLMLocalized("Replace"), TLMLocalized("Keep Both Files"),
                             TLMLocalized("Cancel")};
    question.returnButton = 0;
    question.escapeButton = 2;
    // The answer is an index into buttonTitles, so the cases must keep the order of the titles.
    // Any answer other than 0 or 1 counts as Cancel, which touches no file.
    switch (QVPromptUser(question)) {
    case 0:
        return Clash::replace;
    case 1:
        return Clash::keepBoth;
    default:
        return Clash::cancel;
    }
}

void tellFolderIsNotWritable(const QString &documentPath, const QString &folder)
{
    QVPrompt alert;
    alert.statement = QVFormat(
        TLMLocalized(
            "\"%@\" couldn\u2019t be moved because you don\u2019t have permission to access \"%@\"."),
        displayName(documentPath), QFileInfo(folder).fileName());
    alert.message =
        QVFormat(TLMLocalized("To view or change permissions, select \"%@\" in your file manager, "
                              "open its Properties and look at its Permissions."),
                 QFileInfo(folder).fileName());
    alert.buttonTitles = {TLMLocalized("OK")};
    alert.returnButton = 0;
    std::ignore = QVPromptUser(alert); // one button
}

} // namespace

// Until this has run, the open path skips the volume check, because it tests whether
// adviseVolumeBeforeOpening is set. The move hook captures this controller.
void TLMDocumentController::installVolumeAdvice()
{
    m_hooks.adviseVolumeBeforeOpening = [](const QUrl &url) { return QVAdviseVolumeBeforeOpening(url); };
    m_hooks.moveDocumentToSuitableVolume = [this](const QUrl &url, bool *failed) {
        QVError error;
        // Three outcomes reach the open loop: a location, from which the document is opened; an
        // empty URL with an error, which sets failed and ends the open; and an empty URL without
        // one, a cancelled panel, after which the advice is asked again.
        const QUrl moved = moveDocumentToAppleNativeFilesystem(url, &error);
        *failed = moved.isEmpty() && !error.isNull();
        return moved;
    };
    TLMAccountsDocument::setVolumeAdvice([](const QUrl &url) { return QVAdviseVolumeBeforeSaving(url); });
}

// The empty URL it returns is what makes the open path stop without a document.
QUrl TLMDocumentController::presentItemIsInTimeMachine(const QUrl &url)
{
    QVPrompt alert;
    alert.statement =
        QVFormat(TLMLocalized("The document \"%@\" can't be opened because it's in a Time Machine backup."),
                 displayName(url.adjusted(QUrl::StripTrailingSlash).toLocalFile()));
    alert.message =
        TLMLocalized("Enter Time Machine and restore the document, then open the restored document.");
    alert.iconName = QStringLiteral("alert_icon");
    alert.buttonTitles = {TLMLocalized("Close")};
    alert.returnButton = 0;
    std::ignore = QVPromptUser(alert); // one button
    return QUrl();
}

bool TLMDocumentController::movePanelShouldEnableURL(const QUrl &url) const
{
    if (m_movingDocumentURL.isEmpty())
        return true;
    // For /mnt/usb/Books.tlaccounts the holder is /mnt/usb, the one folder refused: moving there
    // would make the document clash with itself.
    const QString holder =
        QFileInfo(m_movingDocumentURL.adjusted(QUrl::StripTrailingSlash).toLocalFile()).path();
    return !fileReferencedByURL(url, QUrl::fromLocalFile(holder));
}

// An Apple-native volume passes without a question; on another one the answer to the saving advice
// decides, and a refusal keeps the panel asking.
bool TLMDocumentController::movePanelValidateURL(const QUrl &url) const
{
    if (fileSystemTypeOfItemAtPathIsAppleNative(url.toLocalFile()))
        return true;
    return QVAdviseVolumeBeforeSaving(url);
}

// Asks for a folder, clears the name there if it is taken, then moves the document in and returns
// its new location. An empty URL with a null error means the user cancelled.
QUrl TLMDocumentController::moveDocumentToAppleNativeFilesystem(const QUrl &url, QVError *error)
{
    if (error)
        *error = QVError();
    // Without a trailing slash, fileName() below yields the package's name; with one it would be
    // empty.
    const QString document = QDir::cleanPath(url.adjusted(QUrl::StripTrailingSlash).toLocalFile());
    m_movingDocumentURL = QUrl::fromLocalFile(document);
    // Clears the member on every way out, since movePanelShouldEnableURL reads it and enables
    // everything when it is empty.
    const auto done = qScopeGuard([this] { m_movingDocumentURL = QUrl(); });

    TLMFilePanelRequest panel;
    panel.kind = TLMFilePanelRequest::Kind::folder;
    panel.title = TLMLocalized("Move Document");
    panel.prompt = TLMLocalized("Move");
    panel.directory = documentsFolder();
    panel.itemEnabled = [this](const QString &path) {
        return movePanelShouldEnableURL(QUrl::fromLocalFile(path));
    };
    panel.choiceCheck = [this](const QString &path) {
        return movePanelValidateURL(QUrl::fromLocalFile(path));
    };

    // setAside stays empty unless an existing item had to give up its name.
    QString destination, setAside;
    bool keepBoth = false;
    for (;;) {
        const QString folder = runFilePanel(panel);
        if (folder.isEmpty())
            return QUrl();
        // The panel's own checks cover the holding folder and the volume but not write access, so
        // that is tested here and a refusal reopens the panel.
        if (!isAccessibleFileAtPath(folder, W_OK)) {
            tellFolderIsNotWritable(document, folder);
            continue;
        }
        destination = QDir(folder).filePath(QFileInfo(document).fileName());
        // exists() follows links and is false for a dangling one, which would still occupy the
        // name, hence the second test.
        if (!QFileInfo::exists(destination) && !QFileInfo(destination).isSymLink())
            break;
        const Clash answer = askAboutClash(document);
        if (answer == Clash::cancel)
            continue;
        keepBoth = answer == Clash::keepBoth;
        // The item in the way is renamed rather than deleted, so that under Replace it is removed
        // only after the document's move has succeeded.
        setAside = QVUniqueFilePath(destination, true);
        QVError moveError;
        if (setAside.isEmpty() || !moreCompatibleMoveItemAtPath(destination, setAside, &moveError)) {
            // The move logs its own failure.
            if (setAside.isEmpty()) {
                // With no free name the move was never tried and moveError is still null; the
                // caller would take that for a cancel, so an error is made here.
                moveError = QVError::posixError(EEXIST, destination);
                logError(moveError);
            }
            addFileError("unableToMoveFile", TLMDetailsForCopyItemAt(destination, setAside, moveError));
            if (error)
                *error = moveError;
            return QUrl();
        }
        break;
    }

    QVError moveError;
    if (!moreCompatibleMoveItemAtURL(QUrl::fromLocalFile(document), QUrl::fromLocalFile(destination),
                                     &moveError)) {
        addFileError("unableToCopyFile", TLMDetailsForCopyItemAt(document, destination, moveError));
        // A failed move that gave no error is reported as EIO, since a null error would read as a
        // cancel.
        if (error)
            *error = moveError.isNull() ? QVError::posixError(EIO, destination) : moveError;
        return QUrl();
    }
    // Reached only after the document has moved, so a failed removal is logged and the new
    // location is still returned.
    if (!setAside.isEmpty() && !keepBoth) {
        QVError removal;
        if (!QVFileManagerPrivate::removeItem(setAside, &removal) && !removal.isNull())
            QVLog(QStringLiteral(
                      "Couldn't remove existing item at %@ with error:  %@\n\nReturning success because "
                      "%@ was moved to %@."),
                  setAside, removal.description(), document, destination);
    }
    return QUrl::fromLocalFile(destination);
}

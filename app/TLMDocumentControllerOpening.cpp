// The one path by which a document is opened, and the making of a new document: the closing of the
// held document first, the checks of the location (missing, not writable, an unsuitable volume),
// the read under file coordination, and the record of the last document. A new document follows
// the document framework's steps: made with its built-in records, its place asked for and checked,
// its package written, loaded and saved there, then held with its window.

#include "app/TLMDocumentController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/text/TLMLocalized.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVFileCoordinator.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/opening/TLMPermissionSteps.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <tuple>

#include <unistd.h>

using namespace QVNSFileManagerAdditions;

namespace {

// The name people see for a document: its file name without the package's extension.
QString displayNameAtPath(const QString &path)
{
    const QFileInfo info(path);
    return info.suffix().compare(TLMDocumentController::accountsDocumentExtension, Qt::CaseInsensitive) == 0
               ? info.completeBaseName()
               : info.fileName();
}

QString withPackageExtension(const QString &path)
{
    const QString extension = QLatin1Char('.') + TLMDocumentController::accountsDocumentExtension;
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

void setCancelled(QVDocumentStatus *status)
{
    if (status)
        *status = QVDocumentStatus::userCancelled();
}

} // namespace

void TLMDocumentController::presentDocumentCannotBeFound(const QString &path)
{
    QVShowOKAlert(
        QVFormat(TLMLocalized("The document \"%@\" can't be opened because it can't be found."),
                 displayNameAtPath(path)),
        QVFormat(TLMLocalized("The document was located at %@ the last time it was opened."), path));
}

QString TLMDocumentController::permissionStepsMessage()
{
    return TLMPermissionStepsMessage();
}

void TLMDocumentController::showPermissionAlert(const QString &path)
{
    const QString name = displayNameAtPath(path);
    QVPrompt prompt;
    prompt.statement = QVFormat(
        TLMLocalized(
            "The document \"%@\" can't be opened because you don't have permission to make changes to it."),
        name);
    prompt.message = permissionStepsMessage();
    prompt.buttonTitles = {TLMLocalized("OK"), QVFormat(TLMLocalized("Go to %@"), name)};
    prompt.returnButton = 0;
    if (QVPromptUser(prompt) == 1 && m_hooks.revealInFileViewer)
        m_hooks.revealInFileViewer(path);
}

TLMAccountsDocument *TLMDocumentController::openDocumentWithContentsOfURL(const QUrl &givenURL, bool display,
                                                                          QVDocumentStatus *status)
{
    m_peerToPeerSyncing = false;
    QUrl url = givenURL.adjusted(QUrl::StripTrailingSlash);

    // The open panel's choice is opened a moment later by the deferred open, which clears the flag.
    if (m_openingViaOpenDocument) {
        if (!m_openedViaOpenDocument) {
            const QString path = url.toLocalFile();
            QTimer::singleShot(openPanelHandOffMilliseconds, this, [this, path, display] {
                if (m_hooks.deferredOpenFile) {
                    m_hooks.deferredOpenFile(path);
                    return;
                }
                m_openingViaOpenDocument = false;
                std::ignore = openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), display);
            });
        }
        setCancelled(status);
        return nullptr;
    }

    if (!closeOpenDocument()) {
        setCancelled(status);
        return nullptr;
    }
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();

    QString path = url.toLocalFile();
    if (!QFileInfo::exists(path)) {
        presentDocumentCannotBeFound(path);
        return nullptr;
    }
    // A backup of the whole disk is read-only: the user is told how to get the document out of it.
    if (!isAccessibleFileAtPath(path, W_OK) && path.contains(QStringLiteral(".backupdb"))) {
        url = presentItemIsInTimeMachine(url);
        if (url.isEmpty())
            return nullptr;
        path = url.toLocalFile();
    }
    if (!isAccessibleFileAtPath(path, W_OK)) {
        showPermissionAlert(path);
        return nullptr;
    }

    if (!fileSystemTypeOfItemAtPathIsAppleNative(path) && m_hooks.adviseVolumeBeforeOpening) {
        m_openPanelCheck.stop();
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        errors.removeAllErrors();
        const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
        std::ignore = errors.beginErrorScope(QStringLiteral("movingDocument"));
        while (!m_hooks.adviseVolumeBeforeOpening(url)) {
            bool failed = false;
            const QUrl moved = m_hooks.moveDocumentToSuitableVolume
                                   ? m_hooks.moveDocumentToSuitableVolume(url, &failed)
                                   : QUrl();
            if (!moved.isEmpty()) {
                url = moved;
                path = url.toLocalFile();
                break;
            }
            if (failed || !m_hooks.moveDocumentToSuitableVolume) {
                errors.endErrorScope(scope);
                errors.displayErrorsForParentWindow(nullptr);
                return nullptr;
            }
        }
        errors.endErrorScope(scope);
    }

    TLMAccountsDocument *document = nullptr;
    bool accessed = false;
    QString coordinationError;
    const bool coordinated = QVFileCoordinator::coordinateWritingItemAtURL(
        url,
        [&](const QUrl &coordinatedURL) {
            accessed = true;
            if (TLMLoggingLevel >= 2)
                QVLog(QStringLiteral("%s began coordinated writing"), "openDocumentWithContentsOfURL");
            document = openUnderCoordination(coordinatedURL, display, status);
        },
        &coordinationError);
    if (!accessed && !coordinated)
        QVLog(QStringLiteral("%@"), coordinationError);
    if (TLMLoggingLevel >= 2)
        QVLog(QStringLiteral("%s ended coordinated writing"), "openDocumentWithContentsOfURL");

    if (document) {
        recordLastDocument(*document);
    } else {
        forgetLastDocument(path);
        if (m_hooks.launchWindowOpen)
            m_hooks.launchWindowOpen();
    }
    if (m_openingViaOpenDocument && document)
        m_openedViaOpenDocument = true;
    return document;
}

TLMAccountsDocument *TLMDocumentController::openUnderCoordination(const QUrl &url, bool display,
                                                                  QVDocumentStatus *status)
{
    auto document = std::make_unique<TLMAccountsDocument>();
    const QString type = typeForContentsOfURL(url);
    document->setFileType(type);
    m_openingDocument = document.get();
    // Shift held while a document opens asks for its working copy to be repaired.
    const Qt::KeyboardModifiers modifiers = m_hooks.keyboardModifiers ? m_hooks.keyboardModifiers()
                                            : qobject_cast<QGuiApplication *>(QCoreApplication::instance())
                                                ? QGuiApplication::queryKeyboardModifiers()
                                                : Qt::NoModifier;
    const bool repairs = TLMAccountsDocument::repairsWorkingDatabaseWhenOpening();
    if (modifiers & Qt::ShiftModifier)
        TLMAccountsDocument::setRepairsWorkingDatabaseWhenOpening(true);
    const bool read = document->readFromURL(url, type, status);
    TLMAccountsDocument::setRepairsWorkingDatabaseWhenOpening(repairs);
    if (!read) {
        m_openingDocument = nullptr;
        return nullptr;
    }
    return adopt(std::move(document), display);
}

TLMAccountsDocument *TLMDocumentController::adopt(std::unique_ptr<TLMAccountsDocument> document, bool display)
{
    TLMAccountsDocument *adopted = document.get();
    addDocument(std::move(document));
    if (display)
        adopted->makeWindowControllers();
    return adopted;
}

void TLMDocumentController::recordLastDocument(const TLMAccountsDocument &document)
{
    // The last document's bookmark is its path on this platform.
    // The launch opens the document at the stored location; the bookmark is the same path here.
    const QString path = document.fileURL().toLocalFile();
    if (TLMPreferences *preferences = TLMPreferences::sharedPreferences()) {
        preferences->setAccountsFileLocation(path);
        preferences->setLastAccountsFileBookmark(path.toUtf8());
    }
}

void TLMDocumentController::forgetLastDocument(const QString &path)
{
    // A document that did not open (damaged, or its open cancelled) is not what the next launch
    // opens without asking; the open itself stored it as the last document before it failed.
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    if (!preferences)
        return;
    const auto names = [&](const QString &stored) {
        return !stored.isEmpty() &&
               QFileInfo(stored).absoluteFilePath() == QFileInfo(path).absoluteFilePath();
    };
    if (names(preferences->accountsFileLocation()))
        preferences->setAccountsFileLocation(QString());
    if (names(QString::fromUtf8(preferences->lastAccountsFileBookmark())))
        preferences->setLastAccountsFileBookmark(QByteArray());
}

std::unique_ptr<TLMAccountsDocument> TLMDocumentController::beginUntitledDocument()
{
    QVErrorController::errorControllerForCurrentThread().removeAllErrors();
    // A new document makes a fresh working copy.
    TLMAccountsDocument::setDeferredWorkingDatabasePath(QString(), QString());
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();
    auto document = std::make_unique<TLMAccountsDocument>();
    document->setFileType(accountsDocumentType);
    m_untitledDocument = document.get();
    // Its built-in records exist before anything is written, so that they take their numbers.
    document->newAccountsFileSetup();
    return document;
}

TLMAccountsDocument *TLMDocumentController::makeUntitledDocumentOfType(const QString &,
                                                                       QVDocumentStatus *status)
{
    std::unique_ptr<TLMAccountsDocument> document = beginUntitledDocument();
    QVSavePanel panel;
    std::ignore = document->prepareSavePanel(panel); // it always readies the panel
    TLMFilePanelRequest request;
    request.kind = TLMFilePanelRequest::Kind::save;
    request.title = panel.title;
    request.prompt = panel.prompt;
    request.directory = panel.directory;
    request.suggestedName = panel.nameFieldStringValue;
    // A place the document refuses keeps the panel open, the document having said why.
    TLMAccountsDocument *checking = document.get();
    request.choiceCheck = [checking, &panel](const QString &path) {
        return checking->panel(panel, QUrl::fromLocalFile(withPackageExtension(path)));
    };
    const QString path = runFilePanel(request);
    if (path.isEmpty())
        return dropUntitledDocument(std::move(document), status);
    return finishUntitledDocument(std::move(document), withPackageExtension(path), status);
}

TLMAccountsDocument *TLMDocumentController::makeUntitledDocumentAtPath(const QString &path,
                                                                       QVDocumentStatus *status)
{
    return finishUntitledDocument(beginUntitledDocument(), path, status);
}

TLMAccountsDocument *
TLMDocumentController::finishUntitledDocument(std::unique_ptr<TLMAccountsDocument> document,
                                              const QString &path, QVDocumentStatus *status)
{
    // A document never goes inside another one.
    if (!TLMPackageFileDialog::enclosingPackage(QFileInfo(path).path()).isEmpty()) {
        QVErrorController::errorControllerForCurrentThread().addErrorNamed(
            QStringLiteral("unableToCreateDocument"),
            QVFormat(QStringLiteral("%@:  %@\n\n%@"), TLMLocalized("File"), path,
                     TLMLocalized("A document can't be put inside another document.")));
        return dropUntitledDocument(std::move(document), status);
    }
    // The package is built whole beside the chosen place, filled, loaded and saved, and only then
    // takes the chosen name.
    if (!document->writeToURL(QUrl::fromLocalFile(path), status))
        return dropUntitledDocument(std::move(document), status);
    recordLastDocument(*document);
    return adopt(std::move(document), true);
}

TLMAccountsDocument *
TLMDocumentController::dropUntitledDocument(std::unique_ptr<TLMAccountsDocument> document,
                                            QVDocumentStatus *status)
{
    m_untitledDocument = nullptr;
    document->close();
    document.reset();
    if (status && !status->isError())
        setCancelled(status);
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    if (!errors.errors().isEmpty())
        errors.displayErrorsForParentWindow(nullptr);
    return nullptr;
}

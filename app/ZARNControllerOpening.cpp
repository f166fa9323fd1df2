// Where the launch, the File menu and the system's open requests turn into document operations:
// opening by URL or path with the checks that come first, the default document of a first launch,
// the conversion of an earlier version's Accounts file and the offer to move its result, the New
// and Open commands, and the deferred open that waits until the current document is idle.

#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/TLMDocumentControllerOpenRequests.h"
#include "app/ZARNMainMenu.h"
#include "checks/TLMCheckPrintingServices.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/QVFileManagerPrivate.h"
#include "foundation/files/QVKitPaths.h"
#include "foundation/files/QVNSFileManagerAdditions.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/document/TLMFileErrorDetails.h"
#include "store/opening/TLMPackageCheckAhead.h"
#include "widgets/application/ZARNApplication.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QTimer>
#include <QUrl>

using namespace QVNSFileManagerAdditions;

namespace {

TLMDocumentController &documentController()
{
    return TLMDocumentController::sharedDocumentController();
}

QString withPackageExtension(const QString &path)
{
    const QString extension = QLatin1Char('.') + TLMDocumentController::accountsDocumentExtension;
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

void addFileError(const char *name, const QString &details)
{
    QVErrorController::errorControllerForCurrentThread().addErrorNamed(QString::fromLatin1(name), details);
}

} // namespace

bool ZARNController::installDocumentController(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments.mid(1))
        if (!argument.startsWith(QLatin1Char('-')))
            paths << QFileInfo(argument).absoluteFilePath();
    const QString requestsName = TLMDocumentControllerOpenRequests::serverName();
    if (!paths.isEmpty() && TLMDocumentControllerOpenRequests::sendToRunningInstance(paths, requestsName))
        return false;
    openRequests = new TLMDocumentControllerOpenRequests(this);
    // Without the socket (another instance holds it, or there is no private folder for it) this
    // instance runs on its own.
    std::ignore =
        openRequests->listen([this](const QString &path) { application_openFile(path); }, requestsName);

    TLMDocumentController &controller = documentController();
    launchHooks.openURLOrFilePath = [this](const QString &path) { openURL(QUrl(), path); };
    launchHooks.openDefaultDocument = [this] { openDefaultAccountsDocument(); };
    launchHooks.firstAccountsDocumentSetup = [this](const QString &path) {
        firstAccountsDocumentSetup(path);
    };
    launchHooks.reopening = [&controller] { return controller.reopening(); };
    launchHooks.checkTemplatesUnavailable = [] { return TLMCheckTemplatesUnavailable(); };
    // Move To... and Rename... go to the front document's window, while a document can move.
    const auto frontWindow = [&controller]() -> TLMAccountsDocumentWindowController * {
        TLMAccountsDocument *document = controller.frontDocument();
        return document ? document->windowController() : nullptr;
    };
    launchHooks.documentCanMove = [&controller, frontWindow] {
        return frontWindow() &&
               controller.frontDocument()->validateMenuItem({QStringLiteral("moveDocument"), 0});
    };
    launchHooks.moveDocument = [frontWindow] {
        if (TLMAccountsDocumentWindowController *window = frontWindow())
            window->moveDocument();
    };
    launchHooks.renameDocument = [frontWindow] {
        if (TLMAccountsDocumentWindowController *window = frontWindow())
            window->renameDocument();
    };
    launchHooks.numberOfDocuments = [&controller] { return int(controller.documents().size()); };

    TLMDocumentController::Hooks &hooks = controller.hooks();
    hooks.launchWindowOpen = [this] {
        if (launchHooks.launchWindowOpen)
            launchHooks.launchWindowOpen();
    };
    hooks.launchWindowClose = [this] {
        if (launchHooks.launchWindowClose)
            launchHooks.launchWindowClose();
    };
    hooks.hasModalWindow = [] { return QApplication::activeModalWidget() != nullptr; };
    hooks.deferredOpenFile = [this](const QString &path) {
        setPendingOpenFilePath(path);
        deferredOpenFile(path);
    };
    hooks.addRecentDocumentURL = [this](const QUrl &url) { std::ignore = addRecentDocumentURL(url); };
    hooks.refreshRecentDocuments = [this] { refreshRecentDocuments(); };
    hooks.revealInFileViewer = [this](const QString &path) {
        if (launchHooks.revealInFileViewer)
            launchHooks.revealInFileViewer(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    };
    controller.installVolumeAdvice();

    // The File menu: New and its import forms, Open, and Clear Menu of Open Recent.
    QMenu *newMenu = menus->file_New_Menu();
    const struct
    {
        const char *title;
        int tag;
        QKeySequence key;
    } fileItems[] = {
        {"Accounts Document...", newTag, QKeySequence::New},
        {"Accounts Document from QIF File...", newFromQIFTag, {}},
        {"Accounts Document from Quicken Document...", newFromQuickenTag, {}},
        {"Accounts Document from Quicken Essentials Document...", newFromQEMTag, {}},
    };
    for (const auto &item : fileItems) {
        QAction *action = ZARNMainMenu::addItem(newMenu, tr(item.title), item.tag);
        action->setShortcut(item.key);
        action->setEnabled(true);
    }
    QMenu *fileMenu = menus->file_Menu();
    QAction *open = new QAction(tr("Open..."), fileMenu);
    open->setData(int(openTag));
    open->setShortcut(QKeySequence::Open);
    fileMenu->insertAction(menus->openRecent_Menu()->menuAction(), open);
    // Close: the front window closes as its close button would close it.
    QAction *close = new QAction(tr("Close"), fileMenu);
    close->setShortcut(QKeySequence::Close);
    fileMenu->insertAction(menus->import_Menu()->menuAction(), close);
    connect(close, &QAction::triggered, this, [] {
        if (QWidget *window = QApplication::activeWindow())
            window->close();
    });
    connect(fileMenu, &QMenu::triggered, this, [this, fileMenu, newMenu](QAction *item) {
        // A submenu's items reach this menu too: the Import and Export items'
        // tags are their windows' own.
        const bool fileItem = fileMenu->actions().contains(item) || newMenu->actions().contains(item);
        if (fileItem && item->menu() == nullptr && item->data().isValid() &&
            !ZARNMainMenu::isWindowItem(item))
            main_File_Menu(ZARNMainMenu::tagOf(item));
    });
    QMenu *recent = menus->openRecent_Menu();
    QAction *clear = recent->addAction(tr("Clear Menu"));
    connect(clear, &QAction::triggered, &controller, &TLMDocumentController::clearRecentDocuments);
    connect(recent, &QMenu::aboutToShow, this, [recent, &controller] {
        const bool enabled =
            controller.validateUserInterfaceItem({QStringLiteral("clearRecentDocuments"), 0});
        for (QAction *item : recent->actions())
            item->setEnabled(enabled);
    });

    QAction *quit = menus->tallomirMenu()->addAction(tr("Quit Tallomir"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, &ZARNController::Quit);
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->addKeyEquivalentOfEveryWindow(quit);
    // Any other way out closes the held document too, as far as it lets itself be closed.
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [] { std::ignore = documentController().closeOpenDocument(); });

    for (const QString &path : std::as_const(paths))
        application_openFile(path);
    return true;
}

TLMAccountsDocument *ZARNController::openURL(const QUrl &givenURL, const QString &givenPath)
{
    QUrl url = givenURL;
    QString path = givenPath;
    if (!url.isEmpty())
        path = url.toLocalFile();
    else if (!path.isEmpty())
        url = QUrl::fromLocalFile(path);
    else
        return nullptr;
    if (!QFileInfo::exists(path)) {
        TLMDocumentController::presentDocumentCannotBeFound(path);
        return nullptr;
    }
    // The package's full check reads the whole file: begun now, it runs while the document and
    // its window are made, and the open takes its answer if the file is unchanged by then.
    TLMPackageCheckAhead::start(path);
    // Every path the process can reach is granted here: there is no scope to ask for.
    QVLog(QStringLiteral("%s:  isSecurityScoped:  %@"), "openURL", QStringLiteral("NO"));
    QVDocumentStatus status;
    TLMAccountsDocument *document = documentController().openDocumentWithContentsOfURL(url, true, &status);
    if (!document && status.isError())
        QVLog(QStringLiteral("%@"), status.description);
    return document;
}

TLMAccountsDocument *ZARNController::openDefaultAccountsDocument()
{
    const QString path = QDir(TLMApplicationSupportFolder()).filePath(QStringLiteral("Accounts.tlaccounts"));
    if (QFileInfo::exists(path))
        return openURL(QUrl::fromLocalFile(path), path);
    return documentController().makeUntitledDocumentAtPath(path);
}

void ZARNController::firstAccountsDocumentSetup(const QString &path)
{
    TLMDocumentController &controller = documentController();
    controller.setFirstDocumentFilePath(QVUniqueFilePath(
        QDir(TLMApplicationSupportFolder()).filePath(QStringLiteral("Accounts.tlaccounts")), true));
    std::ignore = controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true); // not looked at
    if (controller.documents().isEmpty())
        return;
    offerToMoveFirstAccountsDocument();
}

QString ZARNController::takeFirstDocumentFilePath()
{
    TLMDocumentController &controller = documentController();
    const QString path = controller.firstDocumentFilePath();
    controller.setFirstDocumentFilePath(QString());
    return path;
}

void ZARNController::offerToMoveFirstAccountsDocument()
{
    TLMDocumentController &controller = documentController();
    TLMAccountsDocument *document = controller.frontDocument();
    if (!document)
        return;
    QVPrompt alert;
    alert.statement = tr("Where would you like to keep your Accounts document?");
    alert.message =
        tr("Tallomir Ruv now saves your Accounts in a document that you can keep anywhere on your Mac.  "
           "Click the Continue button if you'd like to move your Accounts document, or click the "
           "Cancel button to leave it in the default folder.");
    alert.buttonTitles = {tr("Continue"), tr("Cancel")};
    alert.returnButton = 0;
    alert.escapeButton = 1;
    if (QVPromptUser(alert) != 0)
        return;
    const QString current = document->fileURL().toLocalFile();
    TLMFilePanelRequest panel;
    panel.kind = TLMFilePanelRequest::Kind::save;
    panel.title = tr("Move Accounts Document...");
    panel.suggestedName = QFileInfo(current).fileName();
    const QString chosen = controller.runFilePanel(panel);
    if (chosen.isEmpty())
        return;
    const QString target = QDir::cleanPath(withPackageExtension(chosen));
    // Choosing the document itself keeps it where it is: removing what is there would remove it.
    if (QDir::cleanPath(current) == target || QVPathsReferToSameFile(current, target))
        return;

    // What stands at the chosen place is set aside and removed only once the document is there.
    QString setAside;
    QVError error;
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        setAside = QVUniqueFilePath(QFileInfo(target).dir().filePath(QStringLiteral(".") +
                                                                     QFileInfo(target).fileName() +
                                                                     QStringLiteral(".replaced")),
                                    false);
        if (setAside.isEmpty() || !moreCompatibleMoveItemAtPath(target, setAside, &error)) {
            QVLog(QStringLiteral("%@"), error.localizedDescription());
            addFileError("unableToRemoveFile", TLMDetailsForItemAt(target, error));
            return;
        }
    }
    if (!moreCompatibleMoveItemAtPath(current, target, &error)) {
        QVLog(QStringLiteral("%@"), error.localizedDescription());
        addFileError("unableToMoveFile", TLMDetailsForCopyItemAt(current, target, error));
        if (!setAside.isEmpty() && !moreCompatibleMoveItemAtPath(setAside, target, &error))
            QVLog(QStringLiteral("%@"), error.localizedDescription());
        return;
    }
    document->setFileURL(QUrl::fromLocalFile(target));
    if (!setAside.isEmpty() && !QVFileManagerPrivate::removeItem(setAside, &error)) {
        QVLog(QStringLiteral("%@"), error.localizedDescription());
        addFileError("unableToRemoveFile", TLMDetailsForItemAt(setAside, error));
    }
}

void ZARNController::newAccountsFile()
{
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    documentController().newDocument();
}

void ZARNController::newAccountsFileFromQIF()
{
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    documentController().newDocumentFromQIF();
}

void ZARNController::newAccountsFileFromQEM()
{
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    documentController().newDocumentFromQEM();
}

void ZARNController::newAccountsFileFromQuicken()
{
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    documentController().newDocumentFromQuicken();
}

void ZARNController::openAccountsFile()
{
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    documentController().openDocument();
}

void ZARNController::main_File_Menu(int tag)
{
    switch (tag) {
    case newTag:
        newAccountsFile();
        break;
    case newFromQIFTag:
        newAccountsFileFromQIF();
        break;
    case newFromQuickenTag:
        newAccountsFileFromQuicken();
        break;
    case newFromQEMTag:
        newAccountsFileFromQEM();
        break;
    case openTag:
        openAccountsFile();
        break;
    default:
        break;
    }
}

bool ZARNController::application_openFile(const QString &path)
{
    if (documentController().peerToPeerSyncing())
        return true;
    setPendingOpenFilePath(path);
    // The open waits for the event loop; the package's full check need not.
    TLMPackageCheckAhead::start(path);
    QTimer::singleShot(deferredOpenMilliseconds, this, [this, path] { deferredOpenFile(path); });
    return true;
}

void ZARNController::deferredOpenFile(const QString &path)
{
    TLMDocumentController &controller = documentController();
    TLMAccountsDocument *document = controller.frontDocument();
    TLMAccountsDocumentWindowController *window = document ? document->windowController() : nullptr;
    // A synchronous save turns the event loop while its worker runs: the open waits for it, since
    // opening another document closes this one.
    const bool busy = document && (!document->canSaveOrSync() || document->savingThreaded() ||
                                   document->openingState() != TLMAccountsDocument::openingStateOpen ||
                                   (window && window->windowHasAttachedSheet()));
    if (busy || QApplication::activeModalWidget()) {
        QTimer::singleShot(deferredOpenMilliseconds, this, [this, path] { deferredOpenFile(path); });
        return;
    }
    if (document) {
        if (QVPathsReferToSameFile(document->fileURL().toLocalFile(), path)) {
            if (window)
                window->showWindow();
            return;
        }
        // A refusal drops the request; the document has said why.
        if (!controller.closeOpenDocument())
            return;
    }
    if (launchHooks.launchWindowClose)
        launchHooks.launchWindowClose();
    controller.setOpeningViaOpenDocument(false);
    if (!controller.openDocumentWithContentsOfURL(QUrl::fromLocalFile(path), true) &&
        launchHooks.launchWindowOpen)
        launchHooks.launchWindowOpen();
}

// The held document, its save timer and deactivation observer, the closing that comes before every
// new or opened document, the New and Open commands, Clear Menu, and the menu validation and
// forwards.

#include "app/TLMDocumentController.h"

#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QGuiApplication>

#include <algorithm>
#include <tuple>

const QString TLMDocumentController::accountsDocumentType = QStringLiteral("Accounts");
// The file dialogs' own: the dialogs and the controller agree on what a document is.
const QString &TLMDocumentController::accountsDocumentExtension = TLMPackageFileDialog::packageExtension;
// Kept without a dot: typeForContentsOfURL puts one in front to match a file name's end, and the
// same string serves as the type's name.
const QString TLMDocumentController::legacyDocumentType = QStringLiteral("plist");

namespace {

const QString recentDocumentsKey = QStringLiteral("TLMRecentDocuments");

} // namespace

TLMDocumentController &TLMDocumentController::sharedDocumentController()
{
    // Made once and kept until the process ends.
    static TLMDocumentController *shared = new TLMDocumentController;
    return *shared;
}

TLMDocumentController::TLMDocumentController(QObject *parent) : QObject(parent)
{
    m_openPanelCheck.setSingleShot(true);
    connect(&m_openPanelCheck, &QTimer::timeout, this,
            &TLMDocumentController::checkForDocumentAfterOpenPanelClosed);
}

// Each pass takes the first entry out of the list, so the loop ends. Going through removeDocument
// stops the timer and the observer before the document is destroyed.
TLMDocumentController::~TLMDocumentController()
{
    while (!m_documents.empty())
        removeDocument(m_documents.front().document.get()).reset();
}

QList<TLMAccountsDocument *> TLMDocumentController::documents() const
{
    QList<TLMAccountsDocument *> held;
    for (const Held &entry : m_documents)
        held << entry.document.get();
    return held;
}

TLMAccountsDocument *TLMDocumentController::frontDocument() const
{
    return m_documents.empty() ? nullptr : m_documents.front().document.get();
}

// The document must not be null, as it is used at once. The bare pointer is taken first because
// the move into the entry empties the parameter. Without a QGuiApplication, as in a console
// program, the entry keeps an empty connection, which removeDocument can disconnect without
// effect.
void TLMDocumentController::addDocument(std::unique_ptr<TLMAccountsDocument> document)
{
    TLMAccountsDocument *added = document.get();
    Held entry{std::move(document), {}};
    added->scheduleSaveTimer(added->autosaveInterval());
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        entry.resignActive = connect(application, &QGuiApplication::applicationStateChanged, this,
                                     [added](Qt::ApplicationState state) {
                                         if (state != Qt::ApplicationActive)
                                             added->applicationWillResignActive();
                                     });
    m_documents.push_back(std::move(entry));
}

// The search compares addresses and does not look into the document, so a pointer that is no
// longer held simply gives null. The caller owns what comes back; dropping the result destroys the
// document.
std::unique_ptr<TLMAccountsDocument> TLMDocumentController::removeDocument(TLMAccountsDocument *document)
{
    const auto found = std::find_if(m_documents.begin(), m_documents.end(), [document](const Held &entry) {
        return entry.document.get() == document;
    });
    if (found == m_documents.end())
        return nullptr;
    std::unique_ptr<TLMAccountsDocument> removed = std::move(found->document);
    // The observer's lambda holds a bare pointer to the document and is tied to the controller's
    // life, not the document's, so it must go before the document can be destroyed.
    disconnect(found->resignActive);
    m_documents.erase(found);
    removed->cancelSaveTimer();
    // These two pointers do not own the document and would dangle once the caller lets it go.
    if (m_openingDocument == removed.get())
        m_openingDocument = nullptr;
    if (m_untitledDocument == removed.get())
        m_untitledDocument = nullptr;
    return removed;
}

QString TLMDocumentController::typeForContentsOfURL(const QUrl &url)
{
    // A package is a folder, and its URL may end in a slash, for which fileName would be empty.
    // With the slash stripped, "/docs/Old.PLIST/" gives "Old.PLIST" and so the legacy type; a file
    // named just "plist" has no dot and counts as a package.
    const QString name = url.adjusted(QUrl::StripTrailingSlash).fileName();
    return name.endsWith(QLatin1Char('.') + legacyDocumentType, Qt::CaseInsensitive) ? legacyDocumentType
                                                                                     : accountsDocumentType;
}

bool TLMDocumentController::isLegacyType(const QString &type)
{
    return type.compare(legacyDocumentType, Qt::CaseInsensitive) == 0;
}

// True at once when nothing is held. A refusal from the document's close check leaves everything
// as it was, and callers must then stop. After closeDocument the local pointer may no longer be
// used.
bool TLMDocumentController::closeOpenDocument()
{
    TLMAccountsDocument *document = frontDocument();
    if (!document)
        return true;
    if (!document->canCloseDocument_TL())
        return false;
    closeDocument(document);
    return m_documents.empty();
}

void TLMDocumentController::closeDocument(TLMAccountsDocument *document)
{
    // Closing the window closes the document. Whatever the window layer left of it (or a document
    // without a window) is closed here.
    if (TLMAccountsDocumentWindowController *windowController = document->windowController())
        windowController->closeWindow();
    // Closing the window may already have removed and destroyed the document. Only the address is
    // compared here, so the test works with a pointer that is no longer valid; nothing above it
    // may use the document after closeWindow.
    if (!documents().contains(document))
        return;
    for (QVDocumentWindowController *windowController : document->windowControllers())
        document->removeWindowController(windowController).reset();
    std::unique_ptr<TLMAccountsDocument> removed = removeDocument(document);
    // Ends its observations, timed requests and the watch on its package before it goes.
    removed->close();
}

void TLMDocumentController::newDocument()
{
    if (!closeOpenDocument())
        return;
    // Asked after the closing, because closing the window is what may have scheduled a quit.
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();
    if (m_hooks.launchWindowClose)
        m_hooks.launchWindowClose();
    m_openingDocument = nullptr;
    // A check left over from an earlier open panel would otherwise find no document while the save
    // panel is up and bring the launch window back.
    m_openPanelCheck.stop();
    std::ignore = makeUntitledDocumentOfType(accountsDocumentType); // nothing made: launch window below
    if (m_documents.empty() && m_hooks.launchWindowOpen)
        m_hooks.launchWindowOpen();
}

void TLMDocumentController::openDocument()
{
    // The open document stays until another is chosen: the open path closes it then, and a
    // cancelled panel leaves it as it was.
    if (m_openPanelUp)
        return;
    if (m_hooks.cancelPendingTerminate)
        m_hooks.cancelPendingTerminate();
    // The marks of an earlier open are reset before the panel runs. A leftover opening document
    // would make the later check believe that an open is under way and keep the launch window
    // away.
    m_openingViaOpenDocument = true;
    m_openedViaOpenDocument = false;
    m_openingDocument = nullptr;
    TLMFilePanelRequest request;
    request.kind = TLMFilePanelRequest::Kind::open;
    m_openPanelUp = true;
    const QString chosen = runFilePanel(request);
    m_openPanelUp = false;
    // The choice goes through the open path, which hands it to the deferred open.
    if (!chosen.isEmpty())
        std::ignore = openDocumentWithContentsOfURL(QUrl::fromLocalFile(chosen), true);
    // Started for a cancelled panel as well as for a choice. The choice is opened later, not by
    // the time the call above returns, so the check waits 200 milliseconds before it decides that
    // there is no document.
    m_openPanelCheck.start(checkAfterOpenPanelMilliseconds);
}

// Either an open under way or a document already held keeps the launch window closed, so
// cancelling the panel over an open document changes nothing.
void TLMDocumentController::checkForDocumentAfterOpenPanelClosed()
{
    if (!m_openingDocument && m_documents.empty() && m_hooks.launchWindowOpen)
        m_hooks.launchWindowOpen();
}

void TLMDocumentController::clearRecentDocuments()
{
    // The stored list goes first, so that a refresh which reads it again finds it gone.
    QVUserDefaults::removeObject(recentDocumentsKey);
    if (m_hooks.refreshRecentDocuments)
        m_hooks.refreshRecentDocuments();
}

void TLMDocumentController::noteNewRecentDocumentURL(const QUrl &url)
{
    if (m_hooks.addRecentDocumentURL)
        m_hooks.addRecentDocumentURL(url);
}

// Names are matched exactly, letter case included. validateUserInterfaceItem does not consult this
// list: it asks the window controller, which must therefore also respond to an action added here.
const QStringList &TLMDocumentController::forwardedActions()
{
    static const QStringList actions{QStringLiteral("showAccounts_MenuItem"),
                                     QStringLiteral("editEntry_MenuItem"),
                                     QStringLiteral("deleteEntry_MenuItem"),
                                     QStringLiteral("reconcileEntry_MenuItem"),
                                     QStringLiteral("markEntryAsTaxDeductible_MenuItem"),
                                     QStringLiteral("voidEntry_MenuItem")};
    return actions;
}

bool TLMDocumentController::validateUserInterfaceItem(const QVMenuItem &item) const
{
    if (item.action == QLatin1String("clearRecentDocuments")) {
        if (m_hooks.hasModalWindow && m_hooks.hasModalWindow())
            return false;
        // True with no documents at all, and a document without a window does not stand in the
        // way; an attached sheet on a held document's window turns the item off.
        return std::none_of(m_documents.begin(), m_documents.end(), [](const Held &entry) {
            const TLMAccountsDocumentWindowController *windowController = entry.document->windowController();
            return windowController && windowController->windowHasAttachedSheet();
        });
    }
    const TLMAccountsDocument *document = frontDocument();
    const TLMAccountsDocumentWindowController *windowController =
        document ? document->windowController() : nullptr;
    // No document, no window or an action the window controller does not know all disable the
    // item; otherwise the window controller decides.
    if (!windowController || !windowController->respondsToMenuAction(item.action))
        return false;
    return windowController->validateMenuItem(item);
}

void TLMDocumentController::forwardMenuAction(const QVMenuItem &item)
{
    if (!forwardedActions().contains(item.action))
        return;
    if (TLMAccountsDocument *document = frontDocument())
        if (TLMAccountsDocumentWindowController *windowController = document->windowController())
            windowController->performMenuAction(item);
}

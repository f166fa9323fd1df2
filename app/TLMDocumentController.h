// The application's one document controller. It keeps at most one Accounts document open: every
// command that creates or opens a document first asks the open one to close, and goes no further
// while one remains. It carries out the File menu's New and Open, runs every open of a document
// through one path (the closing first, the location's checks, the open under file coordination,
// the last-document record), creates and writes a new document once its place is chosen, arms
// each document's save timer while it holds it, and forwards a few menu commands to the front
// document's window controller.
//
// This platform keeps no security-scoped bookmarks: the last document's "bookmark" is its path,
// and every path the process can reach is granted. The platform restores no windows at launch,
// so no reopening request ever comes; backups of the whole disk are not documents the program
// restores. The import commands stay off until their readers exist.
#pragma once

#include "platform/QVDocument.h"
#include "platform/QVMenuItem.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

class QVError;
class TLMAccountsDocument;

// What a file panel asks the user for; the answer is the chosen path, or null when cancelled.
struct TLMFilePanelRequest
{
    enum class Kind { open, save, folder };
    Kind kind = Kind::open;
    QString title;
    QString prompt;
    QString directory;
    QString suggestedName;
    // A folder panel offers only the items this enables; a folder or save panel keeps asking while
    // the check refuses the chosen place (the check has told the user why). Empty: every item, every
    // place.
    std::function<bool(const QString &path)> itemEnabled;
    std::function<bool(const QString &path)> choiceCheck;
};
using TLMFilePanelChooser = std::function<QString(const TLMFilePanelRequest &request)>;

class TLMDocumentController : public QObject
{
    Q_OBJECT
public:
    // The package's type and extension, and the type of an Accounts file of an earlier version.
    static const QString accountsDocumentType;
    static const QString &accountsDocumentExtension;
    static const QString legacyDocumentType;
    // The launch window's list reads back this many recent documents, and one more.
    static constexpr int maximumRecentDocumentCount = 10;

    // The one controller, made on first use and kept for the life of the process.
    static TLMDocumentController &sharedDocumentController();

    explicit TLMDocumentController(QObject *parent = nullptr);
    ~TLMDocumentController() override;

    // What the controller asks of the windows and the application around it; an empty hook does
    // nothing (answers false).
    struct Hooks
    {
        std::function<void()> launchWindowOpen;
        std::function<void()> launchWindowClose;
        // Cancels a quit that closing the window may have scheduled.
        std::function<void()> cancelPendingTerminate;
        // Whether the application runs a modal window.
        std::function<bool()> hasModalWindow;
        // The system open path (the open panel's choice goes there), and the recent documents.
        std::function<void(const QString &path)> deferredOpenFile;
        std::function<void(const QUrl &url)> addRecentDocumentURL;
        std::function<void()> refreshRecentDocuments;
        // Shows the file in the file viewer.
        std::function<void(const QString &path)> revealInFileViewer;
        // The advice before opening a document on an unsuitable volume: true to go on opening
        // where it is, false when the user wants it moved; and the move, which answers the new
        // location (empty when the user cancelled, with `failed` set when the move failed).
        std::function<bool(const QUrl &url)> adviseVolumeBeforeOpening;
        std::function<QUrl(const QUrl &url, bool *failed)> moveDocumentToSuitableVolume;
        // The keyboard modifiers now; the program asks the window system.
        std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    };
    Hooks &hooks() { return m_hooks; }
    // Answers the open and save panels; without one the program shows file dialogs, in which a
    // folder ending in ".tlaccounts" is one document.
    void setFilePanelChooser(TLMFilePanelChooser chooser) { m_chooser = std::move(chooser); }
    QString runFilePanel(const TLMFilePanelRequest &request) const;
    static QString runFileDialog(const TLMFilePanelRequest &request);

    // The held documents, first one first (at most one).
    QList<TLMAccountsDocument *> documents() const;
    TLMAccountsDocument *frontDocument() const;
    // Takes the document: its save timer fires after its autosave interval (60 seconds), and it
    // hears when the application stops being the active one.
    void addDocument(std::unique_ptr<TLMAccountsDocument> document);
    // Hands the document back (null when it is not held) with its timer and observer gone.
    std::unique_ptr<TLMAccountsDocument> removeDocument(TLMAccountsDocument *document);

    bool reopening() const { return m_reopening; }
    TLMAccountsDocument *untitledDocument() const { return m_untitledDocument; }
    QString firstDocumentFilePath() const { return m_firstDocumentFilePath; }
    void setFirstDocumentFilePath(const QString &path) { m_firstDocumentFilePath = path; }
    bool openingViaOpenDocument() const { return m_openingViaOpenDocument; }
    void setOpeningViaOpenDocument(bool opening) { m_openingViaOpenDocument = opening; }
    TLMAccountsDocument *openingDocument() const { return m_openingDocument; }
    void setOpeningDocument(TLMAccountsDocument *document) { m_openingDocument = document; }
    bool peerToPeerSyncing() const { return m_peerToPeerSyncing; }
    void setPeerToPeerSyncing(bool syncing) { m_peerToPeerSyncing = syncing; }
    bool openedViaOpenDocument() const { return m_openedViaOpenDocument; }

    // "plist" for a file with that extension in any letter case, else the package type.
    static QString typeForContentsOfURL(const QUrl &url);
    static bool isLegacyType(const QString &type);

    // Asks the held document to close (its close check saves it) and closes its window; true when
    // none is held afterwards.
    [[nodiscard]] bool closeOpenDocument();
    // Closes the document's window and the document, without asking it first.
    void closeDocument(TLMAccountsDocument *document);

    // Commands.
    void newDocument();
    // New documents from other programs' files: the file is read whole, a new document is made
    // through the save panel, named after the file, and built from what was read, all or nothing.
    void newDocumentFromQIF();
    void newDocumentFromQEM();
    void newDocumentFromQuicken();
    void openDocument();
    void clearRecentDocuments();
    // A document has loaded: it goes to the program's recent-documents list.
    void noteNewRecentDocumentURL(const QUrl &url);
    // Menu validation of the items that reach this object. Clear Menu's answer holds for every
    // item of its menu.
    bool validateUserInterfaceItem(const QVMenuItem &item) const;
    // The forwards: the same action, with the same item, to the front document's window
    // controller; nothing without a document.
    void forwardMenuAction(const QVMenuItem &item);
    static const QStringList &forwardedActions();

    // The open path; null when nothing was opened, with `status` (when given) cancelled where the
    // user needs no further message. `display` makes the document's window.
    TLMAccountsDocument *openDocumentWithContentsOfURL(const QUrl &url, bool display,
                                                       QVDocumentStatus *status = nullptr);
    // A new document in the package at `path` (the first start's default document): its built-in
    // records written, loaded and saved; null with the errors shown.
    TLMAccountsDocument *makeUntitledDocumentAtPath(const QString &path, QVDocumentStatus *status = nullptr);
    // Asks where the new document goes (the document readies the panel and checks the place),
    // then as makeUntitledDocumentAtPath.
    TLMAccountsDocument *makeUntitledDocumentOfType(const QString &type, QVDocumentStatus *status = nullptr);

    // The alert for a document that is not where it was: "can't be found".
    static void presentDocumentCannotBeFound(const QString &path);
    // The steps that give the user read and write permission on an item, with a link to help.
    static QString permissionStepsMessage();

    // A document in a backup of the whole disk cannot be worked on, and this platform has no tool
    // that restores it: the user is told so, and the answer is always empty (nothing to open).
    QUrl presentItemIsInTimeMachine(const QUrl &url);
    // Moves the document into a folder the user chooses (off the unsuitable volume it is on) and
    // answers its new place; empty when the user gave up (`error` null) or the move failed (`error`
    // set, the errors added to the current scope). The document stays where it was unless it
    // arrived whole.
    QUrl moveDocumentToAppleNativeFilesystem(const QUrl &url, QVError *error);
    // The document being moved, while the move's panel and the move run.
    QUrl movingDocumentURL() const { return m_movingDocumentURL; }
    // The move panel's checks: the folder that holds the document cannot be chosen, and a folder
    // on an unsuitable volume is taken only when the user goes on after the advice.
    bool movePanelShouldEnableURL(const QUrl &url) const;
    bool movePanelValidateURL(const QUrl &url) const;
    // Installs the advice and the move as the open path's volume hooks, and the saving advice as the
    // check of a new document's place.
    void installVolumeAdvice();

    // The check that comes after the open panel closes without a document, and when it runs.
    bool isCheckForDocumentAfterOpenPanelClosedPending() const { return m_openPanelCheck.isActive(); }
    static constexpr int checkAfterOpenPanelMilliseconds = 200;
    static constexpr int openPanelHandOffMilliseconds = 10;

private:
    // The platform's part of an open: the document made and read, added, its window made.
    TLMAccountsDocument *openUnderCoordination(const QUrl &url, bool display, QVDocumentStatus *status);
    TLMAccountsDocument *adopt(std::unique_ptr<TLMAccountsDocument> document, bool display);
    void showPermissionAlert(const QString &path);
    void checkForDocumentAfterOpenPanelClosed();
    void recordLastDocument(const TLMAccountsDocument &document);
    // Clears the last document's location and bookmark where they name the path.
    void forgetLastDocument(const QString &path);
    // The steps of a new document: before its place is known (errors cleared, no deferred working
    // copy, the document made with its built-in records), once it is (its package written at the
    // path, then held with its window), and when it cannot be made (dropped, its errors shown).
    std::unique_ptr<TLMAccountsDocument> beginUntitledDocument();
    // The two commands above; `essentials` chooses the reader.
    void newDocumentFromForeignDocument(bool essentials);
    // What the three share: the open document closed first (false: it stays), the file chosen
    // (empty: cancelled), and the new document made and built from what the file gave.
    [[nodiscard]] bool beginNewDocumentFromFile();
    QString chooseFileForNewDocument(const QString &message);
    void finishNewDocumentFromFile(const QString &path, const QVariantMap &result, const QString &agent);
    void reopenLaunchWindowWithoutDocument();
    TLMAccountsDocument *finishUntitledDocument(std::unique_ptr<TLMAccountsDocument> document,
                                                const QString &path, QVDocumentStatus *status);
    TLMAccountsDocument *dropUntitledDocument(std::unique_ptr<TLMAccountsDocument> document,
                                              QVDocumentStatus *status);

    struct Held
    {
        std::unique_ptr<TLMAccountsDocument> document;
        QMetaObject::Connection resignActive;
    };
    std::vector<Held> m_documents;
    Hooks m_hooks;
    TLMFilePanelChooser m_chooser;
    bool m_reopening = false;
    TLMAccountsDocument *m_untitledDocument = nullptr;
    QString m_firstDocumentFilePath;
    bool m_openingViaOpenDocument = false;
    TLMAccountsDocument *m_openingDocument = nullptr;
    bool m_peerToPeerSyncing = false;
    bool m_openedViaOpenDocument = false;
    bool m_openPanelUp = false;
    QTimer m_openPanelCheck;
    QUrl m_movingDocumentURL;
};

// The controller of the one window of an open Accounts document. The document makes it through
// the factory that install() puts in place, from the layout "AccountsDocument"; it sets the
// window up when it is given its document, shows it, and fills it 0.01 seconds later (postLoad)
// once the document is unlocked.
//
// The window closes in one of two ways, both ending in close(): the user closes it, which first
// asks the document whether it may close (it saves) and then has the document closed; or the
// document announces that it will close. 0.01 seconds after the window has gone, the program
// quits (preference quitWhenDocumentIsClosed) or shows the launch window.
#pragma once

#include "mainwindow/TLMRenameDocumentSheet.h"
#include "store/TLMAccountsDocumentWindowController.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>

class QLineEdit;
class QTreeView;
class TLMAccountsDocument;
class TLMAccountsDocumentWindow;
class TLMFloatingProgressController;
struct QVNotification;

class TLMAccountsDocumentController : public QObject, public TLMAccountsDocumentWindowController
{
    Q_OBJECT
public:
    // Delays of the steps that follow the set-up and the close.
    static constexpr int postLoadDelayMilliseconds = 10;
    static constexpr int afterCloseDelayMilliseconds = 10;
    // How soon a reload in place asks again while saving is held off.
    // The largest first size of the window, and the user default that keeps its frame.
    static constexpr int defaultWindowWidth = 960;
    static constexpr int defaultWindowHeight = 682;
    static const QString windowFrameAutosaveName;

    explicit TLMAccountsDocumentController(const QString &windowNibName);
    ~TLMAccountsDocumentController() override;

    // Gives every document its window controller from now on.
    static void install();
    // What closes a document whose window the user closed and whose close check agreed: the
    // document controller's close. Without one the window closes by itself.
    using DocumentCloser = std::function<void(TLMAccountsDocument *document)>;
    static void setDocumentCloser(DocumentCloser closer);

    TLMAccountsDocument *accountsDocument() const;
    // Moves the observation of the will-close notification to the new document; the first
    // document sets the window up.
    void setDocument(QVDocument *document) override;
    QString windowTitle() const override;
    QString windowNibName() const { return nibName; }
    TLMAccountsDocumentWindow *window() const { return mainWindow; }

    // The one-time set-up: layout, menus, frame; shows the window and schedules postLoad.
    void awakeFromNib();
    bool hasAwakenedFromNib() const { return awakened; }
    bool isPostLoadPending() const { return postLoadTimer.isActive(); }

    // TLMAccountsDocumentWindowController.
    void updateMainWindowTitle() override;
    bool windowHasAttachedSheet() const override;
    void postLoad() override;
    void lock() override;
    void backup() override;
    void showSavingDocument() override;
    void hideSavingDocument() override;
    [[nodiscard]] bool accountPreferences_SaveIfNecessary() override;
    void syncReopenDocumentInline() override;
    // Takes the focus from any field, which ends its editing.
    bool makeWindowFirstResponder() override;
    // File > Move To...: the document saves, then the move panel comes up attached to the window
    // (the program's file dialog, window-modal); the place chosen goes to the document's
    // moveToURL, and a failed move shows its errors on the window.
    void moveDocument() override;
    void runMovePanel() override;
    bool windowHasMovePanelAttached() const override;
    QFileDialog *movePanel() const { return movePanelDialog; }
    // File > Rename...: the rename sheet on the window; a name taken by another item, or one that
    // is no file name, is refused in the sheet. The package moves within its folder.
    void renameDocument() override;
    void runRenameSheet() override;
    TLMRenameDocumentSheet *renameSheet() const { return renameDocumentSheet; }
    // The document controller's: close() (the document has agreed already), and bringing the
    // window to the front.
    void closeWindow() override { close(); }
    void showWindow() override;

    // The user closes the window: true when it may go. The document's close check runs first;
    // when it agrees the document is closed, which brings the window down through close().
    bool windowShouldClose();
    void documentWillCloseNotification(const QVNotification &notification);
    // Detaches the window from the application's menus.
    void closeAccountsFile();
    // Closes the window controller; the program then quits or shows the launch window.
    void close();
    bool isClosing() const { return closing; }
    // Whether a closed window's quit or launch window is still to come; cancelling it keeps the
    // program going with the next document.
    static bool isAfterClosePending();
    static void cancelPendingAfterClose();

    // Set when the register view state changed and is to be stored (the registers set it).
    void setSaveAccountPreferences(bool save) { saveAccountPreferences = save; }

private:
    void observeDocument(TLMAccountsDocument *document);
    void saveWindowFrame() const;
    void restoreWindowFrame();

    QString nibName;
    TLMAccountsDocumentWindow *mainWindow = nullptr;
    QTreeView *accountsDrawer_Accounts_Outline = nullptr;
    QTreeView *entryList_Outline = nullptr;
    QLineEdit *search_Field = nullptr;
    TLMFloatingProgressController *progressController = nullptr;
    QPointer<QFileDialog> movePanelDialog;
    QPointer<TLMRenameDocumentSheet> renameDocumentSheet;
    bool awakened = false;
    bool closing = false;
    bool accountPreferencesChanged = false;
    bool saveAccountPreferences = false;
    QTimer postLoadTimer;
    uint64_t willCloseObservation = 0;
};

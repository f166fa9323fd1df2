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

#include "accounts/TLMAccountEditSheetServices.h"
#include "accounts/TLMAllAccountsOptionsSheetServices.h"
#include "accounts/TLMPasswordSheetServices.h"
#include "accountslist/TLMAccountsListItem.h"
#include "accountslist/TLMAccountsListRowDropping.h"
#include "accountslist/TLMShowHideAccountsItem.h"
#include "entries/TLMEntrySheetServices.h"
#include "entries/TLMMultipleChangeSheetServices.h"
#include "filters/TLMQuickFilterServices.h"
#include "mainwindow/services/TLMAccountSummaryOptionsServices.h"
#include "mainwindow/services/TLMAccountSummaryViewServices.h"
#include "mainwindow/services/TLMImportCommandServices.h"
#include "mainwindow/services/TLMScheduleSheetServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntryDateMerge.h"
#include "model/filters/TLMQuickFilter.h"
#include "reconcile/TLMReconcileServices.h"
#include "register/TLMRegisterOutline.h"
#include "schedules/TLMScheduleReminderServices.h"
#include "schedules/TLMScheduleTableServices.h"
#include "store/document/TLMAccountsDocumentWindowController.h"
#include "store/menus/TLMMenuValidation.h"
#include "widgets/outlines/ZARNOutlineViewDelegate.h"
#include "widgets/tables/ZARNTableViewDelegate.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class QAbstractButton;
class QFileDialog;
class QAction;
class QLabel;
class QMimeData;
class QStackedWidget;
class QVDrawer;
class QVDrawerFrameView;
class TLMCurrency;
class ZARNChiseledTextPopUpButton;
class QLineEdit;
class QMenu;
class QVDrawer;
class QTreeView;
class QVSegmentedControl;
class QAction;
class QVAlert;
class TLMAccountEditSheetServices;
class TLMAccountEntry;
class TLMAccountEntryOutlineView;
class TLMAccountEntryOutlineViewController;
class TLMAccountPreferences;
class TLMAccountSummariesTableModel;
class TLMAccountSummary;
class TLMAllAccountsSummaryPane;
class TLMAccountsListModel;
class TLMAccountsListOutlineDelegate;
class TLMAccountsOutlineView;
class TLMRegisterOutline;
class TLMRenameDocumentSheet;
class ZARNWindow;
class TLMAccountsDocument;
class TLMCurrency;
class TLMAccountsDocumentWindow;
class TLMFloatingProgressController;
class TLMFolderEditSheet;
class TLMSmartFolderEditSheet;
class TLMFilter;
class ZARNOutlineView;
struct QVNotification;

class TLMAccountsDocumentController : public QObject,
                                      public TLMAccountsDocumentWindowController,
                                      public ZARNOutlineViewDelegate,
                                      public TLMReconcileWindowServices,
                                      public TLMQuickFilterWindowServices,
                                      public TLMScheduleReminderWindowServices
{
    Q_OBJECT
public:
    // Delays of the steps that follow the set-up and the close.
    static constexpr int postLoadDelayMilliseconds = 10;
    static constexpr int afterCloseDelayMilliseconds = 10;
    // How soon a reload in place asks again while saving is held off.
    static constexpr int syncReopenRetryMilliseconds = 5000;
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
    // What tells the document controller that a peer-to-peer sync runs (it holds quitting and
    // opening off meanwhile), and what reopens a document's package through it.
    using PeerToPeerSyncingMarker = std::function<void(bool syncing)>;
    static void setPeerToPeerSyncingMarker(PeerToPeerSyncingMarker marker);
    static void markPeerToPeerSyncing(bool syncing);
    using DocumentReopener = std::function<void(const QString &packagePath)>;
    static void setDocumentReopener(DocumentReopener reopener);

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
    // Shows this thread's errors after a failed write, with the general one when the failure named none.
    void displayFailureErrors();
    bool windowHasAttachedSheet() const override;
    void postLoad() override;
    void lock() override;
    void backup() override;
    void showSavingDocument() override;
    void hideSavingDocument() override;
    [[nodiscard]] bool accountPreferences_SaveIfNecessary() override;
    void syncReopenDocumentInline() override;
    // The end of every sync path: the document reloads in place, the window comes to the front
    // and the peer-to-peer mark ends.
    void postSyncOpenDocument();
    // Reopens the document through the document controller, 0.1 s from now.
    void syncReopenDocument();
    // The pending retry of a reload that found saving held off.
    QTimer &syncReopenRetryTimer() { return syncReopenRetryTimer_; }
    // Takes the focus from any field, which ends its editing.
    bool makeWindowFirstResponder() override;
    // File > Move To...: the document saves, then the move panel comes up attached to the window
    // (the program's file dialog, window-modal); the place chosen goes to the document's
    // moveToURL, and a failed move shows its errors on the window.
    void moveDocument() override;
    void runMovePanel() override;
    bool windowHasMovePanelAttached() const override;
    QFileDialog *movePanel() const;
    // File > Rename...: the rename sheet on the window; a name taken by another item, or one that
    // is no file name, is refused in the sheet. The package moves within its folder.
    void renameDocument() override;
    void runRenameSheet() override;
    TLMRenameDocumentSheet *renameSheet() const;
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
    // Closes the document, and its window with it, without asking.
    void closeDocumentAndWindow();
    bool isClosing() const { return closing; }
    // Whether a closed window's quit or launch window is still to come; cancelling it keeps the
    // program going with the next document.
    static bool isAfterClosePending();
    static void cancelPendingAfterClose();

    // The account register.
    TLMAccountEntryOutlineViewController *entryOutlineViewController() const { return entryRegister; }

    // Set when the preferences objects changed and are to be written.
    void setSaveAccountPreferences(bool save) { saveAccountPreferences = save; }
    bool savesAccountPreferences() const { return saveAccountPreferences; }
    // Set when the window's view state may differ from the preferences and is to be copied into
    // them before they are written (a header click, the user's selection, a column shown or hidden).
    void setAccountPreferencesChanged(bool changed) { accountPreferencesChanged = changed; }
    bool accountPreferencesChangedFlag() const { return accountPreferencesChanged; }
    // Copies the window's view state of the account's register into its preferences; nothing
    // unless the document is fully open.
    void storeAccountPreferences(TLMAccount *account);
    // The same for the All Accounts list, kept under the all-zero record identifier.
    void storeAllAccountsPreferences();
    // Makes the templates new accounts and All Accounts start from, from the window layout.
    void storeDefaultAllAccountsPreferences();
    void storeDefaultAccountPreferences();
    // The column records of a register view: the shown columns in view order, then the hidden ones,
    // each group numbered from 0.
    static QVariantList columnRecords(const ZARNOutlineView &view, bool integerWidths);

    // The clipboard (TLMAccountsDocumentControllerPasteboard.cpp). The registers' Copy writes the
    // entries' data, named by this run's process identifier, its text dated in the preferences'
    // date style; the check says whether the clipboard holds entries that could be pasted.
    void addEntriesToPasteboard(const QList<TLMAccountEntry *> &entries, bool baseCurrencyConversion,
                                QMimeData &pasteboard);
    bool validatePasteboardData(const QMimeData *pasteboard) const;

    // Pasting entries (TLMAccountsDocumentControllerPasteEntries.cpp). The clipboard's entries
    // become new entries of `account` (in `folder`, which belongs to it, when given), or with no
    // account of the current account and its shown folder. The transfer and status questions come
    // first, each at most once, and Cancel changes nothing; the rest is all or nothing, and saving
    // waits until the paste ends, however it ends. True when entries were pasted; false for a
    // clipboard without a valid payload, a cancelled question or a failed write.
    bool pasteFromPasteboard(const QMimeData *pasteboard, TLMAccount *account, TLMAccountFolder *folder);
    // The register's Paste: the clipboard into what the register shows.
    bool pasteEntries();

    // The account register's delegate: the user's selection changes mark the view state changed.
    void outlineViewUserDidChangeSelection(ZARNOutlineView *outlineView) override;
    // The register's check boxes, with the entry of the clicked row.
    void currentOutlineViewController_Cleared_CheckBox(TLMAccountEntry &entry);
    void currentOutlineViewController_TaxDeductible_CheckBox(TLMAccountEntry &entry);
    // Flip one entry's resolved (not for a reconciled entry) or tax-deductible flag and write the
    // entry; a write that fails puts the flag back and shows the errors.
    void Entry_ReconcileToggle(TLMAccountEntry &entry);
    void Entry_TaxDeductibleToggle(TLMAccountEntry &entry);

    // What the window shows: an account (null for the All Accounts view) and, under it, a folder,
    // a smart folder or the account itself.
    TLMAccount *currentAccount() const { return currentAccount_; }
    TLMAccount::SubAccount currentSubAccount() const { return currentSubAccount_; }
    bool showHiddenAccounts() const { return showHiddenAccounts_; }
    // The frame the drawer toggle keeps; an origin x of 2^63 means none is kept.
    static constexpr double noSavedFrameOriginX = 9223372036854775808.0;
    QRectF noAccountsDrawerMainWindowFrame() const { return noAccountsDrawerMainWindowFrame_; }
    TLMShowHideAccountsItem &showHideAccountsItem() { return showHideAccountsItem_; }
    int accountBalanceMode() const { return accountBalanceMode_; }
    void setAccountBalanceMode(int mode) { accountBalanceMode_ = mode; }
    int allAccountsAccountBalanceMode() const { return allAccounts_AccountBalanceMode; }
    void setAllAccountsAccountBalanceMode(int mode) { allAccounts_AccountBalanceMode = mode; }
    QVSegmentedControl *accountModeControl() const { return accountModeControl_; }
    QVSegmentedControl *allAccountsModeControl() const { return allAccountsModeControl_; }

    // Adding, editing and removing accounts (TLMAccountsDocumentControllerAccounts.cpp). The
    // buttons under the accounts list and the Account menu's items.
    void account_Add_Button();
    void account_Edit_Button();
    void account_Remove_Button();
    void account_Add_MenuItem() { Account_Add(); }
    void account_Edit_MenuItem() { Account_Edit(); }
    void account_Remove_MenuItem() { Account_Remove(); }
    void allAccountsOptions_Edit_MenuItem() { allAccountsOptions_Edit(); }
    void account_Lock_MenuItem() { Account_Lock(); }
    // A new account, named with the first free "Account n", in the account sheet; saving waits
    // until the sheet ends.
    virtual void Account_Add();
    // The current account in the account sheet; nothing without one.
    virtual void Account_Edit();
    // Removes the current account once the user has confirmed it (the OK button counts down
    // first). The other halves of its transfers become plain entries; they are written with the
    // removal, all or nothing. The last account of a document is never removed.
    virtual void Account_Remove();
    // The first "<word> n" that no name equals, n counting from the number of names plus one.
    static QString freeAccountName(const QStringList &names, const QString &word);
    // The removal question on the window while it runs; null otherwise.
    QVAlert *runningAccountAlert() const { return accountAlert; }

    // The account sheet (TLMAccountsDocumentControllerAccountEditSheet.cpp).
    void AccountEditSheet_Populate();
    void AccountEditSheet_Open();
    void AccountEditSheet_OK();
    void AccountEditSheet_Cancel();
    void AccountEditSheet_Close();
    // Asks whether the amounts follow a currency change, and scales them when they do.
    void accountEdit_CurrencyChange(double factor);
    // Divides the account's amounts by the factor and writes its entries and itself.
    void account_scaleAmounts(TLMAccount &account, double factor);
    TLMAccountEditSheetServices *accountEditSheet() const { return accountEditSheet_.get(); }
    TLMAccount *editAccount() const { return editAccount_; }
    bool editAccountIsNew() const { return editAccountIsNew_; }

    // The All Accounts options sheet (TLMAccountsDocumentControllerAllAccountsOptions.cpp). OK
    // stores the working copy all or nothing; after a failure the sheet stays open with the errors
    // shown.
    void allAccountsOptionsSheet_Populate();
    void allAccountsOptionsSheet_Open();
    void allAccountsOptionsSheet_OK();
    void allAccountsOptionsSheet_Cancel();
    void allAccountsOptionsSheet_Close();
    TLMAllAccountsOptionsSheetServices *allAccountsOptionsSheet() const { return allAccountsOptionsSheet_.get(); }

    // Entry types, alerts, activation, drags and the preferences window
    // (TLMAccountsDocumentControllerEntryTypes.cpp).
    // The items of a type menu for the entry: its kind's types, a type of the other kind or an
    // inactive one that the entry uses, and "None"; the entry's item is checked. The items belong
    // to `parent`.
    QList<QAction *> TypeMenuItemsForEntry(TLMAccountEntry *entry, QObject *parent);
    void categoryOfSameNameAlreadyExistsAlert(const QString &name);
    // A drag from one of the window's outlines holds saving off until it ends.
    void outlineViewBeganDrag();
    void outlineViewEndedDrag();
    // How far under the title bar the window's sheets rest: under its menu bar, on the content.
    int sheetOffsetUnderMenuBar() const;

    // Shows an account (or, with none, every account) and one of its sub-accounts.
    virtual void selectAccount(TLMAccount *account, TLMAccount::SubAccount subAccount);
    virtual void selectAllAccountsWithSubAccount(TLMAccount::SubAccount subAccount);
    // Put the account view's or the All Accounts view's mode control into the window.
    virtual void accounts_Enter();
    virtual void allAccounts_Enter();

    // Passwords (TLMAccountsDocumentControllerPasswords.cpp): the account password sheet, which a
    // locked account's selection opens, and the document's, which a locked document shows before
    // anything of it; locking both again; the reset of forgotten passwords. Saving waits while
    // either sheet or the reset is up.
    void AccountAuthenticationSheet_Open();
    void AccountAuthenticationSheet_OK();
    void AccountAuthenticationSheet_Cancel();
    void AccountAuthenticationSheet_Close();
    void authentication_Begin();
    void authenticationSheet_Open();
    void authenticationSheet_OK();
    void authenticationSheet_Cancel();
    void authenticationSheet_Close();
    void lock_MenuItem() { lock(); }
    TLMPasswordSheetServices *accountAuthenticationSheet() const { return accountAuthenticationSheet_.get(); }
    TLMPasswordSheetServices *authenticationSheet() const { return authenticationSheet_.get(); }
    TLMAccount *authenticatingAccount() const { return authenticatingAccount_; }
    void resetPasswords_Button();
    void resetPasswords();
    // Checks the response once more and removes every password of the document; answers the
    // response when the passwords are gone, the empty text otherwise.
    QString resetPasswords(const QString &response);
    void setPasswordResetChallengeDate(int32_t date) { passwordResetChallengeDate = date; }
    // The lock on a password sheet's icon: "lock" over the top left corner of `icon`, 64 × 64.
    static QImage lockedIcon(const QImage &icon);

private:
    void beginPasswordSheet(TLMPasswordSheetServices &sheet);
    void endPasswordSheet(TLMPasswordSheetServices &sheet);
    void connectPasswordSheet(TLMPasswordSheetServices &sheet, bool account);
    // After an account's unlock ended without it: the account and folder shown before.
    void selectLastSelectedAccount();
    std::unique_ptr<TLMPasswordSheetServices> accountAuthenticationSheet_;
    std::unique_ptr<TLMPasswordSheetServices> authenticationSheet_;
    TLMAccount *authenticatingAccount_ = nullptr;
    TLMAccount::SubAccount authenticatingSubAccount_;
    int32_t passwordResetChallengeDate = 0;

public:
    // Choosing what the window shows (TLMAccountsDocumentControllerAccountSelection.cpp).
    // Clears the current account: the lists empty and the account's commands go off.
    virtual void Account_Deselect();
    // A locked account asks for its password; the password sheet fills it.
    virtual void Account_Authenticate(TLMAccount *account, TLMAccount::SubAccount subAccount);
    // The Account › Show submenu: All Accounts, the visible accounts, then the hidden ones while
    // they are listed, each account with its folders and smart folders.
    void Account_Menu_Show_Menu_Populate();
    void Account_Menu_AccountSelect(QAction *item);
    void Account_Menu_ToggleHiddenAccounts(QAction *item);
    // The mode control's action: enters the tab of its selected segment.
    void accountModeControl(QObject *sender);
    // The account view's tabs; each does nothing while the window has no tab view.
    virtual void EntryTab_Enter();
    virtual void Reconcile_Enter();
    virtual void ScheduleTab_Enter();
    virtual void AccountSummaryTab_Enter();
    TLMAccount *lastSelectedAccount() const { return lastSelectedAccount_; }

    // The accounts panel on its edge (TLMAccountsDocumentControllerDrawer.cpp).
    QVDrawer *accountsDrawer() const { return accountsDrawer_; }
    // The window moved, or the user ended a resize: closing the panel leaves the window there.
    void windowDidMove();
    void windowDidEndLiveResize();
    // The window's delegates (TLMAccountsDocumentControllerWindowDelegates.cpp): a resized
    // window marks the view state changed, the accounts panel's opening and closing are kept in
    // the preferences, and a table whose column the user moved is drawn again. Once, at set-up.
    void connectWindowDelegates();
    void windowDidResize();
    void drawerDidOpen();
    void drawerDidClose();
    // Screenshots keep the window where it stands whatever the panel does.
    void setScreenshotMode(bool on) { screenshotMode = on; }
    // Where a window may go: the available geometry of the window's screen.
    virtual QRect visibleScreenFrame() const;

    // The View menu (TLMAccountsDocumentControllerViewMenu.cpp); items carry their tags.
    void viewMenu(QAction *sender);
    void viewMenu_Columns(QAction *sender);
    void viewMenu_SortBy(QAction *sender);
    // Before a View submenu opens: the Columns and Sort By submenus mark what the register shows.
    void menuNeedsUpdate(QMenu *menu);
    void ViewMenu_ResetColumns();
    void ViewMenu_GatherColumns();
    void setExpandedForEntries(bool expanded);
    // Whether a register or reconcile list is the list on screen.
    bool isRegisterListShowing() const;
    // The controller whose window the shared menus act on: the window last made active.
    static TLMAccountsDocumentController *frontmostController();

    // The registers' double-click (TLMAccountsDocumentControllerRegisterClicks.cpp).
    void currentOutlineViewController_DoubleClick(const QModelIndex &clicked);

    // Fonts, colours and images shared by every window, built on first use and dropped when the
    // preferences change (the folder images stay).
    static QFont regularTableFont();
    static QFont allAccountsListFont();
    static QFont accountsListTotalFont();
    static QFont accountsListFont();
    static float regularTableFontHeight();
    static float allAccountsListFontHeight();
    static float accountsListFontHeight();
    static QColor futureDebitsColor();
    static QColor futureDepositsColor();
    static QImage smartFolderImage();
    static QImage folderImage();
    static void updateClassTableFonts();
    static void updateTableColors();
    // The font of a family preference ("quorvex-default": the system's family) at a weight on the
    // kit's 0–15 scale; the application font at `fallbackSize` when the family gives none.
    static QFont tableFont(const QString &family, int kitWeight, qreal size, qreal fallbackSize);
    // A colour with its alpha multiplied, hue, saturation and value kept.
    static QColor colorWithAlphaMultiplied(const QColor &color, double factor);

    // Row heights from a measured text height h.
    struct RowHeights
    {
        int rowHeight = 0;
        qint64 baselineAdjustment = 0;
    };
    static RowHeights registerRowHeightsForTextHeight(double h);
    static RowHeights accountsListRowHeightsForTextHeight(double h2);
    static double measuredTextHeight(const QFont &font);

    void updateTableFonts();
    void updateTableRowHeights();
    int regularTableRowHeight() const { return regularTableRowHeight_; }
    // Gives the registers the window's table font, row height and colours.
    void updateRegisterAppearance();
    int accountsListRowHeight() const { return accountsListRowHeight_; }
    qint64 regularTableFontBaselineAdjustment() const { return regularTableFontBaselineAdjustment_; }
    qint64 allAccountsListFontBaselineAdjustment() const { return allAccountsListFontBaselineAdjustment_; }
    qint64 accountsListFontBaselineAdjustment() const { return accountsListFontBaselineAdjustment_; }
    void updateImageTints();
    void initButtonImages();
    void updateAccountButtonImages();
    void updateAllAccountsButtonImages();
    void resetColoredBalanceAndTotalFieldsAndBackgrounds();
    static QBrush activeLabelTextColorOfHeight(int height);
    static QBrush inactiveLabelTextColorOfHeight(int height);

    // Sheets of the window: the wrapper the reminder sheet uses, and the hooks every sheet calls.
    void beginSheet(ZARNWindow *sheet);
    void endSheet(ZARNWindow *sheet);
    void RememberFirstResponder() {}
    void RestoreFirstResponder() {}

    // The view preferences of what is shown: {0, 0} in the All Accounts view, else the current
    // account's; null without a current account.
    std::shared_ptr<TLMAccountPreferences> currentAccountPreferences();
    void savePreferences();
    void registerForNotifications();

    // A menu with one item for each category (its data is the category), children in submenus.
    // Each item's triggered signal goes to `action` of `target`.
    static QMenu *menuForCategories(const TLMAccountEntryCategoryList &categories, QObject *target,
                                    const char *action, QWidget *parent = nullptr);

    // The register on screen, which reports its expanded and collapsed entries here; their flags
    // are written together once the user's action has ended.
    static constexpr int expandingCollapsingDelayMilliseconds = 10;
    void setCurrentOutlineViewController(TLMRegisterOutline *outline)
    {
        currentOutlineViewController = outline;
    }
    void entryExpandedOrCollapsed(const std::shared_ptr<TLMAccountEntry> &entry);
    void finishExpandingCollapsingEntries();
    const QList<std::shared_ptr<TLMAccountEntry>> &expandingCollapsingEntries() const
    {
        return expandingCollapsingEntries_;
    }
    TLMFloatingProgressController *savingDocumentPanel() const { return progressController; }
    // Whether the entry-detail boxes pop their lists up by themselves, as the preferences say.
    virtual void setupCustomComboBoxBehavior();

    // The File menu's window commands, by tag (TLMAccountsDocumentControllerFileMenu.cpp), and the
    // backup (TLMAccountsDocumentControllerBackup.cpp).
    enum FileMenuTag {
        backupTag = 3,
        pageSetupTag = 20,
        printTag = 21,
        printChecksTag = 22,
        printSelectedChecksTag = 23,
        syncTag = 50,
        revealTag = 60,
        lockTag = 70
    };
    void file_Menu(int tag);
    // Whether the window's File item of that tag is on: the document is open and no sheet or
    // modal window is up; Print follows the register and summary shown; check printing and syncing wait for their own commands.
    bool validateFileMenuItem(int tag) const;
    // The document's print settings in the page setup dialog; OK keeps them in the document.
    void runPageLayout();
    // Shows the package in its folder.
    void revealDocument();
    // Prints the summary shown, else the register shown with the register's print options
    // (TLMAccountsDocumentControllerPrint.cpp).
    virtual void Print();
    // Whether a summary tab is shown, and then whether it has a view that prints.
    bool printShowsSummary(bool *printable) const;
    // File > Export: tag 1 runs ExportQIF, tag 2 ExportText; other tags do nothing. Each writes the
    // account, all unlocked accounts or the current search chosen in its save panel, and says when
    // the file could not be written or lost characters (TLMAccountsDocumentControllerExport.cpp).
    void export_MenuItem(int tag);
    void ExportQIF();
    void ExportText();
    // Check printing (TLMAccountsDocumentControllerPrintChecks.cpp): from the selected entries, or
    // from the account's recent debits.
    virtual void printChecks(bool selectedEntriesOnly);
    // File > Sync: saves and closes the document and runs the Sync window and the exchange with a
    // peer, which gives the document back to the window when it ends
    // (TLMAccountsDocumentControllerSync.cpp).
    virtual void sync();
    // Backup...: true when the user cancelled, chose the document itself, or the copy is in place;
    // false when the save or the copy failed (the errors have been shown, unless the document's
    // volume has gone, which the document has said itself). The copy is built beside the place
    // under a hidden name and takes the place's name only once whole, so that a failure leaves an
    // earlier backup there as it was.
    [[nodiscard]] bool backupAccountsDocument();
    // The backup's panel while it runs.
    QFileDialog *backupSavePanel() const;
    // The panel's checks of a chosen place: the document itself, or a place inside its package, is
    // refused with an alert; a place off a local native file system only when the volume advice
    // lets the user go on. False keeps the panel open.
    bool panelUserEnteredFilename(const QString &path);
    bool panelValidateURL(const QUrl &url);
    // Merges categories with the same full name (TLMAccountsDocumentControllerDuplicateCategories.cpp):
    // spelled alike at once, differing in letter case as the user chooses. The resolver is asked
    // through this function; tests put their own in its place.
    using DuplicateCategoriesResolver = std::function<QStringList(const QVariantMap &collisions)>;
    static void setDuplicateCategoriesResolver(DuplicateCategoriesResolver resolver);
    virtual void resolveDuplicateCategories();

protected:
    // Steps of postLoad and close whose work belongs to other parts of the window; each says
    // where it is filled in.
    virtual void installContextMenus();
    virtual void entryMenu_Types_Menu_Populate();
    virtual void entryMenu_Categories_Menu_Populate();
    virtual void expandDisplayExpandedAccounts();
    virtual void allAccounts_Entries_Enter();
    virtual void allAccountsOptions_Edit();
    virtual void Account_Lock();
    // Folders and smart folders (TLMAccountsDocumentControllerFolders.cpp).
    virtual void smartFolder_Edit();
    virtual void folder_Edit();
    virtual void subAccount_Remove();
    // Schedules, the reconcile statement field, the summaries and preferred lists of later parts
    // of the window, which the account sheet's OK brings up to date.
    virtual void Reconcile_SyncStatementBalance();
    virtual void AccountBalance_Field_Update();
    virtual void Reconcile_UpdateBalances();
    virtual void toggleAccountsDrawer();
    virtual bool isAccountsDrawerOpen() const;
    virtual void centerAccountsSelectionInVisibleArea();
    virtual void observePreferencesNotifications();
    virtual void entryMenu_Types_Menu_Clear();
    virtual void detachTables();
    // Steps of choosing an account that belong to views and sheets still to come; each says
    // which one fills it (TLMAccountsDocumentControllerAccountSelection.cpp).
    virtual void allAccounts_Deselect();
    virtual void PopulateFilterInterface();
    virtual void Entry_SyncInterface();
    virtual void Reconcile_SyncInterface();
    virtual void Schedule_SyncInterface();
    virtual void Summary_SyncInterface();
    virtual void entryMenu_Categories_Menu_Sync();
    virtual void scheduleScheduleReminderTimer();
    virtual void ScheduleReminderSheet_Open();
    // The entry commands a register click reaches; the check boxes fill them.
    virtual void Entry_ReconcileToggle(TLMAccountEntry *entry);
    virtual void Entry_TaxDeductibleToggle(TLMAccountEntry *entry);
    // Handlers of the application's notifications.
    virtual void applicationWillResignActive();
    virtual void applicationDidResignActive();
    virtual void applicationDidBecomeActive();
    virtual void userInputNotification();
    virtual void languageAndRegionSettingsDidChange();
    virtual void preferencesWindowWillOpen();
    virtual void preferencesWindowDidClose();
    // The class caches are dropped here too: the window may hear the change before they do.
    virtual void preferencesDidChange();

private:
    // Connects the shared View and Account menus, the panel and the register's clicks, once.
    void connectAccountSelectionAndViewMenus();
    void resetQuickFilters(TLMAccount &account) const;
    void connectAccountsDrawer();
    void placeWindowForDrawer(const QRect &frame);
    // The window's frame with a panel that the preferences show but that has not opened yet.
    QRect frameWithUnopenedDrawer() const;
    // The window's smallest width: the main area's and the open panel's.
    void fitWindowMinimumWidthToPanel();
    void ViewMenu_Columns_Populate(QMenu *menu);
    void ViewMenu_SortBy_Populate(QMenu *menu);
    void entryRegisterItemExpandedOrCollapsed(const QModelIndex &index);
    void observeDocument(TLMAccountsDocument *document);
    // Makes this controller the account register's delegate and the target of its check boxes.
    void installRegisterDelegate();
    void toggleEntryFlagAndWrite(TLMAccountEntry &entry, bool (TLMAccountEntry::*flag)() const,
                                 void (TLMAccountEntry::*setFlag)(bool));
    // Runs an alert as a sheet on the window and answers the index of its button.
    qint64 runAccountAlert(QVAlert *alert);
    // The index of the account in `list` by identity; -1 when absent.
    static qsizetype indexOfAccount(const QList<std::shared_ptr<TLMAccount>> &list,
                                    const TLMAccount *account);
    // The values of the edited account when its sheet opened, put back when its write fails.
    struct EditAccountValues
    {
        QString name;
        QByteArray icon;
        QByteArray highResolutionIcon;
        double startingBalance = 0;
        bool hidden = false;
        bool excludedFromAllAccounts = false;
        bool schedulesDisabled = false;
        std::shared_ptr<TLMCurrency> currency;
        std::shared_ptr<TLMAccountEntryType> defaultDebitType;
        std::shared_ptr<TLMAccountEntryType> defaultDepositType;
        double modifiedDate = 0;
        QByteArray password;
        int32_t descriptionsStyle = 0;
        int32_t descriptionsSomeSelectionCount = 0;
        int32_t toFromStyle = 0;
        int32_t toFromSomeSelectionCount = 0;
        QStringList specificLists[4];
    };
    void connectAccountEditSheet();
    // The Add, Edit and Remove buttons under the accounts list, and where sheets rest.
    void connectAccountsListButtons();
    // Fills the account register with the document's first account.
    void showFirstAccount();
    void saveWindowFrame() const;
    void hideColumnsOutOfDefaultLayout(ZARNOutlineView *outline, bool allAccounts);
    void restoreWindowFrame();

    QString nibName;
    TLMAccountsDocumentWindow *mainWindow = nullptr;
    QTreeView *accountsDrawer_Accounts_Outline = nullptr;
    TLMAccountEntryOutlineView *entryList_Outline = nullptr;
    TLMAccountEntryOutlineViewController *entryRegister = nullptr;
    QLineEdit *entrySearchField = nullptr; // the outlet search_Field
    TLMFloatingProgressController *progressController = nullptr;
    QPointer<QFileDialog> movePanelDialog;
    QPointer<TLMRenameDocumentSheet> renameDocumentSheet;
    QPointer<QFileDialog> backupPanel;
    bool awakened = false;
    bool closing = false;
    bool accountPreferencesChanged = false;
    bool saveAccountPreferences = false;
    QTimer postLoadTimer;
    uint64_t willCloseObservation = 0;

    TLMAccount *currentAccount_ = nullptr;
    TLMAccount::SubAccount currentSubAccount_;
    bool showHiddenAccounts_ = false;
    QRectF noAccountsDrawerMainWindowFrame_{noSavedFrameOriginX, 0, 0, 0};
    QList<std::shared_ptr<TLMAccountEntry>> expandingCollapsingEntries_;
    QTimer expandingCollapsingTimer;
    TLMRegisterOutline *currentOutlineViewController = nullptr;
    TLMShowHideAccountsItem showHideAccountsItem_;
    QVSegmentedControl *accountModeControl_ = nullptr;
    QVSegmentedControl *allAccountsModeControl_ = nullptr;
    QWidget *accountsDrawer_View = nullptr;
    QLabel *accountBalance_Field = nullptr;
    int accountBalanceMode_ = 0;
    int allAccounts_AccountBalanceMode = 0;
    int regularTableRowHeight_ = 0;
    int accountsListRowHeight_ = 0;
    qint64 regularTableFontBaselineAdjustment_ = 0;
    qint64 allAccountsListFontBaselineAdjustment_ = 0;
    qint64 accountsListFontBaselineAdjustment_ = 0;
    // Choosing an account, the panel and the View menu.
    TLMAccount *lastSelectedAccount_ = nullptr;
    TLMAccount::SubAccount lastSelectedSubAccount_;
    bool accountsDrawerConnected = false;
    // The frame the panel's own change gave the window: its move and resize are not the user's.
    QRect drawerPlacedFrame;
    // The frame the set-up narrowed for the panel, kept while the panel has not opened.
    QRect frameBeforeUnopenedDrawer;
    bool drawerHasOpened = false;
    // The screenshot mode's smallest window stands instead of the one the controls ask for.
    bool screenshotMinimumSize = false;
    bool screenshotMode = false;
    bool expandingOrCollapsingAllSplitEntries = false;
    bool menusConnected = false;
    // What the account buttons' images were last drawn from (icon and colours): a choice of an
    // account that changes neither keeps them.
    QByteArray accountButtonImagesKey;
    // A control of the window by its name, of the given kind; null when the window has none.
    // Choosing an account asks for a dozen, and a search of the window's controls each time costs
    // more than the rest of the buttons' upkeep: each name is looked for once. A name the window
    // lacks is looked for again only once something new is put into the window (a sheet).
    template <typename Widget> Widget *windowControl(const char *name)
    {
        return qobject_cast<Widget *>(windowControl(name));
    }
    QWidget *windowControl(const char *name);
    struct FoundControl
    {
        QPointer<QWidget> widget;
        bool found = false;
    };
    QHash<QByteArray, FoundControl> windowControls;
    QPointer<QWidget> windowControlsWindow;
    std::unique_ptr<TLMRegisterOutline> entryRegisterOutline;
    QList<uint64_t> notificationObservations;
    QList<QMetaObject::Connection> applicationConnections;

    // The accounts list (TLMAccountsDocumentControllerAccountsList.cpp): its outline and model,
    // the picture of an account's row with its pending-entries badge, what the list's clicks, keys,
    // selection and expansion do, the rows that dragging moves, and the entries of All Accounts.
public:
    TLMAccountsOutlineView *accountsListView() const { return accountsList; }
    TLMAccountsListModel *accountsListModel() const { return accountsListData; }
    // Puts the list's model, cells and answers in place; the end of the window's set-up.
    void AccountsList_SetUp();
    // Selects the row of the current sub-account, or of the current account, or of All Accounts.
    void AccountsList_SelectCurrentItem();
    // The account's icon at the right of 40 × 20 points, faded in under the count of its pending
    // scheduled entries; the plain icon without any. Null for no account.
    static QImage AccountsList_ImageForAccount(TLMAccount *account);
    // The badge's width for a count, as the double click measures it: 0 for none.
    static int AccountsList_BadgeWidth(int pending);
    // The badge's text for a count above 0: the number up to 999, else "!!!".
    static QString AccountsList_BadgeText(int pending);
    // A click on the header of the model column `column`.
    void AccountsList_ClickedTableColumn(int column);
    // The visible accounts, the show/hide item, the hidden accounts: the rows that dragging moves.
    QList<TLMAccountsListItem> accounts_DragAndDrop();
    // The double click at a point in the list's coordinates.
    void accountsDrawer_Accounts_Outline_DoubleClick(const QPoint &point);
    // The entries All Accounts shows: those of the document's member accounts, through the current
    // smart folder of All Accounts and the All Accounts quick filter.
    TLMAccountEntryList allAccountsFilteredEntries();
    void AccountsList_SelectionDidChange();
    void AccountsList_ItemDidExpand(const QModelIndex &item);
    void AccountsList_ItemDidCollapse(const QModelIndex &item);
    void AccountsList_ReturnKey();
    void AccountsList_DeleteKey(Qt::KeyboardModifiers modifiers);
    void AccountsList_DidClickItem(const QModelIndex &item);
    // Dragging the list's rows within it (TLMAccountsDocumentControllerListDrop.cpp). The drag
    // carries the rows' identifiers; none begins while a sheet or a modal window is up, nor of All
    // Accounts or the show/hide row, and saving waits while it is written.
    bool AccountsList_WriteRows(const QList<TLMAccountsListItem> &items, QMimeData &pasteboard);
    // Where a drop of dragged rows proposed at `proposed` lands; nothing: refused. Only a view of
    // this window may drop them, and only its first row moves.
    std::optional<TLMAccountsListDropTarget>
    AccountsList_ValidateRowDrop(const QMimeData &pasteboard, const QObject *source,
                                 const TLMAccountsListDropTarget &proposed);
    // Moves the first dragged row where validation lands it and writes the new order (and an
    // account's hidden flag, a smart folder's new owner), all or nothing: a failed write puts the
    // lists back, rolls the database back and shows the errors. True when it moved.
    bool AccountsList_AcceptRowDrop(const QMimeData &pasteboard, const QObject *source,
                                    const TLMAccountsListDropTarget &proposed);

private:
    void AccountsList_SetUpRowDragging();
    // The stored view state of a row's expansion: All Accounts under {0, 0}, an account under its
    // own identifier; null for other rows.
    std::shared_ptr<TLMAccountPreferences> accountsListPreferencesForItem(const TLMAccountsListItem &item);
    TLMAccountsOutlineView *accountsList = nullptr;
    TLMAccountsListModel *accountsListData = nullptr;
    std::shared_ptr<TLMAccountsListOutlineDelegate> accountsListDelegate;
    // Set while the list redraws itself: its selection and expansion then follow the window.
    bool redrawingAccountsList = false;

    // Window set-up and the balance fields (TLMAccountsDocumentControllerSetUp.cpp,
    // TLMAccountsDocumentControllerBalance.cpp).
public:
    // The window's screen as the set-up reads it: its whole frame and the part windows may use.
    // Tests put a screen of their own in (null goes back to the window's).
    struct ScreenFrames
    {
        QRect frame;
        QRect available;
    };
    using ScreenSource = std::function<ScreenFrames(const QWidget *window)>;
    static void setScreenSource(ScreenSource source);
    static ScreenFrames screenForWindow(const QWidget *window);
    // The drawer width a first window takes on a screen at least this wide, and the narrower one.
    static constexpr double wideScreenWidth = 896;
    static constexpr float wideScreenDrawerWidth = 210;
    static constexpr float narrowScreenDrawerWidth = 154;
    static constexpr int wideScreenAccountsColumnWidth = 96;
    // The drawer's width from the preference, the first time from the screen's width (stored then).
    void AccountsDrawer_SetInitialWidth();
    // The accounts panel's width that shows names of twenty letters whole, from the list's fonts.
    int accountsPanelWidthForNames() const;
    // A new window's width: at least the default, and wide enough for the accounts panel and
    // every register column whole.
    int defaultWindowWidthForContents() const;
    static constexpr QSize accountsListIconSize{40, 20};
    static constexpr int accountsListIndentation = 16;

    // The main area's pages by identifier ("entry", "reconcile", "schedule", "summary",
    // "allaccountsentries", "allaccountssummary").
    QString mainTabViewSelectedIdentifier() const;
    void mainTabViewSelectTabViewItemWithIdentifier(const QString &identifier);

    TLMAccountEntryOutlineViewController *reconcileOutlineViewController() const { return reconcileRegister; }
    TLMAccountEntryOutlineViewController *allAccountsEntries_OutlineViewController() const
    {
        return allAccountsRegister;
    }
    // The register of the page shown: the reconcile list, the All Accounts list, else the entry list.
    TLMAccountEntryOutlineViewController *currentListController() const;

    // The balance pop-ups: their items carry the TLMBalanceMode codes as tags. The All Accounts
    // pop-up's action is named for its item, the pop-up's own name being the control's.
    void AccountBalance_PopUp_Populate();
    void AccountBalance_PopUp(QAction *item);
    void allAccounts_AccountBalance_PopUp_Populate();
    void allAccounts_AccountBalance_PopUpItem(QAction *item);
    virtual void allAccounts_AccountBalance_Field_Update();
    // The total of the entries the current list shows, and of its selected entries; void entries
    // count nothing, a split entry the lines its smart folder and filter let through.
    double FilteredBalance();
    double selectionTotal();
    // The figure of a mode for the current account, and for All Accounts, before rounding.
    double accountBalanceFigure(int32_t mode);
    double allAccountsBalanceFigure(int32_t mode);

    // What the window's Ctrl++ and Ctrl+Alt++ send: a new deposit and a new deposit schedule,
    // filled in by the entry and schedule sheets.
    virtual void depositEntry_MenuItem(QObject *sender);
    virtual void schedule_Deposit_MenuItem(QObject *sender);

protected:
    virtual void resetSearchFields();
    virtual void AllAccountsEntries_SyncInterface();
    // The day-change check: at a new day the accounts list and the schedule button's badge are
    // drawn again and the reminder is armed again; then it waits for the next local midnight.
    virtual void systemTimeChange();
    // Runs once at set-up and whenever the preference changes.
    virtual void useColorsForAccountBalancesAndTotalsDidChange();

private:
    // The steps of the set-up whose controls come with the sheets and panes; each does nothing
    // until its sheet or pane is in the window.
    void EntrySheets_RetainToFromBoxes();
    void ReconcilePane_SetUpControls();
    void SummaryPanes_SetUpSplitViews();
    void Sheets_SetUpBackgrounds();
    void EntrySheets_SetUp();
    void AccountEditSheet_SetUp();
    void SchedulePane_SetUpList();
    void ScheduleSheets_SetUp();
    void ScheduleReminderSheet_SetUpList();
    void SchedulePane_MakeDataSources();
    void SummaryPanes_MakeSummaryViews();
    void EntrySheets_MakeDatePickers();
    void ScheduleSheets_MakeDatePickers();
    void EntrySheets_SetUpTabs();
    void ScheduleSheets_SetUpTabs();
    void OptionsSheet_SetUp();

    void setUpDrawer(QWidget *content);
    // The order Tab walks the window's controls in, after where the accounts panel stands.
    void orderTabChain();
    void setUpRegister(TLMAccountEntryOutlineView *outline, TLMAccountEntryOutlineViewController *controller,
                       bool pastes);
    // Gives the register the window's clipboard writer and check.
    void setUpRegisterPasteboard(TLMAccountEntryOutlineView *outline);
    void applyScreenshotMode();
    void selectAccountOfPreviousVersion();
    // A popped-up figure in the field, the scoop tinted by its sign while colours are used.
    void showBalanceFigure(double figure, const std::shared_ptr<TLMCurrency> &currency, QLabel *field,
                           QLabel *scoop);
    double totalOfEntries(const QList<TLMAccountEntry *> &entries);

    TLMAccountEntryOutlineView *reconcileList_Outline = nullptr;
    TLMAccountEntryOutlineView *allAccountsEntries_Outline = nullptr;
    TLMAccountEntryOutlineViewController *reconcileRegister = nullptr;
    TLMAccountEntryOutlineViewController *allAccountsRegister = nullptr;
    QStackedWidget *mainTabView = nullptr;
    QWidget *modeControlView = nullptr;
    ZARNChiseledTextPopUpButton *accountBalance_PopUp = nullptr;
    QLabel *accountBalance_Scoop = nullptr;
    ZARNChiseledTextPopUpButton *allAccounts_AccountBalance_PopUp = nullptr;
    QLabel *allAccounts_AccountBalance_Field = nullptr;
    QLabel *allAccounts_AccountBalance_Scoop = nullptr;
    QVDrawer *accountsDrawer_ = nullptr;
    QVDrawerFrameView *accountsDrawerFrameView = nullptr;
    std::optional<bool> shownUseColorsForAccountBalancesAndTotals;
    int32_t lastSystemTimeChangeDate = 0;
    QTimer systemTimeChangeTimer;
    std::unique_ptr<TLMAccountEditSheetServices> accountEditSheet_;
    std::unique_ptr<TLMAllAccountsOptionsSheetServices> allAccountsOptionsSheet_;
    TLMAccount *editAccount_ = nullptr;
    // A new account belongs to the window until the sheet's OK adds it to the document.
    std::shared_ptr<TLMAccount> newEditAccount;
    bool editAccountIsNew_ = false;
    EditAccountValues editAccountValues;
    TLMAccountEntryTypeList savedTypes;
    QVAlert *accountAlert = nullptr;
    // Adding and changing entries (TLMAccountsDocumentControllerEntryActions.cpp): the buttons and
    // the Entry menu, the new entry's defaults, the entry a click or the selection picks, and the
    // deposit and debit sheets they open. Each action that opens a sheet keeps the document from
    // saving until the sheet's OK or Cancel; every early exit lowers the counter again.
public:
    // Tags of the entries the actions create: a deposit, a debit, a transfer in, a transfer out.
    enum EntryTag { depositTag = 0, debitTag = 1, transferInTag = 2, transferOutTag = 3 };
    // The longest the accounts button waits for the drawer to close before moving it.
    static constexpr int accountsDrawerCloseWaitMilliseconds = 2000;
    // Connects the window's Deposit, Debit, Transfer (with its menu) and Edit buttons to the
    // actions below; once, at the end of the window's set-up.
    void connectEntryActions();
    void depositEntry_Button(QAbstractButton *sender);
    void debitEntry_Button(QAbstractButton *sender);
    // An item of the Transfer button's menu; nothing without one.
    void transferEntry_Button(QAction *sender);
    void editEntry_Button(QAbstractButton *sender);
    // With Alt (the platform's Option) held the drawer moves to the other window edge first.
    void accounts_Button(QAbstractButton *sender);
    // Closes the drawer when it is open, waits until it is closed, and flips the preferred edge
    // between the left (0) and the right (2).
    void accountsDrawer_SwitchEdge();
    // Forwards to the register on screen; nothing without one.
    void selectFirstEntryWithTodaysDate();
    void depositEntry_MenuItem(int tag);
    void debitEntry_MenuItem(int tag);
    void editEntry_MenuItem() { Entry_Edit(); }
    void duplicateEntry_MenuItem() { Entry_Duplicate(); }
    // The transfer flag is set by Alt (the platform's Option) held with two or more accounts.
    void Entry_Deposit();
    void Entry_Debit();
    void Entry_Deposit(bool transfer);
    void Entry_Debit(bool transfer);
    // Opens the sheet on the selected entry (several go to Entries_Edit), focusing the field the
    // clicked register cell names.
    virtual void Entry_Edit();
    // The same for a double click on the register's visible row `row` in the column `column`.
    void Entry_EditClicked(qint64 row, const QString &column);
    // Opens the multiple-change sheet on the selected entries
    // (TLMAccountsDocumentControllerMultipleChange.cpp); saving waits until its OK or Cancel.
    void Entries_Edit();
    virtual void MultipleChangeSheet_Populate();
    virtual void MultipleChangeSheet_Open();
    bool MultipleChangeSheet_OK();
    void MultipleChangeSheet_Cancel();
    void MultipleChangeSheet_Close();
    // What follows a stored multiple change: the shown register, balance fields, accounts list and
    // Entry submenus refreshed, and the changed entries selected again.
    void MultipleChangeSheet_DidStore(const QList<TLMAccountEntry *> &entries, bool ownRowsOnly = false);
    // The sheet, made on first use.
    TLMMultipleChangeSheetInterface *multipleChangeSheet();
    // The sheets, made on first use.
    TLMEntrySheetInterface *depositSheet();
    TLMEntrySheetInterface *debitSheet();
    TLMEntryEditState &entryEditState() { return entryEdit; }
    void DepositSheet_Populate();
    void DepositSheet_Open();
    void DepositSheet_Close();
    void DepositSheet_Cancel();
    void DebitSheet_Populate();
    void DebitSheet_Open();
    void DebitSheet_Close();
    void DebitSheet_Cancel();
    // OK on the sheets: true when the entry reached the database and the sheet closed.
    bool DepositSheet_OK();
    bool DebitSheet_OK();
    // What follows a stored entry: the shown register, balance fields, accounts list and Entry
    // submenus refreshed, the entry selected, the account's last entry date (and a check's number)
    // kept in its view preferences.
    void EntrySheet_DidStore(TLMAccountEntry &entry, bool debitSheet);
    // The account register shows the stored entry where a refill would and selects it; false,
    // changing nothing, where only a refill is exact.
    bool placeInAccountRegister(TLMAccountEntryOutlineViewController &list, TLMAccountEntry &entry);
    // The account's type items (TypeMenuItemsForEntry) as the sheets' type pop-up lists them.
    QList<TLMEntryTypeMenuItem> EntrySheet_TypeMenuItems(const TLMAccountEntry &entry);
    // The type pop-up's items of an entry; the account's own list replaces the plain one given here.
    using TypeMenuItemsFunction = std::function<QList<TLMEntryTypeMenuItem>(const TLMAccountEntry &)>;
    void setTypeMenuItemsForEntry(TypeMenuItemsFunction function) { typeMenuItems = std::move(function); }
    // Whether the All Accounts view is shown.
    bool showsAllAccounts() const;

private:
    class EntrySheetServices;
    // What the entry sheets and the multiple-change sheet ask alike: to begin on the window raised,
    // and the register's entries shown under them.
    void beginEntriesSheet(ZARNWindow *sheet);
    void showEntriesTabForSheet();
    // The agent a raise or lower names: the method at logging level 2 and above.
    static QString entryAgent(const char *method);
    void openEntrySheet(TLMEntrySheetInterface *sheet, bool transfer);
    // A new entry's date: the account's last entry's or today's, as the preference says.
    static int32_t newEntryDate(const TLMAccount &account);
    // Makes `entry` of `account` the one being edited, as a new one, and opens `sheet` on it.
    void openNewEntrySheet(const std::shared_ptr<TLMAccountEntry> &entry, TLMAccount &account,
                           TLMEntrySheetInterface *sheet, bool transfer);
    void openEntrySheetForChange();
    TLMEntryEditState entryEdit;
    std::shared_ptr<EntrySheetServices> entrySheetServices;
    // Children of the window while they are its sheets; another sheet taking their place on the
    // window sets them free, so the controller deletes whichever is still there when it goes.
    TLMEntrySheetInterface *depositSheet_ = nullptr;
    TLMEntrySheetInterface *debitSheet_ = nullptr;
    QPointer<QWidget> depositSheetWindow_;
    QPointer<QWidget> debitSheetWindow_;
    class MultipleChangeSheetServices;
    std::shared_ptr<MultipleChangeSheetServices> multipleChangeSheetServices;
    TLMMultipleChangeSheetInterface *multipleChangeSheet_ = nullptr;
    QPointer<QWidget> multipleChangeSheetWindow_;
    QPointer<QWidget> multipleChangeSheetParent;
    QPointer<QWidget> entrySheetsParent;
    TypeMenuItemsFunction typeMenuItems;
    bool entryActionsConnected = false;
    // The register cell of the double click being handled; none outside one.
    qint64 clickedRow = -1;
    QString clickedColumn;
    // The All Accounts view (TLMAccountsDocumentControllerAllAccounts.cpp): its mode control and
    // two modes, its register's buttons, and the window's answers to its three registers.
public:
    // Connects the mode control, the Edit and Delete buttons and the register, once, at set-up.
    void connectAllAccountsView();
    // The mode control's action: leaves the shown mode when it may, then enters the chosen one.
    void allAccountsModeControl(QObject *sender);
    virtual bool allAccounts_Entries_Exit() { return true; }
    virtual void allAccounts_Summary_Enter();
    virtual bool allAccounts_Summary_Exit() { return true; }
    void allAccounts_EditEntry_Button(QAbstractButton *sender);
    void allAccounts_DeleteEntry_Button(QAbstractButton *sender);
    // The register whose selection the entry commands act on: All Accounts' while it shows, else
    // the account's.
    TLMAccountEntryOutlineViewController *selectionRegister() const;
    // In the three registers Return edits and Delete deletes the selection.
    std::optional<bool> outlineViewReturnKey(ZARNOutlineView *outline) override;
    std::optional<bool> outlineViewDeleteBackward(ZARNOutlineView *outline) override;
    // A register's selection changed: its buttons and figure follow, and the selection is kept in
    // the view state of what it shows.
    void registerSelectionDidChange(TLMAccountEntryOutlineViewController *controller);

private:
    bool isRegisterOutline(const ZARNOutlineView *outline) const;
    // The deposit and debit sheets' rapid-entry buttons, which only an account's view offers.
    void setRapidEntryButtonsShown(bool shown);
    std::unique_ptr<TLMRegisterOutline> allAccountsRegisterOutline;
    bool allAccountsViewConnected = false;
    // Set while the All Accounts register is refilled: its selection changes are not the user's.
    bool refillingAllAccountsRegister = false;
    // The date order of the All Accounts entries last merged, for a refill with nothing changed.
    TLMEntryDateMergeKept allAccountsDateOrder;

    // Menu validation (TLMAccountsDocumentControllerMenuValidation.cpp): the window described for
    // the menu rules, which run on a menu's items as it opens and, for the menus holding key
    // equivalents, soon after the window's state changes.
public:
    TLMMenuValidationState menuValidationState(TLMMenuKind menu) const;
    using TLMAccountsDocumentWindowController::validateMenuItem;
    TLMMenuItemValidation validateMenuItem(TLMMenuKind menu, const QAction &item) const;
    // Sets the items of a menu with rules on or off and retitles them; other menus are left alone.
    void validateMenu(QMenu *menu);
    // Something the rules read has changed: the menus with key equivalents follow at once.
    void windowMenuStateDidChange();
    // Whether the account view's account (or the folder shown) has a check to print dated within
    // the last twelve months, and whether the selected entries hold one at any date.
    bool canPrintChecks() const;
    bool canPrintChecksFromSelection() const;
    // Window › Show Accounts / Hide Accounts.
    void showAccounts_MenuItem();
    // View › Accounts List › Show Hidden Accounts / Hide Hidden Accounts.
    virtual void toggleHiddenAccounts();
    // The accounts list drawn anew, after a change of what its rows show (the balance mode).
    virtual void AccountsList_Redraw();

private:
    TLMMenuValidationState menuValidationStateWithFacts(unsigned facts) const;
    QList<QMenu *> validatedMenus() const;
    void validateMenusWithKeyEquivalents();
    void connectMenuValidation();
    QTimer menuValidationTimer;
    bool menuValidationConnected = false;

    // Deleting entries (TLMAccountsDocumentControllerEntryDelete.cpp): the Delete button under a
    // register, All Accounts' Delete button, the Entry menu's Remove Entry and the registers'
    // Delete key all come here.
public:
    // Removes the selected entries after the questions: the confirmation (when the preferences
    // ask for it), whether the other halves of transfers go too, and a warning, whose Continue
    // counts down, before reconciled entries go. All or nothing: rows, tombstones, the other
    // halves and both accounts' balances are written in one savepoint; a failure leaves the
    // database and the entries in memory as they were and shows the errors.
    virtual void Entry_Delete();
    virtual void deleteEntry_MenuItem() { Entry_Delete(); }
    void deleteEntry_Button(QAbstractButton *sender);
    // Connects the Delete button under the account's registers; once, at set-up.
    void connectEntryDelete();
    // Runs one of the questions as a sheet on the window and answers the index of its button;
    // tests put their own answers in (null goes back to the sheet).
    using EntryDeleteAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setEntryDeleteAlertRunner(EntryDeleteAlertRunner runner);
    // The question on the window while it runs; null otherwise.
    QVAlert *runningEntryDeleteAlert() const { return entryDeleteAlert; }

private:
    qint64 runEntryDeleteAlert(QVAlert &alert);
    QVAlert *entryDeleteAlert = nullptr;
    bool entryDeleteConnected = false;

    // Speaking entries (TLMAccountsDocumentControllerSpeech.cpp): the Entry menu's Speak items read
    // the selection, or walk the register entry by entry moving its selection along. Every step
    // is a single-shot timer of the controller, so that any input stops the walk at once.
public:
    void speakEntry_MenuItem() { SpeakEntry(); }
    void startSpeakingEntries_MenuItem() { StartSpeakingEntries(); }
    void speakEntries_MenuItem() { SpeakEntries(); }
    // The selected entries, one after another, 0.3 seconds from now.
    void SpeakEntry();
    // From the first selected row on, down the register.
    void StartSpeakingEntries();
    // From the register's first entry on.
    void SpeakEntries();
    // One step of the walk: waits while the voice still speaks, else moves to the next entry.
    void speakNextEntry();
    // Stops the voice, the texts waiting to be spoken and the walk.
    void stopSpeakingEntries();
    // What a queued step will do, and after how long its timer was set to fire.
    enum class SpeechStepKind { speakStrings, speakString, speakNextEntry };
    struct SpeechStep
    {
        SpeechStepKind kind;
        int intervalMilliseconds = 0;
    };
    QList<SpeechStep> pendingSpeechSteps() const;
    // Runs the earliest queued step now, as its timer would; false when none is queued.
    bool runNextSpeechStep();
    // How soon a step asks again while the voice is still speaking.
    static constexpr int speakingPollMilliseconds = 250;

private:
    // A text or a step waiting on its timer.
    struct PendingSpeechStep
    {
        SpeechStepKind kind;
        QTimer timer;
        std::function<void()> action;
    };
    // The register the walk reads: the one shown, when it lists entries and this window is the
    // program's front window; null otherwise.
    TLMAccountEntryOutlineViewController *speakableRegister() const;
    void queueSpeechStep(SpeechStepKind kind, double seconds, std::function<void()> action);
    void runSpeechStep(PendingSpeechStep *step);
    // Drops the queued texts (and the walk's steps with `walk`), never running them.
    void cancelSpeechSteps(bool walk);
    // Speaks `text` after `seconds`, and the walk's next step `stepSeconds` from now.
    void queueSpokenEntry(const QString &text, double seconds, double stepSeconds);
    std::vector<std::unique_ptr<PendingSpeechStep>> speechSteps;

    // The All Accounts summaries (TLMAccountsDocumentControllerSummaries.cpp): the document's own
    // summaries listed beside the summary view, made, copied, removed, printed and edited through
    // the options sheet. The view and the sheet come from their factories; without them the
    // summary pane stays empty, Print and Options are off, and New adds a summary with the
    // defaults, as the sheet's OK would.
public:
    static void setAccountSummaryViewFactory(TLMAccountSummaryViewServices::Factory factory);
    static void setAccountSummaryOptionsControllerFactory(TLMAccountSummaryOptionsServices::Factory factory);
    TLMAllAccountsSummaryPane *allAccountsSummaryPane() const;
    void allAccounts_AccountSummary_New();
    // A copy of the selected summary under a free name ("Monthly copy", "Monthly copy 1", ...).
    void allAccounts_AccountSummary_Duplicate();
    // Removes the selected summary, never the document's last one.
    void allAccounts_AccountSummary_Remove();
    void allAccounts_AccountSummary_Print();
    // The options sheet on the selected summary.
    void allAccounts_AccountSummary_Edit();
    // Shows the summary, with saving held off while it is given its entries.
    void allAccounts_AccountSummary_Select(TLMAccountSummary *summary);
    void allAccounts_AccountSummary_QuickSummary_Populate();
    // Made on first use; null while no sheet is installed.
    TLMAccountSummaryOptionsServices *allAccounts_AccountSummaryOptionsController();
    void allAccounts_AccountSummaryOptionsSheet_Open();
    void allAccounts_AccountSummaryOptionsSheet_OK();
    void allAccounts_AccountSummaryOptionsSheet_Cancel();
    void allAccounts_AccountSummaryOptionsSheet_Close() {}
    // What the options sheet tells the window, and the summaries whose names it checks against.
    void accountSummaryOptionsControllerDidOK();
    void accountSummaryOptionsControllerDidCancel();
    QList<const TLMAccountSummary *> siblingAccountSummariesForAccountSummaryOptionsController() const;
    TLMAccountSummary *editAccountSummary() const { return editAccountSummary_; }
    // The name of a copy of a summary named `name`, none of `takenNames` (compared ignoring case).
    static QString duplicateSummaryName(const QString &name, const QStringList &takenNames);

private:
    class SummariesTableDelegate;
    class SummaryOptionsDelegate;
    // Steps of choosing All Accounts and of its summary mode.
    void SummaryPanes_ConnectAllAccounts();
    void allAccounts_Summaries_ShowSelected();
    void allAccounts_Summary_EnterPanel();
    void _allAccounts_AccountSummary_Select(TLMAccountSummary *summary);
    // Gives the summary its entries, accounts and smart folder: those of All Accounts as shown.
    void allAccounts_AccountSummary_GiveInputs(TLMAccountSummary &summary, bool followSmartFolder);
    void allAccounts_AccountSummaries_Reload();
    void allAccounts_AccountSummary_SelectRowOf(const TLMAccountSummary *summary);
    qsizetype allAccounts_AccountSummary_SelectedRow() const;
    void allAccounts_AccountSummary_UserDidChangeSelection();
    void allAccounts_AccountSummary_SyncButtons();
    QPointer<TLMAllAccountsSummaryPane> allAccounts_AccountSummary_Pane;
    TLMAccountSummariesTableModel *allAccountsSummariesModel = nullptr;
    std::unique_ptr<ZARNTableViewDelegate> summariesTableDelegate;
    std::unique_ptr<TLMAccountSummaryOptionsDelegate> summaryOptionsDelegate;
    std::unique_ptr<TLMAccountSummaryViewServices> allAccountsSummaryView;
    std::unique_ptr<TLMAccountSummaryOptionsServices> allAccountsSummaryOptionsController_;
    TLMAccountSummary *editAccountSummary_ = nullptr;
    // A new summary belongs to the window until OK adds it to the document.
    std::shared_ptr<TLMAccountSummary> newEditAccountSummary;
    // The edited summary's options when its sheet opened, put back when its write fails.
    QVariantMap editAccountSummaryOptions;

    // The current account's summaries (TLMAccountsDocumentControllerAccountSummaries.cpp): its own
    // summary tab, with the same pane, sheet and checked writes as All Accounts.
public:
    TLMAllAccountsSummaryPane *accountSummaryPane() const;
    void AccountSummary_QuickSummary_Populate();
    void AccountSummary_Select(TLMAccountSummary *summary);
    void AccountSummary_New();
    void AccountSummary_Edit();
    void AccountSummary_Duplicate();
    // Removes the selected summary, never the account's last one.
    void AccountSummary_Remove();
    void AccountSummary_Print();
    // The five buttons: the account's commands while an account is shown, All Accounts' while All
    // Accounts is.
    void accountSummary_Options_Button(QAbstractButton *sender);
    void accountSummary_New_Button(QAbstractButton *sender);
    void accountSummary_Duplicate_Button(QAbstractButton *sender);
    void accountSummary_Remove_Button(QAbstractButton *sender);
    void accountSummary_Print_Button(QAbstractButton *sender);
    void accountSummary_Summaries_Table_DoubleClick(int clickedRow);
    // The Summary menu: New (tag 0), Edit (1), Duplicate (2), Remove (3), Print (4).
    void summary_MenuItem(int tag);
    // Made on first use; null while no sheet is installed.
    TLMAccountSummaryOptionsServices *accountSummaryOptionsController();
    void AccountSummaryOptionsSheet_Open();
    void AccountSummaryOptionsSheet_OK();
    void AccountSummaryOptionsSheet_Cancel();
    void AccountSummaryOptionsSheet_Close() {}

private:
    class AccountSummariesTableDelegate;
    // The options sheets' delegate, which answers for the account or All Accounts as shown.
    TLMAccountSummaryOptionsDelegate *accountSummaryOptionsDelegate();
    std::unique_ptr<TLMAccountSummaryViewServices> makeAccountSummaryView() const;
    std::unique_ptr<TLMAccountSummaryOptionsServices> makeAccountSummaryOptionsController() const;
    void AccountSummaries_SetUpPane();
    void AccountSummaries_MakeSummaryView();
    // A newly current account (or none): its summaries listed with the selected one chosen, the
    // sheet and the report pointed at it; the figures emptied when there is none.
    void AccountSummaries_ShowSelected();
    void _AccountSummary_Select(TLMAccountSummary *summary);
    // Gives the summary the entries of what the accounts list shows and the account as its one.
    void AccountSummary_GiveInputs(TLMAccountSummary &summary, bool followSmartFolder);
    void AccountSummaries_Reload();
    void AccountSummary_SelectRowOf(const TLMAccountSummary *summary);
    qsizetype AccountSummary_SelectedRow() const;
    void AccountSummary_UserDidChangeSelection();
    // Runs the button's command, the account's or All Accounts'.
    void accountSummary_Button(QAbstractButton *sender, void (TLMAccountsDocumentController::*account)(),
                               void (TLMAccountsDocumentController::*allAccounts)());
    QPointer<TLMAllAccountsSummaryPane> accountSummary_Pane;
    TLMAccountSummariesTableModel *accountSummariesModel = nullptr;
    std::unique_ptr<ZARNTableViewDelegate> accountSummariesTableDelegate;
    std::unique_ptr<TLMAccountSummaryViewServices> accountSummaryView;
    std::unique_ptr<TLMAccountSummaryOptionsServices> accountSummaryOptionsController_;
    // Folders and smart folders (TLMAccountsDocumentControllerFolders.cpp): the sheets that add and
    // rename them, and their removal. Each sheet keeps the document from saving from the command
    // that opens it until its OK or Cancel.
public:
    // The Account menu's and the drawer's commands.
    void smartFolder_Add_MenuItem() { smartFolder_Add(); }
    void smartFolder_Edit_MenuItem() { smartFolder_Edit(); }
    void folder_Add_MenuItem() { folder_Add(); }
    void folder_Edit_MenuItem() { folder_Edit(); }
    void subAccount_Remove_MenuItem() { subAccount_Remove(); }
    // A new smart folder of the current account, or of All Accounts without one, named with the
    // first free "Smart Folder", "Smart Folder 2", ... and showing the entries dated today.
    virtual void smartFolder_Add();
    // A new folder of the current account, named with the first free "Folder", "Folder 2", ...
    virtual void folder_Add();
    // `word` when no name equals it ignoring letter case, else "<word> n" from n = 2 on.
    static QString freeSubAccountName(const QStringList &names, const QString &word);
    void smartFolderEditSheet_Populate();
    void smartFolderEditSheet_Open();
    void smartFolderEditSheet_OK();
    void smartFolderEditSheet_Cancel();
    void smartFolderEditSheet_Close();
    // The editor edits the smart folder itself: nothing to take.
    void smartFolderEditSheet_SaveValuesToEditSmartFolder() {}
    void smartFolderEditSheet_ResizeToFitFilterView();
    // The editor's new size, before it takes it.
    void smartFolderEditSheet_FilterViewWillResize(const QSize &newSize);
    void folderEditSheet_Populate();
    void folderEditSheet_Open();
    void folderEditSheet_OK();
    void folderEditSheet_Cancel();
    void folderEditSheet_Close();
    void folderEditSheet_SaveValuesToEditFolder();
    // The sheets, made on first use; null before.
    TLMSmartFolderEditSheet *smartFolderEditSheet() const;
    TLMFolderEditSheet *folderEditSheet() const;
    TLMFilter *editSmartFolder() const { return editSmartFolder_.get(); }
    bool editSmartFolderIsNew() const { return editSmartFolderIsNew_; }
    TLMAccountFolder *editFolder() const { return editFolder_.get(); }
    bool editFolderIsNew() const { return editFolderIsNew_; }
    // Runs the removal question as a sheet on the window and answers the index of its button;
    // tests put their own answers in (null goes back to the sheet).
    using SubAccountRemoveAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setSubAccountRemoveAlertRunner(SubAccountRemoveAlertRunner runner);
    // The removal question's icon: the removal layers around the large folder or smart folder.
    static QImage subAccountRemovalIcon(bool smartFolder);

private:
    void beginFolderSheet(ZARNWindow *sheet, QWidget *focus);
    void endFolderSheet(ZARNWindow *sheet);
    // Sheets of the window while they show; the controller deletes them when it goes.
    QPointer<TLMSmartFolderEditSheet> smartFolderEditSheet_;
    QPointer<TLMFolderEditSheet> folderEditSheet_;
    std::shared_ptr<TLMFilter> editSmartFolder_;
    bool editSmartFolderIsNew_ = false;
    std::shared_ptr<TLMAccountFolder> editFolder_;
    bool editFolderIsNew_ = false;
    // The quick filters of the three entry lists (TLMAccountsDocumentControllerQuickFilters.cpp):
    // the search fields, their menus and the View menu's search options, the labels, and Find.
    // Every change of a setting refilters the list shown and is stored in the document at once;
    // a store that fails leaves the list as the user asked and says that the setting was kept
    // only until the document closes.
public:
    TLMQuickFilterServices *quickFilters() const { return quickFilters_.get(); }
    // TLMQuickFilterWindowServices.
    void search_Field(QLineEdit *sender) override;
    void search_Cancel_Button(QLineEdit *sender) override;
    void filter_Menu(int tag) override { Filter_Menu(tag); }
    void filter_Cancel_MenuItem() override;
    // The text becomes the search text of the list shown; an empty text with a selection
    // remembered from before the search clears the search and selects that again.
    void Search_Field(const QString &text);
    void Search_Cancel() { _Search_Cancel(); }
    void _Search_Cancel();
    // A menu choice by its code, with saving held off while it is applied.
    void Filter_Menu(int tag);
    // Stores a menu choice for the list shown (61 asks for the dates first) and refilters it.
    void Filter_Select(int tag);
    void Filter_Cancel() { _Filter_Cancel(); }
    void _Filter_Cancel();
    // Refilters the list shown through its quick filter and stores the settings.
    void Search();
    // Find: shows an entry list and, for the item tagged 1, puts the focus into its search field.
    void find_MenuItem(QAction *item);
    // Copies the check marks of the shown list's menu into the View menu's search options.
    void syncViewSearchOptionsMenu(QMenu *menu);
    static QBrush blueTextGradientColorForHeight(double height);
    // After entries changed: clears the search text (preference filterBehaviorAfterChangingEntries
    // 1) or the whole quick filter (2) of the list shown, which refilters it. False when it did
    // neither: the caller gives the list its filtered entries again.
    bool clearQuickFilterAfterChangingEntries();
    // The entries the current account's register and reconcile list show.
    TLMAccountEntryList entryFilteredEntries();
    TLMAccountEntryList reconcileFilteredEntries();

private:
    using QuickFilterList = TLMQuickFilterServices::List;
    // The list whose quick filter the commands act on; none in the account view without an
    // account or with a tab that has no entry list.
    std::optional<QuickFilterList> currentQuickFilterList() const;
    std::optional<TLMQuickFilterSettings> quickFilterSettings(QuickFilterList list) const;
    void setQuickFilterSettings(QuickFilterList list, const TLMQuickFilterSettings &settings);
    TLMAccountEntryOutlineViewController *quickFilterListController(QuickFilterList list) const;
    // Gives the list its quick filter and the entries it lets through.
    void refilterQuickFilterList(QuickFilterList list);
    // Writes the list's settings (the account's row or the general row); shows the errors when
    // the write fails.
    void storeQuickFilterSettings(QuickFilterList list);
    // The list remembers its selection unless it remembers one already.
    void rememberPreFilterSelection();
    void selectEntriesAgain(TLMAccountEntryOutlineViewController *list,
                            const QList<std::shared_ptr<TLMAccountEntry>> &entries);
    // An item of the View menu's search options: a choice, or the last item, which clears all.
    void viewMenu_SearchOptions(QAction *item);
    std::unique_ptr<TLMQuickFilterServices> quickFilters_;
    // Dragging entries and dropping files (TLMAccountsDocumentControllerEntryDrop.cpp).
public:
    // Dragged entries dropped on `account` (in `folder`, which belongs to it, when given). A payload
    // of this run and this document moves the entries themselves, keeping their identifiers, after
    // the transfer and status questions when they leave their account, all or nothing; any other
    // payload is pasted. True when entries were moved or pasted; false for a refused or cancelled
    // drop or a failed write.
    bool acceptDropInAccount(const QMimeData *pasteboard, TLMAccount *account, TLMAccountFolder *folder);
    // Whether the drag offers exactly one file whose suffix (any case) one of the installed import
    // commands reads.
    bool validateFilenamesPasteboardData(const QMimeData *pasteboard) const;
    // Runs the import command of the one file's suffix; false while a sheet or a modal window is
    // up, for any other number of files, an unknown suffix or no import commands.
    bool acceptFileDrop(const QStringList &paths);
    // A dropped file is imported this long after the drop, once the drag has ended.
    static constexpr int fileDropDelayMilliseconds = 500;
    // The registers' and the accounts list's side of a drop: whether it is offered, and the drop.
    bool registerValidateDrop(const QMimeData *pasteboard) const;
    bool registerAcceptDrop(const QMimeData *pasteboard);
    bool accountsListValidateEntryDrop(const TLMAccountsListItem &item, const QMimeData *pasteboard);
    bool accountsListAcceptEntryDrop(const TLMAccountsListItem &item, const QMimeData *pasteboard);
    // The drags out of the entry and reconcile registers carry the selected entries.
    void setUpRegisterDragAndDrop(TLMAccountEntryOutlineView *outline,
                                  TLMAccountEntryOutlineViewController *controller);
    void setUpAccountsListEntryDrop();

    // The import commands: each forwards to the installed commands, and does nothing without them.
    void setImportCommands(std::unique_ptr<TLMImportCommandServices> commands)
    {
        importCommands_ = std::move(commands);
    }
    TLMImportCommandServices *importCommands() const { return importCommands_.get(); }
    void QIFImport(const QString &path);
    void OFXImport(const QString &path);
    void TextImport(const QString &path);
    void QEMImport(const QString &path);
    void QuickenImport(const QString &path);
    // After an import command ran its options and preview: the category menu, the account's
    // balances and completion lists, the tab shown and the accounts list brought up to date; when
    // the account's entry count is no longer `entryCountBefore`, a save in flight is cancelled and
    // the account's modification time stored.
    void Import_Refresh(qsizetype entryCountBefore);

private:
    std::unique_ptr<TLMImportCommandServices> importCommands_;

    // The reconcile tab (TLMAccountsDocumentControllerReconcile.cpp), a pane of its own that the
    // window holds and tells of changes; the resolve toggle of the selection, and the Account
    // menu's three reconcile commands, which the tab runs.
public:
    TLMReconcileServices *reconcilePane() const { return reconcilePane_.get(); }
    // Resolves the selected entries of the list shown, or unresolves them when all are resolved;
    // reconciled entries stay as they are. All or nothing: a failed write puts every entry back.
    virtual void Entry_ReconcileToggle();
    void reconcileEntry_MenuItem() { Entry_ReconcileToggle(); }
    void reconcile_ReconcileAccount_MenuItem();
    void reconcile_ResetUnreconciled_MenuItem();
    void reconcile_ResetReconciled_MenuItem();
    // The two command buttons of the reconcile tab, after the resolved entries changed.
    void Reconcile_SyncCommandButtons();
    // Runs the reconcile commands' questions and answers the index of the button pressed; tests
    // and benchmarks put their own answers in (null goes back to the sheet on the window).
    using ReconcileAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setReconcileAlertRunner(ReconcileAlertRunner runner);

    // TLMReconcileWindowServices.
    TLMAccountsDocument *reconcileDocument() const override { return accountsDocument(); }
    TLMAccount *reconcileAccount() const override { return currentAccount_; }
    ZARNWindow *reconcileWindow() const override;
    bool reconcileTabShowing() const override;
    TLMAccountEntryList reconcileSelectedEntries() const override;
    void reconcileToggleSelection() override { Entry_ReconcileToggle(); }
    void reconcileChangeSelectedEntry() override { Entry_Edit(); }
    void reconcileRemoveSelectedEntries() override { Entry_Delete(); }
    void reconcileCommandDidChangeEntries(bool keepEntries) override;
    qint64 runReconcileAlert(QVAlert &alert) override;
    void showReconcileErrors() override { displayFailureErrors(); }

private:
    std::unique_ptr<TLMReconcileServices> reconcilePane_;

public:
    // Scheduled entries that come due (TLMAccountsDocumentControllerScheduleReminder.cpp): the due
    // list up to the look-ahead date, the pending count on the schedule button, the reminder
    // timer that opens the reminder sheet when entries wait and the user is idle, and the sheet.
    int32_t scheduleLookAheadDate() const;
    void Schedule_UpdateScheduledEntries();
    void Schedule_UpdateScheduledEntriesButtonImages();
    // The reminder tick: waits while saving is held, the window is hidden or busy or the user
    // active; opens the sheet when entries wait, else looks again after the reminder interval.
    void scheduleReminderTimer();
    // Schedule › Scheduled Entries... and the schedule button: the sheet, at once.
    void Schedule_ScheduledEntries();
    const QList<std::shared_ptr<TLMAccountEntry>> &scheduledEntriesList() const { return scheduledEntries; }
    TLMScheduleReminderServices *scheduleReminder() const { return scheduleReminder_.get(); }
    // The pending reminder tick, for tests: inactive when none is armed.
    const QTimer &scheduleReminderTick() const { return scheduleReminderTick_; }

    TLMAccountsDocument *reminderDocument() const override { return accountsDocument(); }
    TLMAccount *reminderAccount() const override { return currentAccount_; }
    ZARNWindow *reminderWindow() const override;
    QList<std::shared_ptr<TLMAccountEntry>> reminderDueEntries() override;
    std::shared_ptr<TLMAccountPreferences> reminderAccountPreferences() override;
    int reminderRowHeight() const override { return regularTableRowHeight_; }
    void reminderBadgeNeedsRedraw() override { Schedule_UpdateScheduledEntriesButtonImages(); }
    void reminderDidClose() override;
    void reminderDidCommit(const QList<TLMAccount *> &accounts) override;
    qint64 runReminderAlert(QVAlert &alert) override;

private:
    // Stops the reminder tick and the day-change check and the clock observations (the window closes).
    void stopScheduleReminders();
    QList<std::shared_ptr<TLMAccountEntry>> scheduledEntries;
    std::unique_ptr<TLMScheduleReminderServices> scheduleReminder_;
    QTimer scheduleReminderTick_;
    std::unique_ptr<TLMRegisterOutline> reconcileRegisterOutline;
    // The reconcile list gets the current account's entries through its quick filter.
    void fillReconcileList();
    // Commands on the selected entries of the register shown: duplicate into a new sheet, void,
    // tax-deductible, a type or category from the Entry menu, a new schedule from an entry, and
    // the buttons under the account register. Void, tax-deductible, type and category leave saving
    // alone, cancel a background save and write at once, all or nothing: a failure leaves the
    // entries, their other halves and the accounts as they were, on disk and in memory.
public:
    // The one selected entry, copied with a new identifier and neither reconciled nor imported,
    // in its sheet; a transfer's copy goes to the same other account and gets its own other half.
    virtual void Entry_Duplicate();
    // Voids the selection, or makes it valid when all of it is void, with the other halves of
    // transfers; reconciled entries, and transfers whose other half is reconciled, stay as they are.
    virtual void Entry_Void();
    // Marks the selection tax-deductible, or taxable when all of it is; reconciled entries too.
    virtual void Entry_TaxDeductibleToggle();
    // Changes a flag of every entry through `change`, with the entries' flags and modification
    // times in one savepoint: a failure puts both back on every entry. True when stored.
    [[nodiscard]] bool storeEntryFlags(const TLMAccountEntryList &entries,
                                       const std::function<void(TLMAccountEntry &)> &change);
    // Redraws the list's rows, the figure under it, the reconcile buttons and the accounts list
    // after a change of entry flags, and stamps the document when the change was stored.
    void entryFlagsDidChange(TLMAccountEntryOutlineViewController &list, bool stored);
    // Opens the schedule sheet on a new schedule made from the one selected entry.
    virtual void Entry_EntryToSchedule();
    void voidEntry_MenuItem() { Entry_Void(); }
    void markEntryAsTaxDeductible_MenuItem() { Entry_TaxDeductibleToggle(); }
    void entryToSchedule_MenuItem() { Entry_EntryToSchedule(); }
    // The Entry menu's Types and Categories items (their data: the type or category, none for
    // "None"); the items have no target and reach the front window's controller.
    void entryMenu_Types_Action(QAction *item);
    void entryMenu_Categories_Action(QAction *item);
    // Where a new schedule goes; null puts the least form back.
    void setScheduleSheets(std::shared_ptr<TLMScheduleSheetServices> sheets);
    TLMScheduleEditState &scheduleEditState() { return scheduleEdit; }
    // Whether the Transfer button is hidden and Edit and Delete moved into its place.
    bool isTransferEntryButtonHidden() const { return transferEntryButtonHidden; }

    // The schedule tab (TLMAccountsDocumentControllerSchedules.cpp): its table of the account's
    // schedules, its buttons and the Schedule menu, which is also the table's context menu. New,
    // Edit and Duplicate open a schedule sheet on a copy; Delete removes the selected schedules
    // all or nothing.
    void Schedule_Deposit();
    void Schedule_Debit();
    void Schedule_Deposit(bool transfer);
    void Schedule_Debit(bool transfer);
    void Schedule_Edit();
    void Schedule_Duplicate();
    void Schedule_Delete();
    void scheduleTable_DoubleClick();
    // The Transfer button's items: tag 2 a transfer in, tag 3 a transfer out.
    void schedule_Transfer_Button(int tag);
    // The Schedule menu's items by tag: 0 new deposit, 1 new debit, 2 transfer in, 3 transfer
    // out, 4 edit, 5 duplicate, 6 remove, 7 the due entries.
    void schedule_MenuItem(int tag);
    TLMScheduleTableServices *scheduleTableDataSource() const { return scheduleTableDataSource_.get(); }
    bool isScheduleTransferButtonHidden() const { return scheduleTransferButtonHidden; }
    // The Delete question; tests put their own answers in (null runs it on the window).
    using ScheduleDeleteAlertRunner = std::function<qint64(QVAlert &alert)>;
    static void setScheduleDeleteAlertRunner(ScheduleDeleteAlertRunner runner);
    // The schedule table's view state into the account's preferences.
    void storeScheduleTablePreferences(TLMAccountPreferences &preferences);

private:
    class ScheduleSheetWindow;
    // The table shows the account's schedules anew, or none.
    void fillScheduleList();
    void openNewSchedule(bool debit, bool transfer);
    QMenu *scheduleMenu();
    std::unique_ptr<TLMScheduleTableServices> scheduleTableDataSource_;
    std::shared_ptr<ScheduleSheetWindow> scheduleSheetWindow_;
    QMenu *scheduleMenu_ = nullptr;
    bool scheduleTransferButtonHidden = false;

private:
    // The register shown refilled after flags of the account's entries changed, with its
    // selection and balance fields.
    void reloadRegisterAfterEntryChange(TLMAccount *account);
    std::shared_ptr<TLMScheduleSheetServices> scheduleSheets = std::make_shared<TLMNoScheduleSheets>();
    TLMScheduleEditState scheduleEdit;
    bool transferEntryButtonHidden = false;
    bool windowDelegatesConnected = false;

    // The reload in place after a sync (TLMAccountsDocumentControllerSyncReopen.cpp). The filter
    // settings of the All Accounts list, the register and the reconcile list, kept while the
    // document reloads: the account-selection methods put them back in opening state 2.
    void applyReopeningInlineAllAccountsFilters(TLMAccountsDocument &document) const;
    void applyReopeningInlineAccountFilters(TLMAccount &account) const;
    void keepReopeningInlineFilters(const TLMAccountsDocument &document, const TLMAccount *account);
    void clearReopeningInlineFilters();
    QTimer syncReopenRetryTimer_;
    int32_t reopeningInline_AllAccountsFilterType = 0;
    QString reopeningInline_AllAccountsFilterData;
    int32_t reopeningInline_AllAccountsDateFilterType = 0;
    int32_t reopeningInline_AllAccountsResolvedFilterType = 0;
    int32_t reopeningInline_AllAccountsTaxDeductibleFilterType = 0;
    int32_t reopeningInline_AllAccountsReconciledFilterType = 0;
    int32_t reopeningInline_AllAccountsDateFilterStartDate = 0;
    int32_t reopeningInline_AllAccountsDateFilterEndDate = 0;
    int32_t reopeningInline_EntryFilterType = 0;
    QString reopeningInline_EntryFilterData;
    int32_t reopeningInline_EntryDateFilterType = 0;
    int32_t reopeningInline_EntryResolvedFilterType = 0;
    int32_t reopeningInline_EntryTaxDeductibleFilterType = 0;
    int32_t reopeningInline_EntryReconciledFilterType = 0;
    int32_t reopeningInline_EntryDateFilterStartDate = 0;
    int32_t reopeningInline_EntryDateFilterEndDate = 0;
    int32_t reopeningInline_ReconcileFilterType = 0;
    QString reopeningInline_ReconcileFilterData;
    int32_t reopeningInline_ReconcileDateFilterType = 0;
    int32_t reopeningInline_ReconcileResolvedFilterType = 0;
    int32_t reopeningInline_ReconcileTaxDeductibleFilterType = 0;
    int32_t reopeningInline_ReconcileReconciledFilterType = 0;
    int32_t reopeningInline_ReconcileDateFilterStartDate = 0;
    int32_t reopeningInline_ReconcileDateFilterEndDate = 0;
};

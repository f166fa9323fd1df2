// The application's delegate and main controller, reached everywhere as sharedController(). It owns
// the preferences, makes the folders in which the program keeps its data, runs the launch sequence
// that decides what the user sees first, and keeps the decimal and date formats in step with the
// system's region settings.
//
// Steps of the launch that belong to windows and services not there yet (opening a document, the
// launch window, What's New, the check templates, the update check, the help offer) go through the
// hooks below; an empty hook does nothing.
#pragma once

#include "mainwindow/services/TLMApplicationShellServices.h"
#include "store/document/TLMAccountsDocumentApplication.h"
#include "store/document/TLMAccountsDocumentPreferences.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QUrl;
class TLMAccountsDocument;
class TLMDocumentControllerOpenRequests;
class TLMPreferences;
class TLMRecentDocuments;
class ZARNMainMenu;
class ZARNPreferencesSheet;
class ZARNSystemClockWatch;
struct sqlite3;

// It is also what the document's windows ask of the shell (TLMApplicationShellServices) and what the
// document store asks of the running application (TLMAccountsDocumentApplication) and, once they
// are loaded, of its preferences (TLMAccountsDocumentPreferences).
class ZARNController : public QObject,
                       public TLMApplicationShellServices,
                       public TLMAccountsDocumentApplication,
                       public TLMAccountsDocumentPreferences
{
    Q_OBJECT
public:
    // The launch has finished once initState reaches this.
    static constexpr int launchedInitState = 10;
    // Before this build the launch asks whether decimal separators go in by themselves, before the
    // next whether the entry menus show only matching items; before the last What's New shows.
    static constexpr int decimalSeparatorQuestionBuild = 1001;
    static constexpr int matchingItemsQuestionBuild = 1013;
    static constexpr int whatsNewBuild = 1292;
    // The index of "Move To..." in the File menu; "Rename..." follows it.
    static constexpr int moveToMenuItemIndex = 7;

    explicit ZARNController(QObject *parent = nullptr);
    ~ZARNController() override;

    // The one controller (the last made that is still alive); null before it is made.
    static ZARNController *sharedController();
    // The integer value of the build's bundle version.
    static int bundleVersion();

    // The launch sequence. False when the program cannot run (its folders cannot be had): the user
    // has been told why and the program should end with a failure status.
    [[nodiscard]] bool applicationDidFinishLaunching();

    // Makes the maker's folder, the product folder and its "Backups" folder (0700), telling the user
    // why when one cannot be had; true when all three exist afterwards.
    [[nodiscard]] bool constructNecessaryFileStructure() override;
    void Preferences_Init();
    // Writes the preferences file; false when the file could not be written (the reason is logged).
    bool Preferences_Save();
    TLMPreferences *preferences() const { return prefs; }
    // Brings the shared date formatters in line with the system's region settings and the date
    // style; true, after announcing it, when something changed since the last call.
    bool Internationalize();

    // The questions of a new version, for the highest build that saved the preferences before.
    void askNewVersionQuestions(int highestBundleVersion);
    // The stored document location, or null when it is the product folder (in any letter case),
    // which means that none was ever stored.
    QString lastAccountsFilePath() const;
    // The first old property-list Accounts file that exists, or null.
    QString legacyAccountsFilePath() const;

    int initState() const { return state; }
    QString pendingOpenFilePath() const { return pendingOpenPath; }
    void setPendingOpenFilePath(const QString &path) { pendingOpenPath = path; }
    // URL events are accepted and dropped.
    void getUrl(const QString &) {}

    // Steps of other windows and services; each is empty until they exist.
    struct Hooks
    {
        std::function<void(const QString &path)> openURLOrFilePath;
        std::function<void(const QString &path)> firstAccountsDocumentSetup;
        std::function<bool()> reopening;
        std::function<int()> numberOfDocuments;
        std::function<void()> showWhatsNew;
        std::function<void()> launchWindowOpen;
        std::function<void()> launchWindowClose;
        // A launch with no last document opens the default one.
        std::function<void()> openDefaultDocument;
        std::function<bool()> checkTemplatesUnavailable;
        std::function<void()> checkForUpdatesInBackground;
        std::function<void()> evaluateWhetherToShowHelpOfferAndRatingPlea;
        // The front document's Move To... and Rename...; an item is on while `documentCanMove`
        // answers true.
        std::function<void()> moveDocument;
        std::function<void()> renameDocument;
        std::function<bool()> documentCanMove;
        std::function<void(const QString &folder)> revealInFileViewer;
        std::function<void()> checkForUpdates;
        // The open documents' first window controllers.
        std::function<void()> accountsListRedraw;
        std::function<void()> toggleHiddenAccounts;
        std::function<void(QMenu *menu)> windowControllerMenuNeedsUpdate;
        std::function<void(QMenu *menu)> syncViewSearchOptionsMenu;
        std::function<void(QMenu *menu)> populateHelpMenu;
        // The number of pending scheduled entries of every account of every open document.
        std::function<QList<int>()> pendingScheduledEntryCounts;
    };
    Hooks &hooks() { return launchHooks; }

    // Opening and creating documents (ZARNControllerOpening.cpp), through the document controller.
    // Installs the document controller's hooks, the File menu's commands, the quit command and the
    // open requests: the paths among `arguments`, and those a later start of the program hands
    // over. False when a running instance took this start's paths: this start should end.
    [[nodiscard]] bool installDocumentController(const QStringList &arguments);
    // Opens the document at the URL, or at the path without one, after telling the user when it is
    // missing; null when nothing opened.
    TLMAccountsDocument *openURL(const QUrl &url, const QString &path);
    // Opens "Accounts.tlaccounts" in the product folder, made there first when absent.
    TLMAccountsDocument *openDefaultAccountsDocument();
    // Converts an Accounts file of an earlier version, then offers to move the result.
    void firstAccountsDocumentSetup(const QString &path);
    void offerToMoveFirstAccountsDocument();
    void newAccountsFile();
    void newAccountsFileFromQIF();
    void newAccountsFileFromQEM();
    void newAccountsFileFromQuicken();
    void openAccountsFile();
    // The File menu's commands by tag: 2 new, 3 from QIF, 4 from Quicken, 5 from Quicken
    // Essentials, 40 open; any other tag does nothing.
    enum FileMenuTag {
        newTag = 2,
        newFromQIFTag = 3,
        newFromQuickenTag = 4,
        newFromQEMTag = 5,
        openTag = 40
    };
    void main_File_Menu(int tag);
    // A system open request: carried out 0.1 seconds later, once the document is idle.
    bool application_openFile(const QString &path);
    void deferredOpenFile(const QString &path);
    static constexpr int deferredOpenMilliseconds = 100;
    // Quitting and activation (ZARNControllerQuitting.cpp).
    // Quit: each held document may refuse (its close check saves it); true when all closed. A
    // refusal shows what went wrong once, and nothing when the document's volume has gone (the
    // document has said so itself).
    bool applicationShouldTerminate();
    // The Quit item's path: the documents are asked, then the program ends; a refusal keeps it running.
    void Quit();
    // Before the process ends, once: the front window's preferences, then the preferences file.
    void applicationWillTerminate();
    bool hasTerminated() const { return terminated; }
    // The program became the active one again: the region settings are looked at anew, once the
    // launch has finished.
    void applicationWillBecomeActive();
    // The system asks the program to quit (SIGTERM, the session manager): every document window
    // ends the editing of its fields, so that typed text is kept, and then the Quit item's path.
    void systemQuitRequest();
    // Turns SIGTERM into systemQuitRequest on the event loop, and back to the default.
    static void installSystemQuitRequests();
    static void removeSystemQuitRequests();
    // The delegate's menu rules, applied when a menu is about to show: while the front document
    // is still opening every item is off; the File and New items, except Open Recent, are off
    // while a sheet or a modal window is up; the document window's File items ask its controller.
    void validateMenu(QMenu *menu);

    // The Preferences window (ZARNControllerPreferences.cpp), made on first use; the menu item opens
    // it modally over the open documents.
    ZARNPreferencesSheet *preferencesSheet();
    void preferences_MenuItem();

    // The main menu, shown in every window's menu bar; its outlets are the menus' readers.
    ZARNMainMenu &mainMenu() const { return *menus; }
    // The Edit menu: before it opens, each item is enabled by what the widget with the keyboard focus
    // can do with it (a register asks its own rules); a chosen item goes to that widget.
    void editMenuNeedsUpdate();
    void edit_MenuItem(QAction *sender);
    // The action of the View › Accounts List items, by tag.
    void view_AccountsList_MenuItem(QAction *sender);
    // An item of the Entry menu itself (not of its submenus), for the front document's window.
    void entry_MenuItem(QAction *sender);
    // Puts the number of due scheduled entries of all open documents on the program's icon.
    void updateDockTile() override;

    // What the document's windows ask of the shell: the main menu and its document submenus, and
    // the launch window (through its hook).
    void installMainMenuInMenuBar(QMenuBar *menuBar) override;
    QMenu *entryMenu_Categories_Menu() override;
    QMenu *entryMenu_Types_Menu() override;
    QMenu *account_Menu_Show_Menu() override;
    QMenu *view_AccountsList_Menu() override;
    QMenu *view_Columns_Menu() override;
    void launchWindowOpen() override;
    void noteNewRecentDocumentURL(const QUrl &url) override;
    // The application object's.
    QString uniqueProcessIdentifier() override;

    // The recent documents (ZARNControllerRecentDocuments.cpp): rebuilt from the user defaults when
    // the controller is made and when the list is cleared, grown as documents load.
    TLMRecentDocuments &recentDocuments() const { return *recentDocumentList; }
    void refreshRecentDocuments();
    bool addRecentDocumentURL(const QUrl &url);
    // The launch window's rows: opened through openURL, or their folder shown.
    void openRecentDocument(int row);
    void revealRecentDocument(int row);

    // What the document store asks of the application: whether a modal window is up, the menu
    // items it leaves to the delegate (all on), the update check (its hook), web pages and
    // folders (the desktop's handler), and where the first launch's converted document goes.
    bool hasModalWindow() const override;
    // The delegate's rules for the application's menus: an item names its menu by the menu's
    // outlet name (the Preferences item by `preferencesMenuItemAction`) and carries its tag.
    bool validateMenuItem(const QVMenuItem &item) override;
    static inline const QString preferencesMenuItemAction = QStringLiteral("preferences_MenuItem");
    void checkForUpdates() override;
    void openURL(const QUrl &url) override;
    // What the document store asks of the preferences, installed once they are loaded.
    void setAccountsFileLocation(const QString &path) override;
    int backupInterval() const override;
    // The document controller's first-document path, cleared there.
    QString takeFirstDocumentFilePath() override;
    // Turns Move To... and Rename... on while the front document can move.
    void validateDocumentMenuItems();

    // The menu delegate: a menu about to open is brought up to date; the Help menu is refreshed
    // every 0.1 seconds while it is open, so that its diagnostic items follow the modifier keys.
    void menuNeedsUpdate(QMenu *menu);
    void menuWillOpen(QMenu *menu);
    void menuDidClose(QMenu *menu);
    void updateMenuIfNecessary(QMenu *menu);
    bool isMenuRefreshPending() const { return menuRefreshTimer.isActive(); }
    static constexpr int menuRefreshMilliseconds = 100;

    // The day change: when the day differs from the one last seen, the badge is brought up to
    // date; then the step is armed again for the next local midnight.
    void systemTimeChange();
    void systemClockDidChangeNotification() { systemTimeChange(); }
    void systemTimeZoneDidChangeNotification() { systemTimeChange(); }
    int32_t lastSystemTimeChangeDate() const { return lastDayNumber; }
    bool isSystemTimeChangePending() const { return dayChangeTimer.isActive(); }
    // When the pending step is due.
    QDateTime nextSystemTimeChangeDate() const { return nextDayChange; }
    qint64 millisecondsToNextSystemTimeChange() const { return dayChangeTimer.interval(); }
    ZARNSystemClockWatch &systemClockWatch() const { return *clockWatch; }

    // The Help menu (ZARNControllerHelpMenu.cpp). Its items by tag: 1 support page, 2 forum, 3 video
    // tutorials, 4 mail to support, 5 What's New; with Alt held while it opens, a block of
    // diagnostic items follows them: 6 product folder, 7 system logs, 8 crash reports, 9 log
    // collection, the Logging Mode submenu, 12 window background colour, 13 custom sheets, 14
    // pop-up type-selection delay, 11 reset account preferences.
    enum HelpMenuTag {
        helpTag = 1,
        forumTag = 2,
        videoTutorialsTag = 3,
        emailSupportTag = 4,
        whatsNewTag = 5,
        productFolderTag = 6,
        systemLogsTag = 7,
        crashReportsTag = 8,
        collectLogMessagesTag = 9,
        resetAccountPreferencesTag = 11,
        windowBackgroundColorTag = 12,
        useCustomSheetsTag = 13,
        typeSelectionDelayTag = 14
    };
    void populateHelpMenu(QMenu *menu);
    void helpMenuItem(QAction *sender);
    void loggingModeMenuItem(QAction *sender);
    // Closes the front document, deletes the account preferences of its package (the column
    // layouts and settings of its registers on this machine) and opens it again. A document that
    // will not close is left as it was.
    void resetAccountPreferences();
    // Deletes every row of the package's "accountPreferences" under a coordinated write; false,
    // with the reason collected in the current error scope, when that failed.
    static bool deleteAccountPreferencesOfPackage(const QUrl &package);
    // The program's help: the product's support page in the browser.
    void showHelp();
    // The application menu's About: the shared About window with the icon, name and tag line.
    void showAboutWindow();
    // The diagnostic block, made on the first opening of the Help menu and kept; empty before.
    const QList<QAction *> &diagnosticMenuItems() const { return diagnosticItems; }
    // What the Help menu reads and starts, replaced by tests: the held modifier keys, and a program
    // started without a shell or arguments (true when it started).
    static std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    static std::function<bool(const QString &program)> startProgram;
    // The item the crash-reports item shows among the folder's names (sorted here): the last of the
    // first run of names beginning with `prefix`; the folder itself when none does, or when the run
    // reaches the end of the listing after more than one name.
    static QString crashReportItem(const QString &folder, QStringList names, const QString &prefix);
    // The folder of the system's crash reports: systemd's core dumps when that exists, else
    // "/var/crash".
    static QString crashReportsFolder();
    static inline const QString crashReportPrefix = QStringLiteral("core.tallomir");

    // The help offer and the rating request (ZARNControllerHelpOffer.cpp), each shown once, at most
    // one of them a launch, to users who have entered entries of their own for a while.
    void evaluateWhetherToShowHelpOfferAndRatingPlea();
    bool shouldShowHelpOffer();
    bool shouldShowRatingPlea();
    // Shown once no sheet or modal window is up and the user has paused (1 second for the offer, 10
    // for the request); until then tried again every 10 seconds.
    void showHelpOffer();
    void showRatingPlea();
    bool isOfferRetryPending() const { return offerRetryTimer.isActive(); }
    qint64 offerRetryInterval() const { return offerRetryTimer.interval(); }
    static constexpr int offerRetryMilliseconds = 10000;
    // When the product folder was made (nullopt when the file system does not tell), and when the
    // user's last event came (seconds since 1 January 2001); replaced by tests.
    static std::function<std::optional<QDateTime>()> productFolderCreationDate;
    static std::function<double()> lastUserEventTimestamp;
    // The entries of the database that were not imported, counted up to `limit` and no further.
    static qint64 enteredEntryCount(sqlite3 *database, qint64 limit);
    static bool anyWindowHasAttachedSheet();

    // Seconds after launch of the one-shot steps.
    static constexpr int whatsNewDelayMilliseconds = 100;
    static constexpr int helpOfferDelayMilliseconds = 120000;
    static constexpr int firstSystemTimeChangeDelayMilliseconds = 10000;

private:
    enum class FolderProblem { CannotCreate, FileInTheWay };
    void connectMenus();
    void connectQuitting();
    void installHelpMenu();
    void makeDiagnosticMenuItems();
    void collectRecentLogMessages();
    void chooseWindowBackgroundColor();
    void switchCustomSheets(QAction *sender);
    // Rich text of the program's own in the alerts' message font (the alert escapes plain text).
    static QString alertMessageHTML(const QString &html);
    void checkAccountsListItem(int mode);
    void showFolderAlert(const QString &path, FolderProblem problem);

    static ZARNController *shared;
    TLMPreferences *prefs = nullptr;
    int state = 0;
    QString pendingOpenPath;
    Hooks launchHooks;
    // What Internationalize saw last: the two separators, the four date patterns and the date style.
    QStringList lastRegionSettings;
    int lastDateFormat = -1;
    bool internationalized = false;
    ZARNMainMenu *menus = nullptr;
    QTimer menuRefreshTimer;
    QMenu *refreshedMenu = nullptr;
    QTimer dayChangeTimer;
    QDateTime nextDayChange;
    int32_t lastDayNumber = 0;
    ZARNSystemClockWatch *clockWatch = nullptr;
    QList<uint64_t> observerTokens;
    QAction *moveToItem = nullptr;
    // The widget the Edit menu was validated for when it opened.
    QPointer<QWidget> editMenuTarget;
    QAction *renameItem = nullptr;
    TLMDocumentControllerOpenRequests *openRequests = nullptr;
    TLMRecentDocuments *recentDocumentList = nullptr;
    ZARNPreferencesSheet *preferencesWindow = nullptr;
    bool terminated = false;
    QList<QAction *> diagnosticItems;
    QTimer offerRetryTimer;
    QMenu *loggingModeMenu = nullptr;
};

extern const QString TLMLanguageAndRegionSettingsDidChangeNotification;
// Posted (no object) when the system clock watch sees the clock or the time zone change.
extern const QString NSSystemClockDidChangeNotification;
extern const QString NSSystemTimeZoneDidChangeNotification;

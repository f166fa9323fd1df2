/*
 * Runs the application's start and answers for the rest of the program what the shell, the
 * document store and the preferences ask of it. The constructor registers the one controller under
 * several service interfaces, and the destructor withdraws each registration that is still its
 * own. The launch then goes in a fixed order: folders, preferences, region formats, questions of a
 * new version, the document to open, and last the delayed steps and the clock observers. Steps
 * that belong to other parts go through launchHooks, whose entries are tested before each call
 * because they may be empty. The preferences pointer stays null until Preferences_Init, so methods
 * that can run earlier test it first.
 */
#include "app/ZARNController.h"

#include "app/TLMDocumentController.h"
#include "app/TLMRecentDocuments.h"
#include "app/ZARNMainMenu.h"
#include "app/ZARNSystemClockWatch.h"
#include "contacts/QVContactsPickerService.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "mainwindow/window/TLMAccountsDocumentController.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "platform/QVMenuItem.h"
#include "store/document/TLMAccountsDocument.h"

#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "model/preferences/TLMPreferences.h"
#include "model/preferences/TLMPreferencesFile.h"
#include "platform/QVNotificationCenter.h"
#include "platform/QVUserDefaults.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/tables/ZARNNSTableViewSelectionColorAdditions.h"
#include "widgets/tables/ZARNTableView.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QTimer>
#include <QUrl>

#include <tuple>

// Posted by Internationalize with the controller as its object, after the shared formatters have
// been rebuilt, so an observer can reformat its text at once.
const QString TLMLanguageAndRegionSettingsDidChangeNotification =
    QStringLiteral("TLMLanguageAndRegionSettingsDidChangeNotification");

const QString NSSystemClockDidChangeNotification = QStringLiteral("NSSystemClockDidChangeNotification");
const QString NSSystemTimeZoneDidChangeNotification = QStringLiteral("NSSystemTimeZoneDidChangeNotification");

ZARNController *ZARNController::shared = nullptr;

namespace {

// The check-address windows take a payee's address from the user's contacts through it.
QVContactsPickerService contactsPicker;

QString bundleName()
{
    return QStringLiteral("Tallomir");
}

} // namespace

// The preferences role is not taken here: backupInterval reads prefs without a test, so
// Preferences_Init registers the controller for it once prefs is set. The menus, the clock watch
// and the recent list are children of this object and are deleted with it.
ZARNController::ZARNController(QObject *parent) : QObject(parent)
{
    shared = this;
    TLMApplicationShellServices::install(this);
    TLMAccountsDocumentApplication::setSharedApplication(this);
    TLMSetContactsPicker(&contactsPicker);
    menus = new ZARNMainMenu(this);
    clockWatch = new ZARNSystemClockWatch(this);
    connectMenus();
    connectQuitting();
    installHelpMenu();
    recentDocumentList = new TLMRecentDocuments(TLMDocumentController::maximumRecentDocumentCount, this);
    refreshRecentDocuments();
    // The list is the context object of the connection, so the connection ends with the list and
    // the lambda cannot run on a deleted one.
    connect(qApp, &QCoreApplication::aboutToQuit, recentDocumentList,
            [this] { recentDocumentList->stopWatching(); });
}

ZARNController::~ZARNController()
{
    // The observers registered at launch capture this; a token left behind would let a later clock
    // notification call into a destroyed controller.
    for (const uint64_t token : std::as_const(observerTokens))
        QVNotificationCenter::defaultCenter().removeObserver(token);
    // A controller made later has already replaced this one in the shared pointer, and clearing it
    // unconditionally would take the newer one away. The identity tests below protect the other
    // registrations in the same way.
    if (shared == this)
        shared = nullptr;
    // The launch gave the document controller hooks that call back into this object.
    if (openRequests)
        TLMDocumentController::sharedDocumentController().hooks() = TLMDocumentController::Hooks();
    if (TLMApplicationShellServices::shared() == this)
        TLMApplicationShellServices::install(nullptr);
    if (TLMSharedContactsPicker() == &contactsPicker)
        TLMSetContactsPicker(nullptr);
    if (TLMAccountsDocumentApplication::sharedApplication() == this)
        TLMAccountsDocumentApplication::setSharedApplication(nullptr);
    if (TLMAccountsDocumentPreferences::sharedPreferences() == this)
        TLMAccountsDocumentPreferences::setSharedPreferences(nullptr);
}

bool ZARNController::hasModalWindow() const
{
    return QApplication::activeModalWidget() != nullptr;
}

// The rules run from the general to the particular, and the first that matches decides. An item
// that no rule names is on, unless the front document is still opening.
bool ZARNController::validateMenuItem(const QVMenuItem &item)
{
    // Without a front document, or with a window controller of another type, window is null; the
    // tests on window below rely on that.
    TLMAccountsDocument *document = TLMDocumentController::sharedDocumentController().frontDocument();
    auto *window =
        document ? dynamic_cast<TLMAccountsDocumentController *>(document->windowController()) : nullptr;
    // Nothing is chosen while the front document is still opening.
    if (document && document->openingState() != TLMAccountsDocument::openingStateOpen)
        return false;
    const bool sheet = window && window->windowHasAttachedSheet();
    const bool blocked = sheet || hasModalWindow();
    // Preferences is held back by a sheet alone, so it stays on under a modal window, unlike the
    // items that test blocked.
    if (item.action == preferencesMenuItemAction)
        return !sheet;
    // Within this menu just the update check can be off: it needs its hook and neither a sheet nor
    // a modal window. The other tags are on.
    if (item.action == menus->tallomirMenu()->objectName())
        return item.tag != ZARNMainMenu::checkForUpdatesTag || (!blocked && launchHooks.checkForUpdates);
    // Tags other than Open Recent and Open are off here, whatever the state of the windows. Open
    // Recent stays on even under a sheet.
    if (item.action == menus->file_Menu()->objectName())
        return item.tag == ZARNMainMenu::openRecentTag || (item.tag == openTag && !blocked);
    if (item.action == menus->file_New_Menu()->objectName())
        return (item.tag == newTag || item.tag == newFromQIFTag || item.tag == newFromQEMTag ||
                item.tag == newFromQuickenTag) &&
               !blocked;
    // A non-null window implies a non-null document, because window was derived from it, so the
    // document needs no test of its own. The item is on while that window is active and at least
    // one account is hidden.
    if (item.action == menus->view_AccountsList_Menu()->objectName() &&
        item.tag == ZARNMainMenu::accountsListHiddenAccountsTag)
        return window && window->window() && window->window()->isActiveWindow() &&
               !document->accounts_Hidden().isEmpty();
    return true;
}

// The identifier is a null string while there is no shared application object.
QString ZARNController::uniqueProcessIdentifier()
{
    const ZARNApplication *application = ZARNApplication::sharedApplication();
    return application ? application->uniqueProcessIdentifier() : QString();
}

void ZARNController::checkForUpdates()
{
    if (launchHooks.checkForUpdates)
        launchHooks.checkForUpdates();
}

// The test is for a local URL, not for a folder, so a local file goes to the hook too. When the
// hook is empty, local URLs fall through to the desktop's handler like web addresses.
void ZARNController::openURL(const QUrl &url)
{
    // A folder goes to the file viewer the program reveals folders in.
    if (url.isLocalFile() && launchHooks.revealInFileViewer)
        launchHooks.revealInFileViewer(url.toLocalFile());
    else
        QDesktopServices::openUrl(url);
}

// A location set before the preferences are loaded is dropped without notice.
void ZARNController::setAccountsFileLocation(const QString &path)
{
    if (prefs)
        prefs->setAccountsFileLocation(path);
}

// Needs Preferences_Init to have run; prefs is not tested here.
int ZARNController::backupInterval() const
{
    return prefs->backupInterval();
}

// Without a documentCanMove hook both items go off. They are null until the launch creates them,
// hence the test in the loop.
void ZARNController::validateDocumentMenuItems()
{
    const bool canMove = launchHooks.documentCanMove && launchHooks.documentCanMove();
    for (QAction *item : {moveToItem, renameItem})
        if (item)
            item->setEnabled(canMove);
}

void ZARNController::installMainMenuInMenuBar(QMenuBar *menuBar)
{
    menus->installInMenuBar(menuBar);
}

QMenu *ZARNController::entryMenu_Categories_Menu()
{
    return menus->entryMenu_Categories_Menu();
}

QMenu *ZARNController::entryMenu_Types_Menu()
{
    return menus->entryMenu_Types_Menu();
}

QMenu *ZARNController::account_Menu_Show_Menu()
{
    return menus->account_Menu_Show_Menu();
}

QMenu *ZARNController::view_AccountsList_Menu()
{
    return menus->view_AccountsList_Menu();
}

QMenu *ZARNController::view_Columns_Menu()
{
    return menus->view_Columns_Menu();
}

void ZARNController::launchWindowOpen()
{
    if (hooks().launchWindowOpen)
        hooks().launchWindowOpen();
}

ZARNController *ZARNController::sharedController()
{
    return shared;
}

// A version string that is not a plain integer gives 0: "1292" yields 1292, while "12.9" yields 0.
int ZARNController::bundleVersion()
{
    return QStringLiteral(TALLOMIR_BUNDLE_VERSION).toInt();
}

// The file is loaded before the controller is registered as the source of preferences, so the
// document store does not reach it through that registration with bare defaults.
void ZARNController::Preferences_Init()
{
    prefs = TLMPreferences::sharedPreferences();
    std::ignore = TLMPreferencesFile::load(*prefs); // none readable: the defaults stand
    TLMAccountsDocumentPreferences::setSharedPreferences(this);
}

// False also when the preferences were never loaded, which keeps an aborted launch from writing a
// file.
bool ZARNController::Preferences_Save()
{
    if (!prefs)
        return false;
    QVError error;
    if (!TLMPreferencesFile::save(*prefs, &error)) {
        QVLog(QStringLiteral("%@"), error.localizedDescription());
        return false;
    }
    return true;
}

bool ZARNController::Internationalize()
{
    // A default-constructed locale is read on each call, and the strings are compared as a whole
    // list, so a change in one separator or pattern is enough to count.
    const QLocale locale;
    const QStringList settings{locale.decimalPoint(),         locale.groupSeparator(),
                               TLMShortDateFormatString(),    TLMShortDateTimeFormatString(),
                               TLMLongDateTimeFormatString(), QVLongDateFormatString()};
    // Style 0 stands in while no preferences are loaded.
    const int dateFormat = prefs ? prefs->dateFormat() : 0;
    // The internationalized flag makes the first call go through even if the values happen to
    // match the initial ones.
    if (internationalized && settings == lastRegionSettings && dateFormat == lastDateFormat)
        return false;
    TLMInternationalizeSharedDateFormatters(dateFormat);
    // The preferences sheet's two date-format samples are filled when it opens.
    lastRegionSettings = settings;
    // The new values are stored before the notification goes out, so an observer that calls back
    // here finds nothing changed and gets false instead of starting another round.
    lastDateFormat = dateFormat;
    internationalized = true;
    QVNotificationCenter::defaultCenter().postNotification(TLMLanguageAndRegionSettingsDidChangeNotification,
                                                           this);
    return true;
}

// Each question has its own build limit, so a user is asked about what came after their last
// build. With highest 900 both questions appear; with 1005 the first is skipped, as 1005 is not
// below 1001, and the second is asked, as it is below 1013.
void ZARNController::askNewVersionQuestions(int highest)
{
    if (!prefs)
        return;
    const QString decimalSeparator = QLocale().decimalPoint();
    // One prompt serves both questions. The buttons are set once, and answer 0 is Yes, the index
    // of its title; Return picks 0 and Escape picks 1.
    QVPrompt question;
    question.buttonTitles = {tr("Yes"), tr("No")};
    question.returnButton = 0;
    question.escapeButton = 1;
    if (highest < decimalSeparatorQuestionBuild) {
        question.statement =
            QVFormat(tr("Would you like %@ to enter decimal separators automatically?"), bundleName());
        // The first placeholder takes the program's name and the second the user's own separator,
        // so the example reads 12.34 with a point and 12,34 with a comma.
        question.message =
            QStringLiteral("<html>") +
            QVFormat(tr("%@ can now automatically enter decimal separators as you type in amount "
                        "fields.  For example, enter \"1234\" and you'll get \"12%@34\".  Click the "
                        "<strong>Yes</strong> button for automatic decimal separators.  Click the "
                        "<strong>No</strong> button to continue entering decimal separators by hand."),
                     bundleName(), decimalSeparator);
        prefs->setAutomaticallyEnterDecimalSeparator(QVPromptUser(question) == 0);
    }
    if (highest < matchingItemsQuestionBuild) {
        question.statement =
            QVFormat(tr("Would you like %@ to help you find items as you type in To/From, Category, "
                        "and Description boxes?"),
                     bundleName());
        question.message =
            QStringLiteral("<html>") +
            QVFormat(
                tr("%@ can now show just the items that match what you're typing in "
                   "<strong>To/From</strong>, "
                   "<strong>Category</strong>, and <strong>Description</strong> boxes, so it’s easier to "
                   "find "
                   "items when you don’t remember their full name.  Click the <strong>Yes</strong> button to "
                   "enable this feature.  Click the <strong>No</strong> button to show all available items "
                   "no "
                   "matter what you type."),
                bundleName());
        // One answer sets two preferences together: showing only the matches, and popping the
        // menus up while typing.
        const bool yes = QVPromptUser(question) == 0;
        prefs->setShowMatchingItemsInEntryDetailMenus(yes);
        prefs->setAutomaticallyPopUpEntryDetailMenus(yes);
    }
}

// The result is null and not merely empty when nothing is stored, which the launch tests with
// isNull before it turns to the bookmark.
QString ZARNController::lastAccountsFilePath() const
{
    const QString location = prefs ? prefs->accountsFileLocation() : QString();
    if (location.isEmpty() || location.compare(TLMApplicationSupportFolder(), Qt::CaseInsensitive) == 0)
        return QString();
    return location;
}

// The order is the priority: the stored location, then the present product folder, then the older
// places under the home folder. The stored location is treated as a folder, so "/a/b" is looked up
// as "/a/b/Accounts.plist".
QString ZARNController::legacyAccountsFilePath() const
{
    const QString accountsPlist = QStringLiteral("Accounts.plist");
    QStringList candidates;
    if (prefs && !prefs->accountsFileLocation().isEmpty())
        candidates << QDir(prefs->accountsFileLocation()).filePath(accountsPlist);
    candidates << QDir(TLMApplicationSupportFolder()).filePath(accountsPlist);
    const QString home = QDir::homePath();
    candidates << home + QStringLiteral("/Library/Application Support/Quorvex Software, Inc./Tallomir 2/") +
                      accountsPlist
               << home + QStringLiteral("/Library/Application Support/Tallomir 2/") + accountsPlist
               << home + QStringLiteral("/Library/Tallomir/") + accountsPlist;
    // isFile follows links but rejects a folder of that name, so the search goes on past one.
    for (const QString &path : std::as_const(candidates))
        if (QFileInfo(path).isFile())
            return path;
    return QString();
}

bool ZARNController::applicationDidFinishLaunching()
{
    // URL events are accepted and dropped (getUrl); there is no cloud folder to look up here.
    // "Move To..." and "Rename..." are on while the front document can move.
    QMenu *fileMenu = menus->file_Menu();
    // With fewer actions than the index, value gives null, and insertActions then appends both
    // items at the end of the menu.
    QAction *before = fileMenu->actions().value(moveToMenuItemIndex);
    moveToItem = new QAction(tr("Move To..."), fileMenu);
    renameItem = new QAction(tr("Rename..."), fileMenu);
    fileMenu->insertActions(before, {moveToItem, renameItem});
    // Whether the document can move may have changed since the item was last updated, so the
    // answer is fetched again at the click and the hook runs only if the item is still enabled.
    connect(moveToItem, &QAction::triggered, this, [this] {
        validateDocumentMenuItems();
        if (moveToItem->isEnabled() && launchHooks.moveDocument)
            launchHooks.moveDocument();
    });
    connect(renameItem, &QAction::triggered, this, [this] {
        validateDocumentMenuItems();
        if (renameItem->isEnabled() && launchHooks.renameDocument)
            launchHooks.renameDocument();
    });
    validateDocumentMenuItems();

    // Leaving here keeps prefs null and state at 0, so no later step has run.
    if (!constructNecessaryFileStructure())
        return false;
    // From here on prefs is used without a test.
    Preferences_Init();
    checkAccountsListItem(prefs->accountsListBalanceMode());
    ZARNTableView::setDefaultHighlightStyle(prefs->listHighlightStyle());
    // Saved at quit (applicationWillTerminate).
    Internationalize();

    const int build = bundleVersion();
    const int highest = prefs->highestBundleVersion();
    // A stored build of 0 means that no build was recorded, so there is no earlier habit to ask
    // about. With build 1300, a stored 1005 leads to the questions and a stored 0 to the search
    // for an old Accounts file below.
    if (build > highest && highest != 0)
        askNewVersionQuestions(highest);

    const bool reopening = launchHooks.reopening && launchHooks.reopening();
    // A file waiting to be opened, or a reopening session, decides what the user sees, so the last
    // document is not opened on top of it. The test is isNull, so an empty but non-null path
    // counts as waiting.
    if (pendingOpenPath.isNull() && !reopening) {
        bool openLast = true;
        if (build > highest && highest == 0) {
            // An old file, once found, rules out the last and the default document, even if the
            // setup hook is empty.
            const QString legacy = legacyAccountsFilePath();
            if (!legacy.isNull()) {
                openLast = false;
                if (launchHooks.firstAccountsDocumentSetup)
                    launchHooks.firstAccountsDocumentSetup(legacy);
            }
        }
        // A bookmark on this system is the document's path.
        QString path = lastAccountsFilePath();
        if (path.isNull())
            path = QString::fromUtf8(prefs->lastAccountsFileBookmark());
        // With no path known the default document opens. If that hook is empty, the second branch
        // hands the empty path to openURLOrFilePath.
        if (openLast && path.isEmpty() && launchHooks.openDefaultDocument)
            launchHooks.openDefaultDocument();
        else if (openLast && launchHooks.openURLOrFilePath)
            launchHooks.openURLOrFilePath(path);
    }
    // This compares the stored build, not the running one, so a first launch with 0 shows the
    // window too. The controller is the timer's context, so the call is dropped if it is deleted
    // first.
    if (highest < whatsNewBuild)
        QTimer::singleShot(whatsNewDelayMilliseconds, this, [this] {
            if (launchHooks.showWhatsNew)
                launchHooks.showWhatsNew();
        });
    // Counted after the opening steps above, so the launch window appears only when they left no
    // document open. A missing hook counts as none.
    const int documents = launchHooks.numberOfDocuments ? launchHooks.numberOfDocuments() : 0;
    if (pendingOpenPath.isNull() && !reopening && documents == 0 && launchHooks.launchWindowOpen)
        launchHooks.launchWindowOpen();
    if (launchHooks.checkTemplatesUnavailable && launchHooks.checkTemplatesUnavailable())
        QVErrorController::errorControllerForCurrentThread().displayErrorsForParentWindow(nullptr);
    // The item is enabled by whether the hook is set at this moment. The handler tests again,
    // because hooks() lets others change it later.
    if (QAction *item = ZARNMainMenu::itemWithTag(menus->tallomirMenu(), ZARNMainMenu::checkForUpdatesTag)) {
        item->setEnabled(bool(launchHooks.checkForUpdates));
        connect(item, &QAction::triggered, this, [this] {
            if (launchHooks.checkForUpdates)
                launchHooks.checkForUpdates();
        });
    }
    if (prefs->checkForUpdates() && launchHooks.checkForUpdatesInBackground)
        launchHooks.checkForUpdatesInBackground();
    QTimer::singleShot(helpOfferDelayMilliseconds, this, [this] {
        if (launchHooks.evaluateWhetherToShowHelpOfferAndRatingPlea)
            launchHooks.evaluateWhetherToShowHelpOfferAndRatingPlea();
    });

    // Today's number is the baseline for the later comparison; the first check comes after 10
    // seconds.
    lastDayNumber = QVNSDateAdditions::dateNumber(QVCurrentDate());
    dayChangeTimer.setSingleShot(true);
    dayChangeTimer.start(firstSystemTimeChangeDelayMilliseconds);
    // The watch announces what it sees, so that every window's own day change can follow too.
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    // The watch's callbacks post notifications instead of calling the controller, which receives
    // its own share through the observers registered below.
    clockWatch->systemClockDidChange = [] {
        QVNotificationCenter::defaultCenter().postNotification(NSSystemClockDidChangeNotification);
    };
    clockWatch->systemTimeZoneDidChange = [] {
        QVNotificationCenter::defaultCenter().postNotification(NSSystemTimeZoneDidChangeNotification);
    };
    // The tokens are kept for the destructor. The null object accepts the notifications whoever
    // posts them.
    observerTokens
        << center.addObserver(NSSystemClockDidChangeNotification, nullptr,
                              [this](const QVNotification &) { systemClockDidChangeNotification(); })
        << center.addObserver(NSSystemTimeZoneDidChangeNotification, nullptr,
                              [this](const QVNotification &) { systemTimeZoneDidChangeNotification(); });
    // Started last, once the callbacks and observers are in place, so that an early change is not
    // missed.
    clockWatch->start();

    QVUserDefaults::setInteger(QStringLiteral("useCount"),
                               QVUserDefaults::integerForKey(QStringLiteral("useCount")) + 1);
    // The kit's selection colours follow the system's from the end of launching on.
    ZARNNSTableViewSelectionColorAdditions::refreshColors();
    ZARNNSTableViewSelectionColorAdditions::observeApplicationActivation();
    // Set at the very end, so that code asking initState does not take a launch still under way
    // for a finished one.
    state = launchedInitState;
    return true;
}

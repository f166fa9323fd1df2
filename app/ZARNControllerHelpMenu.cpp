// The Help menu: the maker's pages, a mail to support and What's New, and the diagnostic block that
// holding Alt while the menu opens adds after them.

#include "app/ZARNController.h"

#include "app/QVAboutWindow.h"
#include "app/QVWhatsNewController.h"
#include "app/ZARNMainMenu.h"
#include "foundation/diagnostics/QVLogCollection.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/files/TLMApplicationFolders.h"
#include "platform/QVUserDefaults.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/errors/QVErrorReport.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVSingleServingColorQuestionAndAnswerPanel.h"
#include "widgets/windows/ZARNWindow.h"
#include "widgets/windows/ZARNWindowBackground.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

#ifndef TALLOMIR_SUPPORT_URL
#error "TALLOMIR_SUPPORT_URL must name the product's support page"
#endif

namespace {

// These keys name settings kept in QVUserDefaults. The menu's ticks are read back from them each
// time the diagnostic block is added, so a setting changed elsewhere shows the next time.
const QString windowBackgroundColorKey = QStringLiteral("windowBackgroundColor");
const QString useCustomSheetsKey = QStringLiteral("useCustomSheets");
const QString loggingModeKey = QStringLiteral("loggingMode");

// Keeps the log-collection alert open while its copy button is clicked.
class LogCollectionAlertDelegate : public QVAlertDelegate
{
public:
    // Answers true to let the alert close and false to keep it up, so the user can still read the
    // steps after the command is copied.
    std::optional<bool> alertShouldStopWithCode(QVAlert *, qint64 code) override
    {
        // Codes count the alert's button titles from 0, so 1 is "Copy and Open Terminal"; every
        // other code closes the alert.
        if (code != 1)
            return true;
        // The clipboard takes ownership in setMimeData, so the data must not be deleted here.
        auto *data = new QMimeData;
        data->setText(QVLogCollectionCommand());
        QGuiApplication::clipboard()->clear();
        QGuiApplication::clipboard()->setMimeData(data);
        ZARNController::startProgram(QStringLiteral("x-terminal-emulator"));
        return false;
    }
};

} // namespace

// Looks through the whole application, not just the front window. Both the custom sheets switch
// and the timed offers depend on it; top-level widgets of another class than ZARNWindow don't
// count.
bool ZARNController::anyWindowHasAttachedSheet()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ZARNWindow *>(widget); window && window->attachedSheet())
            return true;
    return false;
}

// Wraps markup in the alert's own message font. The html is inserted as it stands, so callers
// escape plain text first. It has to be the last argument: put in earlier, a "%2" or "%3" within
// the message would be taken for a placeholder by the arg calls after it.
QString ZARNController::alertMessageHTML(const QString &html)
{
    const QFont font = QVAlert::messageFont();
    return QStringLiteral("<div style=\"font-family:'%1'; font-size:%2pt;\">%3</div>")
        .arg(font.family())
        .arg(font.pointSize())
        .arg(html);
}

// Asks the window system for the keys held right now, where QGuiApplication::keyboardModifiers()
// would tell only what the last delivered events said. It is an assignable function, so the source
// of the answer can be swapped.
std::function<Qt::KeyboardModifiers()> ZARNController::keyboardModifiers = [] {
    return QGuiApplication::queryKeyboardModifiers();
};

// Starts the program without arguments and detached, so it keeps running when the application
// quits. The result tells only whether it started.
std::function<bool(const QString &)> ZARNController::startProgram = [](const QString &program) {
    return QProcess::startDetached(program, {});
};

// Call this once, after the menus exist: a second call would connect the items again and every
// click would be handled twice. Only items already in the Help menu are connected here; the
// diagnostic ones don't exist yet and are connected as they are made.
void ZARNController::installHelpMenu()
{
    launchHooks.populateHelpMenu = [this](QMenu *menu) { populateHelpMenu(menu); };
    launchHooks.evaluateWhetherToShowHelpOfferAndRatingPlea = [this] {
        evaluateWhetherToShowHelpOfferAndRatingPlea();
    };
    // Each postponed offer starts this timer anew, so it fires once per start and stays quiet
    // after the offer has been shown.
    offerRetryTimer.setSingleShot(true);
    offerRetryTimer.setInterval(offerRetryMilliseconds);
    launchHooks.showWhatsNew = [] { QVWhatsNewController::sharedWhatsNewController()->showWhatsNew(); };
    for (QAction *item : menus->helpMenu()->actions())
        connect(item, &QAction::triggered, this, [this, item] { helpMenuItem(item); });
    // About sits in another menu and is found by its tag; if that menu has no such item, nothing
    // is connected.
    if (QAction *about = ZARNMainMenu::itemWithTag(menus->tallomirMenu(), ZARNMainMenu::aboutTag))
        connect(about, &QAction::triggered, this, &ZARNController::showAboutWindow);
}

void ZARNController::showHelp()
{
    QVURLOpener::shared().openURL(QUrl(QStringLiteral(TALLOMIR_SUPPORT_URL)));
}

void ZARNController::showAboutWindow()
{
    QVAboutWindow *about = QVAboutWindow::sharedAboutWindow();
    about->setIcon(QApplication::windowIcon().pixmap(128, 128));
    about->setTitle(QString());
    about->setNameFieldStringValue(QStringLiteral("Tallomir"));
    about->setTagLineFieldStringValue(tr("Your simply powerful\npersonal finance manager."));
    about->show();
}

// Builds the block once, in the order it appears in the menu. The items belong to the controller
// and not to the menu, so they can be taken out and put back. The list must be empty on entry, or
// the block would be doubled and the earlier submenu pointer lost.
void ZARNController::makeDiagnosticMenuItems()
{
    const auto add = [this](const QString &title, int tag) {
        auto *item = new QAction(title, this);
        item->setData(tag);
        connect(item, &QAction::triggered, this, [this, item] { helpMenuItem(item); });
        diagnosticItems.append(item);
        return item;
    };
    const auto separator = [this] {
        auto *item = new QAction(this);
        item->setSeparator(true);
        diagnosticItems.append(item);
    };
    // This separator has to stay first in the list: populateHelpMenu looks for it to tell whether
    // the block is in the menu.
    separator();
    add(tr("Go to Tallomir 2 Folder"), productFolderTag);
    add(tr("Go to System Logs Folder"), systemLogsTag);
    add(tr("Go to Crash Reports Folder"), crashReportsTag);
    add(tr("Collect Recent Log Messages"), collectLogMessagesTag);
    // The submenu lives as long as the controller; a menu takes no object as its owner.
    loggingModeMenu = new QMenu(tr("Logging Mode"));
    loggingModeMenu->setObjectName(QStringLiteral("loggingModeMenu"));
    // The menu is also the connection's context object. Should it be deleted earlier, the
    // connection goes with it and the menu isn't deleted twice.
    connect(this, &QObject::destroyed, loggingModeMenu, [menu = loggingModeMenu] { delete menu; });
    const int mode = int(QVUserDefaults::integerForKey(loggingModeKey));
    // The tag is the mode number itself, as stored under loggingModeKey, so a stored 1 ticks
    // "Some". A number outside 0 to 2 ticks none.
    for (const auto &[title, tag] : {std::pair{tr("None"), 0}, {tr("Some"), 1}, {tr("All"), 2}}) {
        QAction *item = ZARNMainMenu::addItem(loggingModeMenu, title, tag);
        item->setCheckable(true);
        item->setChecked(tag == mode);
        connect(item, &QAction::triggered, this, [this, item] { loggingModeMenuItem(item); });
    }
    QAction *logging = loggingModeMenu->menuAction();
    logging->setData(int(collectLogMessagesTag));
    // A submenu is shown through its menu action, so listing that action lets the submenu be added
    // and removed like the plain items.
    diagnosticItems.append(logging);
    separator();
    add(tr("Set Window Background Color..."), windowBackgroundColorTag);
    // Only made checkable here; the tick itself is set by populateHelpMenu whenever the block is
    // added.
    add(tr("Use Custom Sheets"), useCustomSheetsTag)->setCheckable(true);
    add(tr("Use Custom Pop-up Button Type-Selection Delay"), typeSelectionDelayTag)->setCheckable(true);
    add(tr("Reset Account Preferences"), resetAccountPreferencesTag);
}

// Runs as the Help menu opens and compares what Alt asks for with what the menu holds. Only a
// difference changes anything: Alt with the block absent adds it, no Alt with the block present
// removes it.
void ZARNController::populateHelpMenu(QMenu *menu)
{
    if (diagnosticItems.isEmpty())
        makeDiagnosticMenuItems();
    const bool altHeld = keyboardModifiers().testFlag(Qt::AltModifier);
    const bool shown = menu->actions().contains(diagnosticItems.first());
    if (!altHeld && shown) {
        // removeAction only detaches an action and doesn't delete it, so the same items serve the
        // next time.
        for (QAction *item : diagnosticItems)
            menu->removeAction(item);
    } else if (altHeld && !shown) {
        for (QAction *item : diagnosticItems) {
            menu->addAction(item);
            item->setEnabled(true);
        }
        // The lookup searches the menu and its result is used without a check, so this must follow
        // the loop that adds the items.
        ZARNMainMenu::itemWithTag(menu, useCustomSheetsTag)
            ->setChecked(QVUserDefaults::boolForKey(useCustomSheetsKey));
        ZARNMainMenu::itemWithTag(menu, typeSelectionDelayTag)
            ->setChecked(QVPopUpButton::useCustomTypeSelectionDelay());
        // The mode may have changed since the submenu was built, so its ticks are read afresh.
        const int mode = int(QVUserDefaults::integerForKey(loggingModeKey));
        for (QAction *item : loggingModeMenu->actions())
            item->setChecked(ZARNMainMenu::tagOf(item) == mode);
    }
}

// Serves the fixed Help items and the diagnostic ones alike, choosing by the tag stored in the
// action. A tag without a case does nothing, so a new item needs both its tag and a case here.
void ZARNController::helpMenuItem(QAction *sender)
{
    QVURLOpener &opener = QVURLOpener::shared();
    switch (ZARNMainMenu::tagOf(sender)) {
    case helpTag:
        showHelp();
        break;
    case forumTag:
        opener.openURL(QUrl(QStringLiteral(TALLOMIR_FORUM_URL)));
        break;
    case videoTutorialsTag:
        opener.openURL(QUrl(QStringLiteral(TALLOMIR_VIDEOS_URL)));
        break;
    case emailSupportTag:
        opener.openURL(QUrl(QStringLiteral("mailto:" TALLOMIR_SUPPORT_EMAIL)));
        break;
    case whatsNewTag:
        // The hook is an assignable function and may be empty; calling an empty std::function
        // would throw.
        if (launchHooks.showWhatsNew)
            launchHooks.showWhatsNew();
        break;
    case productFolderTag:
        opener.openURL(QUrl::fromLocalFile(TLMApplicationSupportFolder()));
        break;
    case systemLogsTag:
        opener.openURL(QUrl::fromLocalFile(QStringLiteral("/var/log")));
        break;
    case crashReportsTag: {
        const QString folder = crashReportsFolder();
        const QString item = crashReportItem(
            folder, QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), crashReportPrefix);
        // Revealing a report opens the folder that holds it.
        const QFileInfo info(item);
        opener.openURL(QUrl::fromLocalFile(info.isDir() ? item : info.absolutePath()));
        break;
    }
    case collectLogMessagesTag:
        collectRecentLogMessages();
        break;
    case windowBackgroundColorTag:
        chooseWindowBackgroundColor();
        break;
    case useCustomSheetsTag:
        switchCustomSheets(sender);
        break;
    case resetAccountPreferencesTag:
        resetAccountPreferences();
        break;
    case typeSelectionDelayTag:
        // Stores the opposite of the present setting. The checkable item has already flipped its
        // own tick on the click, so it isn't set here.
        QVUserDefaults::setBool(QVPopUpButton::useCustomTypeSelectionDelayKey,
                                !QVPopUpButton::useCustomTypeSelectionDelay());
        break;
    default:
        break;
    }
}

// No action group keeps these items exclusive, so the loop does it: the chosen mode is ticked and
// the others cleared. It also restores the tick when the current mode is clicked again, which
// would otherwise turn it off.
void ZARNController::loggingModeMenuItem(QAction *sender)
{
    const int mode = ZARNMainMenu::tagOf(sender);
    TLMLogging::setLoggingMode(mode);
    if (QWidget *menu = sender->parentWidget())
        for (QAction *item : menu->actions())
            item->setChecked(ZARNMainMenu::tagOf(item) == mode);
}

QString ZARNController::crashReportItem(const QString &folder, QStringList names, const QString &prefix)
{
    // Sorting puts all names with the prefix side by side, so one run from first to last covers
    // them. With the prefix "core." and the names "zeta", "core.b" and "core.a", first is 0, last
    // is 1 and the path of "core.b" is returned.
    names.sort();
    qsizetype first = 0;
    while (first < names.size() && !names.at(first).startsWith(prefix))
        ++first;
    // No name has the prefix, or the list is empty: the folder itself is the answer, so the caller
    // still has something to open.
    if (first == names.size())
        return folder;
    qsizetype last = first;
    while (last + 1 < names.size() && names.at(last + 1).startsWith(prefix))
        ++last;
    if (last == names.size() - 1 && last > first)
        return folder;
    return QDir(folder).filePath(names.at(last));
}

// Prefers the folder where systemd keeps core dumps and falls back to /var/crash. A folder that
// can't be listed yields no names, and crashReportItem then returns the folder.
QString ZARNController::crashReportsFolder()
{
    const QString coreDumps = QStringLiteral("/var/lib/systemd/coredump");
    return QFileInfo(coreDumps).isDir() ? coreDumps : QStringLiteral("/var/crash");
}

void ZARNController::collectRecentLogMessages()
{
    const QString message = tr(
        "<ol><li>Click the <b>Copy and Open Terminal</b> button below to copy the command we need to your "
        "clipboard and open <b>Terminal</b>.</li><li>Go to the <b>Edit</b> menu at the top of the terminal "
        "window, click the <b>Paste</b> menu item, then press the <b>Return</b> key on your keyboard.  Wait, "
        "usually less than a minute, until your home folder opens with a file named <b>Quorvex.log.gzip</b> "
        "in it.</li></ol>");
    QVAlert *alert = QVAlert::alertWithTitle(
        QString(), tr("To gather your recent log messages"), alertMessageHTML(message),
        QPixmap(QStringLiteral(":/images/alert_icon.png")), {tr("OK"), tr("Copy and Open Terminal")}, this);
    if (!alert)
        return;
    alert->setObjectName(QStringLiteral("collectLogMessagesAlert"));
    // The delegate lives on the stack and must outlast the alert that points to it; the alert is
    // deleted below, before this goes out of scope.
    LogCollectionAlertDelegate delegate;
    alert->setDelegate(&delegate);
    alert->runModal();
    delete alert;
}

void ZARNController::chooseWindowBackgroundColor()
{
    const QString stored = QVUserDefaults::objectForKey(windowBackgroundColorKey).toString();
    // Stays empty when no colour is stored, so the panel can tell "no choice yet" from a real
    // colour.
    std::optional<QColor> initial;
    if (!stored.isEmpty())
        initial = ZARNNSColorAdditions::colorFromCalibratedRGBString(stored);
    auto *panel =
        QVSingleServingColorQuestionAndAnswerPanel::sharedSingleServingColorQuestionAndAnswerPanel();
    const std::optional<QColor> chosen =
        panel->runWithValueLabel(tr("Window Background Color:"), initial, tr("Use Default Background"));
    // No colour from the panel means the default background, which is expressed by the key being
    // absent and not by a stored value.
    if (chosen)
        QVUserDefaults::setObject(windowBackgroundColorKey,
                                  ZARNNSColorAdditions::asCalibratedRGBString(*chosen));
    else
        QVUserDefaults::removeObject(windowBackgroundColorKey);
    // Comes after the setting is written. The loop then has every open ZARNWindow update its
    // background for its present size, so the new colour doesn't wait for a resize.
    ZARNWindowBackground::resetWindowBackgroundImage();
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<ZARNWindow *>(widget))
            window->updateBackgroundColorForSize(window->size());
}

void ZARNController::switchCustomSheets(QAction *sender)
{
    if (anyWindowHasAttachedSheet()) {
        // The click has already flipped the tick, so a refusal must put it back to the stored
        // setting.
        sender->setChecked(QVUserDefaults::boolForKey(useCustomSheetsKey));
        QVPrompt refusal;
        refusal.statement = tr("No sheets can be open when this setting is changed.");
        refusal.message = tr("Close all open sheets and change this setting again.");
        refusal.buttonTitles = {tr("OK")};
        refusal.returnButton = 0;
        QVPromptUser(refusal);
        return;
    }
    // The item shows the setting as it was when the menu opened; a click asks for the other.
    const bool on = !QVUserDefaults::boolForKey(useCustomSheetsKey);
    // Without a shared application object the setting is written straight to the defaults.
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->setUseCustomSheets(on);
    else
        QVUserDefaults::setBool(useCustomSheetsKey, on);
    sender->setChecked(on);
}

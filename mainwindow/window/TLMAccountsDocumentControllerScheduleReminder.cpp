// Scheduled entries that come due: the due list up to the look-ahead date, the count of pending
// occurrences on the schedule button, the reminder timer that opens the reminder sheet when
// occurrences wait and the user is idle, and the day-change check that arms it again at local
// midnight and when the clock or the time zone changes. Each delayed step is one single-shot
// timer, which arming again restarts.
#include "mainwindow/window/TLMAccountsDocumentController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/dates/TLMSharedDateFormatters.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "mainwindow/window/TLMAccountsDocumentWindow.h"
#include "model/accounts/TLMAccount.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVNotificationCenter.h"
#include "register/TLMAccountEntryOutlineViewController.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVDrawer.h"

#include <QAbstractButton>

#include <algorithm>

using namespace QVNSDateAdditions;

namespace {

// The shell posts these when the system clock jumps or the time zone changes.
const QString systemClockDidChange = QStringLiteral("NSSystemClockDidChangeNotification");
const QString systemTimeZoneDidChange = QStringLiteral("NSSystemTimeZoneDidChangeNotification");

// How long the tick waits while saving is held, and while the user is busy.
constexpr int kSavingHeldMilliseconds = 50;
// In milliseconds, as QTimer takes them, while the two constants below are in seconds. A busy tick
// comes back after 10 seconds, the same span the user must have been idle.
constexpr int kUserBusyMilliseconds = 10000;
constexpr double kIdleSeconds = 10;
// A reminder whose time has passed comes this soon.
constexpr int kOverdueSeconds = 15;

// An empty result gives a null image, which the callers pass on to the badge drawing.
QImage namedImage(const QString &name)
{
    return ZARNNSImageAdditions::imageNamed(name).value(0);
}

QString agent(const char *operation)
{
    return TLMLoggingLevel >= 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

} // namespace

// The unit follows the type: 0 days, 1 weeks, 2 months, 4 years. Type 1 with a look-ahead of 2
// adds 14 days. Type 3, an unknown type or missing preferences give today, so only what is due by
// now counts.
int32_t TLMAccountsDocumentController::scheduleLookAheadDate() const
{
    const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const int32_t lookAhead = preferences ? preferences->scheduleLookAhead() : 0;
    const QDateTime now = QVCurrentDate();
    switch (preferences ? preferences->scheduleLookAheadType() : 3) {
    case 0:
        return dateNumber(dateByAddingYears(now, {.days = lookAhead}));
    case 1:
        return dateNumber(dateByAddingYears(now, {.days = 7 * lookAhead}));
    case 2:
        return dateNumber(dateByAddingYears(now, {.months = lookAhead}));
    case 4:
        return dateNumber(dateByAddingYears(now, {.years = lookAhead}));
    default:
        return dateNumber(now);
    }
}

// Builds the due list anew on each call. A current account supplies its own schedules only; in All
// Accounts every account that is authenticated adds its own, and the locked ones stay out. With
// neither, the list is left empty.
void TLMAccountsDocumentController::Schedule_UpdateScheduledEntries()
{
    scheduledEntries.clear();
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const QDateTime limit = dateWithDateNumber(scheduleLookAheadDate());
    const auto addAccount = [&](TLMAccount &account) {
        for (const auto &schedule : account.schedules())
            scheduledEntries.append(schedule->evaluateForDate(limit));
    };
    if (currentAccount_) {
        addAccount(*currentAccount_);
    } else if (showsAllAccounts()) {
        for (const auto &account : document->accounts())
            if (account->authenticated())
                addAccount(*account);
    }
    // dateIsGreaterThan serves as a three-way comparison, below zero meaning earlier. The sort is
    // stable, so entries of the same date stay in the order of their accounts and schedules.
    std::stable_sort(scheduledEntries.begin(), scheduledEntries.end(),
                     [](const auto &a, const auto &b) { return a->dateIsGreaterThan(*b) < 0; });
}

void TLMAccountsDocumentController::Schedule_UpdateScheduledEntriesButtonImages()
{
    auto *button = windowControl<QAbstractButton>("schedule_ScheduledEntries_Button");
    if (!button)
        return;
    // All Accounts has no current account, so the count is 0 and the button gets the plain badge.
    const int32_t count = currentAccount_ ? currentAccount_->numberOfPendingScheduledEntries() : 0;
    const QImage base = namedImage(QStringLiteral("schedulebuttonbase"));
    QString text;
    QImage image;
    if (count > 0) {
        // The badge has room for three characters: 999 is shown as a number, 1000 as "!!!".
        text = count > 999 ? QStringLiteral("!!!") : QString::number(count);
        image = TLMStarburstBadgeImage(base, QImage(), text, QPointF(4, -4));
    } else {
        image = TLMStarburstBadgeImage(base, namedImage(QStringLiteral("scheduledbadge")), QString(),
                                       QPointF(4, -4));
    }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    // The size is taken in device-independent pixels, so an image made for a high-resolution
    // screen is not shown enlarged. A null image leaves the size as it was.
    if (!image.isNull())
        button->setIconSize(image.deviceIndependentSize().toSize());
    button->setProperty(
        "alternateImage",
        TLMLayeredImage(image, namedImage(QStringLiteral("mainbuttonbaseactive")), QColor(), QImage()));
    // What the badge says, for the accessibility bus.
    button->setProperty("badgeText", text);
    button->setAccessibleDescription(text);
}

// Works out the next reminder from the last one and the chosen interval. With a last reminder at
// 9:00 and style 1, next is 9:15: at 9:05 the timer is set to ten minutes, at 9:20 to the 15
// seconds of an overdue one.
void TLMAccountsDocumentController::scheduleScheduleReminderTimer()
{
    // Stopped first, so that each early return below, for "never", an unknown style or no
    // document, leaves no reminder running.
    scheduleReminderTick_.stop();
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return;
    const std::shared_ptr<TLMAccountPreferences> preferences = reminderAccountPreferences();
    if (!preferences)
        return;
    const QString name = currentAccount_ ? currentAccount_->name() : tr("All Accounts");
    const qint64 style = preferences->scheduleReminderIntervalStyle();
    if (style == 100) {
        QVLog(QStringLiteral("Next Schedule Reminder for %@:  Never"), name);
        return;
    }
    const QDateTime last = preferences->scheduleReminderLastReminderDate();
    QDateTime next;
    switch (style) {
    case 0:
        next = dateByAddingYears(last, {.minutes = 5});
        break;
    case 1:
        next = dateByAddingYears(last, {.minutes = 15});
        break;
    case 2:
        next = dateByAddingYears(last, {.minutes = 30});
        break;
    case 3:
        next = dateByAddingYears(last, {.hours = 1});
        break;
    case 10:
        // Going through the day number drops the time of day: a last reminder at 15:20 makes the
        // next one due at the start of the following day, not at 15:20.
        next = dateWithDateNumber(dateNumber(dateByAddingYears(last, {.days = 1})));
        break;
    default:
        return;
    }
    const QDateTime now = QVCurrentDate();
    const QString pattern = TLMShortDateFormatString() + QStringLiteral(" HH:mm:ss");
    if (next > now) {
        // The distance is 64 bits wide but the timer takes an int, so it is capped at about 24.8
        // days. A last reminder date far in the future, after the clock was set back, could
        // otherwise overflow.
        scheduleReminderTick_.start(
            int(std::min<qint64>(now.msecsTo(next), std::numeric_limits<int>::max())));
        QVLog(QStringLiteral("Next Schedule Reminder for %@:  %@"), name,
              descriptionWithFormat(next, pattern));
    } else {
        scheduleReminderTick_.start(kOverdueSeconds * 1000);
        QVLog(QStringLiteral("Next Schedule Reminder for %@:  %@"), name,
              descriptionWithFormat(now.addSecs(kOverdueSeconds), pattern));
    }
}

// Runs when the tick fires. The timer is single-shot, so each branch that has to wait must start
// it again itself, or reminders would stop.
void TLMAccountsDocumentController::scheduleReminderTimer()
{
    TLMAccountsDocument *document = accountsDocument();
    if (document && !document->canSaveOrSync()) {
        scheduleReminderTick_.start(kSavingHeldMilliseconds);
        return;
    }
    ZARNApplication *application = ZARNApplication::sharedApplication();
    // Busy means that the window is missing or hidden, a sheet or modal dialog is up, or the last
    // event came less than ten seconds ago.
    const bool busy = !mainWindow || !mainWindow->isVisible() || windowHasAttachedSheet() ||
                      QApplication::activeModalWidget() ||
                      (application &&
                       QVTimeIntervalSinceReferenceDate() - application->lastEventTimestamp() < kIdleSeconds);
    if (busy) {
        scheduleReminderTick_.start(kUserBusyMilliseconds);
        return;
    }
    scheduleReminderTick_.stop();
    if (!document)
        return;
    bool pending = false;
    if (currentAccount_) {
        pending = currentAccount_->hasPendingScheduledEntries();
    } else if (showsAllAccounts()) {
        const auto &accounts = document->accounts();
        pending = std::any_of(accounts.begin(), accounts.end(), [](const auto &account) {
            return account->authenticated() && account->hasPendingScheduledEntries();
        });
    }
    if (!pending) {
        const TLMPreferences *preferences = TLMPreferences::sharedPreferences();
        // The preference is in seconds; without preferences it is 900, so the next look comes in
        // 15 minutes.
        scheduleReminderTick_.start(1000 * (preferences ? preferences->scheduleReminderInterval() : 900));
        return;
    }
    // The hold is taken before the sheet opens and is not released in this method.
    document->setCanSaveOrSync(false, agent("scheduleReminderTimer"));
    ScheduleReminderSheet_Open();
}

void TLMAccountsDocumentController::systemTimeChange()
{
    const int32_t today = dateNumber(QVCurrentDate());
    // The reminder and the badge are renewed only when the day differs from the last one seen. A
    // clock change within the same day just sets the midnight timer again.
    if (today != lastSystemTimeChangeDate) {
        lastSystemTimeChangeDate = today;
        if (accountsDrawer_ && accountsDrawer_->state() != QVDrawer::closed &&
            accountsDrawer_->state() != QVDrawer::closing)
            AccountsList_Redraw();
        if (accountModeControl_ && accountModeControl_->parentWidget() &&
            accountModeControl_->selectedSegmentTag() == 2)
            Schedule_UpdateScheduledEntriesButtonImages();
        scheduleScheduleReminderTimer();
    }
    // The clock is read again here, so time spent redrawing above is not added to the delay.
    const QDateTime now = QVCurrentDate();
    const QDateTime midnight = dateWithDateNumber(dateNumber(dateByAddingYears(now, {.days = 1})));
    // At 23:00 this gives 3,600,000 ms. The lower bound of one second keeps the timer from firing
    // in a tight loop around midnight; the upper bound of two days, 172,800,000 ms, fits an int.
    systemTimeChangeTimer.start(int(std::clamp<qint64>(now.msecsTo(midnight), 1000, 2 * 86400 * 1000)));
}

// Meant to run once per controller: each further call would connect the timer, the button and the
// observers again, and one tick would then be handled twice.
void TLMAccountsDocumentController::ScheduleReminderSheet_SetUpList()
{
    scheduleReminder_ = TLMScheduleReminderServices::makeScheduleReminderSheet(*this);
    scheduleReminderTick_.setSingleShot(true);
    connect(&scheduleReminderTick_, &QTimer::timeout, this, [this] { scheduleReminderTimer(); });
    if (auto *button = windowControl<QAbstractButton>("schedule_ScheduledEntries_Button"))
        connect(button, &QAbstractButton::clicked, this, [this] { Schedule_ScheduledEntries(); });
    QVNotificationCenter &center = QVNotificationCenter::defaultCenter();
    for (const QString &name : {systemClockDidChange, systemTimeZoneDidChange})
        notificationObservations.append(center.addObserver(
            name, nullptr, [this](const QVNotification &) { systemTimeChange(); }, this));
}

// Stops both timers but does not disable them: scheduleScheduleReminderTimer and systemTimeChange
// start them again when called.
void TLMAccountsDocumentController::stopScheduleReminders()
{
    scheduleReminderTick_.stop();
    systemTimeChangeTimer.stop();
}

void TLMAccountsDocumentController::ScheduleReminderSheet_Open()
{
    if (!scheduleReminder_ || scheduleReminder_->isOpen())
        return;
    stopSpeakingEntries();
    scheduleReminder_->ScheduleReminderSheet_Open();
}

void TLMAccountsDocumentController::Schedule_ScheduledEntries()
{
    TLMAccountsDocument *document = accountsDocument();
    // The sheet is checked here as well as in ScheduleReminderSheet_Open, because the hold on
    // saving below must not be taken when no sheet will open.
    if (!document || !scheduleReminder_ || scheduleReminder_->isOpen() || windowHasAttachedSheet())
        return;
    document->setCanSaveOrSync(false, agent("Schedule_ScheduledEntries"));
    ScheduleReminderSheet_Open();
}

ZARNWindow *TLMAccountsDocumentController::reminderWindow() const
{
    return mainWindow;
}

// Evaluates the schedules afresh on each call, so entries just committed or a changed look-ahead
// are taken into account. It also replaces scheduledEntries as a side effect.
QList<std::shared_ptr<TLMAccountEntry>> TLMAccountsDocumentController::reminderDueEntries()
{
    Schedule_UpdateScheduledEntries();
    return scheduledEntries;
}

std::shared_ptr<TLMAccountPreferences> TLMAccountsDocumentController::reminderAccountPreferences()
{
    TLMAccountsDocument *document = accountsDocument();
    if (!document)
        return nullptr;
    // Without a current account the preferences are looked up under the id 0, 0, so All Accounts
    // has a reminder interval and last reminder date of its own.
    return document->accountPreferencesForAccountWithIdee(currentAccount_ ? currentAccount_->idee()
                                                                          : QVUIIDMake(0, 0));
}

// The next reminder is worked out from the last reminder date in the preferences, so a new date
// must be in them before this is called.
void TLMAccountsDocumentController::reminderDidClose()
{
    accountPreferencesChanged = true;
    scheduleScheduleReminderTimer();
}

// The accounts passed in are not used: what gets refreshed depends on what the window shows.
void TLMAccountsDocumentController::reminderDidCommit(const QList<TLMAccount *> &)
{
    // The register on screen takes the new entries as they are; what the quick filters and
    // search do after entries change is theirs.
    reconcileCommandDidChangeEntries(false);
    if (showsAllAccounts()) {
        allAccounts_Entries_Enter();
        allAccounts_AccountBalance_Field_Update();
    }
    // The balances are updated only while the reconcile tab is showing, the statement information
    // whenever the pane exists.
    if (reconcileTabShowing())
        Reconcile_UpdateBalances();
    if (reconcilePane_)
        reconcilePane_->reconcile_Statement_Info_Update();
    // The schedule tab, its badge among it.
    Schedule_SyncInterface();
}

qint64 TLMAccountsDocumentController::runReminderAlert(QVAlert &alert)
{
    // The reminder sheet is on the window already: the question runs modal over it.
    return alert.runModal();
}

// The schedule sheets' repeat, end and weekend controls: the repeat code, interval and custom rule
// go into the copy at once; the custom rule of each unit is kept in the working dictionary so that
// switching units does not lose it. Also the two questions OK asks before it stores.
#include "schedules/TLMScheduleSheet.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMCustomSchedulePanel.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "widgets/buttons/QVChiseledTextButton.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace {

// The runner sits in a function-local static, so one runner serves every sheet. It is returned by
// reference because setAlertRunner assigns through it; until that happens it is empty, and
// runAlert then lets the window show the alert.
TLMScheduleSheet::AlertRunner &alertRunner()
{
    static TLMScheduleSheet::AlertRunner runner;
    return runner;
}

// The sub-dictionary of the working dictionary that keeps a custom code's rule.
QString customKey(int32_t code)
{
    switch (code) {
    case TLMAccountSchedule::EveryNWeeks:
        return QStringLiteral("customWeeksSchedule");
    case TLMAccountSchedule::EveryNMonths:
        return QStringLiteral("customMonthsSchedule");
    case TLMAccountSchedule::EveryNYears:
        return QStringLiteral("customYearsSchedule");
    case TLMAccountSchedule::EveryNQuarters:
        return QStringLiteral("customQuartersSchedule");
    default:
        return QString();
    }
}

// The interval typed; below 1 counts as 1.
int32_t intervalOf(const QLineEdit *field)
{
    // toInt gives 0 for empty or unreadable text, so "", "abc" and "-3" all become 1, while "6"
    // stays 6.
    return std::max(1, field->text().toInt());
}

QPixmap alertIcon()
{
    return QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                  .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
}

// The repeat code is the item's data, not its position, so the items can be reordered without
// changing what is stored.
int32_t tagOf(const QVPopUpButton *popUp)
{
    return popUp->currentData().toInt();
}

} // namespace

// The runner replaces the window's own alert display for all sheets at once; passing an empty one
// brings the window's display back.
void TLMScheduleSheet::setAlertRunner(AlertRunner runner)
{
    alertRunner() = std::move(runner);
}

// The answer is the index of the button in the list given to the alert. Both questions below
// depend on this: 0 is the first button, 1 the second.
qint64 TLMScheduleSheet::runAlert(QVAlert &alert)
{
    if (alertRunner())
        return alertRunner()(alert);
    return window.runScheduleSheetAlert(alert);
}

// The code goes into the copy before the syncs run, because they read the copy and not the
// controls. The typed interval stays in its disabled field and is picked up again by the custom
// button.
void TLMScheduleSheet::RepeatInterval_Preset_Button()
{
    if (TLMAccountSchedule *edited = schedule())
        edited->setRepeatIntervalType(tagOf(presetPopUp));
    presetPopUp->setEnabled(true);
    customPopUp->setEnabled(false);
    customField->setEnabled(false);
    syncScheduleDescriptionField();
    syncScheduleCustomizeButton();
    syncScheduleAlternateDayStyleUI();
}

void TLMScheduleSheet::RepeatInterval_Custom_Button()
{
    if (TLMAccountSchedule *edited = schedule()) {
        edited->setRepeatIntervalType(tagOf(customPopUp));
        edited->setRepeatInterval(intervalOf(customField));
    }
    presetPopUp->setEnabled(false);
    customPopUp->setEnabled(true);
    customField->setEnabled(true);
    syncScheduleDescriptionField();
    syncScheduleCustomizeButton();
    syncScheduleAlternateDayStyleUI();
}

void TLMScheduleSheet::RepeatInterval_Preset_PopUp()
{
    if (TLMAccountSchedule *edited = schedule())
        edited->setRepeatIntervalType(tagOf(presetPopUp));
    syncScheduleCustomizeButton();
    syncScheduleAlternateDayStyleUI();
}

// The order matters. The new unit's code must be in the copy first, because the dictionary sync
// picks the rule by that code; the button states and the description are then worked out from the
// loaded rule. The rule of the unit being left is not saved here: it went into the dictionary when
// its panel was accepted.
void TLMScheduleSheet::RepeatInterval_Custom_PopUp()
{
    if (TLMAccountSchedule *edited = schedule()) {
        edited->setRepeatIntervalType(tagOf(customPopUp));
        edited->setRepeatInterval(intervalOf(customField));
    }
    syncEditScheduleDictionaryToCustomSchedule();
    syncScheduleAlternateDayStyleUI();
    syncScheduleCustomizeButton();
    syncScheduleDescriptionField();
}

void TLMScheduleSheet::RepeatInterval_Custom_Field()
{
    // While a preset is chosen, a typed number must not reach the copy, so the custom button is
    // checked first.
    if (TLMAccountSchedule *edited = schedule(); edited && customButton->isChecked())
        edited->setRepeatInterval(intervalOf(customField));
    syncScheduleDescriptionField();
}

// Only the fields are enabled here; the end of the repeat goes into the copy when OK saves the
// values. A code that is neither of these two, such as Forever, disables both fields.
void TLMScheduleSheet::RepeatUntil_Button(int code)
{
    countField->setEnabled(code == TLMAccountSchedule::NumberOfTimes);
    endDatePicker->setEnabled(code == TLMAccountSchedule::UntilDate);
}

void TLMScheduleSheet::AlternateDayStyle_Button()
{
    weekendPopUp->setEnabled(weekendButton->isChecked());
}

// Copy to dictionary. The copy's current repeat code chooses the sub-dictionary, so call this
// while the copy still has the unit whose rule is to be kept.
void TLMScheduleSheet::syncCustomScheduleToEditScheduleDictionary()
{
    const TLMAccountSchedule *edited = schedule();
    const QString key = edited ? customKey(edited->repeatIntervalType()) : QString();
    if (key.isEmpty() || !dictionary)
        return;
    // Starting from the stored rule, not an empty one, keeps the entries of the form not in use:
    // days chosen under "eachDay" survive while the rule uses ordinal weekdays.
    QVariantMap rule = dictionary->value(key).toMap();
    const int32_t form = edited->customIntervalType();
    const int32_t qualifier = edited->customIntervalQualifier();
    const int32_t data = edited->customIntervalData();
    switch (edited->repeatIntervalType()) {
    case TLMAccountSchedule::EveryNWeeks:
        rule.insert(QStringLiteral("onDays"), data);
        break;
    case TLMAccountSchedule::EveryNQuarters:
        rule.insert(QStringLiteral("onDaysQualifier"), qualifier);
        rule.insert(QStringLiteral("onDays"), data);
        break;
    default: {
        // Months and years: the form, the ordinals (years keep their months above them), and the
        // days of the form chosen.
        const bool years = edited->repeatIntervalType() == TLMAccountSchedule::EveryNYears;
        // One number holds both parts for years: twelve bits of months from bit 16 up, the
        // ordinals in the low 16 bits. A qualifier of 0x00050003 gives inMonths 5 and
        // onDaysQualifier 3.
        if (years)
            rule.insert(QStringLiteral("inMonths"), (uint32_t(qualifier) >> 16) & 0xfff);
        rule.insert(QStringLiteral("intervalType"), form);
        rule.insert(QStringLiteral("onDaysQualifier"), qualifier & 0xffff);
        // The copy has a single data field for both forms, so the form decides which entry it
        // belongs to. With any other form neither entry is touched.
        if (form == TLMAccountSchedule::DaysOfMonth)
            rule.insert(QStringLiteral("eachDay"), data);
        else if (form == TLMAccountSchedule::OrdinalWeekdays)
            rule.insert(QStringLiteral("onDays"), data);
        break;
    }
    }
    // The rule taken out above is a value copy, so the changes reach the dictionary only through
    // this insert.
    dictionary->insert(key, rule);
}

// Dictionary to copy, the reverse of the method above and again chosen by the copy's repeat code.
// An entry that is missing reads as 0, so a unit that was never customized loads zeros.
void TLMScheduleSheet::syncEditScheduleDictionaryToCustomSchedule()
{
    TLMAccountSchedule *edited = schedule();
    const QString key = edited ? customKey(edited->repeatIntervalType()) : QString();
    if (key.isEmpty() || !dictionary)
        return;
    const QVariantMap rule = dictionary->value(key).toMap();
    const auto value = [&rule](const char *name) { return rule.value(QLatin1String(name)).toInt(); };
    switch (edited->repeatIntervalType()) {
    case TLMAccountSchedule::EveryNWeeks:
        edited->setCustomIntervalData(value("onDays"));
        break;
    case TLMAccountSchedule::EveryNQuarters:
        edited->setCustomIntervalQualifier(value("onDaysQualifier"));
        edited->setCustomIntervalData(value("onDays"));
        break;
    default: {
        const bool years = edited->repeatIntervalType() == TLMAccountSchedule::EveryNYears;
        const int32_t form = value("intervalType");
        edited->setCustomIntervalType(form);
        // Packs what the other direction unpacks: inMonths 5 and onDaysQualifier 3 give
        // 0x00050003. The masks keep each part in its own bits, so a large ordinal value cannot
        // spill into the months. For months the upper half stays 0.
        const uint32_t months = years ? (uint32_t(value("inMonths")) & 0xfff) << 16 : 0;
        edited->setCustomIntervalQualifier(int32_t(months | (uint32_t(value("onDaysQualifier")) & 0xffff)));
        if (form == TLMAccountSchedule::DaysOfMonth)
            edited->setCustomIntervalData(value("eachDay"));
        else if (form == TLMAccountSchedule::OrdinalWeekdays)
            edited->setCustomIntervalData(value("onDays"));
        break;
    }
    }
}

// Depends on the repeat code in the copy, so call it after the code changes. The check mark itself
// is left as it is when the button is disabled; saving tests canUseAlternateDays again and then
// stores NoAlternateDay.
void TLMScheduleSheet::syncScheduleAlternateDayStyleUI()
{
    const TLMAccountSchedule *edited = schedule();
    const bool can = edited && edited->canUseAlternateDays();
    weekendButton->setEnabled(can);
    weekendPopUp->setEnabled(can && weekendButton->isChecked());
}

void TLMScheduleSheet::syncScheduleCustomizeButton()
{
    const TLMAccountSchedule *edited = schedule();
    customizeButton->setEnabled(edited && edited->canBeCustomized());
}

void TLMScheduleSheet::syncScheduleDescriptionField()
{
    const TLMAccountSchedule *edited = schedule();
    const QString text = edited ? edited->customScheduleDescription() : QString();
    descriptionField->setText(text);
    descriptionField->setToolTip(text);
    if (!descriptionField->window())
        return;
    // An empty description shrinks the field to 4 pixels instead of hiding it.
    const int target = text.isEmpty() ? 4 : descriptionField->heightForWidth(descriptionField->width());
    // The difference must be taken before the height is fixed, since height() may be the new one
    // afterwards. A field 4 high whose text needs 34 gives 30, and a visible sheet grows by that
    // much.
    const int delta = std::max(4, target) - descriptionField->height();
    descriptionField->setFixedHeight(std::max(4, target));
    // The sheet grows or shrinks downward: its top edge stays where it is.
    if (delta != 0 && isVisible())
        resize(width(), height() + delta);
}

// Folds the description back to its empty height and takes the same amount off a visible sheet: a
// field 34 high gives -30. The text is not cleared.
void TLMScheduleSheet::resetScheduleView()
{
    const int delta = 4 - descriptionField->height();
    descriptionField->setFixedHeight(4);
    if (delta != 0 && isVisible())
        resize(width(), height() + delta);
}

// Lets the user edit the custom rule in the panel of its unit. The rule travels from the copy to
// the dictionary, into the panel, and after acceptance back through the dictionary into the copy.
void TLMScheduleSheet::CustomSchedule_Button()
{
    // Brings the dictionary up to date first, because the panel is filled from it and not from the
    // copy.
    syncCustomScheduleToEditScheduleDictionary();
    const TLMAccountSchedule *edited = schedule();
    const QString key = edited ? customKey(edited->repeatIntervalType()) : QString();
    TLMCustomSchedulePanel *panel = nullptr;
    if (edited) {
        switch (edited->repeatIntervalType()) {
        case TLMAccountSchedule::EveryNWeeks:
            panel = TLMCustomWeekScheduleController::sharedCustomWeekScheduleController();
            break;
        case TLMAccountSchedule::EveryNMonths:
            panel = TLMCustomMonthScheduleController::sharedCustomMonthScheduleController();
            break;
        case TLMAccountSchedule::EveryNYears:
            panel = TLMCustomYearScheduleController::sharedCustomYearScheduleController();
            break;
        case TLMAccountSchedule::EveryNQuarters:
            panel = TLMCustomQuarterScheduleController::sharedCustomQuarterScheduleController();
            break;
        default:
            break;
        }
    }
    // A panel is set only for the four codes that also have a key, so here the copy exists and the
    // key is not empty.
    if (panel && dictionary) {
        QVariantMap rule = dictionary->value(key).toMap();
        const auto value = [&rule](const char *name) { return rule.value(QLatin1String(name)).toInt(); };
        // The panels are shared, so every value is set before each run, with 0 for entries this
        // unit does not have; otherwise the values of an earlier run could show.
        panel->setInMonths(value("inMonths"));
        panel->setIntervalType(value("intervalType"));
        panel->setOnDaysQualifier(value("onDaysQualifier"));
        panel->setEachDay(value("eachDay"));
        panel->setOnDays(value("onDays"));
        const QPoint corner = customizeButton->mapToGlobal(QPoint(0, customizeButton->height()));
        // Any result other than 1 leaves the dictionary and the copy as they were.
        if (panel->runAtPoint(corner) == 1) {
            // Only the fields of the panel's own unit are kept.
            const auto keep = [&rule](const char *name, int32_t v) { rule.insert(QLatin1String(name), v); };
            switch (edited->repeatIntervalType()) {
            case TLMAccountSchedule::EveryNWeeks:
                keep("onDays", panel->onDays());
                break;
            case TLMAccountSchedule::EveryNQuarters:
                keep("onDaysQualifier", panel->onDaysQualifier());
                keep("onDays", panel->onDays());
                break;
            // Years keep the same fields as months plus the months themselves, hence the fall
            // through.
            case TLMAccountSchedule::EveryNYears:
                keep("inMonths", panel->inMonths());
                [[fallthrough]];
            default:
                keep("intervalType", panel->intervalType());
                keep("onDaysQualifier", panel->onDaysQualifier());
                keep("eachDay", panel->eachDay());
                keep("onDays", panel->onDays());
                break;
            }
            dictionary->insert(key, rule);
            syncEditScheduleDictionaryToCustomSchedule();
            // The copy now holds the packed rule, so reading it back leaves the dictionary with
            // the masked values that the copy really has.
            syncCustomScheduleToEditScheduleDictionary();
        }
    }
    syncScheduleAlternateDayStyleUI();
    syncScheduleDescriptionField();
}

// Returns true when OK may go on, the opposite sense of the question below. The copy must already
// have the date from the picker. It asks only if a stored schedule has committed entries and the
// date was changed to one before today; today itself passes without a question.
bool TLMScheduleSheet::alertIfSchedulePastEntryDatesWillChange()
{
    const TLMAccountSchedule *edited = schedule();
    const TLMAccountSchedule *stored = state.editedSchedule;
    if (!edited || !stored || stored->committedEntries().isEmpty() || edited->date() == stored->date() ||
        edited->date() >= QVNSDateAdditions::dateNumber(QVCurrentDate()))
        return true;
    const QString message =
        tr("Changing the <strong>Start Date</strong> to a date in the past may also create new, unwanted "
           "Scheduled "
           "Entries in the past.  If you need to change the day this Schedule falls on, click the <strong>Go "
           "Back</strong> button, then change the <strong>Start Date</strong> to the <em>next</em> date in "
           "the future "
           "you'd like a Scheduled Entry to appear.");
    const std::unique_ptr<QVAlert> alert(QVAlert::alertWithTitle(
        QString(), tr("Are you sure you want to change this Schedule's Start Date to a date in the past?"),
        QVAlert::attributedStringWithMessage(message), QPixmap(), {tr("Continue"), tr("Go Back")}));
    if (!alert)
        return true;
    if (QVAlertButton *goOn = alert->buttonAtIndex(0))
        goOn->countdownForSeconds(5);
    if (QVAlertButton *back = alert->buttonAtIndex(1))
        back->setShortcut(QKeySequence(Qt::Key_Escape));
    // Only Continue, button 0, goes on; every other answer keeps the sheet open.
    return runAlert(*alert) == 0;
}

// Returns true when OK must stop. It reads the repeat code and custom rule from the copy, which
// the controls keep current, but the day from the date picker.
bool TLMScheduleSheet::alertIfScheduleMayNotRepeatAsExpected()
{
    TLMPreferences *preferences = TLMPreferences::sharedPreferences();
    const TLMAccountSchedule *edited = schedule();
    if (!edited || preferences->dontShowScheduleMayNotRepeatAsExpected())
        return false;
    QString message;
    const int day = datePicker->dateValue().date().day();
    // Every month has a 28th, so only 29 to 31 can be skipped. The custom rule is tested the same
    // way through its day bits: day 1 is bit 0, so the mask 0x7 << 28 covers bits 28 to 30, the
    // 29th to the 31st. Rules of another form are not asked about.
    if (edited->repeatIntervalType() == TLMAccountSchedule::Monthly && day >= 29)
        message =
            tr("Even though this Schedule falls on one of the last days of the month and it's set to repeat "
               "on a monthly basis, Entries won't be created in months that don't have the same day of the "
               "month.  For example, a Schedule for the 31st can't create Entries in months that only have "
               "30 days.  To be sure Entries are created on the last day of each month, click the Cancel "
               "button and set the Schedule's Repeat option to Last Day Of Each Month instead of Monthly.");
    else if (edited->repeatIntervalType() == TLMAccountSchedule::EveryNMonths &&
             edited->customIntervalType() == TLMAccountSchedule::DaysOfMonth &&
             (uint32_t(edited->customIntervalData()) & (0x7u << 28)) != 0)
        message =
            tr("Even though this Schedule is set to repeat on a monthly basis, Entries won't be created in "
               "months that don't have the same day or days near the end of the month.  For example, a "
               "Schedule for the 31st can't create Entries in months that only have 30 days.  To be sure "
               "Entries are created on the last day of each month, click the Cancel button, then click the "
               "Schedule's Customize\u2026 button and set the On The option to Last and Day instead of "
               "specific days of the month.");
    else
        return false;
    const std::unique_ptr<QVAlert> alert(
        QVAlert::alertWithTitle(QString(), tr("This Schedule may not repeat the way you expect."), message,
                                alertIcon(), {tr("OK"), tr("Cancel")}));
    if (!alert)
        return false;
    if (QVAlertButton *cancel = alert->buttonAtIndex(1))
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    auto *dontShow =
        new QVChiseledTextButton(QVChiseledTextButton::Kind::checkBox, tr("Don't show this again"));
    dontShow->setObjectName(QStringLiteral("scheduleMayNotRepeat_DontShow_Button"));
    dontShow->setAccessibleName(tr("Don't show this again"));
    if (ZARNWindow *alertWindow = alert->window()) {
        // The window becomes the owner of the checkbox and deletes it. Changing the parent also
        // hides a widget, which is why show() follows.
        dontShow->setParent(alertWindow);
        dontShow->adjustSize();
        const int x = alert->statementField() ? alert->statementField()->x() : 20;
        // The height is final only after adjustSize. In a window 200 high, a box 18 high goes to y
        // 161, leaving 21 below it.
        dontShow->move(x, alertWindow->height() - 21 - dontShow->height());
        dontShow->show();
    }
    const qint64 answer = runAlert(*alert);
    // Read while the alert still exists, and stored whichever button was pressed, so Cancel with
    // the box checked also ends the question for later.
    preferences->setDontShowScheduleMayNotRepeatAsExpected(dontShow->isChecked());
    return answer == 1;
}

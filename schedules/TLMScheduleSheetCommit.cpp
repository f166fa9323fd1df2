// OK on the schedule sheets: the questions first, then the sheet's values go into the copy, and
// the copy with the categories it makes is written inside one write guard. A failed write rolls
// the database back, takes the new categories out of the tree again, shows the errors and leaves
// the sheet open with what the user typed; the stored schedule and the account's list are not
// touched until the copy reached the database.
#include "schedules/TLMScheduleSheet.h"

#include "entries/TLMEntryFieldServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/rows/TLMEntryWriteGuard.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/text/QVTextView.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>

bool TLMScheduleSheet::OK()
{
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    TLMAccountSchedule *edited = schedule();
    if (!document || !edited)
        return false;
    // The fields end their editing, the payee filling no category; an amount that is not wholly an
    // amount is refused with the field and why, never stored as 0.
    autofillDisabled = true;
    const auto fillAgain = qScopeGuard([this] { autofillDisabled = !isOpen(); });
    setFocus(Qt::OtherFocusReason);
    if (!TLMEntryFieldReading::readAmountOrRefuse(amountField, amountFormatter.get()))
        return false;
    if (!exchangedField->isHidden() && !accountView->isHidden() &&
        !TLMEntryFieldReading::readAmountOrRefuse(exchangedField, exchangedFormatter.get()))
        return false;
    if (selectedTab() == mainTab && !MainTab_CanExit())
        return false;
    if (selectedTab() == splitTab && !SplitTab_CanExit())
        return false;
    edited->setDate(QVNSDateAdditions::dateNumber(datePicker->dateValue()));
    if (!alertIfSchedulePastEntryDatesWillChange()) {
        datePicker->datePicker()->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (alertIfScheduleMayNotRepeatAsExpected())
        return false;
    document->cancelSaveOrSync();
    const bool stored = [&] {
        TLMEntryWriteGuard guard(*document, this);
        return guard.finish(guard.isOpen() && SaveValuesToEditSchedule(guard));
    }();
    if (!stored)
        return false; // the sheet stays as the user left it, saving still held back
    edited->recacheNextEntryDate();
    const std::shared_ptr<TLMAccountSchedule> saved = state.editSchedule;
    TLMAccountSchedule *replaced = state.editedSchedule;
    Close();
    state.editSchedule.reset();
    state.editedSchedule = nullptr;
    window.scheduleSheetDidStore(saved, replaced);
    document->updateLastModifiedDate();
    document->setCanSaveOrSync(true, agent("OK"));
    return true;
}

bool TLMScheduleSheet::SaveValuesToEditSchedule(TLMEntryWriteGuard &guard)
{
    TLMAccountsDocument *document = window.scheduleSheetDocument();
    TLMAccountSchedule &edited = *schedule();
    TLMAccount *account = edited.account();
    guard.recordCategories();

    edited.setDate(QVNSDateAdditions::dateNumber(datePicker->dateValue()));
    const int typeIndex = typeButton->currentIndex();
    const qsizetype kindTypes =
        account ? (isDebit() ? account->debitTypes().size() : account->depositTypes().size()) : 0;
    if (typeIndex >= 0 && typeIndex < kindTypes && typeIndex < typeItems.size())
        edited.setType(typeItems[typeIndex].type);
    else if (typeIndex >= 0 && typeIndex == typeButton->count() - 1)
        edited.setType(QVUIIDNull());
    if (!isDebit())
        edited.setIsCheck(false);
    // A debit is typed positive and stored negative.
    const double sign = isDebit() ? -1.0 : 1.0;
    edited.setAmount(sign * TLMEntryFieldReading::readAmount(amountField, amountFormatter.get()).value_or(0));
    edited.setDescription(descriptionBox->text());
    edited.setToFrom(payeeBox->text());
    const std::optional<QVUIID> category =
        TLMEntryFieldReading::categoryForFullName(document, categoryBox->text().trimmed());
    if (!category)
        return false;
    edited.setCategory(*category);
    edited.setCleared(clearedButton->isChecked());
    edited.setTaxDeductible(taxDeductibleButton->isChecked());
    edited.setNotes(notesText->toPlainText());
    if (!saveSplit(edited))
        return false;
    saveTransfer(edited, edited.amount());

    if (presetButton->isChecked()) {
        edited.setRepeatIntervalType(presetPopUp->currentData().toInt());
    } else if (customButton->isChecked()) {
        edited.setRepeatIntervalType(customPopUp->currentData().toInt());
        // An interval below 1 would give no dates at all.
        edited.setRepeatInterval(std::max(1, customField->text().toInt()));
    }
    if (foreverButton->isChecked()) {
        edited.setRepeatUntilType(TLMAccountSchedule::Forever);
    } else if (countButton->isChecked()) {
        edited.setRepeatUntilType(TLMAccountSchedule::NumberOfTimes);
        edited.setRepeatUntil(std::max(1, countField->text().toInt()));
    } else if (dateButton->isChecked()) {
        edited.setRepeatUntilType(TLMAccountSchedule::UntilDate);
        edited.setRepeatUntil(QVNSDateAdditions::dateNumber(endDatePicker->dateValue()));
    }
    edited.setAlternateDayStyle(weekendButton->isChecked() && edited.canUseAlternateDays()
                                    ? weekendPopUp->currentData().toInt()
                                    : int(TLMAccountSchedule::NoAlternateDay));
    std::ignore = document->recacheAllCategories(); // best effort: the caches follow the new names
    edited.setModifiedDates(QVTimeIntervalSinceReferenceDate());
    return edited.writeToSQLite3(document->database());
}

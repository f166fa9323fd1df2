// The schedule sheets' controls, their filling from the copy, the tabs, Open, Close and Cancel.
#include "schedules/TLMScheduleSheet.h"

#include "entries/TLMEntryFieldServices.h"
#include "entries/TLMEntryTransferServices.h"
#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/preferences/TLMPreferences.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "schedules/TLMScheduleSheetWindowServices.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/text/QVTextView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/windows/ZARNTabView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Repeat codes offered by the two pop-ups, with their titles.
const std::pair<int, const char *> presetRules[] = {
    {TLMAccountSchedule::Daily, "Daily"},
    {TLMAccountSchedule::Weekly, "Weekly"},
    {TLMAccountSchedule::Biweekly, "Every Two Weeks"},
    {TLMAccountSchedule::Monthly, "Monthly"},
    {TLMAccountSchedule::Yearly, "Yearly"},
    {TLMAccountSchedule::LastDayOfMonth, "Last Day Of Each Month"},
    {TLMAccountSchedule::Quarterly, "Quarterly"},
    {TLMAccountSchedule::LastDayOfQuarter, "Last Day Of Each Quarter"},
};
// populateRepeatControls looks a code up here only after presetRules has missed it, so a code
// listed in both would always open as a preset. A code in neither list leaves both radio buttons
// off and their controls disabled.
const std::pair<int, const char *> customRules[] = {
    {TLMAccountSchedule::EveryNDays, "Days"},         {TLMAccountSchedule::EveryNWeeks, "Weeks"},
    {TLMAccountSchedule::EveryNMonths, "Months"},     {TLMAccountSchedule::EveryNYears, "Years"},
    {TLMAccountSchedule::EveryNQuarters, "Quarters"},
};

// In the order of the constructor's views array and of the indexes selectTab and selectedTab use;
// a change of order has to be made in all of them. The constructor puts the kind's own identifier
// in the place of the first.
const char *const tabIdentifiers[] = {"main", "split", "notes", "schedule"};

// An exclusive QButtonGroup does not let its checked button be unchecked, so exclusiveness is
// lifted while all are cleared and put back afterwards. Without that the choice of the schedule
// shown before would stay on.
void unselectAll(QButtonGroup *group)
{
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}

} // namespace

// Builds a control's object name from the kind, so the twin sheets never share one: "OK_Button"
// becomes "schedule_DebitSheet_OK_Button" or "schedule_DepositSheet_OK_Button".
QString TLMScheduleSheet::name(const char *suffix) const
{
    return (isDebit() ? QStringLiteral("schedule_DebitSheet_") : QStringLiteral("schedule_DepositSheet_")) +
           QLatin1String(suffix);
}

// The copy belongs to the edit state and this is only a borrowed pointer, null once Cancel has
// reset the state. Ask for it each time instead of keeping it.
TLMAccountSchedule *TLMScheduleSheet::schedule() const
{
    return state.editSchedule.get();
}

// Builds each page, puts them in the tab view and connects the controls last. The window and the
// edit state are kept by reference and must outlive the sheet. No schedule is read here; Populate
// does that.
TLMScheduleSheet::TLMScheduleSheet(Kind kind, TLMScheduleSheetWindowServices &sheetWindow,
                                   TLMScheduleEditState &editState, QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), sheetKind(kind), window(sheetWindow), state(editState)
{
    // name("") ends in an underscore, which is cut off: the debit sheet itself is called
    // "schedule_DebitSheet".
    setObjectName(name("").chopped(1));
    setWindowTitle(isDebit() ? tr("Debit") : tr("Deposit"));
    auto *layout = new QVBoxLayout(this);
    modeControl = new QVSegmentedControl(this);
    modeControl->setObjectName(name("Mode_Control"));
    modeControl->setAccessibleName(tr("Sheet Section"));
    // Segments carry tags, not positions: Schedule is the fourth segment but has tag 5, so
    // selectTab and selectedTab translate between tag and tab index.
    modeControl->addSegment(isDebit() ? tr("Debit") : tr("Deposit"), mainTab);
    modeControl->addSegment(tr("Split"), splitTab);
    modeControl->addSegment(tr("Notes"), notesTab);
    modeControl->addSegment(tr("Schedule"), scheduleTab);
    layout->addWidget(modeControl, 0, Qt::AlignHCenter);

    tabView = new ZARNTabView(this);
    tabView->setObjectName(name("TabView"));
    tabView->setShowsTabBar(false);
    // The four pages start without a parent. Whichever still have none at the end are deleted by
    // the destructor.
    mainView = new QWidget;
    mainView->setObjectName(name(isDebit() ? "Debit_View" : "Deposit_View"));
    splitView = new QWidget;
    splitView->setObjectName(name("Split_View"));
    notesView = new QWidget;
    notesView->setObjectName(name("Notes_View"));
    scheduleView = new QWidget;
    scheduleView->setObjectName(name("Schedule_View"));
    buildMainTab(mainView);
    notesText = new QVTextView(notesView);
    notesText->setObjectName(name("Notes_TextView"));
    notesText->setAccessibleName(tr("Notes"));
    (new QVBoxLayout(notesView))->addWidget(notesText);
    buildScheduleTab(scheduleView);
    // Made before the split tab is built, because the sheet hands this editor to the split table
    // through splitTableAmountFieldEditor, which would give null until now.
    amountEditor = new TLMAmountFieldEditor(this);
    buildSplitTab(splitView);
    // The same order as tabIdentifiers, since one index picks both the identifier and the page.
    QWidget *views[] = {mainView, splitView, notesView, scheduleView};
    const char *const mainIdentifier = isDebit() ? "debit" : "deposit";
    for (int index = 0; index < 4; ++index) {
        auto item = std::make_unique<ZARNTabViewItem>(
            QString::fromLatin1(index == 0 ? mainIdentifier : tabIdentifiers[index]));
        item->setCustomView(views[index]);
        tabView->addTabViewItem(std::move(item));
    }
    layout->addWidget(tabView, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(name("Cancel_Button"));
    cancelButton->setAccessibleName(tr("Cancel"));
    okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(name("OK_Button"));
    okButton->setAccessibleName(tr("OK"));
    okButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    layout->addLayout(buttons);
    setCancelButton(cancelButton);
    // Has to follow the building of all pages: it connects the members they fill, which are null
    // before.
    connectControls();
    selectTab(mainTab);
    resize(480, 330);
    hide();
}

TLMScheduleSheet::~TLMScheduleSheet()
{
    // The split table asks the sheet about every clipboard change: it goes while the sheet is
    // whole. The tab view does not own the views it is not showing.
    delete splitTable;
    // A page that has a parent is deleted by it; one without would leak if it were not deleted
    // here.
    for (QWidget *view : {mainView, splitView, notesView, scheduleView})
        if (view && !view->parent())
            delete view;
}

// Lays out labels in column 0 and controls in columns 1 and 2. The controls are empty until
// Populate fills them; only the texts and names that depend on the kind are settled here.
void TLMScheduleSheet::buildMainTab(QWidget *view)
{
    auto *grid = new QGridLayout(view);
    const auto label = [&](const QString &text, int row) {
        auto *field = new QLabel(text, view);
        grid->addWidget(field, row, 0, Qt::AlignRight);
        return field;
    };
    label(tr("Start Date:"), 0);
    datePicker = new ZARNTextDatePicker(view);
    datePicker->setObjectName(name("DatePicker"));
    datePicker->setAccessibleName(tr("Start Date"));
    grid->addWidget(datePicker, 0, 1);
    typeButton = new QVPopUpButton(view);
    typeButton->setObjectName(name("Type_Button"));
    typeButton->setAccessibleName(tr("Type"));
    grid->addWidget(typeButton, 0, 2);
    label(tr("Amount:"), 1);
    amountField = new ZARNSpeakingTextField(view);
    amountField->setObjectName(name("Amount_Field"));
    amountField->setAccessibleName(tr("Amount"));
    grid->addWidget(amountField, 1, 1);
    // This label is the only one kept in a member, as it shares its place with the pop-up that
    // chooses between payee and transfer.
    payeeLabel = label(isDebit() ? tr("To:") : tr("From:"), 2);
    payeeLabel->setObjectName(name(isDebit() ? "ToLabel_Field" : "FromLabel_Field"));
    payeeBox = new QVComboBox(view);
    payeeBox->setObjectName(name(isDebit() ? "To_Box" : "From_Box"));
    payeeBox->setAccessibleName(isDebit() ? tr("To") : tr("From"));
    grid->addWidget(payeeBox, 2, 1, 1, 2);
    // Given the payee box's own row, because for a transfer the account pop-up takes that box's
    // place.
    buildTransferControls(view, grid, 2);
    label(tr("Description:"), 3);
    descriptionBox = new QVComboBox(view);
    descriptionBox->setObjectName(name("Description_Box"));
    descriptionBox->setAccessibleName(tr("Description"));
    grid->addWidget(descriptionBox, 3, 1, 1, 2);
    label(tr("Category:"), 4);
    categoryBox = new QVComboBox(view);
    categoryBox->setObjectName(name("Category_Box"));
    categoryBox->setAccessibleName(tr("Category"));
    grid->addWidget(categoryBox, 4, 1, 1, 2);
    clearedButton = new QCheckBox(tr("Cleared"), view);
    clearedButton->setObjectName(name("Cleared_Button"));
    clearedButton->setAccessibleName(tr("Cleared"));
    taxDeductibleButton = new QCheckBox(tr("Tax Deductible"), view);
    taxDeductibleButton->setObjectName(name("TaxDeductible_Button"));
    taxDeductibleButton->setAccessibleName(tr("Tax Deductible"));
    grid->addWidget(clearedButton, 5, 1);
    grid->addWidget(taxDeductibleButton, 5, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
}

// Builds the repeat, end and weekend rules. Each pop-up item carries its schedule code as data, so
// the populate steps find items by code and the order of the titles can change freely.
void TLMScheduleSheet::buildScheduleTab(QWidget *view)
{
    auto *grid = new QGridLayout(view);
    const auto radio = [&](const char *suffix, const QString &title) {
        auto *button = new QRadioButton(title, view);
        button->setObjectName(name(suffix));
        button->setAccessibleName(title);
        return button;
    };
    const auto popUp = [&](const char *suffix, const QString &title) {
        auto *button = new QVPopUpButton(view);
        button->setObjectName(name(suffix));
        button->setAccessibleName(title);
        return button;
    };
    grid->addWidget(new QLabel(tr("Repeat:"), view), 0, 0, Qt::AlignRight);
    presetButton = radio("RepeatInterval_Preset_Button", tr("Repeat Preset"));
    presetPopUp = popUp("RepeatInterval_Preset_PopUp", tr("Preset Repeat"));
    for (const auto &[code, title] : presetRules)
        presetPopUp->addItem(tr(title), code);
    customButton = radio("RepeatInterval_Custom_Button", tr("Every"));
    customField = new QLineEdit(view);
    customField->setObjectName(name("RepeatInterval_Custom_Field"));
    customField->setAccessibleName(tr("Repeat Interval"));
    // Intervals below 1 pass here, unlike in the count field, whose range starts at 1. QLineEdit
    // sends editingFinished only for acceptable text, so an empty field does not reach
    // RepeatInterval_Custom_Field.
    customField->setValidator(new QIntValidator(-99999, 99999, customField));
    customPopUp = popUp("RepeatInterval_Custom_PopUp", tr("Custom Repeat"));
    for (const auto &[code, title] : customRules)
        customPopUp->addItem(tr(title), code);
    customizeButton = new QPushButton(tr("Customize\u2026"), view);
    customizeButton->setObjectName(name("CustomizeSchedule_Button"));
    customizeButton->setAccessibleName(tr("Customize"));
    // Radio buttons with one parent exclude each other by default. The repeat and end buttons
    // share this page, so each set needs its own group, or choosing an end would switch the repeat
    // choice off. populateRepeatControls finds this group again through presetButton.
    auto *repeatGroup = new QButtonGroup(view);
    repeatGroup->setObjectName(name("RepeatInterval_Matrix"));
    repeatGroup->addButton(presetButton);
    repeatGroup->addButton(customButton);
    grid->addWidget(presetButton, 0, 1);
    grid->addWidget(presetPopUp, 0, 2, 1, 2);
    grid->addWidget(customButton, 1, 1);
    grid->addWidget(customField, 1, 2);
    grid->addWidget(customPopUp, 1, 3);
    grid->addWidget(customizeButton, 1, 4);
    descriptionField = new QLabel(view);
    descriptionField->setObjectName(name("ScheduleDescription_Field"));
    descriptionField->setAccessibleName(tr("Repeat Description"));
    descriptionField->setWordWrap(true);
    grid->addWidget(descriptionField, 2, 1, 1, 4);

    grid->addWidget(new QLabel(tr("End:"), view), 3, 0, Qt::AlignRight);
    foreverButton = radio("RepeatUntil_Forever_Button", tr("Forever"));
    countButton = radio("RepeatUntil_Count_Button", tr("After"));
    dateButton = radio("RepeatUntil_Date_Button", tr("On Date"));
    auto *endGroup = new QButtonGroup(view);
    endGroup->setObjectName(name("RepeatUntil_Matrix"));
    // The ids are the schedule's end codes, the same ones connectControls passes to
    // RepeatUntil_Button.
    endGroup->addButton(foreverButton, TLMAccountSchedule::Forever);
    endGroup->addButton(countButton, TLMAccountSchedule::NumberOfTimes);
    endGroup->addButton(dateButton, TLMAccountSchedule::UntilDate);
    countField = new QLineEdit(view);
    countField->setObjectName(name("RepeatUntil_Count_Field"));
    countField->setAccessibleName(tr("Number of Times"));
    countField->setValidator(new QIntValidator(1, 99999, countField));
    endDatePicker = new ZARNTextDatePicker(view);
    endDatePicker->setObjectName(name("RepeatUntil_DatePicker"));
    endDatePicker->setAccessibleName(tr("End Date"));
    grid->addWidget(foreverButton, 3, 1);
    grid->addWidget(countButton, 4, 1);
    grid->addWidget(countField, 4, 2);
    grid->addWidget(new QLabel(tr("times"), view), 4, 3);
    grid->addWidget(dateButton, 5, 1);
    grid->addWidget(endDatePicker, 5, 2, 1, 2);

    weekendButton = new QCheckBox(tr("On a weekend, use"), view);
    weekendButton->setObjectName(name("AlternateDayStyle_Button"));
    weekendButton->setAccessibleName(tr("Weekend Rule"));
    weekendPopUp = popUp("AlternateDayStyle_PopUp", tr("Weekend Day"));
    // Stored as plain integers, which Populate searches for with the copy's weekend style.
    weekendPopUp->addItem(tr("the Friday before"), int(TLMAccountSchedule::PrecedingFriday));
    weekendPopUp->addItem(tr("the Monday after"), int(TLMAccountSchedule::FollowingMonday));
    grid->addWidget(weekendButton, 6, 1, 1, 2);
    grid->addWidget(weekendPopUp, 6, 3, 1, 2);
    grid->setRowStretch(7, 1);
}

// The signals used for buttons and pop-ups, clicked and activated, come only from the user, not
// from setChecked or setCurrentIndex. Populate can therefore set these controls without running
// their handlers, and has to call a handler itself where it needs one.
void TLMScheduleSheet::connectControls()
{
    connect(modeControl, &QVSegmentedControl::segmentSelected, this, [this](int) { Mode_Control(); });
    // The result can be dropped: a false answer has already left the sheet open with the user's
    // values.
    connect(okButton, &QPushButton::clicked, this, [this] { std::ignore = OK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(presetButton, &QRadioButton::clicked, this, [this] { RepeatInterval_Preset_Button(); });
    connect(customButton, &QRadioButton::clicked, this, [this] { RepeatInterval_Custom_Button(); });
    connect(presetPopUp, &QComboBox::activated, this, [this] { RepeatInterval_Preset_PopUp(); });
    connect(customPopUp, &QComboBox::activated, this, [this] { RepeatInterval_Custom_PopUp(); });
    connect(customField, &QLineEdit::editingFinished, this, [this] { RepeatInterval_Custom_Field(); });
    connect(foreverButton, &QRadioButton::clicked, this,
            [this] { RepeatUntil_Button(TLMAccountSchedule::Forever); });
    connect(countButton, &QRadioButton::clicked, this,
            [this] { RepeatUntil_Button(TLMAccountSchedule::NumberOfTimes); });
    connect(dateButton, &QRadioButton::clicked, this,
            [this] { RepeatUntil_Button(TLMAccountSchedule::UntilDate); });
    connect(weekendButton, &QCheckBox::clicked, this, [this] { AlternateDayStyle_Button(); });
    connect(customizeButton, &QPushButton::clicked, this, [this] { CustomSchedule_Button(); });
    // The payee fills the category when its editing ends, except by Return, which presses OK.
    connect(payeeBox, &QLineEdit::returnPressed, this, [this] { payeeEndedByReturn = true; });
    connect(payeeBox, &QLineEdit::editingFinished, this, [this] {
        // QLineEdit sends returnPressed before editingFinished, so the mark is set by the time it
        // is read. The exchange must stay first in the condition: if autofillDisabled were tested
        // first, it could skip the reset, and a stale mark would swallow the next ordinary end of
        // editing.
        if (!std::exchange(payeeEndedByReturn, false) && !autofillDisabled)
            From_Box();
    });
}

// Names the caller for the document's save lock. Below logging level 2 it is a null string, which
// spares building the text; otherwise agent("Cancel") on the debit sheet gives
// "-[TLMAccountsDocumentController Schedule_DebitSheet_Cancel]".
QString TLMScheduleSheet::agent(const char *method) const
{
    if (TLMLoggingLevel < 2)
        return QString();
    return QStringLiteral("-[TLMAccountsDocumentController %1%2]")
        .arg(isDebit() ? QStringLiteral("Schedule_DebitSheet_") : QStringLiteral("Schedule_DepositSheet_"),
             QLatin1String(method));
}

// Runs before Open and does nothing without a schedule. The working dictionary is made first
// because the later steps put the exchange rate, split lines and custom rule into it. The end
// switches to the main tab, whatever tab was shown before.
void TLMScheduleSheet::Populate()
{
    TLMAccountSchedule *edited = schedule();
    if (!edited)
        return;
    TLMAccount *account = edited->account();
    TLMAccountsDocument *document = window.scheduleSheetDocument();

    // Each unit's custom rule starts from the start date.
    const QDate start = QVNSDateAdditions::dateWithDateNumber(edited->date()).date();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to bit 0. A start on
    // Wednesday gives 1 << 3 = 8, on Saturday 1 << 6 = 64, on Sunday 1 << 0 = 1.
    const int weekdayBit = 1 << (start.dayOfWeek() % 7);
    // Day 1 is bit 0: the 15th gives 1 << 14 = 16384, and the 31st gives 1 << 30, which still fits
    // an int.
    const int dayBit = 1 << (start.day() - 1);
    // January is bit 0, so March gives 1 << 2 = 4.
    const int monthBit = 1 << (start.month() - 1);
    // Replaces the whole dictionary, so nothing is carried over from an earlier schedule. These
    // are only starting values: populateRepeatControls later lays the copy's own rule over the
    // unit it uses, and the other units keep the defaults for a user who switches to them.
    dictionary = QVariantMap{
        {QStringLiteral("splitLineItems"), QVariantList()},
        {QStringLiteral("customWeeksSchedule"), QVariantMap{{QStringLiteral("onDays"), weekdayBit}}},
        {QStringLiteral("customMonthsSchedule"), QVariantMap{{QStringLiteral("intervalType"), 10},
                                                             {QStringLiteral("onDaysQualifier"), 1},
                                                             {QStringLiteral("eachDay"), dayBit},
                                                             {QStringLiteral("onDays"), weekdayBit}}},
        {QStringLiteral("customQuartersSchedule"),
         QVariantMap{{QStringLiteral("onDaysQualifier"), 1}, {QStringLiteral("onDays"), weekdayBit}}},
        {QStringLiteral("customYearsSchedule"), QVariantMap{{QStringLiteral("inMonths"), monthBit},
                                                            {QStringLiteral("intervalType"), 10},
                                                            {QStringLiteral("onDaysQualifier"), 1},
                                                            {QStringLiteral("eachDay"), dayBit},
                                                            {QStringLiteral("onDays"), weekdayBit}}},
    };

    datePicker->setDateValue(QVNSDateAdditions::dateWithDateNumber(edited->date()));
    if (account)
        datePicker->setValue(QVNSDateAdditions::dateWithDateNumber(account->lastEntryDate()),
                             QStringLiteral("L"), Qt::NoModifier);

    typeButton->clear();
    typeItems = window.scheduleSheetTypeMenuItems(*edited);
    TLMFillEntryTypeButton(typeButton, typeItems, *edited, isDebit());

    // A debit is stored negative and shown positive.
    const double sign = isDebit() ? -1.0 : 1.0;
    // A schedule without an account has no currency and so no formatter; the amount is then shown
    // as a plain number with two decimals.
    const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
    amountFormatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
    // The sheet owns the formatter and passes a bare pointer. The previous formatter was destroyed
    // by the assignment above, so the field must be registered again at each Populate, with null
    // when there is no currency.
    amountEditor->setFormatterForField(amountField, amountFormatter.get());
    // A debit stored as -12.5 is multiplied by -1 and, without a formatter, reads "12.50"; a
    // deposit of 12.5 reads the same.
    amountField->setText(amountFormatter ? amountFormatter->stringForObjectValue(sign * edited->amount())
                                         : QString::number(sign * edited->amount(), 'f', 2));
    amountField->setSpeaks(TLMPreferences::sharedPreferences()->speakEntryAmounts());

    // A transfer keeps the rate its two amounts give, at full precision, and none for an amount of 0
    // (the exchange helper then takes the currencies' own rates). A transfer whose other account is
    // gone opens as a plain schedule; a new transfer chooses its account as it opens.
    if (edited->isLinked()) {
        const std::shared_ptr<TLMAccount> other =
            document ? document->accountWithIdee(edited->linkedAccount()) : nullptr;
        // A null account id means a new transfer that has not chosen its account, and it keeps its
        // mark. Only an id the document cannot find clears it. The change is made to the copy, so
        // the database sees it only after OK, and it must come before populateTransfer, which sets
        // the controls from the copy.
        if (!other && !QVUIIDIsNull(edited->linkedAccount()))
            edited->setEntryFlag(TLMAccountEntry::LinkedFlag, false);
        else if (other)
            if (const std::optional<double> rate =
                    TLMEntryCurrencyExchangeRate(edited->amount(), edited->linkedExchangedAmount()))
                dictionary->insert(QStringLiteral("currencyExchangeRate"), *rate);
    }

    descriptionBox->setText(edited->description());
    payeeBox->setText(edited->toFrom());
    populateSplit(*edited);
    populateTransfer(*edited);
    // The schedule stores a category's id while the box shows its full name. An id that is null or
    // not found leaves the box empty.
    const std::shared_ptr<TLMAccountEntryCategory> category =
        document && !QVUIIDIsNull(edited->category()) ? document->categoryWithIdee(edited->category())
                                                      : nullptr;
    categoryBox->setText(category ? category->fullName() : QString());
    clearedButton->setChecked(edited->cleared());
    taxDeductibleButton->setChecked(edited->isTaxDeductible());
    notesText->setPlainText(edited->notes());

    resetScheduleView();
    populateRepeatControls(*edited);
    populateEndControls(*edited);
    // The box stands for any style other than NoAlternateDay; which of the two days is meant is
    // told by the pop-up alone.
    weekendButton->setChecked(edited->alternateDayStyle() != TLMAccountSchedule::NoAlternateDay);
    weekendPopUp->setEnabled(weekendButton->isChecked());
    // findData answers -1 for a style the pop-up does not list; the first item, the Friday before,
    // is then selected instead of an empty pop-up.
    if (weekendButton->isChecked())
        weekendPopUp->setCurrentIndex(std::max(0, weekendPopUp->findData(edited->alternateDayStyle())));
    syncScheduleAlternateDayStyleUI();

    // Selecting the segment and running the switch by hand takes the normal way through the tab
    // checks. As the sheet is not open yet, Mode_Control leaves the payee autofill disabled.
    modeControl->selectSegmentWithTag(mainTab);
    Mode_Control();
}

// Puts both rows into a neutral state, then turns on the one that holds the copy's repeat code.
// Starting from neutral matters because the sheet is used again for other schedules and would
// otherwise keep their choices.
void TLMScheduleSheet::populateRepeatControls(TLMAccountSchedule &edited)
{
    unselectAll(presetButton->group());
    presetPopUp->setCurrentIndex(0);
    presetPopUp->setEnabled(false);
    customField->setText(QStringLiteral("1"));
    customPopUp->setCurrentIndex(0);
    customField->setEnabled(false);
    customPopUp->setEnabled(false);
    const int code = edited.repeatIntervalType();
    // Presets come first; a preset has no interval to show, so the custom field stays at 1 and
    // disabled.
    if (const int preset = presetPopUp->findData(code); preset >= 0) {
        presetButton->setChecked(true);
        presetPopUp->setCurrentIndex(preset);
        presetPopUp->setEnabled(true);
    } else if (const int custom = customPopUp->findData(code); custom >= 0) {
        customButton->setChecked(true);
        customPopUp->setCurrentIndex(custom);
        customPopUp->setEnabled(true);
        customField->setText(QString::number(edited.repeatInterval()));
        customField->setEnabled(true);
    }
    // Brings the copy's stored rule into the dictionary before the description is written and
    // before the pop-up handlers below run, so that they do not start from the start date's
    // defaults.
    syncCustomScheduleToEditScheduleDictionary();
    syncScheduleCustomizeButton();
    syncScheduleDescriptionField();
    // Setting the index above sent no activated signal, so the handler of the chosen row is called
    // here. With neither button on, no handler runs.
    if (presetButton->isChecked())
        RepeatInterval_Preset_PopUp();
    else if (customButton->isChecked())
        RepeatInterval_Custom_PopUp();
}

// The copy's repeatUntil has two meanings, told apart by repeatUntilType: a date number for
// UntilDate, a count for NumberOfTimes. Read it only after the type: 12 is shown as "12" times in
// one case and turned into a date in the other.
void TLMScheduleSheet::populateEndControls(const TLMAccountSchedule &edited)
{
    unselectAll(foreverButton->group());
    countField->setText(QStringLiteral("1"));
    countField->setEnabled(false);
    // Tomorrow is only the suggestion a user finds on choosing On Date; a stored end date replaces
    // it below.
    endDatePicker->setDateValue(QVCurrentDate().addDays(1));
    endDatePicker->setEnabled(false);
    switch (edited.repeatUntilType()) {
    case TLMAccountSchedule::UntilDate:
        dateButton->setChecked(true);
        endDatePicker->setDateValue(QVNSDateAdditions::dateWithDateNumber(edited.repeatUntil()));
        endDatePicker->setEnabled(true);
        break;
    case TLMAccountSchedule::NumberOfTimes:
        countButton->setChecked(true);
        countField->setText(QString::number(edited.repeatUntil()));
        countField->setEnabled(true);
        break;
    // Forever comes here, and so does an unknown code, so one of the three buttons is always on.
    default:
        foreverButton->setChecked(true);
        break;
    }
}

// Expects Populate to have run. The sheet is begun on the window before the keyboard is placed,
// and the payee autofill is allowed last, so that focus moving while the sheet opens fills no
// category.
void TLMScheduleSheet::Open()
{
    ZARNSpeakingTextField::speechSynthesizer().stop();
    datePicker->resetFocus();
    window.scheduleSheetBegin(this);
    open = true;
    focusFirstField();
    autofillDisabled = false;
}

// The clicked column decides first, then the preferences. "date" counts for new and changed
// schedules alike; the other columns only for a change. A new schedule follows its own preference:
// 0 is the date, 1 the amount, anything else no field. Where a change asks for the amount but the
// field is disabled, as for a split, the date takes the keyboard.
void TLMScheduleSheet::focusFirstField()
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    QWidget *target = nullptr;
    QWidget *first = datePicker->datePicker();
    const QString &column = state.editIdentifier;
    if (column == QLatin1String("date"))
        target = first;
    else if (!state.editIsChange)
        target = preferences.selectWhichFieldFirstWhenAddingEntries() == 0   ? first
                 : preferences.selectWhichFieldFirstWhenAddingEntries() == 1 ? amountField
                                                                             : nullptr;
    else if (column == QLatin1String("amount"))
        target = amountField->isEnabled() ? static_cast<QWidget *>(amountField) : first;
    else if (column == QLatin1String("type"))
        target = typeButton;
    else if (column == QLatin1String("toFrom"))
        target = payeeBox;
    else if (column == QLatin1String("category"))
        target = categoryBox;
    else if (column == QLatin1String("description"))
        target = descriptionBox;
    else
        target = preferences.selectWhichFieldFirstWhenChangingEntries() == 0 ? first
                 : preferences.selectWhichFieldFirstWhenChangingEntries() == 1
                     ? (amountField->isEnabled() ? static_cast<QWidget *>(amountField) : first)
                     : nullptr;
    // Without a target the keyboard stays where it is.
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// Ends the sheet without asking any tab whether it may be left, so it cannot be refused. Both
// Cancel and a successful OK come through here. The copy in the edit state is not touched.
void TLMScheduleSheet::Close()
{
    // Must come before setFocus below: taking the keyboard ends the payee box's editing, which
    // would otherwise fill a category while closing.
    autofillDisabled = true;
    TLMEntryTransferSupport::removeSplitExchangedColumn(splitTable, splitView);
    // From here splitTableLines answers null, so the split table has no lines to work on, although
    // the list itself is not emptied.
    dictionary.reset();
    setFocus();
    window.scheduleSheetEnd(this);
    hide();
    open = false;
    // The exit steps run directly, without tabCanExit; for the notes this is what remembers their
    // size when the sheet is closed from that tab.
    if (selectedTab() == notesTab)
        NotesTab_Exit();
    else if (selectedTab() == splitTab)
        SplitTab_Exit();
    // Set straight on both controls instead of through Mode_Control, which would ask the shown tab
    // for leave and could stay on it.
    modeControl->selectSegmentWithTag(mainTab);
    selectTab(mainTab);
}

// Close runs first, so schedule() still gives the copy while the sheet shuts down; then the copy
// is dropped. Saving is given back last, once nothing is being edited, and only if the window has
// a document.
void TLMScheduleSheet::Cancel()
{
    Close();
    amountField->clear();
    state.editSchedule.reset();
    state.editedSchedule = nullptr;
    if (TLMAccountsDocument *document = window.scheduleSheetDocument())
        document->setCanSaveOrSync(true, agent("Cancel"));
}

// Answers a tag, not an index: the fourth tab gives 5. Without a selected tab, or with an index
// out of range, it answers the main tab.
int TLMScheduleSheet::selectedTab() const
{
    const ZARNTabViewItem *item = tabView->selectedTabViewItem();
    const int index = item ? tabView->indexOfTabViewItem(item) : 0;
    static const int tags[] = {mainTab, splitTab, notesTab, scheduleTab};
    return index >= 0 && index < 4 ? tags[index] : mainTab;
}

// The reverse of selectedTab: tag 5 selects index 3. A tag that belongs to no tab, such as 3,
// gives -1 and leaves the shown tab as it is. It makes no checks and runs no enter or exit step;
// those belong to Mode_Control.
void TLMScheduleSheet::selectTab(int tag)
{
    const int index = tag == mainTab       ? 0
                      : tag == splitTab    ? 1
                      : tag == notesTab    ? 2
                      : tag == scheduleTab ? 3
                                           : -1;
    if (index >= 0)
        tabView->selectTabViewItem(tabView->tabViewItemAtIndex(index));
}

// Only the main and split tabs can refuse; Notes and Schedule may be left at any time.
bool TLMScheduleSheet::tabCanExit(int tag)
{
    return tag == mainTab ? MainTab_CanExit() : tag == splitTab ? SplitTab_CanExit() : true;
}

void TLMScheduleSheet::tabExit(int tag)
{
    if (tag == notesTab)
        NotesTab_Exit();
    else if (tag == splitTab)
        SplitTab_Exit();
}

// By the time this runs the mode control already shows the new segment while the tab view still
// shows the old page. The two are compared, the old page is asked, its exit step runs, the page
// changes and the new one's enter step runs. A refusal skips all that follows it.
void TLMScheduleSheet::Mode_Control()
{
    const int wanted = modeControl->selectedSegmentTag();
    const int shown = selectedTab();
    // A payee left by the switch fills no category.
    autofillDisabled = true;
    // Runs on every way out, the early return included. It allows the autofill again only while
    // the sheet is open, so a switch made by Populate before Open leaves it disabled.
    const auto fillAgain = qScopeGuard([this] { autofillDisabled = !isOpen(); });
    // When the tab is already shown, the check and the exit step are skipped but its enter step
    // still runs, which Populate relies on to reset the size limits.
    if (wanted != shown) {
        if (!tabCanExit(shown)) {
            modeControl->selectSegmentWithTag(shown);
            return;
        }
        tabExit(shown);
    }
    selectTab(wanted);
    switch (wanted) {
    case notesTab:
        NotesTab_Enter();
        break;
    case splitTab:
        SplitTab_Enter();
        break;
    case scheduleTab:
        ScheduleTab_Enter();
        break;
    default:
        MainTab_Enter();
        break;
    }
}

// Lifts the size limits that NotesTab_Enter sets, or the sheet could not become smaller than 400
// by 300 after a visit to the notes.
void TLMScheduleSheet::MainTab_Enter()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool TLMScheduleSheet::MainTab_CanExit()
{
    // Taking the keyboard ends the editing of a field; a field that keeps it refuses.
    QWidget *focused = focusWidget();
    if (!focused)
        return true;
    tabView->setFocus(Qt::OtherFocusReason);
    // In a hidden sheet the keyboard does not really move, so a field that seems to keep it is not
    // taken as a refusal.
    return !focused->hasFocus() || !isVisible();
}

// Notes get a minimum of 400 by 300. The limits are the whole sheet's, not the page's, so the main
// and schedule tabs lift them when entered.
void TLMScheduleSheet::NotesTab_Enter()
{
    notesText->setFocus(Qt::OtherFocusReason);
    setMinimumSize(400, 300);
    setMaximumSize(10000, 10000);
}

// Remembers the page's size, not the sheet's. It is reached from a tab switch and from Close.
void TLMScheduleSheet::NotesTab_Exit()
{
    TLMPreferences::sharedPreferences()->setEntryNotesSectionSize(QSizeF(notesView->size()));
}

// The limits are lifted before the description is refreshed, because that step may resize the
// sheet to the height of the rule's sentence and a leftover limit would stop it.
void TLMScheduleSheet::ScheduleTab_Enter()
{
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    syncScheduleDescriptionField();
}

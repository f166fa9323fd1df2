/*
 * Shows a summary's settings in a window and copies them back when the user accepts. The summary
 * and the delegate are set first; runModalForWindow then calls populate, which moves the summary's
 * values into the controls, and the small rule methods enable or disable those that depend on
 * others. Nothing reaches the summary until OK has made its checks and calls save; cancel just
 * closes. Both end by telling the delegate. Choices travel as integer tags, held by the pop-up
 * items and radio buttons, so the tags must match the numbers the summary uses.
 */
#include "reports/TLMAccountSummaryOptionsController.h"

#include "foundation/dates/QVDateRange.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/summaries/TLMAccountSummary.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/buttons/QVMatrix.h"
#include "widgets/buttons/QVNSPopUpButtonAdditions.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/windows/ZARNTabViewItem.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_AccountSummaryOptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// A choice's title and the number the summary holds for it. The tag is what gets read and written,
// never the position, so items can change places but not tags.
struct Item
{
    const char *title;
    int tag;
};

// The date range items and the preset each one shows; -1: the summary's entries decide, -2: the
// pickers keep their dates.
struct DateRangeItem
{
    const char *title;
    int tag;
    QVDateRangePreset preset;
};

// Tags and positions part ways after "This Year": "Week to Date" is at index 12 with tag 15, and
// "Custom" at index 16 with tag 20. Look items up by tag.
constexpr DateRangeItem dateRangeItems[] = {
    {"First Entry to Last Entry", 0, -1},
    {"First Entry to Today", 1, -1},
    {"Today", 2, QVDateRangePresetToday},
    {"Yesterday", 3, QVDateRangePresetYesterday},
    {"Last Week", 4, QVDateRangePresetLastWeek},
    {"Last Month", 5, QVDateRangePresetLastMonth},
    {"Last Quarter", 6, QVDateRangePresetLastQuarter},
    {"Last Year", 7, QVDateRangePresetLastYear},
    {"This Week", 8, QVDateRangePresetThisWeek},
    {"This Month", 9, QVDateRangePresetThisMonth},
    {"This Quarter", 10, QVDateRangePresetThisQuarter},
    {"This Year", 11, QVDateRangePresetThisYear},
    {"Week to Date", 15, QVDateRangePresetWeekToDate},
    {"Month to Date", 16, QVDateRangePresetMonthToDate},
    {"Quarter to Date", 17, QVDateRangePresetQuarterToDate},
    {"Year to Date", 18, QVDateRangePresetYearToDate},
    {"Custom", TLMAccountSummaryOptionsController::customRange, -2},
};

constexpr Item periodItems[] = {{"Day", 0},     {"Week", 1}, {"Month", 2},
                                {"Quarter", 3}, {"Year", 4}, {"Whole Range", 5}};
constexpr Item filterTypeItems[] = {{"General", 0}, {"Type", 1},     {"Description", 2},
                                    {"To/From", 3}, {"Category", 4}, {"Notes", 20}};
constexpr Item showStyleCells[] = {{"Totals and subtotals only", 0}, {"Entries listed as well", 1}};
constexpr Item resolvedCells[] = {{"Resolved only", 0}, {"Unresolved only", 1}, {"All", 2}};
constexpr Item taxDeductibleCells[] = {{"Tax deductible only", 0}, {"Taxable only", 1}, {"All", 2}};
constexpr Item checksCells[] = {{"Checks only", 0}, {"Non-checks only", 1}, {"All", 2}};

// A separator needs a tag of its own because an item without one reads as 0, which is the tag of
// "None".
constexpr int separatorTag = -1;
constexpr int groupByAccount = 1;
constexpr int groupByNone = 0;

template <std::size_t count> void fillPopUp(QComboBox *popUp, const Item (&items)[count])
{
    for (const Item &item : items) {
        // The tables hold plain literals, so translation happens here, when the items are added.
        popUp->addItem(QObject::tr(item.title));
        popUp->setItemData(popUp->count() - 1, item.tag, QVPopUpButtonTagRole);
    }
}

// The radio group takes the place the layout keeps for it; its cells' tags are its button ids.
template <std::size_t count>
QButtonGroup *fillMatrix(QWidget *place, const Item (&cells)[count], const QString &outlet, int columns)
{
    auto *matrix = new QVMatrix(columns, place->parentWidget());
    // setUpControls finds the first matrix again by this name to build the tab order, so the two
    // strings must agree.
    matrix->setObjectName(outlet);
    matrix->setAccessibleName(place->accessibleName());
    matrix->setGeometry(place->geometry());
    matrix->show();
    place->hide();
    // The group belongs to the matrix and goes with it, so the controller keeps only a plain
    // pointer. It is exclusive by default: checking one button unchecks the others.
    auto *group = new QButtonGroup(matrix);
    for (const Item &cell : cells) {
        auto *radio = new QRadioButton(QObject::tr(cell.title));
        radio->setObjectName(outlet + QStringLiteral("_Cell%1").arg(cell.tag));
        radio->setAccessibleName(QObject::tr(cell.title));
        matrix->addCell(radio);
        // With the tag as the id, checkedId() gives the summary's number directly, or -1 when no
        // button is checked.
        group->addButton(radio, cell.tag);
    }
    return group;
}

// Selects the item with the tag, or the first item when none has it.
void selectTagOrFirst(QComboBox *popUp, int tag)
{
    // A summary with date range style 12, for example, matches no item and shows "First Entry to
    // Last Entry"; a later save then stores 0.
    const int index = QVNSPopUpButtonAdditions::itemWithTag(popUp, tag);
    popUp->setCurrentIndex(index >= 0 ? index : 0);
}

int selectedTag(const QComboBox *popUp)
{
    // With nothing selected this gives 0, which is also a real tag in these pop-ups.
    return popUp->currentIndex() < 0 ? 0 : popUp->currentData(QVPopUpButtonTagRole).toInt();
}

void selectCell(QButtonGroup *group, int tag)
{
    // A tag without a button leaves the present choice as it was.
    if (QAbstractButton *cell = group->button(tag))
        cell->setChecked(true);
}

QDateTime startOfDay(int32_t dateNumber)
{
    return QVNSDateAdditions::dateWithDateNumber(dateNumber);
}

} // namespace

std::unique_ptr<TLMAccountSummaryOptionsServices> TLMMakeAccountSummaryOptionsController()
{
    return std::make_unique<TLMAccountSummaryOptionsController>();
}

TLMAccountSummaryOptionsController::TLMAccountSummaryOptionsController()
    : form(std::make_unique<Ui::AccountSummaryOptions>())
{
    window = new ZARNWindow(nullptr, Qt::Dialog);
    // Comes before the lines below, because the generated code creates the controls they use and
    // may set a name and title of its own.
    form->setupUi(window);
    window->setObjectName(QStringLiteral("options_Window"));
    window->setWindowTitle(tr("Summary Options"));
    window->setCancelButton(form->cancel_Button);
    setUpControls();
}

TLMAccountSummaryOptionsController::~TLMAccountSummaryOptionsController()
{
    // The pointer is cleared when a parent window has already destroyed this one, and then there
    // is nothing left to end or delete.
    if (!window)
        return;
    // A sheet still showing is ended before its window is deleted. The delegate isn't told.
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && shownAsSheet)
        application->endSheet(window);
    delete window.data();
}

// Called once, from the constructor. A second call would add every item, matrix and picker again.
void TLMAccountSummaryOptionsController::setUpControls()
{
    // The one pane of options, with its images.
    form->modeControl->addSegment(
        tr("Summary Options"), 0,
        QIcon(QPixmap::fromImage(
            ZARNNSImageAdditions::imageNamed(QStringLiteral("mainsummarysection")).value(0))));
    form->modeControl->selectSegmentWithTag(0);
    window->setBackgroundMode(2);
    ZARNTabView *tabs = form->summaryOptions_TabView;
    tabs->setShowsTabBar(false);
    // The item is filled in before it is moved into the tab view, since the local pointer is empty
    // afterwards. The identifier given here is the one used to select it.
    auto item = std::make_unique<ZARNTabViewItem>(QStringLiteral("summaryOptions"));
    item->setLabel(tr("Summary Options"));
    item->setImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("summaryoptionstab")).value(0));
    item->setCustomView(form->summaryOptions_View);
    tabs->addTabViewItem(std::move(item));
    tabs->selectTabViewItemWithIdentifier(QStringLiteral("summaryOptions"));

    // Done by hand because fillPopUp takes only Item tables, and these rows carry a preset as
    // well.
    for (const DateRangeItem &range : dateRangeItems) {
        form->dateRange_Button->addItem(tr(range.title));
        form->dateRange_Button->setItemData(form->dateRange_Button->count() - 1, range.tag,
                                            QVPopUpButtonTagRole);
    }
    fillPopUp(form->subtotalPeriodStyle_Button, periodItems);
    fillPopUp(form->filterType_Button, filterTypeItems);
    // The unqualified name is the member, the button group; the one with :: is the table of cells
    // above.
    showStyleCells =
        fillMatrix(form->showStyle_MatrixPlace, ::showStyleCells, QStringLiteral("showStyle_Matrix"), 1);
    showResolvedCells =
        fillMatrix(form->showResolved_MatrixPlace, resolvedCells, QStringLiteral("showResolved_Matrix"), 3);
    showTaxDeductibleCells = fillMatrix(form->showTaxDeductible_MatrixPlace, taxDeductibleCells,
                                        QStringLiteral("showTaxDeductible_Matrix"), 3);
    showChecksCells =
        fillMatrix(form->showChecks_MatrixPlace, checksCells, QStringLiteral("showChecks_Matrix"), 3);

    // The pickers: from 1900 to 2100, with the calendar button; a click on a disabled one makes the
    // range custom.
    QWidget *pane = form->dateRange_Start_Label->parentWidget();
    // The pickers get the start label's parent, so layoutDatePickers can place them straight from
    // that label's geometry.
    const auto makePicker = [this, pane](const char *name, const QString &accessibleName) {
        auto *picker = new ZARNTextDatePicker(pane);
        picker->setObjectName(QLatin1String(name));
        picker->setAccessibleName(accessibleName);
        // Just a placeholder until layoutDatePickers gives the picker its size and place.
        picker->setGeometry(0, 0, 1, 1);
        picker->setMinDate(QDate(1900, 1, 1));
        picker->setMaxDate(QDate(2100, 1, 1));
        QFont digits = picker->datePicker()->font();
        digits.setPointSize(12);
        digits.setStyleHint(QFont::Monospace, QFont::PreferDefault);
        picker->datePicker()->setFont(digits);
        picker->setEnablesOnMouseDown(true);
        picker->setShowsDatePickerButton(true);
        connect(picker, &ZARNTextDatePicker::didEnableOnMouseDown, this,
                [this] { datePickerDidEnableOnMouseDown(); });
        picker->show();
        return picker;
    };
    startPicker = makePicker("dateRange_Start_DatePicker", tr("Start Date"));
    endPicker = makePicker("dateRange_End_DatePicker", tr("End Date"));
    // Tab goes from the range to each picker's field and calendar button in turn.
    QWidget *showStyle = form->summaryOptions_View->findChild<QVMatrix *>(QStringLiteral("showStyle_Matrix"));
    QWidget::setTabOrder(form->dateRange_Button, startPicker);
    startPicker->setNextKeyView(endPicker);
    endPicker->setNextKeyView(showStyle);
    // Has to follow makePicker, since the size that fits depends on the font set there.
    layoutDatePickers();

    // activated comes only from the user's choice, not from setCurrentIndex, so code that changes
    // the item must call dateRange_Button_ itself. In the same way idClicked isn't sent by
    // setChecked.
    connect(form->dateRange_Button, &QComboBox::activated, this, [this] { dateRange_Button_(); });
    connect(showStyleCells, &QButtonGroup::idClicked, this, [this] { applyGroupingRule(); });
    connect(form->subtotalCategories_Button, &QAbstractButton::toggled, this,
            [this] { applySubcategoriesRule(); });
    connect(form->filter_Button, &QAbstractButton::toggled, this, [this] { applyFilterRule(); });
    connect(form->ok_Button, &QAbstractButton::clicked, this, [this] {
        // Raised before OK runs, as that may put up an alert or hide the window while the button
        // still looks pressed.
        form->ok_Button->setDown(false);
        OK();
    });
    connect(form->cancel_Button, &QAbstractButton::clicked, this, [this] {
        form->cancel_Button->setDown(false);
        cancel();
    });
}

// Each picker sits 3 points right of its label, centred on it; the end label follows the start
// picker, so a wider date format moves the end of the range rather than overlapping it.
void TLMAccountSummaryOptionsController::layoutDatePickers()
{
    QLabel *startLabel = form->dateRange_Start_Label;
    QLabel *endLabel = form->dateRange_End_Label;
    const auto place = [](ZARNTextDatePicker *picker, const QLabel *label) {
        picker->sizeToFit();
        // QRect's right() is one less than the true edge, hence the 1 before the gap of 3: a label
        // at x 20 with width 60 has right() 79, and the picker goes to 83.
        picker->move(label->geometry().right() + 1 + 3,
                     label->geometry().center().y() - picker->height() / 2);
    };
    // The order matters: each item is placed from the one to its left, so the start picker must
    // have its final width before the end label moves, and the end label its place before the end
    // picker.
    place(startPicker, startLabel);
    endLabel->move(startPicker->geometry().right() + 1 + 3, endLabel->y());
    place(endPicker, endLabel);
}

void TLMAccountSummaryOptionsController::runModalForWindow(QWidget *parent)
{
    // The summary must be set by now. Without one, populate returns at once and the controls keep
    // what they last showed.
    populate();
    auto *parentWindow = parent ? qobject_cast<ZARNWindow *>(parent->window()) : nullptr;
    ZARNApplication *application = ZARNApplication::sharedApplication();
    // A ZARNWindow gets a true sheet, which has to be ended through the application later;
    // shownAsSheet remembers that. Any other parent gets an ordinary window-modal dialog, and no
    // parent leaves the window unshown.
    if (parentWindow && application) {
        application->beginSheet(window, parentWindow);
        shownAsSheet = true;
    } else if (parent) {
        // setParent hides the widget, so show() must come after it.
        window->setParent(parent->window(), Qt::Dialog);
        window->setWindowModality(Qt::WindowModal);
        window->show();
    }
    if (window->isVisible()) {
        window->activateWindow();
        // Focus with the whole name selected lets the user type a new name straight over it.
        form->name_Field->setFocus();
        form->name_Field->selectAll();
    }
}

// Works out start and end for the chosen item and leaves both invalid for "Custom", so that the
// pickers then keep their dates.
void TLMAccountSummaryOptionsController::dateRange_Button_()
{
    const int tag = selectedTag(form->dateRange_Button);
    QDateTime start;
    QDateTime end;
    for (const DateRangeItem &range : dateRangeItems) {
        if (range.tag != tag)
            continue;
        if (range.preset == -1) {
            // With entries from 3 March to 9 May, "First Entry to Last Entry" gives just those
            // days, while "First Entry to Today" takes 3 March and leaves the end open for the
            // call further down. Without entries both items come to today.
            const auto first = edited ? edited->firstEntry() : nullptr;
            const auto last = edited ? edited->lastEntry() : nullptr;
            if (first && last) {
                start = startOfDay(first->date());
                end = tag == firstToLastEntryRange ? startOfDay(last->date()) : QDateTime();
            } else {
                QVDateRangeForPreset(QVDateRangePresetToday, &start, &end);
            }
            if (tag == firstEntryToTodayRange)
                QVDateRangeForPreset(QVDateRangePresetToday, nullptr, &end);
        } else if (range.preset >= 0) {
            QVDateRangeForPreset(range.preset, &start, &end);
        }
    }
    // Dates that follow from a preset can't be edited; only the custom range unlocks the pickers.
    startPicker->setEnabled(tag == customRange);
    endPicker->setEnabled(tag == customRange);
    if (start.isValid() && end.isValid()) {
        startPicker->setDateValue(start);
        endPicker->setDateValue(end);
    }
    startPicker->resetFocus();
    endPicker->resetFocus();
}

void TLMAccountSummaryOptionsController::datePickerDidEnableOnMouseDown()
{
    // The picker has enabled itself, but the pop-up still names the old range. Once "Custom" is
    // selected, dateRange_Button_ enables both pickers and keeps their dates, so the user starts
    // from those of the previous range.
    form->dateRange_Button->setCurrentIndex(
        QVNSPopUpButtonAdditions::itemWithTag(form->dateRange_Button, customRange));
    dateRange_Button_();
}

void TLMAccountSummaryOptionsController::applyGroupingRule()
{
    // Id 1 is "Entries listed as well". While the grouping pop-up is disabled it keeps its choice,
    // and save still stores it.
    const bool listed = showStyleCells->checkedId() == 1;
    form->groupEntries_Button->setEnabled(listed);
    form->groupEntries_Label->setEnabled(listed);
}

void TLMAccountSummaryOptionsController::applySubcategoriesRule()
{
    // Only the enabled state changes; the check mark stays, and is saved, while subtotals by
    // category are off.
    form->subtotalCategories_IncludeSubcategorySubtotals_Button->setEnabled(
        form->subtotalCategories_Button->isChecked());
}

void TLMAccountSummaryOptionsController::applyFilterRule()
{
    const bool on = form->filter_Button->isChecked();
    // Turning the filter off keeps its type and text, so turning it on again brings them back.
    form->filterType_Button->setEnabled(on);
    form->filterData_Field->setEnabled(on);
}

void TLMAccountSummaryOptionsController::populate()
{
    if (!edited)
        return;
    const TLMAccountSummary &summary = *edited;
    form->name_Field->setText(summary.name());

    selectTagOrFirst(form->dateRange_Button, summary.dateRangeStyle());
    // The stored dates go in before dateRange_Button_ runs. A custom range keeps them, while any
    // other range replaces them with dates worked out afresh, so "Today" means the present day and
    // not the day of the last save.
    startPicker->setDateValue(startOfDay(summary.startDate()));
    endPicker->setDateValue(startOfDay(summary.endDate()));
    dateRange_Button_();

    form->showDebits_Button->setChecked(summary.showDebits());
    form->showDeposits_Button->setChecked(summary.showDeposits());
    selectCell(showResolvedCells, summary.showResolved());
    selectCell(showTaxDeductibleCells, summary.showTaxDeductible());
    selectCell(showChecksCells, summary.showChecks());
    selectCell(showStyleCells, summary.showStyle());

    // Grouping by account means something only for two or more accounts.
    QComboBox *grouping = form->groupEntries_Button;
    // Rebuilt on each call, because whether "Account" is offered depends on the summary's accounts
    // at that time.
    grouping->clear();
    const bool severalAccounts = summary.accounts().size() >= 2;
    const auto add = [grouping](const QString &title, int tag) {
        grouping->addItem(title);
        grouping->setItemData(grouping->count() - 1, tag, QVPopUpButtonTagRole);
    };
    add(tr("Description"), 3);
    add(tr("To/From"), 4);
    add(tr("Type"), 2);
    add(tr("Category"), 5);
    // A separator counts as an item, so the line below can tag it at count() - 1.
    grouping->insertSeparator(grouping->count());
    grouping->setItemData(grouping->count() - 1, separatorTag, QVPopUpButtonTagRole);
    // With several accounts "None" ends up at index 7, otherwise at 6, which is why the selection
    // below goes by tag.
    if (severalAccounts)
        add(tr("Account"), groupByAccount);
    grouping->insertSeparator(grouping->count());
    grouping->setItemData(grouping->count() - 1, separatorTag, QVPopUpButtonTagRole);
    add(tr("None"), groupByNone);
    // A grouping by account can't be shown without its item, so "None" stands in for it; save
    // knows of this and leaves the stored value alone.
    const int grouped = summary.groupEntriesStyle() == groupByAccount && !severalAccounts
                            ? groupByNone
                            : summary.groupEntriesStyle();
    grouping->setCurrentIndex(QVNSPopUpButtonAdditions::itemWithTag(grouping, grouped));
    // Checking a radio button from code sends no idClicked, so the rule is applied by hand.
    applyGroupingRule();

    form->subtotalDescriptions_Button->setChecked(summary.subtotalDescriptions());
    form->subtotalTypes_Button->setChecked(summary.subtotalTypes());
    form->subtotalToFroms_Button->setChecked(summary.subtotalToFroms());
    form->subtotalCategories_Button->setChecked(summary.subtotalCategories());
    form->subtotalCategories_IncludeSubcategorySubtotals_Button->setChecked(
        summary.parentCategorySubtotalsIncludeSubcategorySubtotals());
    // toggled is sent only when the check changes, so a box already in the right state would
    // otherwise leave its dependent control unset. The filter's rule below is called for the same
    // reason.
    applySubcategoriesRule();

    selectTagOrFirst(form->subtotalPeriodStyle_Button, summary.subtotalPeriodStyle());

    const int filterType =
        QVNSPopUpButtonAdditions::itemWithTag(form->filterType_Button, summary.filterType());
    form->filterType_Button->setCurrentIndex(filterType >= 0 ? filterType : 0);
    // A filter type that has no item here shows the first one, but switched off; otherwise the
    // text would be applied to a field it wasn't meant for.
    form->filter_Button->setChecked(filterType >= 0 && summary.filter());
    form->filterData_Field->setText(summary.filterData());
    applyFilterRule();
}

// The reverse of populate, without checks of its own; OK makes them before calling it.
void TLMAccountSummaryOptionsController::save()
{
    if (!edited)
        return;
    TLMAccountSummary &summary = *edited;
    summary.setName(form->name_Field->text());
    // Both the range's tag and the pickers' dates are stored, even when the dates follow from the
    // tag.
    summary.setDateRangeStyle(selectedTag(form->dateRange_Button));
    summary.setStartDate(QVNSDateAdditions::dateNumber(startPicker->dateValue()));
    summary.setEndDate(QVNSDateAdditions::dateNumber(endPicker->dateValue()));
    summary.setShowStyle(showStyleCells->checkedId());
    summary.setShowDebits(form->showDebits_Button->isChecked());
    summary.setShowDeposits(form->showDeposits_Button->isChecked());
    summary.setShowResolved(showResolvedCells->checkedId());
    summary.setShowTaxDeductible(showTaxDeductibleCells->checkedId());
    summary.setShowChecks(showChecksCells->checkedId());
    // "None" shown for a single account keeps a grouping by account the user did not touch.
    const int grouping = selectedTag(form->groupEntries_Button);
    // With one account, a stored 1 and "None" showing, nothing is written and the 1 stays.
    // Choosing "Description" writes 3, and with two accounts "None" does write 0.
    if (!(grouping == groupByNone && summary.groupEntriesStyle() == groupByAccount &&
          summary.accounts().size() < 2))
        summary.setGroupEntriesStyle(grouping);
    summary.setSubtotalDescriptions(form->subtotalDescriptions_Button->isChecked());
    summary.setSubtotalTypes(form->subtotalTypes_Button->isChecked());
    summary.setSubtotalToFroms(form->subtotalToFroms_Button->isChecked());
    summary.setSubtotalCategories(form->subtotalCategories_Button->isChecked());
    summary.setParentCategorySubtotalsIncludeSubcategorySubtotals(
        form->subtotalCategories_IncludeSubcategorySubtotals_Button->isChecked());
    summary.setSubtotalPeriodStyle(selectedTag(form->subtotalPeriodStyle_Button));
    summary.setFilter(form->filter_Button->isChecked());
    // Type and text are stored even with the filter off, so populate can show them again.
    summary.setFilterType(selectedTag(form->filterType_Button));
    summary.setFilterData(form->filterData_Field->text());
}

// Puts the focus on the control at fault before the alert appears. It returns nothing, so OK must
// return by itself after each call.
void TLMAccountSummaryOptionsController::refuse(QWidget *control, const QString &statement,
                                                const QString &message)
{
    window->makeFirstResponder(control);
    control->setFocus();
    QVPrompt alert;
    alert.statement = statement;
    alert.message = message;
    alert.iconName = QStringLiteral("alert_icon");
    alert.buttonTitles = {tr("OK")};
    // An index into buttonTitles: the Return key answers with the single button.
    alert.returnButton = 0;
    std::ignore = QVPromptUser(alert); // one button: nothing to decide
}

void TLMAccountSummaryOptionsController::OK()
{
    if (!window)
        return;
    // A field that will not end its editing keeps the sheet as it is.
    if (!window->makeFirstResponder(window))
        return;
    // Checked after the field has ended its editing, so that a date just typed counts. Equal dates
    // pass, giving a range of one day.
    if (startPicker->dateValue() > endPicker->dateValue()) {
        refuse(startPicker, tr("The Start date can't be after the End date."),
               tr("Set the Start date to the End date or before."));
        return;
    }
    const QString name = form->name_Field->text();
    if (name.isEmpty()) {
        refuse(form->name_Field, tr("Account Summary names can't be blank."),
               tr("Give your Account Summary a descriptive name to help you remember the options you've "
                  "chosen."));
        return;
    }
    // Without a delegate there are no siblings to ask for, and the name is accepted as it is.
    if (optionsDelegate && edited) {
        for (const TLMAccountSummary *sibling :
             optionsDelegate->siblingAccountSummariesForAccountSummaryOptionsController(*this)) {
            // The list may include the edited summary. It is recognised by its id rather than its
            // address; otherwise keeping one's own name would be refused.
            if (!sibling || QVUIIDEqual(sibling->idee(), edited->idee()))
                continue;
            // Case is ignored, so "Taxes" and "taxes" clash. The alert quotes the sibling's
            // spelling.
            if (sibling->name().compare(name, Qt::CaseInsensitive) == 0) {
                refuse(
                    form->name_Field,
                    tr("The name \"%1\" is already taken by another Account Summary.").arg(sibling->name()),
                    tr("Give your Account Summary a different name so you can tell it apart from your other "
                       "Account Summaries."));
                return;
            }
        }
    }
    // Save, close, then tell: when the delegate hears of it, the summary holds the new values and
    // the window is hidden.
    save();
    close();
    if (optionsDelegate)
        optionsDelegate->accountSummaryOptionsControllerDidOK(*this);
}

void TLMAccountSummaryOptionsController::cancel()
{
    // Nothing needs undoing, since the edits so far exist only in the controls.
    close();
    if (optionsDelegate)
        optionsDelegate->accountSummaryOptionsControllerDidCancel(*this);
}

void TLMAccountSummaryOptionsController::close()
{
    if (!window)
        return;
    // Ends any editing, but unlike in OK the answer is ignored, so a field that won't let go can't
    // keep the window open.
    window->makeFirstResponder(window);
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && shownAsSheet)
        application->endSheet(window);
    // Cleared so that a second close, or the destructor, doesn't end the same sheet again.
    shownAsSheet = false;
    // The window is hidden, not deleted, so runModalForWindow can fill and show it again.
    window->hide();
}

/*
 * Runs the sheet that edits one debit or deposit. The constructor loads the layout for its kind,
 * finds the controls by prefixed name and builds the tabs, the split table and the connections.
 * Populate copies the entry in the edit state into the controls and a fresh edit dictionary, Open
 * brings the sheet up, and Close drops the dictionary and returns to the main tab. A tab change
 * goes through Mode_Control, which asks the shown tab whether it may be left, then runs its exit
 * and the next tab's enter. The focus methods choose where typing starts.
 */
#include "entries/TLMEntrySheet.h"

#include "entries/TLMEntryFieldReading.h"
#include "entries/TLMEntrySheetServices.h"
#include "entries/TLMEntryTypeButtonFilling.h"
#include "entries/TLMSplitTableCells.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/text/QVTextView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/tables/ZARNViewBasedTableView.h"

#include "ui_DebitSheet.h"
#include "ui_DepositSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Indexed by the tab tags, as is the array of views in the constructor. The tags also serve as
// positions in the tab view, so the order here, the tags and the order of adding must agree.
const char *const tabIdentifiers[] = {"main", "split", "notes"};

} // namespace

const QStringList &TLMEntrySheet::splitColumnIdentifiers()
{
    return TLMSplitTableModel::columnIdentifiers();
}

// Looks a control up by its object name: "Amount_Field" on a debit sheet finds
// "debitSheet_Amount_Field". The result is null when the layout has no such child or it is of
// another class, so a control found in one layout only must be tested before use.
template <typename T> T *TLMEntrySheet::control(const char *suffix) const
{
    return findChild<T *>(prefix + QLatin1String(suffix));
}

TLMEntrySheet::TLMEntrySheet(Kind kind, TLMEntrySheetServices &sheetServices, TLMEntryEditState &editState,
                             QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), sheetKind_(kind), services(sheetServices), state(editState),
      prefix(kind == Kind::debit ? QStringLiteral("debitSheet_") : QStringLiteral("depositSheet_"))
{
    // Only one layout is read; the other form is never set up.
    if (kind == Kind::debit) {
        Ui::DebitSheet form;
        form.setupUi(this);
    } else {
        Ui::DepositSheet form;
        form.setupUi(this);
    }
    const char *payee = kind == Kind::debit ? "To" : "From";
    const char *mainName = kind == Kind::debit ? "Debit" : "Deposit";
    // Puts the payee word into a control name: "%sAccount_View" becomes "ToAccount_View" on a
    // debit sheet and "FromAccount_View" on a deposit sheet. The words are parts of object names
    // and must not be translated. The returned byte array lives until the end of the calling
    // statement, long enough for constData.
    const auto named = [&](const char *format) { return QString::asprintf(format, payee).toLatin1(); };

    modeControl = control<QVSegmentedControl>("Mode_Control");
    tabView = control<ZARNTabView>("TabView");
    mainView = control<QWidget>(QString::asprintf("%s_View", mainName).toLatin1().constData());
    splitView = control<QWidget>("Split_View");
    notesView = control<QWidget>("Notes_View");
    datePicker = control<ZARNTextDatePicker>("DatePicker");
    dateLabel = control<QLabel>("Date_Label_Field");
    typeButton = control<QVPopUpButton>("Type_Button");
    amountField = control<ZARNSpeakingTextField>("Amount_Field");
    payeeLabelButton = control<ZARNChiseledTextPopUpButton>(named("%sLabel_Button").constData());
    payeeLabelField = control<QLabel>(named("%sLabel_Field").constData());
    payeeBox = control<QVComboBox>(named("%s_Box").constData());
    accountView = control<QWidget>(named("%sAccount_View").constData());
    accountsButton = control<QVPopUpButton>(named("%sAccount_Accounts_Button").constData());
    exchangedField = control<QLineEdit>(named("%sAccount_Exchanged_Field").constData());
    exchangedLabel = control<QLabel>(named("%sAccount_Exchanged_Label_Field").constData());
    exchangeHelperButton = control<QPushButton>(named("%sAccount_ExchangeHelper_Button").constData());
    descriptionBox = control<QVComboBox>("Description_Box");
    categoryBox = control<QVComboBox>("Category_Box");
    clearedButton = control<QCheckBox>("Cleared_Button");
    taxDeductibleButton = control<QCheckBox>("TaxDeductible_Button");
    checkNumberButton = control<QCheckBox>("CheckNumber_Button");
    checkNumberField = control<QLineEdit>("CheckNumber_Field");
    notesText = control<QVTextView>("Notes_TextView");
    splitTable = control<ZARNViewBasedTableView>("Split_Table");
    clearSplitButton = control<QPushButton>("ClearSplit_Button");
    addLineItemButton = control<QPushButton>("Split_AddLineItem_Button");
    removeLineItemButton = control<QPushButton>("Split_RemoveLineItem_Button");
    splitExchangeHelperButton = control<QPushButton>("Split_ExchangeHelper_Button");
    splitTotalField = control<QLineEdit>("Split_Total_Field");
    splitTotalScoop = control<QLabel>("Split_Total_Scoop");
    okButton = control<QPushButton>("OK_Button");
    cancelButton = control<QPushButton>("Cancel_Button");
    rapidDepositButton = control<QPushButton>("RapidDeposit_Button");
    rapidDebitButton = control<QPushButton>("RapidDebit_Button");
    setCancelButton(cancelButton);

    // The three tabs, switched by the mode control.
    modeControl->addSegment(tr(mainName), mainTab);
    modeControl->addSegment(tr("Split"), splitTab);
    modeControl->addSegment(tr("Notes"), notesTab);
    connect(modeControl, &QVSegmentedControl::segmentSelected, this, [this](int) { Mode_Control(); });
    tabView->setShowsTabBar(false);
    QWidget *views[] = {mainView, splitView, notesView};
    for (int tag = mainTab; tag <= notesTab; ++tag) {
        auto item = std::make_unique<ZARNTabViewItem>(QString::fromLatin1(tabIdentifiers[tag]));
        item->setLabel(modeControl->labelForSegment(tag));
        item->setCustomView(views[tag]);
        // The tab view takes the item over, so from here on it is reached only through the
        // returned pointer.
        ZARNTabViewItem *added = tabView->addTabViewItem(std::move(item));
        if (tag == mainTab)
            mainItem = added;
    }
    // The tab view places a tab's fields as the tab is chosen; the main tab shows first.
    selectTab(mainTab);
    // The date comes first on the main tab; the other tabs start on their one big control.
    mainItem->setInitialFirstResponder(datePicker->datePicker());
    tabView->tabViewItemAtIndex(splitTab)->setInitialFirstResponder(splitTable);
    tabView->tabViewItemAtIndex(notesTab)->setInitialFirstResponder(notesText);

    // Tag 0 chooses a payee, tag 1 a transfer account; each item tells the sheet itself.
    const std::pair<int, QString> payeeItems[] = {{0, kind == Kind::debit ? tr("To:") : tr("From:")},
                                                  {1, tr("Transfer:")}};
    for (const auto &[itemTag, title] : payeeItems) {
        QAction *item = payeeLabelButton->addItemWithTitle(title);
        ZARNNSMenuAdditions::setTag(item, itemTag);
        // A plain copy for the lambda to capture, since a structured binding can't be captured
        // before C++20.
        const int tag = itemTag;
        connect(item, &QAction::triggered, this, [this, tag] { FromLabel_Button(tag); });
    }
    payeeLabelButton->selectItemWithTag(0);
    // The account pop-up's first item stands above the accounts and is never a choice.
    accountsButton->addItem(tr("Account"));

    splitModel = new TLMSplitTableModel(*this, kind == Kind::debit ? tr("To") : tr("From"), this);
    splitDelegate = new TLMSplitTableDelegate(*splitTable, *splitModel, *this, *this);

    amountEditor = new TLMAmountFieldEditor(this);
    setWindowTitle(kind == Kind::debit ? tr("Debit") : tr("Deposit"));
    // Screen readers name the fields by these.
    amountField->setAccessibleName(tr("Amount"));
    payeeBox->setAccessibleName(kind == Kind::debit ? tr("To") : tr("From"));
    payeeLabelButton->setAccessibleName(tr("Payee or Transfer"));
    accountsButton->setAccessibleName(tr("Transfer Account"));
    exchangedField->setAccessibleName(tr("Exchanged Amount"));
    descriptionBox->setAccessibleName(tr("Description"));
    categoryBox->setAccessibleName(tr("Category"));
    if (checkNumberField)
        checkNumberField->setAccessibleName(tr("Check Number"));
    // The buttons under the tabs keep their distance to the bottom when the sheet grows.
    for (QWidget *button :
         {static_cast<QWidget *>(okButton), static_cast<QWidget *>(cancelButton),
          static_cast<QWidget *>(rapidDepositButton), static_cast<QWidget *>(rapidDebitButton)})
        bottomButtons.append({button, height() - button->y()});
    // The connections come last because they use the controls, the split model and the amount
    // editor made above.
    connectControls();
    connectCompletion();
    connectCaseVariants();
    connectSplitControls();
    hide();
}

TLMEntrySheet::~TLMEntrySheet()
{
    detachCaseVariants();
}

void TLMEntrySheet::resizeEvent(QResizeEvent *event)
{
    ZARNWindow::resizeEvent(event);
    // Each button keeps the distance measured in the constructor: at y 360 in a sheet 400 high it
    // is 40 from the bottom, so at a height of 500 it moves to y 460.
    for (const auto &[button, fromBottom] : std::as_const(bottomButtons))
        button->move(button->x(), height() - fromBottom);
}

// Builds the caller's name that goes with setCanSaveOrSync. Below logging level 2 it is empty,
// which saves putting the string together.
QString TLMEntrySheet::agent(const char *method) const
{
    if (TLMLoggingLevel < 2)
        return QString();
    return QStringLiteral(
               "-[TLMAccountsDocumentController(TLMAccountsDocumentControllerSharedAdditions) %1%2]")
        .arg(isDebit() ? QStringLiteral("DebitSheet_") : QStringLiteral("DepositSheet_"),
             QLatin1String(method));
}

// Fills the sheet from state.editEntry, which must be set first; without an entry it returns and
// leaves the controls as they were. Close drops the dictionary made here, so the sheet has to be
// populated again before the next edit.
void TLMEntrySheet::Populate()
{
    TLMAccountEntry *entry = state.editEntry;
    if (!entry)
        return;
    TLMAccount *account = entry->account();
    TLMAccountsDocument *document = services.entrySheetDocument();
    // Starts from an empty dictionary, so no link or split line of the entry edited before is
    // carried over. populateSplitTable adds to it and needs it to exist.
    state.editEntryDictionary = TLMEntryEditDictionary{};
    TLMEntryEditDictionary &dictionary = *state.editEntryDictionary;
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();

    // The date, and "L" for the account's last entry date.
    datePicker->setDateValue(QVNSDateAdditions::dateWithDateNumber(entry->date()));
    if (account)
        datePicker->setValue(QVNSDateAdditions::dateWithDateNumber(account->lastEntryDate()),
                             QStringLiteral("L"), Qt::NoModifier);

    populateTypes(*entry);

    // A debit is stored negative and shown positive.
    const double sign = isDebit() ? -1.0 : 1.0;
    const std::shared_ptr<TLMCurrency> currency = account ? account->currency() : nullptr;
    amountFormatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
    // The editor gets a plain pointer while amountFormatter owns the object, so the editor must be
    // told whenever the formatter is replaced. Without a currency the pointer is null, and amounts
    // are shown with two decimals, 12.5 as "12.50".
    amountEditor->setFormatterForField(amountField, amountFormatter.get());
    const auto amountText = [this](double value) {
        return amountFormatter ? amountFormatter->stringForObjectValue(value)
                               : QString::number(value, 'f', 2);
    };
    amountField->setText(amountText(sign * entry->amount()));
    amountField->setSpeaks(TLMPreferences::sharedPreferences()->speakEntryAmounts());
    exchangedField->setText(amountText(sign * entry->linkedExchangedAmount()));

    // A transfer whose mirror is gone shows as a plain entry.
    const std::shared_ptr<TLMAccountEntry> mirror =
        entry->isLinked() && document ? document->entry_LinkedEntry(*entry) : nullptr;
    if (mirror) {
        dictionary.linked = true;
        dictionary.linkedEntry = mirror;
        dictionary.linkedAccount = mirror->account();
        // The rate uses the stored amounts with their signs, not the shown ones: -100 exchanged to
        // -90 gives 0.9. An amount of zero leaves the rate empty.
        dictionary.currencyExchangeRate =
            TLMEntryCurrencyExchangeRate(entry->amount(), entry->linkedExchangedAmount());
    }

    populateTransferAccounts(*entry, document);

    descriptionBox->cell()->reloadData();
    descriptionBox->setText(entry->description());
    payeeBox->cell()->reloadData();
    payeeBox->setText(entry->toFrom());
    categoryBox->cell()->reloadData();
    // An entry without a category, or whose category the document can't find, shows an empty box.
    const std::shared_ptr<TLMAccountEntryCategory> category =
        document && !QVUIIDIsNull(entry->category()) ? document->categoryWithIdee(entry->category())
                                                     : nullptr;
    categoryBox->setText(category ? category->fullName() : QString());
    if (isDebit())
        categoryBox->cell()->setSubstringToHighlight(QString());

    clearedButton->setChecked(entry->cleared());
    clearedButton->setEnabled(!entry->reconciled());
    clearedButton->setToolTip(entry->reconciled() ? tr("This Entry is reconciled so it can't be unresolved.")
                                                  : QString());
    taxDeductibleButton->setChecked(entry->isTaxDeductible());
    notesText->setPlainText(entry->notes());

    if (isDebit()) {
        checkNumberButton->setChecked(entry->isCheck());
        checkNumberField->setEnabled(entry->isCheck());
        // An entry that is no check leaves the field empty, which lets fillEmptyCheckNumber put in
        // a number once the user makes it one.
        checkNumberField->setText(entry->isCheck() ? QString::number(entry->checkNumber()) : QString());
        const int minimum = account ? account->startingCheckNumber() : 0;
        checkNumberField->setProperty("minimum", minimum);
    }

    populateSplitTable(*entry, document);

    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The stored sizes are set before a tab is chosen below, because the sheet takes its size from
    // the pane when the tab is switched.
    splitView->resize(preferences.entrySplitSectionSize().toSize());
    notesView->resize(preferences.entryNotesSectionSize().toSize());
    // Marks the whole text as changed so that it is laid out again.
    notesText->document()->markContentsDirty(0, notesText->document()->characterCount());

    // A split line index of zero or more wins over the identifier, so index 2 opens the Split tab
    // whatever column is named. A negative index means no line, and then only "notes" leads away
    // from the main tab.
    if (state.editSplitLineItemIndex >= 0) {
        modeControl->selectSegmentWithTag(splitTab);
        SplitTab_Enter();
    } else if (state.editIdentifier == QLatin1String("notes")) {
        modeControl->selectSegmentWithTag(notesTab);
        NotesTab_Enter();
    } else {
        modeControl->selectSegmentWithTag(mainTab);
        MainTab_Enter();
    }
    From_SyncInterface();
    // Brings the tab view into line with the segment chosen above. If that tab is already shown,
    // no exit or enter is run.
    Mode_Control();
}

void TLMEntrySheet::populateTypes(const TLMAccountEntry &entry)
{
    typeButton->clear();
    // Kept as a member because Type_Button_Action looks the chosen item up by the button's index.
    // The button is cleared first, so its items and this list start at the same position.
    typeItems = services.entrySheetTypeMenuItems(entry);
    TLMFillEntryTypeButton(typeButton, typeItems, entry, isDebit());
}

void TLMEntrySheet::populateTransferAccounts(const TLMAccountEntry &entry, TLMAccountsDocument *document)
{
    // Removes the accounts of the entry before but keeps item 0, the heading added in the
    // constructor.
    while (accountsButton->count() > 1)
        accountsButton->removeItem(1);
    // The entry's own account is left out, so a transfer back to the same account isn't offered.
    QList<TLMAccount *> others;
    if (document)
        for (const auto &account : document->accounts())
            if (account.get() != entry.account())
                others << account.get();
    std::sort(others.begin(), others.end(), [](const TLMAccount *a, const TLMAccount *b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    // The item carries a bare account pointer, which keeps nothing alive; it is good only as long
    // as the account exists.
    for (TLMAccount *account : others)
        accountsButton->addItem(account->name(), QVariant::fromValue(static_cast<void *>(account)));
    // Moves the choice off the heading to the first account by name. With no other account the
    // heading is all there is.
    if (!others.isEmpty())
        accountsButton->setCurrentIndex(1);
}

// Copies the entry's split lines into the edit dictionary and shows them, so the table works on
// copies and not on the entry's own lines. Lines are appended, so a second call without a fresh
// dictionary would list each line twice.
void TLMEntrySheet::populateSplitTable(const TLMAccountEntry &entry, TLMAccountsDocument *document)
{
    removeSplitExchangedColumn();
    TLMEntryEditDictionary &dictionary = *state.editEntryDictionary;
    for (const auto &line : entry.splitLineItems()) {
        QVariantMap item = line->asDictionary();
        const std::shared_ptr<TLMAccountEntryCategory> category =
            document && !QVUIIDIsNull(line->category()) ? document->categoryWithIdee(line->category())
                                                        : nullptr;
        // The copied line holds the category's full name in place of its identifier, as text to
        // show and edit; a category that can't be found becomes empty text.
        item.insert(QStringLiteral("category"), category ? category->fullName() : QString(""));
        dictionary.splitLineItems << item;
    }
    // The model is reloaded before the cell views, which are made from its rows.
    splitModel->reload();
    splitTable->reloadCellViews();
    splitTable->setEmptyString(entry.reconciled() ? QString() : tr("Double-click to add a line item"));
    if (splitModel->rowCount() > 0) {
        splitTable->selectRow(0);
        splitTable->scrollTo(splitModel->index(0, 0));
    }
    Split_SyncUI();
}

void TLMEntrySheet::removeSplitExchangedColumn()
{
    splitTable->hideColumnWithIdentifier(QStringLiteral("exchangedAmount"));
}

ZARNViewBasedTableView *TLMEntrySheet::Split_Table() const
{
    return splitTable;
}

void TLMEntrySheet::Open()
{
    ZARNSpeakingTextField::speechSynthesizer().stop();
    services.entrySheetShowEntriesTab();
    datePicker->resetFocus();
    // A sheet opened from All Accounts is never followed by a new entry.
    const bool rapid = !services.entrySheetShowsAllAccounts();
    for (QPushButton *button : {rapidDepositButton, rapidDebitButton}) {
        button->setVisible(rapid);
        button->setEnabled(rapid);
    }
    services.entrySheetBegin(this);
    open = true;
    // The Split and Notes tabs may be resized, so their limits are set again here. The main tab
    // keeps the fixed size that MainTab_Enter gave it.
    if (selectedTab() != mainTab) {
        setMinimumSize(400, 300);
        setMaximumSize(10000, 10000);
    }
    state.autofillDisabled = false;
}

// Ends the editing without storing anything in the entry. The fill-in is turned off and the
// dictionary dropped before the focus moves, so code that runs when a field loses the focus must
// cope with having no dictionary.
void TLMEntrySheet::Close()
{
    state.autofillDisabled = true;
    state.editEntryDictionary.reset();
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
    // Taking the focus from the fields ends their editing; an amount cell that could not be read
    // goes back to its value first, so that it lets the focus go.
    if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(focusWidget()); field && !field->textReads())
        field->restoreSavedValue();
    setFocus();
    services.entrySheetEnd(this);
    hide();
    open = false;
    // The exit must run before the segment goes back to the main tab below, since selectedTab
    // reads the segment and would name the wrong tab afterwards.
    switch (selectedTab()) {
    case splitTab:
        SplitTab_Exit();
        break;
    case notesTab:
        NotesTab_Exit();
        break;
    default:
        MainTab_Exit();
        break;
    }
    entrySheetRemoveSplitExchangedColumn(splitTable, splitView);
    modeControl->selectSegmentWithTag(mainTab);
    Mode_Control();
}

// Closes the sheet first, while the entry still exists, and only then lets go of a new entry. An
// entry that was there before stays as it was, because the edits were in the controls and the
// dictionary.
void TLMEntrySheet::Cancel()
{
    Close();
    if (state.editEntryIsNew) {
        // editEntry is a bare pointer, so it is cleared together with the new entry and can't
        // point at one that is gone.
        state.newEntry.reset();
        state.editEntry = nullptr;
    }
    amountField->clear();
    if (isDebit())
        checkNumberField->clear();
    // Saving and syncing are allowed again as the last step, once the sheet is closed and a
    // cancelled new entry is dropped.
    if (TLMAccountsDocument *document = services.entrySheetDocument())
        document->setCanSaveOrSync(true, agent("Cancel"));
}

// The tag of the chosen segment. During a switch this differs from the tab still shown, and
// Mode_Control works from that difference.
int TLMEntrySheet::selectedTab() const
{
    return modeControl->selectedSegmentTag();
}

// Only changes the pane: it asks no tab whether it may be left and runs no enter or exit, which is
// the work of Mode_Control.
void TLMEntrySheet::selectTab(int tag)
{
    ZARNTabViewItem *item = tabView->tabViewItemAtIndex(tag);
    if (!item)
        return;
    // The sheet takes the pane's size: the main tab's fixed size is lifted first, and the tab's
    // Enter sets its limits again.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    tabView->selectTabViewItem(item);
}

void TLMEntrySheet::Mode_Control()
{
    // The tab view switches without asking, so the shown tab is asked here and may undo the
    // switch by putting its segment back. The fill-in is held back meanwhile and then left as it
    // was: a closed sheet keeps it off until its next Open has ended.
    const bool autofillWasDisabled = std::exchange(state.autofillDisabled, true);
    // A tag outside the three tabs is brought to the nearest one, so the calls below get a tab
    // that exists.
    const int tag = std::clamp(selectedTab(), int(mainTab), int(notesTab));
    const ZARNTabViewItem *shownItem = tabView->selectedTabViewItem();
    // With no tab shown this is -1; then no tab is asked or left, and the wanted one is simply
    // entered.
    const int shown = shownItem ? tabView->indexOfTabViewItem(shownItem) : -1;
    if (shown != tag && shown >= mainTab && shown <= notesTab) {
        const bool mayExit = shown == mainTab    ? MainTab_CanExit()
                             : shown == splitTab ? SplitTab_CanExit()
                                                 : NotesTab_CanExit();
        if (!mayExit) {
            modeControl->selectSegmentWithTag(shown);
            // The early return has to put the flag back as well, or a refused switch would leave
            // the fill-in off.
            state.autofillDisabled = autofillWasDisabled;
            return;
        }
        if (shown == mainTab)
            MainTab_Exit();
        else if (shown == splitTab)
            SplitTab_Exit();
        else
            NotesTab_Exit();
    }
    if (shown != tag) {
        // The tab is selected before its enter runs, since selectTab lifts the size limits that
        // the enter sets.
        selectTab(tag);
        if (tag == mainTab)
            MainTab_Enter();
        else if (tag == splitTab)
            SplitTab_Enter();
        else
            NotesTab_Enter();
    }
    state.autofillDisabled = autofillWasDisabled;
}

void TLMEntrySheet::MainTab_Enter()
{
    Split_SyncUI();
    // The main tab fixes the sheet's size; the others let it grow (the frame draws the grip).
    setFixedSize(size());
}

bool TLMEntrySheet::MainTab_CanExit()
{
    // Taking the focus into the tab view ends the fields' editing; an amount that is not wholly an
    // amount keeps the tab, and the user is told which field and why.
    tabView->setFocus(Qt::OtherFocusReason);
    // A disabled amount isn't read, so its text can't hold the user on this tab. The test is for a
    // value and not for a non-zero one: an empty field reads as 0 and lets the tab go.
    return !amountField->isEnabled() ||
           TLMEntryFieldReading::readAmountOrRefuse(amountField, amountFormatter.get()).has_value();
}

// The main tab has nothing to store when it is left; Mode_Control and Close call this as they do
// the other exits.
void TLMEntrySheet::MainTab_Exit() {}

void TLMEntrySheet::NotesTab_Enter()
{
    notesText->setFocus(Qt::OtherFocusReason);
    setMinimumSize(400, 300);
    setMaximumSize(10000, 10000);
}

void TLMEntrySheet::NotesTab_Exit()
{
    // Populate reads this size back, so the notes pane opens next time as large as it was left.
    TLMPreferences::sharedPreferences()->setEntryNotesSectionSize(QSizeF(notesView->size()));
}

void TLMEntrySheet::connectControls()
{
    connect(cancelButton, &QPushButton::clicked, this, &TLMEntrySheet::Cancel);
    connect(okButton, &QPushButton::clicked, this, [this] { std::ignore = OK(); }); // a refusal says itself
    connect(rapidDepositButton, &QPushButton::clicked, this, [this] {
        rapidDepositButton->setDown(false);
        Deposit();
    });
    connect(rapidDebitButton, &QPushButton::clicked, this, [this] {
        rapidDebitButton->setDown(false);
        Debit();
    });
    // activated comes only from a choice by the user, so filling the button in Populate doesn't
    // change the check controls.
    connect(typeButton, &QComboBox::activated, this, [this](int) { Type_Button_Action(); });
    // The button is null when the layout has none. clicked isn't sent by setChecked, so ticking
    // the box from code doesn't run the action.
    if (checkNumberButton)
        connect(checkNumberButton, &QCheckBox::clicked, this, [this](bool) { CheckNumber_Button_Action(); });
    connectTransferControls();
}

// Finishes this entry and starts a deposit, whichever kind this sheet is. When OK refuses, no new
// entry is started and the user can correct the fields.
void TLMEntrySheet::Deposit()
{
    if (OK())
        services.entrySheetStartEntry(Kind::deposit);
}

void TLMEntrySheet::Debit()
{
    if (OK())
        services.entrySheetStartEntry(Kind::debit);
}

// Leaves a number that is already there, so "1042" stays. An empty field gets the account's next
// available number when the preference asks for numbering, and 0 when it doesn't or there is no
// account. It needs the check number field, so only debit code may call it.
void TLMEntrySheet::fillEmptyCheckNumber()
{
    if (!checkNumberField->text().isEmpty())
        return;
    TLMAccount *account = state.editEntry ? state.editEntry->account() : nullptr;
    const bool numbered = TLMPreferences::sharedPreferences()->numberChecksAutomatically();
    checkNumberField->setText(QString::number(numbered && account ? account->nextAvailableCheckNumber() : 0));
}

void TLMEntrySheet::CheckNumber_Button_Action()
{
    if (!isDebit())
        return;
    if (checkNumberButton->isChecked()) {
        checkNumberField->setEnabled(true);
        fillEmptyCheckNumber();
        checkNumberField->setFocus(Qt::OtherFocusReason);
    } else {
        // The number stays in the disabled field, so ticking the box again brings the same one
        // back.
        checkNumberField->setEnabled(false);
    }
}

void TLMEntrySheet::Type_Button_Action()
{
    // The deposit sheet reads its type at OK.
    if (!isDebit())
        return;
    const int index = typeButton->currentIndex();
    // The button's index is also the index in typeItems. Separators and items with no type leave
    // the check controls alone.
    if (index < 0 || index >= typeItems.size() || typeItems[index].separator ||
        QVUIIDIsNull(typeItems[index].type))
        return;
    // setChecked doesn't run CheckNumber_Button_Action, so the field is enabled and filled here.
    // Unlike that action, this leaves the keyboard focus where it is.
    if (typeItems[index].check) {
        checkNumberButton->setChecked(true);
        checkNumberField->setEnabled(true);
        fillEmptyCheckNumber();
    } else {
        checkNumberButton->setChecked(false);
        checkNumberField->setEnabled(false);
    }
}

TLMEntrySheetFocusContext TLMEntrySheet::focusContext() const
{
    TLMEntrySheetFocusContext context;
    context.debitSheet = isDebit();
    context.amountEnabled = amountField->isEnabled();
    // isHidden tells whether the box itself was hidden, even while the sheet isn't up.
    // focusForChangeAndOpen asks before Open, when isVisible would be false for every control.
    context.payeeShown = !payeeBox->isHidden();
    context.transferAccountShown = !accountView->isHidden();
    context.entryIsCheck = state.editEntry && state.editEntry->isCheck();
    context.changingPreference =
        TLMPreferences::sharedPreferences()->selectWhichFieldFirstWhenChangingEntries();
    return context;
}

void TLMEntrySheet::focusField(TLMEntrySheetField field)
{
    QWidget *target = nullptr;
    switch (field) {
    case TLMEntrySheetField::unchanged:
    case TLMEntrySheetField::none:
        return;
    case TLMEntrySheetField::initial:
        // The main tab's first responder, which the constructor set to the date picker.
        target = mainItem->initialFirstResponder();
        break;
    case TLMEntrySheetField::date:
        target = datePicker->datePicker();
        break;
    case TLMEntrySheetField::amount:
        target = amountField;
        break;
    case TLMEntrySheetField::type:
        target = typeButton;
        break;
    case TLMEntrySheetField::payee:
        target = payeeBox;
        break;
    case TLMEntrySheetField::transferAccount:
        target = accountsButton;
        break;
    case TLMEntrySheetField::category:
        target = categoryBox;
        break;
    case TLMEntrySheetField::description:
        target = descriptionBox;
        break;
    case TLMEntrySheetField::checkNumber:
        target = checkNumberField;
        break;
    case TLMEntrySheetField::notes: {
        target = notesText;
        // The end of the notes shows.
        QScrollBar *bar = notesText->verticalScrollBar();
        bar->setValue(bar->maximum());
        break;
    }
    }
    // A control that this layout lacks is null, and then the focus stays where it was.
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

// Puts the keyboard in one cell of the split table and starts editing it. The row must not be
// negative; a row past the end, as in an empty table, leaves the focus on the table itself.
void TLMEntrySheet::focusSplitRow(int row, const QString &identifier)
{
    splitTable->setFocus(Qt::OtherFocusReason);
    if (row >= splitModel->rowCount())
        return;
    splitTable->selectRow(row);
    int column = identifier.isEmpty() ? 0 : int(splitColumnIdentifiers().indexOf(identifier));
    // indexOf gives -1 for a name that is no column, and editing then starts in the first column,
    // as it does for an empty name.
    if (column < 0)
        column = 0;
    const QModelIndex index = splitModel->index(row, column);
    splitTable->setCurrentIndex(index);
    splitTable->editColumn(column, row, true);
}

// For a new entry the preference alone decides; there is no clicked column or control state to
// weigh as there is for a change.
void TLMEntrySheet::focusForNewEntry()
{
    focusField(TLMEntrySheetFieldForNewEntry(
        TLMPreferences::sharedPreferences()->selectWhichFieldFirstWhenAddingEntries()));
}

// For a split line the sheet is opened first, because a cell editor is started in it. Otherwise
// the field is chosen before Open: Qt remembers a focus set in a hidden window and applies it when
// the window is shown.
void TLMEntrySheet::focusForChangeAndOpen()
{
    if (state.editSplitLineItemIndex >= 0) {
        Open();
        focusSplitRow(state.editSplitLineItemIndex, state.editIdentifier);
        return;
    }
    focusField(TLMEntrySheetFieldForChange(state.editIdentifier, focusContext()));
    Open();
}

// The parent owns the new sheet and deletes it; with a null parent that falls to the caller.
TLMEntrySheetInterface *TLMMakeEntrySheet(TLMEntrySheetKind kind, TLMEntrySheetServices &services,
                                          TLMEntryEditState &state, QWidget *parent)
{
    return new TLMEntrySheet(kind, services, state, parent);
}

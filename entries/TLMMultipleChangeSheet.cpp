/*
 * Edits several entries at once in one sheet, where each field has a change box that switches its
 * controls on. Populate takes the first entry as the reference, scans all of them for what they
 * share, and fills or disables the fields accordingly. Open then shows the sheet and sets the
 * focus, and Close ends the editing and drops the dictionary. The edit state is shared with the
 * sheet's maker: Populate needs the entries in it beforehand, and Cancel clears them.
 */
#include "entries/TLMMultipleChangeSheet.h"

#include "entries/TLMCurrencyExchangeHelperServices.h"
#include "entries/TLMEntryTypeButtonFilling.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVLocalizedStandardCompare.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/buttons/QVEnableControlsButton.h"
#include "widgets/buttons/QVPopUpButton.h"
#include "widgets/buttons/QVSegmentedControl.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"
#include "widgets/buttons/ZARNChiseledTextPopUpButton.h"
#include "widgets/drawing/ZARNNSMenuAdditions.h"
#include "widgets/speech/ZARNSpeakingTextField.h"
#include "widgets/windows/ZARNTabView.h"
#include "widgets/windows/ZARNTabViewItem.h"
#include "widgets/dates/ZARNTextDatePicker.h"

#include "ui_MultipleChangeSheet.h"

#include <QAction>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// A value that is neither on nor off, as when the entries disagree, becomes the partly checked
// state.
Qt::CheckState checkStateOf(TLMMultipleChangeFacts::Mixed value)
{
    using Mixed = TLMMultipleChangeFacts::Mixed;
    return value == Mixed::on ? Qt::Checked : value == Mixed::off ? Qt::Unchecked : Qt::PartiallyChecked;
}

} // namespace

// Looks a widget up by its object name, prefix and suffix together, and gives null if the name or
// the type doesn't match. A widget renamed in the form has to be renamed in the constructor as
// well.
template <typename T> T *TLMMultipleChangeSheet::control(const char *suffix) const
{
    return findChild<T *>(QStringLiteral("multipleChangeSheet_") + QLatin1String(suffix));
}

TLMMultipleChangeSheet::TLMMultipleChangeSheet(TLMMultipleChangeSheetServices &sheetServices,
                                               TLMEntryEditState &editState, QWidget *parent)
    : ZARNWindow(parent, Qt::Dialog), services(sheetServices), state(editState)
{
    // The form object can be a local: the widgets it makes become children of the sheet and
    // outlive it. setupUi has to run before the lookups below, which would otherwise find nothing.
    Ui::MultipleChangeSheet form;
    form.setupUi(this);
    modeControl = control<QVSegmentedControl>("Mode_Control");
    tabView = control<ZARNTabView>("TabView");
    multipleView = control<QWidget>("Multiple_View");
    datePicker = control<ZARNTextDatePicker>("DatePicker");
    dateLabel = control<QLabel>("Date_Label_Field");
    typeButton = control<QVPopUpButton>("Type_Button");
    amountLabel = control<QLabel>("AmountLabel_Field");
    amountField = control<ZARNSpeakingTextField>("Amount_Field");
    toFromLabelButton = control<ZARNChiseledTextPopUpButton>("ToFromLabel_Button");
    toFromLabelField = control<QLabel>("ToFromLabel_Field");
    toFromBox = control<QVComboBox>("ToFrom_Box");
    accountView = control<QWidget>("ToFromAccount_View");
    accountsButton = control<QVPopUpButton>("ToFromAccount_Accounts_Button");
    exchangedField = control<QLineEdit>("ToFromAccount_Exchanged_Field");
    exchangedLabel = control<QLabel>("ToFromAccount_Exchanged_Label_Field");
    exchangeHelperButton = control<QPushButton>("ToFromAccount_ExchangeHelper_Button");
    descriptionBox = control<QVComboBox>("Description_Box");
    categoryBox = control<QVComboBox>("Category_Box");
    clearedButton = control<QCheckBox>("Cleared_Button");
    clearedLabel = control<QLabel>("ClearedLabel_Field");
    taxDeductibleButton = control<QCheckBox>("TaxDeductible_Button");
    dateChange = control<QVEnableControlsButton>("Date_Change_Button");
    typeChange = control<QVEnableControlsButton>("Type_Change_Button");
    amountChange = control<QVEnableControlsButton>("Amount_Change_Button");
    toFromChange = control<QVEnableControlsButton>("ToFrom_Change_Button");
    descriptionChange = control<QVEnableControlsButton>("Description_Change_Button");
    categoryChange = control<QVEnableControlsButton>("Category_Change_Button");
    okButton = control<QPushButton>("OK_Button");
    cancelButton = control<QPushButton>("Cancel_Button");
    setCancelButton(cancelButton);

    // One tab, one segment: the mode control only names it.
    modeControl->addSegment(tr("Multiple"), 0);
    tabView->setShowsTabBar(false);
    auto item = std::make_unique<ZARNTabViewItem>(QStringLiteral("multiple"));
    item->setLabel(modeControl->labelForSegment(0));
    item->setCustomView(multipleView);
    multipleItem = tabView->addTabViewItem(std::move(item));
    tabView->selectTabViewItem(multipleItem);
    // Open gives the focus to this box when the preference asks for the first field.
    multipleItem->setInitialFirstResponder(dateChange);

    // Tag 0 chooses a payee, tag 1 a transfer account.
    const std::pair<int, QString> toFromItems[] = {{0, tr("To/From:")}, {1, tr("Transfer:")}};
    // The items are added before connectControls runs, because that walks the menu's actions and
    // would miss any added later.
    for (const auto &[tag, title] : toFromItems)
        ZARNNSMenuAdditions::setTag(toFromLabelButton->addItemWithTitle(title), tag);
    toFromLabelButton->selectItemWithTag(0);
    // The account pop-up's first item stands above the accounts and is never a choice.
    accountsButton->addItem(tr("Account"));
    // With three states the user can click back to the mixed state after trying on or off.
    clearedButton->setTristate(true);
    taxDeductibleButton->setTristate(true);
    amountEditor = new TLMAmountFieldEditor(this);
    setWindowTitle(tr("Change Entries"));

    // Screen readers name the fields by these.
    const std::pair<QWidget *, QString> names[] = {
        {amountField, tr("Amount")},
        {toFromBox, tr("To/From")},
        {toFromLabelButton, tr("Payee or Transfer")},
        {accountsButton, tr("Transfer Account")},
        {exchangedField, tr("Exchanged Amount")},
        {exchangeHelperButton, tr("Exchange Helper")},
        {descriptionBox, tr("Description")},
        {categoryBox, tr("Category")},
        {typeButton, tr("Type")},
        {clearedButton, tr("Resolved")},
        {taxDeductibleButton, tr("Tax Deductible")},
        {dateChange, tr("Change Date")},
        {typeChange, tr("Change Type")},
        {amountChange, tr("Change Amount")},
        {toFromChange, tr("Change To/From")},
        {descriptionChange, tr("Change Description")},
        {categoryChange, tr("Change Category")},
        {okButton, tr("OK")},
        {cancelButton, tr("Cancel")},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(name);
    // Stores how far each button's top lies above the sheet's lower edge, for resizeEvent. In a
    // sheet 400 high a button at 360 is stored with 40; at a height of 420 it moves to 380.
    for (QWidget *button : {static_cast<QWidget *>(okButton), static_cast<QWidget *>(cancelButton)})
        bottomButtons.append({button, height() - button->y()});
    connectControls();
    connectCompletion();
    connectCaseVariants();
    hide();
}

TLMMultipleChangeSheet::~TLMMultipleChangeSheet()
{
    detachCaseVariants();
}

// May run during construction, before the distances are stored; the list is then empty and no
// button moves.
void TLMMultipleChangeSheet::resizeEvent(QResizeEvent *event)
{
    ZARNWindow::resizeEvent(event);
    for (const auto &[button, fromBottom] : std::as_const(bottomButtons))
        button->move(button->x(), height() - fromBottom);
}

void TLMMultipleChangeSheet::connectControls()
{
    connect(okButton, &QPushButton::clicked, this, [this] {
        okButton->setDown(false);
        std::ignore = OK(); // a refusal says itself
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        cancelButton->setDown(false);
        Cancel();
    });
    for (QVEnableControlsButton *box :
         {dateChange, typeChange, amountChange, toFromChange, descriptionChange, categoryChange})
        connect(box, &QVEnableControlsButton::clicked, this, [this, box] { Change_Button(box); });
    // One handler serves both items, since each connection keeps its own action and reads the tag
    // from it when triggered.
    for (QAction *item : toFromLabelButton->menu()->actions())
        connect(item, &QAction::triggered, this,
                [this, item] { ToFromLabel_Button(int(ZARNNSMenuAdditions::tag(item))); });
    connect(accountsButton, &QComboBox::activated, this, [this](int) { ToFromAccount_Accounts_Button(); });
    connect(exchangeHelperButton, &QPushButton::clicked, this,
            [this] { ToFromAccount_ExchangeHelper_Button(); });
}

// Names the calling method for the document's log, and is empty below logging level 2, so the text
// is not built when nobody asks for it.
QString TLMMultipleChangeSheet::agent(const char *method) const
{
    if (TLMLoggingLevel < 2)
        return QString();
    return QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(method));
}

// Does nothing without a document or entries, and so leaves an earlier dictionary in place. The
// order matters: the scan comes before the fields that depend on it, the formatter before the
// amounts, and the dictionary's account before the final sync.
void TLMMultipleChangeSheet::Populate()
{
    TLMAccountsDocument *document = services.multipleChangeSheetDocument();
    if (!document || state.editEntries.isEmpty())
        return;
    // 1.
    state.editEntryDictionary = TLMEntryEditDictionary{};
    TLMEntryEditDictionary &dictionary = *state.editEntryDictionary;
    account = services.multipleChangeSheetAccount();
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();

    // 2, 3.
    const TLMAccountEntry &reference = *state.editEntries.first();
    TLMAccount *referenceAccount = reference.account();
    // These facts decide below which fields may change and which show a common value; a field
    // whose entries disagree is shown empty or mixed.
    scanFacts = TLMMultipleChangeScan(state.editEntries, *document);

    // 4: the date, and "L" for the account's last entry date.
    datePicker->setDateValue(QVNSDateAdditions::dateWithDateNumber(reference.date()));
    if (referenceAccount)
        datePicker->setValue(QVNSDateAdditions::dateWithDateNumber(referenceAccount->lastEntryDate()),
                             QStringLiteral("L"), Qt::NoModifier);

    // 5.
    typeButton->clear();
    typeItems.clear();
    // Debits and deposits have different type lists, so a mixed selection gets an empty type
    // button and a disabled change box.
    if (scanFacts.sameKind)
        populateTypes(reference);
    typeChange->setEnabled(scanFacts.sameKind);

    // 6, 7: amounts show positive in the reference account's currency.
    const std::shared_ptr<TLMCurrency> currency = referenceAccount ? referenceAccount->currency() : nullptr;
    // Assigning destroys the former formatter, so the editor is given the new one at once. Without
    // a currency it gets null, and amountText falls back to two decimals.
    amountFormatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
    amountEditor->setFormatterForField(amountField, amountFormatter.get());
    const auto amountText = [this](double value) {
        return amountFormatter ? amountFormatter->stringForObjectValue(value)
                               : QString::number(value, 'f', 2);
    };
    if (scanFacts.amountChangeable) {
        // The sign is dropped for display: -40 shows as 40. The first entry's amount stands for
        // the whole selection.
        amountField->setText(amountText(std::abs(reference.amount())));
        amountField->setSpeaks(TLMPreferences::sharedPreferences()->speakEntryAmounts());
    } else {
        amountField->clear();
    }
    amountChange->setEnabled(scanFacts.amountChangeable);
    amountLabel->setEnabled(scanFacts.amountChangeable);
    // The tip explains the reconciled and split cases only. For a mixed selection it stays empty,
    // because its text would give the wrong reason.
    amountChange->setToolTip(scanFacts.amountChangeable || !scanFacts.sameKind
                                 ? QString()
                                 : tr("Split or reconciled Entries, or Entries whose linked Entries are "
                                      "reconciled, can't have their amounts changed."));
    // Turns the sign for an entry that is not a deposit, so a linked amount of -25 shows as 25
    // there, while a deposit's 25 is shown as it is.
    exchangedField->setText(amountText(reference.isDeposit() ? reference.linkedExchangedAmount()
                                                             : -reference.linkedExchangedAmount()));

    // 8: the to/from can change only for one transfer account and nothing reconciled, since a
    // payee would remove a reconciled other half.
    const bool toFromChangeable = scanFacts.oneTransferAccount && scanFacts.noneReconciled;
    if (scanFacts.oneTransferAccount) {
        // One transfer account can also mean none at all: a null account makes the selection a
        // payee one, with linked off.
        dictionary.linked = scanFacts.transferAccount != nullptr;
        dictionary.linkedAccount = scanFacts.transferAccount;
        populateTransferAccounts(reference, *document);
        toFromBox->cell()->reloadData();
        toFromBox->setText(scanFacts.sameToFrom ? reference.toFrom() : QString());
    }
    toFromChange->setEnabled(toFromChangeable);
    toFromChange->setToolTip(scanFacts.oneTransferAccount && !scanFacts.noneReconciled
                                 ? tr("Reconciled Entries, or Entries whose linked Entries are reconciled, "
                                      "can't have their To/From changed.")
                                 : QString());

    // 9, 10.
    descriptionBox->cell()->reloadData();
    descriptionBox->setText(scanFacts.sameDescription ? reference.description() : QString());
    // A category is looked up only when the entries share one and it is not null; one the document
    // can't find leaves the box empty.
    const std::shared_ptr<TLMAccountEntryCategory> category =
        scanFacts.sameCategory && !QVUIIDIsNull(reference.category())
            ? document->categoryWithIdee(reference.category())
            : nullptr;
    categoryBox->setText(category ? category->fullName() : QString());
    categoryBox->cell()->reloadData();

    // 11.
    clearedButton->setCheckState(checkStateOf(scanFacts.cleared));
    // A single reconciled entry locks the box for the whole selection, since the change would
    // apply to all of them.
    clearedButton->setEnabled(scanFacts.noneReconciled);
    clearedLabel->setEnabled(scanFacts.noneReconciled);
    clearedButton->setToolTip(scanFacts.noneReconciled ? QString()
                                                       : tr("Reconciled Entries can't be unresolved."));
    taxDeductibleButton->setCheckState(checkStateOf(scanFacts.taxDeductible));

    // 12: every field starts unchanged.
    for (QVEnableControlsButton *box :
         {dateChange, typeChange, amountChange, toFromChange, categoryChange, descriptionChange}) {
        // Change_Button is called directly because it is otherwise reached through the box's
        // clicked signal. With the box off it gives the controls their state and moves no focus.
        box->setState(QVEnableControlsButton::offState);
        Change_Button(box);
    }

    // 13.
    tabView->selectTabViewItem(multipleItem);
    modeControl->selectSegmentWithTag(0);
    ToFrom_SyncInterface();
}

// The items and the selection are made from the same reference entry, which keeps the positions in
// the button in step with its types.
void TLMMultipleChangeSheet::populateTypes(const TLMAccountEntry &reference)
{
    typeItems = services.multipleChangeSheetTypeMenuItems(reference);
    TLMFillEntryTypeButton(typeButton, typeItems, reference, !reference.isDeposit());
}

// Rebuilds the pop-up for the document's present accounts and leaves out the reference's own. The
// items hold raw account pointers, so they must not be used once the document has dropped an
// account.
void TLMMultipleChangeSheet::populateTransferAccounts(const TLMAccountEntry &reference,
                                                      TLMAccountsDocument &document)
{
    // Removing item 1 each time moves the next one up, and the heading at 0 stays.
    while (accountsButton->count() > 1)
        accountsButton->removeItem(1);
    QList<TLMAccount *> others;
    for (const auto &each : document.accounts_All())
        if (each.get() != reference.account())
            others << each.get();
    std::sort(others.begin(), others.end(), [](const TLMAccount *a, const TLMAccount *b) {
        return QVLocalizedStandardCompare::localizedStandardCompare(a->name(), b->name()) < 0;
    });
    for (TLMAccount *other : std::as_const(others))
        accountsButton->addItem(QIcon(QPixmap::fromImage(TLMAccountIconAdditions::mattedIcon(*other))),
                                other->name(), QVariant::fromValue(static_cast<void *>(other)));
    // Starts on the first account by name, so that the heading is not left selected while there is
    // an account to choose.
    if (accountsButton->count() >= 2)
        accountsButton->setCurrentIndex(1);
}

// Expects Populate to have run, since it shows the sheet without filling any field.
void TLMMultipleChangeSheet::Open()
{
    ZARNSpeakingTextField::speechSynthesizer().stop();
    services.multipleChangeSheetShowEntriesTab();
    datePicker->resetFocus();
    services.multipleChangeSheetBegin(this);
    open = true;
    state.autofillDisabled = false;
    // Value 0 starts at the box for the date, set as first responder in the constructor. A value
    // other than 0 and 1 moves no focus here.
    switch (TLMPreferences::sharedPreferences()->selectWhichFieldFirstWhenChangingEntries()) {
    case 0:
        if (QWidget *first = multipleItem->initialFirstResponder())
            first->setFocus(Qt::OtherFocusReason);
        break;
    case 1:
        amountField->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

// The flag goes up before the focus moves, so that whatever runs at the end of a field's editing
// already finds autofill disabled. The dictionary is dropped after that, because such handlers may
// still write to it. The entries themselves stay in the edit state for the caller.
void TLMMultipleChangeSheet::Close()
{
    state.autofillDisabled = true;
    // Taking the focus from the fields ends their editing.
    setFocus(Qt::OtherFocusReason);
    services.multipleChangeSheetEnd(this);
    hide();
    open = false;
    state.editEntryDictionary.reset();
    resetEntrySheetToFroms();
    resetEntrySheetDescriptions();
    resetEntrySheetCategories();
}

// Close comes first, while the entries are still there for the fields that end their editing.
// Saving and syncing are allowed last, once the edit state is empty.
void TLMMultipleChangeSheet::Cancel()
{
    Close();
    amountField->clear();
    state.editEntries.clear();
    state.editEntry = nullptr;
    if (TLMAccountsDocument *document = services.multipleChangeSheetDocument())
        document->setCanSaveOrSync(true, agent("MultipleChangeSheet_Cancel"));
}

// Collects the controls that carry the same changeTag as the box. A widget without the property
// reads as 0, so a box with tag 0 would also gather every untagged widget in the view.
QList<QWidget *> TLMMultipleChangeSheet::groupOf(const QVEnableControlsButton *box) const
{
    const int tag = box->property("changeTag").toInt();
    QList<QWidget *> group;
    // Only direct children are searched, so a control nested in another view is missed here; the
    // to/from controls are therefore added by name below, with a check against listing one twice.
    for (QWidget *child : multipleView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child != box && child->property("changeTag").toInt() == tag)
            group << child;
    // The transfer controls belong to the to/from wherever the swap has put them.
    if (tag == toFromTag)
        for (QWidget *transfer :
             {static_cast<QWidget *>(accountsButton), static_cast<QWidget *>(toFromBox),
              static_cast<QWidget *>(exchangedField), static_cast<QWidget *>(exchangedLabel),
              static_cast<QWidget *>(exchangeHelperButton)})
            if (!group.contains(transfer))
                group << transfer;
    return group;
}

// Hands the box its group and, when it is on, moves the focus to the first control the user can
// fill in. The group is set before the focus, because a control that is still disabled would be
// passed over.
void TLMMultipleChangeSheet::Change_Button(QVEnableControlsButton *box)
{
    if (!box)
        return;
    const bool on = box->state() == QVEnableControlsButton::onState;
    box->setControlsToEnableWhenOn(groupOf(box));
    const int tag = box->property("changeTag").toInt();
    if (tag == toFromTag) {
        // Without a helper the exchanged amount is typed by hand.
        exchangeHelperButton->setEnabled(on && TLMSharedCurrencyExchangeHelper());
        // The focus goes to whichever of the two is in place: the payee box, or the account pop-up
        // when the box is hidden.
        if (on)
            (toFromBox->isHidden() ? static_cast<QWidget *>(accountsButton) : toFromBox)
                ->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (!on)
        return;
    // The date picker is a compound control, so the focus goes to its inner picker and not to the
    // outer widget.
    if (tag == dateTag) {
        datePicker->datePicker()->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget *each : groupOf(box)) {
        // Labels that take no focus, disabled controls and hidden ones are skipped. If nothing is
        // left, the focus stays where it was.
        if (each->focusPolicy() != Qt::NoFocus && each->isEnabled() && !each->isHidden()) {
            each->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

// The sheet is created hidden and unfilled; Populate and Open follow. With a parent, Qt deletes it
// together with that parent; without one, the caller has to delete it.
TLMMultipleChangeSheetInterface *TLMMakeMultipleChangeSheet(TLMMultipleChangeSheetServices &services,
                                                            TLMEntryEditState &state, QWidget *parent)
{
    return new TLMMultipleChangeSheet(services, state, parent);
}

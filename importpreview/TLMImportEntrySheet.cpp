/*
 * Edits one entry of an import preview on three tabs. Populate copies the entry into the fields
 * and its split lines into `lines`, Open shows the sheet, and OK checks the input, writes it back
 * through SaveValuesToEditEntry, closes the sheet and calls didStore; Cancel just closes it. Until
 * OK the entry itself is untouched. A debit's amounts are negative in the entry and in `lines` but
 * positive in the amount field, hence the recurring sign factor. shownTab holds the tab that has
 * been accepted, and autofillDisabled is raised while code moves the focus.
 */
#include "importpreview/TLMImportEntrySheet.h"

#include "entries/TLMEntryFieldServices.h"
#include "foundation/dates/QVNSDateAdditions.h"
#include "foundation/diagnostics/QVPrompter.h"
#include "foundation/identifiers/QVUIID.h"
#include "foundation/numbers/QVNumeric.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMImportEntry.h"
#include "interchange/TLMImportPreview.h"
#include "mainwindow/services/TLMApplicationShellServices.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMAccountEntryCategory.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/entries/TLMSplitLineDictionaryKeys.h"
#include "model/preferences/TLMPreferences.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/comboboxes/QVComboBox.h"
#include "widgets/comboboxes/QVComboBoxCell.h"
#include "widgets/dates/ZARNTextDatePicker.h"
#include "widgets/tables/QVNSTableViewAdditions.h"
#include "widgets/tables/ZARNViewBasedTableView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/text/TLMAmountFieldFormatter.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace TLMSplitLineDictionaryKeys;

// A sum this close to zero counts as zero: the lines are amounts of cents.
constexpr double centTolerance = 0.001;

} // namespace

// The kind is fixed for the sheet's life. build() makes the check controls for a debit only, so
// code that touches them must test isDebit() first.
TLMImportEntrySheet::TLMImportEntrySheet(Kind kind, TLMImportPreview &preview, QWidget *parent)
    : ZARNWindow(parent, Qt::Sheet), sheetKind(kind), preview(preview)
{
    build();
}

TLMImportEntrySheet::~TLMImportEntrySheet()
{
    detachCaseVariants();
}

void TLMImportEntrySheet::build()
{
    // The prefix tells the two sheets' widgets apart: the amount field is debitSheet_Amount_Field
    // in one and depositSheet_Amount_Field in the other.
    const QString prefix = isDebit() ? QStringLiteral("debitSheet_") : QStringLiteral("depositSheet_");
    const auto named = [&prefix](QWidget *widget, const char *suffix, const QString &accessible) {
        widget->setObjectName(prefix + QLatin1String(suffix));
        widget->setAccessibleName(accessible);
    };
    setObjectName(isDebit() ? QStringLiteral("debitSheet") : QStringLiteral("depositSheet"));
    setWindowTitle(isDebit() ? tr("Debit") : tr("Deposit"));

    tabs = new QTabWidget(this);
    named(tabs, "Mode_Control", tr("Mode"));
    auto *main = new QWidget;
    auto *form = new QFormLayout(main);
    amountField = new QLineEdit;
    named(amountField, "Amount_Field", tr("Amount"));
    payeeBox = new TLMEntryDetailComboBox;
    named(payeeBox, isDebit() ? "To_Box" : "From_Box", isDebit() ? tr("To") : tr("From"));
    descriptionBox = new TLMEntryDetailComboBox;
    named(descriptionBox, "Description_Box", tr("Description"));
    categoryBox = new QVComboBox;
    named(categoryBox, "Category_Box", tr("Category"));
    clearedButton = new QCheckBox(tr("Resolved"));
    named(clearedButton, "Cleared_Button", tr("Resolved"));
    taxDeductibleButton = new QCheckBox(tr("Tax Deductible"));
    named(taxDeductibleButton, "TaxDeductible_Button", tr("Tax Deductible"));
    datePicker = new ZARNTextDatePicker;
    named(datePicker, "DatePicker", tr("Date"));
    datePicker->setMinDate(QDate(1900, 1, 1));
    datePicker->setMaxDate(QDate(2100, 1, 1));
    typeButton = new QComboBox;
    named(typeButton, "Type_Button", tr("Type"));
    form->addRow(tr("Date:"), datePicker);
    form->addRow(tr("Type:"), typeButton);
    form->addRow(tr("Amount:"), amountField);
    form->addRow(isDebit() ? tr("To:") : tr("From:"), payeeBox);
    form->addRow(tr("Description:"), descriptionBox);
    form->addRow(tr("Category:"), categoryBox);
    if (isDebit()) {
        checkNumberButton = new QCheckBox(tr("Check"));
        named(checkNumberButton, "CheckNumber_Button", tr("Check"));
        checkNumberField = new QLineEdit;
        named(checkNumberField, "CheckNumber_Field", tr("Check Number"));
        auto *checkRow = new QHBoxLayout;
        checkRow->addWidget(checkNumberButton);
        checkRow->addWidget(checkNumberField);
        form->addRow(checkRow);
        // clicked and activated come from the user alone. The setChecked and setCurrentIndex calls
        // elsewhere in the sheet therefore run neither action, and filling the sheet does not
        // invent a check number or move the focus.
        connect(checkNumberButton, &QCheckBox::clicked, this, [this] { CheckNumber_Button_Action(); });
        connect(typeButton, &QComboBox::activated, this, [this](int index) { Type_Button_Action(index); });
    }
    form->addRow(clearedButton);
    form->addRow(taxDeductibleButton);
    tabs->addTab(main, isDebit() ? tr("Debit") : tr("Deposit"));

    auto *split = new QWidget;
    auto *splitLayout = new QVBoxLayout(split);
    splitModel = new TLMSplitTableModel(*this, isDebit() ? tr("To") : tr("From"), this);
    splitTable = new ZARNViewBasedTableView;
    named(splitTable, "Split_Table", tr("Split line items"));
    // The register's split table: its completing cells, amount editing, Tab out of the last cell,
    // copy and paste.
    splitDelegate = new TLMSplitTableDelegate(*splitTable, *splitModel, *this, *this);
    // Hidden from view only: the lines still carry an exchanged amount.
    splitTable->hideColumnWithIdentifier(QStringLiteral("exchangedAmount"));
    splitTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Qt's own triggers are off, so an edit has to be started by code, as Split_AddLineItem does
    // with editColumn.
    splitTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitTable->horizontalHeader()->setStretchLastSection(true);
    splitTable->setEmptyString(tr("Double-click to add a line item"));
    // Mouse events inside a table go to its viewport, so a filter on the table itself would miss
    // them.
    splitTable->viewport()->installEventFilter(this);
    splitLayout->addWidget(splitTable);
    auto *splitButtons = new QHBoxLayout;
    clearSplitButton = new QPushButton(tr("Clear Split"));
    named(clearSplitButton, "ClearSplit_Button", tr("Clear Split"));
    addLineItemButton = new QPushButton(QStringLiteral("+"));
    named(addLineItemButton, "Split_AddLineItem_Button", tr("Add Line Item"));
    removeLineItemButton = new QPushButton(QStringLiteral("-"));
    named(removeLineItemButton, "Split_RemoveLineItem_Button", tr("Remove Line Item"));
    splitTotalField = new QLineEdit;
    splitTotalField->setReadOnly(true);
    splitTotalField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    named(splitTotalField, "Split_Total_Field", tr("Split Total"));
    splitTotalScoop = new QLabel;
    named(splitTotalScoop, "Split_Total_Scoop", tr("Split Total Colour"));
    splitTotalScoop->setFixedSize(56, 24);
    splitTotalScoop->setScaledContents(true);
    splitTotalField->setFixedWidth(106);
    splitButtons->addWidget(clearSplitButton);
    splitButtons->addWidget(addLineItemButton);
    splitButtons->addWidget(removeLineItemButton);
    splitButtons->addStretch();
    splitButtons->addWidget(splitTotalScoop);
    splitButtons->addWidget(splitTotalField);
    splitLayout->addLayout(splitButtons);
    tabs->addTab(split, tr("Split"));
    connect(clearSplitButton, &QPushButton::clicked, this, [this] { ClearSplit(); });
    connect(addLineItemButton, &QPushButton::clicked, this, [this] { Split_AddLineItem(); });
    connect(removeLineItemButton, &QPushButton::clicked, this, [this] { Split_RemoveLineItem(); });
    // A view gets a new selection model whenever its model is set, so this connection has to come
    // after the table has its model.
    connect(splitTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Split_SyncUI(); });

    // Ctrl+Delete and Ctrl+Backspace remove lines on the Split tab, never while a field holding
    // text has the keyboard.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Backspace)}) {
        auto *remove = new QShortcut(keys, this);
        remove->setContext(Qt::WindowShortcut);
        connect(remove, &QShortcut::activated, this, [this] {
            if (shownTab == splitTab && removeLineItemButton->isEnabled() &&
                removeButtonShouldPerformKeyEquivalent())
                Split_RemoveLineItem();
        });
    }

    notesText = new QPlainTextEdit;
    named(notesText, "Notes_TextView", tr("Notes"));
    tabs->addTab(notesText, tr("Notes"));
    // A refusing tab keeps itself shown.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // The tab widget has already moved when this runs. If selectTab refuses, shownTab still
        // names the old page and the widget is put back on it.
        if (tab != shownTab && !selectTab(tab)) {
            const QSignalBlocker blocker(tabs);
            tabs->setCurrentIndex(shownTab);
        }
    });
    // The tab numbers are also page indexes, so the pages must be added in the order main, split,
    // notes. Ctrl+1 to Ctrl+3 go through the tab widget, and so through the same refusal as a
    // click.
    for (int tab = mainTab; tab <= notesTab; ++tab) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab)), this);
        connect(shortcut, &QShortcut::activated, this, [this, tab] { tabs->setCurrentIndex(tab); });
    }

    okButton = new QPushButton(tr("OK"));
    named(okButton, "OK_Button", tr("OK"));
    okButton->setDefault(true);
    cancelButton = new QPushButton(tr("Cancel"));
    named(cancelButton, "Cancel_Button", tr("Cancel"));
    // A click on OK or Cancel leaves the payee box without the autofill that a click elsewhere runs.
    okButton->setFocusPolicy(Qt::TabFocus);
    cancelButton->setFocusPolicy(Qt::TabFocus);
    connect(okButton, &QPushButton::clicked, this, [this] { OK(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { Cancel(); });
    amountEditor = sharedAmountEditor();
    connectCompletion();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(okButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(mainSheetSize);
}

TLMAmountFieldEditor *TLMImportEntrySheet::sharedAmountEditor()
{
    // One for every preview sheet while the program runs, given each field's formatter in turn.
    static QPointer<TLMAmountFieldEditor> shared;
    // The application owns the editor and deletes it at its end. The QPointer then turns null, so
    // a later application object gets a new editor and not a dangling pointer.
    if (!shared)
        shared = new TLMAmountFieldEditor(QCoreApplication::instance());
    return shared;
}

std::shared_ptr<TLMAmountFormatter> TLMImportEntrySheet::splitTableAmountFormatter() const
{
    // Null when the account has no currency.
    const std::shared_ptr<TLMCurrency> currency = preview.account().currency();
    return currency ? currency->formatter() : nullptr;
}

QString TLMImportEntrySheet::amountText(double value) const
{
    // Without a currency the text has two decimals, so 12.5 shows as "12.50".
    return amountFormatter ? amountFormatter->stringForObjectValue(value) : QString::number(value, 'f', 2);
}

// Fills the sheet before Open. A splitLine below zero starts on the main tab; zero or more starts
// on the Split tab with that line selected. A null entry leaves the fields alone and makes OK
// refuse.
void TLMImportEntrySheet::Populate(const std::shared_ptr<TLMImportEntry> &entry, qint64 splitLine)
{
    editEntry = entry;
    if (!entry)
        return;
    lines.clear();
    resetAllCompletion();
    const std::shared_ptr<TLMCurrency> currency = preview.account().currency();
    amountFormatter =
        currency ? std::make_unique<TLMAmountFieldFormatter>(currency->positiveFormatter()) : nullptr;
    // The assignment above destroyed the formatter of the previous entry, so the editor is given
    // the new one at once. The sheet keeps ownership.
    amountEditor->setFormatterForField(amountField, amountFormatter.get());
    // A debit stored as -42.10 shows as 42.10, since -1 times -42.10 is positive; a deposit passes
    // unchanged.
    const double sign = isDebit() ? -1.0 : 1.0;
    datePicker->setDateValue(QVNSDateAdditions::dateWithDateNumber(entry->date()));
    if (preview.lastEntryDate() > 0)
        datePicker->setValue(QVNSDateAdditions::dateWithDateNumber(preview.lastEntryDate()),
                             QStringLiteral("L"), Qt::NoModifier);
    // The types the preview offers for the entry, then "None", chosen for an entry without a type
    // or with one the preview does not know.
    typeButton->clear();
    typeChoices = preview.typesForEntry(*entry);
    int chosen = -1;
    // Items are added in the order of typeChoices, so an index in the button is also an index in
    // that list. With 3 types the separator takes index 3 and "None" index 4; without types "None"
    // is index 0. An index of typeChoices.size() or more therefore means no type.
    for (qsizetype index = 0; index < typeChoices.size(); ++index) {
        typeButton->addItem(typeChoices.at(index)->name());
        if (entry->type().number >= 1 && typeChoices.at(index)->idee() == entry->type())
            chosen = int(index);
    }
    if (!typeChoices.isEmpty())
        typeButton->insertSeparator(typeButton->count());
    typeButton->addItem(tr("None"));
    typeButton->setCurrentIndex(chosen >= 0 ? chosen : typeButton->count() - 1);
    // Kept so that saving can tell whether the user chose another type.
    populatedTypeIndex = typeButton->currentIndex();
    // The lists pop up by themselves as the preferences say now.
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    // The casts give the list a single element type. A list pops up by itself when both
    // preferences are on.
    for (QVComboBox *box :
         {static_cast<QVComboBox *>(payeeBox), static_cast<QVComboBox *>(descriptionBox), categoryBox})
        box->cell()->setAutomaticallyPopsUp(preferences.showMatchingItemsInEntryDetailMenus() &&
                                            preferences.automaticallyPopUpEntryDetailMenus());
    amountField->setText(amountText(sign * entry->amount()));
    payeeBox->setText(entry->toFrom());
    descriptionBox->setText(entry->description());
    categoryBox->setText(entry->actualCategory() ? entry->actualCategory()->fullName() : QString());
    clearedButton->setChecked(entry->cleared());
    taxDeductibleButton->setChecked(entry->isTaxDeductible());
    notesText->setPlainText(entry->notes());
    if (isDebit()) {
        // For an entry that is no check the number field is disabled and blank, so the stored
        // number is not shown.
        checkNumberButton->setChecked(entry->isCheck());
        checkNumberField->setEnabled(entry->isCheck());
        checkNumberField->setText(entry->isCheck() ? QString::number(entry->checkNumber()) : QString());
    }
    // The working lines name their categories by full name, as the split table shows them.
    for (const auto &line : entry->splitLineItems()) {
        // The dictionary is a copy, so edits in the table do not reach the entry's own line. Its
        // category is replaced by a name here, and SaveValuesToEditEntry turns the name back into
        // an identifier.
        QVariantMap item = line->asDictionary();
        const auto category =
            QVUIIDIsNull(line->category()) ? nullptr : preview.categoryWithIdee(line->category());
        item.insert(categoryKey, category ? category->fullName() : QString());
        lines << item;
    }
    // The model must know the new lines before a row can be selected below.
    splitModel->reload();
    splitTable->reloadCellViews();
    // A line number past the end falls back to the first line, and with no lines nothing is
    // selected.
    if (splitLine >= 0 && splitLine < lines.size())
        splitTable->selectRow(int(splitLine));
    else if (!lines.isEmpty())
        splitTable->selectRow(0);
    {
        // The page is set without the exit check and the entering step of a normal switch; Open
        // does the entering once the sheet is up.
        const QSignalBlocker blocker(tabs);
        shownTab = splitLine >= 0 ? splitTab : mainTab;
        tabs->setCurrentIndex(shownTab);
    }
    Split_SyncUI();
}

void TLMImportEntrySheet::Open()
{
    // The sheet hangs from the top of the preview window, centred across it.
    auto *parentWindow = qobject_cast<ZARNWindow *>(parentWidget());
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && parentWindow)
        application->beginSheet(this, parentWindow);
    else
        show();
    raise();
    // Close sets this flag. It is cleared here, after the fields have been filled and before the
    // user can type.
    autofillDisabled = false;
    if (shownTab == splitTab)
        SplitTab_Enter();
    else
        MainTab_Enter();
}

void TLMImportEntrySheet::Close()
{
    // Raised before the sheet hides, because hiding takes the focus from the payee box and could
    // otherwise set off its autofill.
    autofillDisabled = true;
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && sheetParent())
        application->endSheet(this);
    hide();
    // Must come before shownTab is reset, or the size of an open Split or Notes page would not be
    // saved.
    exitTab(shownTab);
    const QSignalBlocker blocker(tabs);
    shownTab = mainTab;
    tabs->setCurrentIndex(mainTab);
    // Lets go of the entry. A caller that still needs it, as OK does, must hold its own pointer.
    editEntry.reset();
    lines.clear();
    resetAllCompletion();
    splitModel->reload();
}

void TLMImportEntrySheet::Cancel()
{
    // Nothing has been written to the entry yet, so closing is enough to drop the edit.
    Close();
    amountField->clear();
    if (isDebit())
        checkNumberField->clear();
}

int TLMImportEntrySheet::selectedTab() const
{
    // Not the tab widget's own index, which is briefly ahead while a switch is being refused.
    return shownTab;
}

// The one way to change tabs with the exit check. On false nothing has changed: the old page stays
// entered and shownTab keeps its value.
bool TLMImportEntrySheet::selectTab(int tab)
{
    if (tab == shownTab)
        return true;
    // Leaving a page moves the focus, which must not fill in a category. The earlier value comes
    // back on each return, including the refusal.
    const QScopedValueRollback<bool> switching(autofillDisabled, true);
    if (shownTab == splitTab && !SplitTab_CanExit())
        return false;
    exitTab(shownTab);
    shownTab = tab;
    {
        const QSignalBlocker blocker(tabs);
        tabs->setCurrentIndex(tab);
    }
    if (tab == splitTab)
        SplitTab_Enter();
    else if (tab == notesTab)
        NotesTab_Enter();
    else
        MainTab_Enter();
    return true;
}

void TLMImportEntrySheet::exitTab(int tab)
{
    // The Split and Notes tabs keep the size the user gave them, for every entry sheet.
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    if (tab == splitTab)
        preferences.setEntrySplitSectionSize(QSizeF(tabs->widget(splitTab)->size()));
    else if (tab == notesTab)
        preferences.setEntryNotesSectionSize(QSizeF(tabs->widget(notesTab)->size()));
}

void TLMImportEntrySheet::sizeForTab(int tab)
{
    // Brings the layout up to date, since page and sheet sizes are compared below.
    layout()->activate();
    if (tab == mainTab) {
        // The main tab's fields have one size: the sheet cannot be resized there.
        setFixedSize(mainSheetSize);
        return;
    }
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const QSize wanted =
        (tab == splitTab ? preferences.entrySplitSectionSize() : preferences.entryNotesSectionSize())
            .toSize();
    // What the sheet needs beyond the page. A 520 by 420 sheet around a 500 by 340 page gives 20
    // by 80, so a saved page of 600 by 400 makes the sheet 620 by 480.
    const QSize around = size() - tabs->widget(tab)->size();
    // The main tab's fixed size set both limits to one value. They are widened before the resize,
    // which would otherwise be held to that size.
    setMinimumSize(400, 300);
    setMaximumSize(10000, 10000);
    // With no saved size the sheet keeps the size it has.
    if (wanted.isValid() && !wanted.isEmpty())
        resize((wanted + around).expandedTo(minimumSize()));
}

void TLMImportEntrySheet::MainTab_Enter()
{
    sizeForTab(mainTab);
    // Has to run before the focus is set, because it decides whether the amount field is enabled.
    // A disabled field cannot take the focus, so for a split entry the payee box gets it.
    Split_SyncUI();
    (amountField->isEnabled() ? static_cast<QWidget *>(amountField) : payeeBox)
        ->setFocus(Qt::OtherFocusReason);
}

void TLMImportEntrySheet::SplitTab_Enter()
{
    // An entry without lines starts its split with one line of the whole amount.
    if (lines.isEmpty() && editEntry) {
        // Read before the page is set up, as Split_SyncUI will overwrite the amount field once
        // there is a line.
        const std::optional<double> amount =
            TLMEntryFieldReading::readAmount(amountField, amountFormatter.get());
        QVariantMap line;
        line.insert(categoryKey, categoryBox->text());
        line.insert(descriptionKey, QString());
        line.insert(toFromKey, QString());
        // A debit typed as 42.10 becomes a line of -42.10, and the exchanged amount starts as the
        // same value.
        line.insert(amountKey, (isDebit() ? -1.0 : 1.0) * amount.value_or(0));
        line.insert(exchangedAmountKey, line.value(amountKey));
        // A zero or unreadable amount starts no line, so the table stays empty.
        if (amount.value_or(0) != 0)
            splitModel->appendLine(line);
    }
    resetAllCompletion();
    sizeForTab(splitTab);
    Split_SyncUI();
    splitTable->setFocus(Qt::OtherFocusReason);
}

void TLMImportEntrySheet::NotesTab_Enter()
{
    sizeForTab(notesTab);
    notesText->setFocus(Qt::OtherFocusReason);
}

// Adds the signed amounts as stored, so a debit's total is normally negative. Without lines it is
// 0.
double TLMImportEntrySheet::splitTotal() const
{
    double total = 0;
    for (const QVariantMap &line : lines)
        total += line.value(amountKey).toDouble();
    return total;
}

void TLMImportEntrySheet::showSplitAlert(const QString &statement, const QString &message)
{
    QVPrompt prompt;
    prompt.statement = statement;
    prompt.message = message;
    prompt.buttonTitles = {tr("OK")};
    prompt.returnButton = 0;
    prompt.iconName = QStringLiteral("alert_icon");
    std::ignore = QVPromptUser(prompt); // one button: nothing to decide
}

bool TLMImportEntrySheet::SplitTab_CanExit()
{
    if (!IsSplit())
        return true;
    // A debit's lines are negative: its total may not rise above zero, a deposit's not below.
    const double sign = isDebit() ? -1.0 : 1.0;
    // Debit lines of -30 and 10 total -20, which the sign turns into 20, and the tab may be left.
    // Lines of -10 and 25 total 15, which becomes -15 and is refused. The tolerance lets rounding
    // noise just below zero through.
    if (sign * splitTotal() < -centTolerance) {
        showSplitAlert(tr("Unable to proceed because the Split Total is less than zero."),
                       tr("Check each line item Amount and make sure they total zero or more."));
        return false;
    }
    return true;
}

// Brings the buttons, the total and the main amount field in line with `lines` and the selection.
// It has to run after either changes; a selection change calls it by itself.
void TLMImportEntrySheet::Split_SyncUI()
{
    const double sign = isDebit() ? -1.0 : 1.0;
    const bool split = IsSplit();
    // A split entry's amount is its lines' total.
    amountField->setEnabled(!split);
    if (split)
        amountField->setText(amountText(sign * splitTotal()));
    clearSplitButton->setEnabled(split);
    // Removal needs a selected line, so the button goes off when the selection is cleared.
    removeLineItemButton->setEnabled(split && splitTable->selectionModel()->hasSelection());
    Split_UpdateTotal();
}

void TLMImportEntrySheet::ClearSplit()
{
    // Deselects while the rows still exist, before the lines are emptied.
    splitTable->clearSelection();
    lines.clear();
    splitModel->reload();
    // Split_SyncUI writes the amount only for a split entry, so without this the old total would
    // stay in the field as if it had been typed.
    amountField->setText(amountText(0));
    Split_SyncUI();
}

void TLMImportEntrySheet::Split_AddLineItem()
{
    QVariantMap line;
    line.insert(categoryKey, QString());
    line.insert(descriptionKey, QString());
    line.insert(toFromKey, QString());
    line.insert(amountKey, 0.0);
    line.insert(exchangedAmountKey, 0.0);
    // Takes the focus out of a cell being edited before the new row is added.
    splitTable->setFocus(Qt::OtherFocusReason);
    splitModel->appendLine(line);
    // Counted after the append: with 3 lines before, the new one is row 3.
    const int row = int(lines.size()) - 1;
    splitTable->selectRow(row);
    splitTable->setCurrentIndex(splitModel->index(row, TLMSplitTableModel::categoryColumn));
    std::ignore = splitTable->editColumn(TLMSplitTableModel::categoryColumn, row, true);
    Split_SyncUI();
}

// Removes the selected lines, then picks a neighbour if there was just one. Taking row 2 of three
// lines leaves rows 0 and 1, and min(2, 1) selects row 1. After removing several, nothing is
// selected.
void TLMImportEntrySheet::Split_RemoveLineItem()
{
    // Read before the selection is cleared, which would leave no rows to remove.
    const QList<int> rows = selectedSplitRows();
    splitTable->clearSelection();
    // A cell being edited lets go first, an amount it cannot read given up.
    if (QWidget *focused = focusWidget(); focused && splitTable->isAncestorOf(focused)) {
        if (auto *field = dynamic_cast<TLMSplitTableAmountField *>(focused); field && !field->textReads())
            field->restoreSavedValue();
        splitTable->setFocus(Qt::OtherFocusReason);
    }
    splitModel->removeLines(rows);
    resetAllCompletion();
    // One line removed: the line now in its place, or the new last one, is selected.
    if (rows.size() != 1)
        splitTable->clearSelection();
    else if (!splitTable->selectionModel()->hasSelection() && !lines.isEmpty())
        splitTable->selectRowAlone(std::min(rows.first(), int(lines.size()) - 1));
    Split_SyncUI();
}

void TLMImportEntrySheet::CheckNumber_Button_Action()
{
    if (!isDebit())
        return;
    const bool check = checkNumberButton->isChecked();
    // Unticking only disables the field. The number stays in it and is there again when the box is
    // ticked once more.
    checkNumberField->setEnabled(check);
    if (check) {
        fillEmptyCheckNumber();
        checkNumberField->setFocus(Qt::OtherFocusReason);
    }
}

// Leaves a number already in the field alone. A blank one gets the preview's next free number, or
// 0 when automatic numbering is off.
void TLMImportEntrySheet::fillEmptyCheckNumber()
{
    if (!checkNumberField->text().trimmed().isEmpty())
        return;
    const bool numbered = TLMPreferences::sharedPreferences()->numberChecksAutomatically();
    checkNumberField->setText(QString::number(numbered ? preview.nextAvailableCheckNumber() : 0));
}

void TLMImportEntrySheet::Type_Button_Action(int index)
{
    // "None" changes nothing; a check type makes the entry a check, any other type not.
    if (!isDebit() || index < 0 || index >= typeChoices.size())
        return;
    const bool check = typeChoices.at(index)->isCheck();
    // Setting the box from code does not run CheckNumber_Button_Action, so the field is enabled
    // and filled here. The focus stays where it is.
    checkNumberButton->setChecked(check);
    checkNumberField->setEnabled(check);
    if (check)
        fillEmptyCheckNumber();
}

// Answers false and keeps the sheet open while something does not read or cannot be stored. The
// amount and the check number are both tested before giving up.
bool TLMImportEntrySheet::OK()
{
    if (!editEntry)
        return false;
    const QScopedValueRollback<bool> saving(autofillDisabled, true);
    // A disabled amount field belongs to a split entry, whose amount comes from its lines, so its
    // text is not checked.
    const bool amountReads =
        !amountField->isEnabled() ||
        TLMEntryFieldReading::readAmountOrRefuse(amountField, amountFormatter.get()).has_value();
    bool numberReads = true;
    if (isDebit() && checkNumberButton->isChecked()) {
        // An empty text, "12a" and "-3" are refused; 0 is accepted. For a deposit or an unticked
        // box numberReads stays true.
        const int number = checkNumberField->text().trimmed().toInt(&numberReads);
        numberReads = numberReads && number >= 0;
        if (!numberReads)
            checkNumberField->setFocus(Qt::OtherFocusReason);
    }
    // The two split tests exclude each other by the shown tab, so the total is checked on
    // whichever tab OK is pressed and its alert appears at most once.
    if (!amountReads || !numberReads || (shownTab == splitTab && !SplitTab_CanExit()) ||
        (IsSplit() && shownTab != splitTab && !SplitTab_CanExit()))
        return false;
    // Close resets editEntry, so this copy keeps the entry alive for didStore.
    const std::shared_ptr<TLMImportEntry> entry = editEntry;
    if (!SaveValuesToEditEntry())
        return false;
    Close();
    // Called after Close, so the handler finds the sheet already put away.
    if (didStore)
        didStore(*entry);
    return true;
}

// Needs a non-null editEntry, which OK has tested. Each step that can fail comes before the first
// setter, so on false the entry has not been changed in part.
bool TLMImportEntrySheet::SaveValuesToEditEntry()
{
    TLMImportEntry &entry = *editEntry;
    const double sign = isDebit() ? -1.0 : 1.0;
    const std::optional<double> typed = TLMEntryFieldReading::readAmount(amountField, amountFormatter.get());
    // A split entry takes its amount from its lines, so an unreadable amount text matters only
    // without a split.
    if (IsSplit() ? false : !typed)
        return false;
    // The categories first: a name the working copy cannot take leaves the entry as it was.
    const auto categoryOf =
        [this](const QString &fullName) -> std::optional<std::shared_ptr<TLMAccountEntryCategory>> {
        const QString name = fullName.trimmed();
        // An optional holding a null pointer means "no category" and is a success; an empty
        // optional means the name could not be stored and stops the save.
        if (name.isEmpty())
            return std::shared_ptr<TLMAccountEntryCategory>();
        // Known names are looked up first, so a category is added to the preview only for a new
        // one.
        if (auto found = preview.categoryWithFullName(name))
            return found;
        if (auto added = preview.addCategoryWithFullName(name))
            return added;
        return std::nullopt;
    };
    const auto category = categoryOf(categoryBox->text());
    if (!category)
        return false;
    QList<std::shared_ptr<TLMAccountEntrySplitLineItem>> items;
    // Each line is a copy, so `lines` keeps its category names for the table if a later line
    // fails.
    for (QVariantMap line : std::as_const(lines)) {
        const auto lineCategory = categoryOf(line.value(categoryKey).toString());
        if (!lineCategory)
            return false;
        // A line without a category gets the null identifier.
        line.insert(categoryKey,
                    QVUIIDAdditions::dataWithUIID(*lineCategory ? (*lineCategory)->idee() : QVUIIDNull()));
        items << std::make_shared<TLMAccountEntrySplitLineItem>(line);
    }
    entry.setDate(QVNSDateAdditions::dateNumber(datePicker->dateValue()));
    // The remembered date only moves forward: after an entry of 15 June, saving one of 10 June
    // leaves it at the 15th.
    if (entry.date() > preview.lastEntryDate())
        preview.setLastEntryDate(entry.date());
    // `typed` is read only without a split, where it was tested above. A debit typed as 42.10 is
    // stored as -42.10, while the split total already has its sign.
    entry.setAmount(IsSplit() ? splitTotal() : sign * *typed);
    entry.setToFrom(payeeBox->text());
    entry.setDescription(descriptionBox->text());
    entry.setActualCategory(*category);
    // A type the preview does not know stays unless the user chose another.
    const int typeIndex = typeButton->currentIndex();
    // An index past typeChoices is "None" and stores a null type.
    if (typeIndex != populatedTypeIndex)
        entry.setActualType(typeIndex >= 0 && typeIndex < typeChoices.size() ? typeChoices.at(typeIndex)
                                                                             : nullptr);
    entry.setCleared(clearedButton->isChecked());
    entry.setTaxDeductible(taxDeductibleButton->isChecked());
    entry.setNotes(notesText->toPlainText());
    if (isDebit()) {
        const bool check = checkNumberButton->isChecked();
        entry.setIsCheck(check);
        // The text was checked in OK. An entry that is no check gets -1.
        entry.setCheckNumber(check ? checkNumberField->text().trimmed().toInt() : -1);
        if (check)
            preview.setLastCheckNumber(entry.checkNumber());
    } else {
        entry.setIsCheck(false);
    }
    // The lines are replaced as a whole, so lines removed in the table vanish from the entry, and
    // an empty table leaves it without a split.
    entry.removeAllSplitLineItems();
    for (const auto &item : items)
        entry.addSplitLineItem(item);
    return true;
}

// Suggests a category only into an empty box: one already typed is never replaced, and a split
// entry is left alone since its lines carry the categories.
void TLMImportEntrySheet::Payee_Box_Action()
{
    const QString payee = payeeBox->text().trimmed();
    if (!editEntry || !TLMPreferences::sharedPreferences()->autofillCategories() || payee.isEmpty() ||
        !categoryBox->text().trimmed().isEmpty() || IsSplit())
        return;
    const QString category = suggestedCategoryForPayee(payee);
    if (!category.isEmpty())
        categoryBox->setText(category);
}

QString TLMImportEntrySheet::suggestedCategoryForPayee(const QString &payee) const
{
    const auto samePayee = [&payee](const TLMAccountEntry &other) {
        // Case is ignored but the whole name must match: "corner shop" finds "Corner Shop" and not
        // "Corner Shop 2".
        return other.toFrom().compare(payee, Qt::CaseInsensitive) == 0;
    };
    // The preview's entries are searched before the account's, both from the end, so the last
    // match in the list wins. The entry being edited is skipped, or it could suggest its own
    // category.
    const TLMImportEntryList &entries = preview.entries();
    for (auto other = entries.crbegin(); other != entries.crend(); ++other)
        if (other->get() != editEntry.get() && (*other)->actualCategory() && samePayee(**other))
            return (*other)->actualCategory()->fullName();
    // An entry whose category the preview does not know is passed over, and the search goes on to
    // earlier ones.
    const TLMAccountEntryList &own = preview.account().entries();
    for (auto other = own.crbegin(); other != own.crend(); ++other)
        if (!QVUIIDIsNull((*other)->category()) && samePayee(**other))
            if (const auto category = preview.categoryWithIdee((*other)->category()))
                return category->fullName();
    return QString();
}

QList<int> TLMImportEntrySheet::selectedSplitRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : splitTable->selectionModel()->selectedRows())
        rows << index.row();
    // The selection model does not promise row order, while removing uses the first row and
    // pasting the last.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool TLMImportEntrySheet::copySplitRows(QMimeData &pasteboard) const
{
    QVariantList rows;
    for (const int row : selectedSplitRows())
        if (row < lines.size())
            rows << lines.at(row);
    // With nothing to copy the pasteboard is left as it was.
    if (rows.isEmpty())
        return false;
    TLMEntryPasteboard::addSplitLineItems(rows, splitTable->stringFromSelection(),
                                          preview.document().documentID(),
                                          TLMApplicationShellServices::processIdentifier(), pasteboard);
    return true;
}

// Checks the whole payload before inserting anything, so a refused paste changes no line.
bool TLMImportEntrySheet::pasteSplitRows(const QMimeData &pasteboard)
{
    const auto payload = TLMEntryPasteboard::splitLineItemPayload(pasteboard);
    if (!payload || !editEntry || payload->rows.isEmpty())
        return false;
    // Only the five values of a line: a row that carries anything else is no line of ours.
    const QStringList known{categoryKey, toFromKey, descriptionKey, amountKey, exchangedAmountKey};
    for (const QVariant &row : payload->rows)
        for (const QString &key : row.toMap().keys())
            if (!known.contains(key))
                return false;
    QList<QVariantMap> added;
    for (const QVariant &row : payload->rows)
        added << TLMSplitTableModel::workingLineOfRow(row.toMap());
    const QList<int> selected = selectedSplitRows();
    // New lines go below the lowest selected one: with rows 1 and 3 selected they start at row 4.
    // Without a selection they go to the end.
    const int at = selected.isEmpty() ? int(lines.size()) : selected.last() + 1;
    splitModel->insertLines(at, added);
    resetAllCompletion();
    // The pasted rows are selected before they have cell controls: a current row that has them
    // would take the keyboard from the table into its first cell.
    QItemSelectionModel &selection = *splitTable->selectionModel();
    // Two lines pasted at row 4 fill rows 4 and 5, so the last is 4 + 2 - 1.
    const int last = at + int(added.size()) - 1;
    selection.setCurrentIndex(splitModel->index(at, 0), QItemSelectionModel::NoUpdate);
    selection.select(QItemSelection(splitModel->index(at, 0), splitModel->index(last, 0)),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    splitTable->reloadCellViews();
    QVNSTableViewAdditions::centerSelectionIfNotInVisibleArea(*splitTable);
    // Brings the total and the amount field up to date with the pasted lines.
    Split_SyncUI();
    return true;
}

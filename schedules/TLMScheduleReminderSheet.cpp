// The reminder sheet: populate, marks and skips, the look-ahead and balance controls, OK and
// Cancel.
#include "schedules/TLMScheduleReminderSheet.h"

#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/numbers/QVNumeric.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "model/formatters/TLMAmountFormatter.h"
#include "model/preferences/TLMAccountPreferences.h"
#include "model/preferences/TLMPreferences.h"
#include "schedules/TLMScheduleReminderCellDelegate.h"
#include "schedules/TLMScheduleReminderCommit.h"
#include "schedules/TLMScheduleReminderTableModel.h"
#include "store/document/TLMAccountsDocument.h"
#include "store/menus/TLMMenuValidation.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/drawing/ZARNNSColorAdditions.h"
#include "widgets/images/TLMAccountIconAdditions.h"
#include "widgets/images/TLMImageComposition.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/tables/ZARNTableViewEmptyStringOverlayView.h"
#include "widgets/text/TLMAmountFieldEditor.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"

#include "ui_ScheduleReminderSheet.h"

#include <QApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <algorithm>

namespace {

// Below logging level 2 the name isn't put together and an empty string is passed on.
QString agent(const char *operation)
{
    return TLMLoggingLevel >= 2
               ? QStringLiteral("-[TLMAccountsDocumentController %1]").arg(QLatin1String(operation))
               : QString();
}

TLMPreferences &preferences()
{
    return *TLMPreferences::sharedPreferences();
}

} // namespace

std::unique_ptr<TLMScheduleReminderServices>
TLMScheduleReminderServices::makeScheduleReminderSheet(TLMScheduleReminderWindowServices &window)
{
    // The caller owns the sheet. The sheet keeps a reference to the window, which must outlive it.
    return std::make_unique<TLMScheduleReminderSheet>(window);
}

// Joins the form, the model and the cell delegate, which report back through the callbacks set
// here. The list stays empty until ScheduleReminderSheet_Open fills it, so nothing here asks the
// window for its document or account.
TLMScheduleReminderSheet::TLMScheduleReminderSheet(TLMScheduleReminderWindowServices &window)
    : ZARNWindow(nullptr, Qt::Dialog), window(window), form(std::make_unique<Ui::ScheduleReminderSheet>())
{
    form->setupUi(this);
    setWindowTitle(tr("Scheduled Entries"));
    model = new TLMScheduleReminderTableModel(list, this);
    ZARNTableView *table = form->scheduleReminderList;
    table->setModel(model);
    table->verticalHeader()->hide();
    amountEditor = new TLMAmountFieldEditor(this);
    const QStringList &columns = TLMScheduleReminderTableModel::columnIdentifiers();
    // The delegate gets its two columns by identifier and follows a change in their order. The
    // widths set below go by position and would have to be changed by hand.
    auto *cells = new TLMScheduleReminderCellDelegate(
        *table, int(columns.indexOf(QStringLiteral("commit"))),
        int(columns.indexOf(QStringLiteral("amount"))), *amountEditor,
        [this](int row) -> std::shared_ptr<TLMAmountFormatter> {
            // Asked anew for each amount edit, since the rows of All Accounts can belong to
            // accounts with different currencies. A row without an entry, an account or a currency
            // answers null.
            const auto entry = list.rowToEntry(row);
            const TLMAccount *account = entry ? entry->account() : nullptr;
            return account && account->currency() ? account->currency()->formatter() : nullptr;
        },
        table);
    cells->setCommitCheckBoxAction([this](int row) { scheduleReminderList_Commit_CheckBox(row); });
    table->setItemDelegate(cells);
    // A single click opens no editor, which leaves it for selecting rows and for the check box.
    table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table->horizontalHeader()->setStretchLastSection(true);
    // The commit box, the date and the check number are narrow; the texts share the rest.
    for (const auto &[column, width] :
         {std::pair{0, 28}, {1, 80}, {2, 50}, {3, 130}, {4, 130}, {5, 70}, {6, 90}})
        table->setColumnWidth(column, width);
    // The filter sees the table's keys before the table does; eventFilter turns some of them into
    // OK and Skip.
    table->installEventFilter(this);
    emptyOverlay = new ZARNTableViewEmptyStringOverlayView(table->viewport(), this);
    model->setCommitToggle([this](int row) { ScheduleReminderSheet_CommitToggle(row); });
    model->setAmountDidChange([this] { ScheduleReminderSheet_BalanceField_Update(); });
    // A refused amount is said once the edit has ended: the amount stays as it was.
    model->setAmountRefused([this](const QString &text) {
        // A delay of 0 runs this when control is back in the event loop. With the sheet as context
        // the call is dropped if the sheet has gone by then, and text is copied because the
        // reference ends with the callback.
        QTimer::singleShot(0, this, [this, text] {
            const std::unique_ptr<QVAlert> refusal(QVAlert::alertWithTitle(
                QString(), tr("The Amount \u201C%1\u201D can't be read.").arg(text),
                tr("Type an amount in the account's currency. The Amount was left as it was."), QPixmap(),
                {tr("OK")}));
            // Written with this-> because the bare name would mean the constructor's parameter,
            // which the lambda doesn't capture.
            if (refusal)
                std::ignore = this->window.runReminderAlert(*refusal);
        });
    });
    fillPopUps();
    form->scheduleReminderSheet_LookAhead_Field->setValidator(new QIntValidator(0, 999, this));

    connect(form->scheduleReminderSheet_Entry_Commit_Button, &QPushButton::clicked, this,
            [this] { ScheduleReminderSheet_Entry_Commit(); });
    connect(form->scheduleReminderSheet_CommitAll_Button, &QPushButton::clicked, this,
            [this] { ScheduleReminderSheet_CommitAll(); });
    connect(form->scheduleReminderSheet_Entry_Remove_Button, &QPushButton::clicked, this,
            [this] { ScheduleReminderSheet_Entry_Remove(); });
    connect(form->scheduleReminderSheet_OK_Button, &QPushButton::clicked, this,
            [this] { ScheduleReminderSheet_OK(); });
    connect(form->scheduleReminderSheet_Cancel_Button, &QPushButton::clicked, this,
            [this] { ScheduleReminderSheet_Cancel(); });
    setCancelButton(form->scheduleReminderSheet_Cancel_Button);
    // valueChanged also fires when ScheduleReminderSheet_Populate moves the slider. The populating
    // flag stops that call, which would otherwise start another populate inside the first.
    connect(form->scheduleReminderSheet_LookAhead_Slider, &QSlider::valueChanged, this,
            [this](int value) { scheduleReminderSheet_LookAhead(value); });
    // textEdited comes from typing and not from setText. Typing 14 runs this for 1 and then for
    // 14; an emptied field is no number and leaves the look-ahead as it was.
    connect(form->scheduleReminderSheet_LookAhead_Field, &QLineEdit::textEdited, this,
            [this](const QString &text) {
                bool number = false;
                const int value = text.toInt(&number);
                if (number)
                    scheduleReminderSheet_LookAhead(value);
            });
    connect(form->scheduleReminderSheet_LookAheadType_PopUp, &QComboBox::activated, this,
            [this] { scheduleReminderSheet_LookAheadType_PopUp(); });
    connect(form->scheduleReminderSheet_Balance_PopUp, &QComboBox::activated, this,
            [this] { scheduleReminderSheet_Balance_PopUp(); });
    // A scroll area gives this position in its viewport's coordinates, so the viewport maps it to
    // the screen; mapping through the table would be off by the height of the header.
    connect(table, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        scheduleReminderSheet_Menu()->popup(form->scheduleReminderList->viewport()->mapToGlobal(position));
    });
}

TLMScheduleReminderSheet::~TLMScheduleReminderSheet() = default;

// Takes the list's colours from the preferences. It runs at every populate, so changed preferences
// show at the next opening or look-ahead change.
void TLMScheduleReminderSheet::setUpListLook(ZARNTableView &table)
{
    const TLMPreferences &settings = preferences();
    table.setShowGrid(true);
    table.setGridStyle(Qt::SolidLine);
    // The style's grid colour follows the palette the kit draws with: a style sheet holds it.
    const QColor grid = ZARNNSColorAdditions::colorWithRGBAColor(settings.entryListsGridColor());
    // HexArgb keeps the transparency in the text: an opaque mid grey is written as #ff808080.
    const QString sheet =
        QStringLiteral("QTableView { gridline-color: %1; }").arg(grid.name(QColor::HexArgb));
    // A new style sheet polishes the table again: only a changed colour pays for it.
    if (table.styleSheet() != sheet)
        table.setStyleSheet(sheet);
    QList<QColor> rows;
    for (const QVRGBAColor &color : settings.alternatingRowColors())
        rows.append(ZARNNSColorAdditions::colorWithRGBAColor(color));
    table.setAlternatingRowColors(true);
    table.setAlternatingRowBackgroundColors(rows);
    table.setCornerButtonEnabled(false);
}

void TLMScheduleReminderSheet::scheduleReminderList_Commit_CheckBox(int row)
{
    ScheduleReminderSheet_CommitToggle(row);
}

// Each item carries its tag as data, and the tag is what gets stored, so the order shown is free:
// Years has tag 4 and stands before Today Only with 3. Changing a tag would change the meaning of
// stored preferences.
void TLMScheduleReminderSheet::fillPopUps()
{
    const auto fill = [](QComboBox *popUp, const std::vector<std::pair<int, QString>> &items) {
        for (const auto &[tag, title] : items)
            popUp->addItem(title, tag);
    };
    fill(form->scheduleReminderSheet_LookAheadType_PopUp,
         {{0, tr("Days")}, {1, tr("Weeks")}, {2, tr("Months")}, {4, tr("Years")}, {3, tr("Today Only")}});
    fill(form->scheduleReminderSheet_ReminderInterval_Button, {{0, tr("Every 5 Minutes")},
                                                               {1, tr("Every 15 Minutes")},
                                                               {2, tr("Every 30 Minutes")},
                                                               {3, tr("Every Hour")},
                                                               {10, tr("Every Day")},
                                                               {100, tr("Never")}});
    fill(form->scheduleReminderSheet_Balance_PopUp, {{commitBalance, tr("Commit Balance")},
                                                     {scheduledBalance, tr("Scheduled Balance")},
                                                     {commitTotal, tr("Commit Total")},
                                                     {scheduledTotal, tr("Scheduled Total")}});
}

// With no current item the data is invalid and reads as 0, which is also a real tag in some of
// these menus.
int TLMScheduleReminderSheet::tagOf(const QComboBox *popUp) const
{
    return popUp->currentData().toInt();
}

// A tag that no item carries leaves the present choice in place.
void TLMScheduleReminderSheet::selectTag(QComboBox *popUp, int tag)
{
    if (const int index = popUp->findData(tag); index >= 0)
        popUp->setCurrentIndex(index);
}

// The list and the controls are filled before the sheet is shown. OK and Cancel do nothing until
// open is set here.
void TLMScheduleReminderSheet::ScheduleReminderSheet_Open()
{
    window.reminderBadgeNeedsRedraw();
    ScheduleReminderSheet_Populate();
    open = true;
    ZARNWindow *parent = window.reminderWindow();
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && parent) {
        // The application runs the sheet when there is a window to attach it to. Otherwise it is
        // shown as an ordinary dialog that blocks its parent or, lacking one, the whole program.
        application->beginSheet(this, parent);
    } else {
        setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        show();
    }
    activateWindow();
    // With the focus in the list, Return and Delete reach the event filter from the start.
    form->scheduleReminderList->setFocus();
}

// Rebuilds the list and brings every control in line with the preferences, on opening and again
// after a look-ahead change. The steps depend on each other: the base currency and the entries
// must be in place before the balance is worked out.
void TLMScheduleReminderSheet::ScheduleReminderSheet_Populate()
{
    TLMAccountsDocument *document = window.reminderDocument();
    if (!document)
        return;
    // Set after the document test, so that the early return can't leave it on, and cleared at the
    // very end. While it is on, the look-ahead handlers ignore changes that come from filling the
    // controls.
    populating = true;
    // The last list's occurrences are let go of first: the new ones are made in their memory,
    // already in use, rather than in memory touched for the first time.
    if (!list.entries().isEmpty()) {
        list.setEntries({});
        model->redraw();
    }
    const QList<std::shared_ptr<TLMAccountEntry>> due = window.reminderDueEntries();
    TLMAccount *account = window.reminderAccount();
    // All Accounts has no currency of its own and takes the document's.
    // ScheduleReminderSheet_BalanceField_Update uses this currency without a null test.
    list.setBaseCurrency(account ? account->currency() : document->currency());
    emptyText =
        account && account->schedulesDisabled() ? tr("Schedules disabled in this Account") : QString();
    list.setEntries(due);
    model->redraw();
    emptyOverlay->update();
    // The preferences may have changed since the last opening.
    setUpListLook(*form->scheduleReminderList);
    if (const int height = window.reminderRowHeight(); height > 0) {
        // Fixed sections keep the height given here, and the user can't drag the rows to another.
        form->scheduleReminderList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        form->scheduleReminderList->verticalHeader()->setDefaultSectionSize(height);
    }
    // In an empty list row 0 is out of range, and selectRow then clears the selection.
    selectRow(0);

    const TLMPreferences &settings = preferences();
    QSlider *slider = form->scheduleReminderSheet_LookAhead_Slider;
    // The maximum goes first because a slider clamps its value to its range: with an old maximum
    // of 30, a stored 45 would end up as 30.
    slider->setMaximum(settings.scheduleLookAheadMax());
    if (slider->value() != settings.scheduleLookAhead())
        slider->setValue(settings.scheduleLookAhead());
    // This may run from the field's own textEdited. Setting the text moves the cursor to the end,
    // so a field that already shows the number is left alone while the user types.
    if (form->scheduleReminderSheet_LookAhead_Field->text() != QString::number(settings.scheduleLookAhead()))
        form->scheduleReminderSheet_LookAhead_Field->setText(QString::number(settings.scheduleLookAhead()));
    selectTag(form->scheduleReminderSheet_LookAheadType_PopUp, settings.scheduleLookAheadType());
    form->scheduleReminderSheet_LookAheadMax_Field->setText(QString::number(settings.scheduleLookAheadMax()));
    selectTag(form->scheduleReminderSheet_Balance_PopUp, settings.scheduleReminderBalanceMode());
    ScheduleReminderSheet_BalanceField_Update();
    // Without account preferences the interval keeps the choice it shows, and closing then stores
    // none.
    if (const std::shared_ptr<TLMAccountPreferences> accountPreferences = window.reminderAccountPreferences())
        selectTag(form->scheduleReminderSheet_ReminderInterval_Button,
                  int(accountPreferences->scheduleReminderIntervalStyle()));
    ScheduleReminder_SyncInterface();
    populating = false;
}

// The buttons follow the list and not the selection. With entries listed but none selected they
// stay enabled, and Commit and Skip then change no entry.
void TLMScheduleReminderSheet::ScheduleReminder_SyncInterface()
{
    const bool any = !list.entries().isEmpty();
    form->scheduleReminderSheet_Entry_Commit_Button->setEnabled(any);
    form->scheduleReminderSheet_CommitAll_Button->setEnabled(any);
    form->scheduleReminderSheet_Entry_Remove_Button->setEnabled(any);
}

// Works out the figure for the chosen mode. With a balance of 100, a total to commit of -30 and a
// listed total of -50, the modes give 70, 50, -30 and -50 in the order of the cases. An unknown
// mode shows the balance of 100.
void TLMScheduleReminderSheet::ScheduleReminderSheet_BalanceField_Update()
{
    TLMAccountsDocument *document = window.reminderDocument();
    if (!document)
        return;
    TLMAccount *account = window.reminderAccount();
    const double base = account ? account->balance() : document->allAccountsBalance();
    double value = base;
    switch (preferences().scheduleReminderBalanceMode()) {
    case commitBalance:
        value = base + list.entriesToCommitTotal();
        break;
    case scheduledBalance:
        value = base + list.entriesTotal();
        break;
    case commitTotal:
        value = list.entriesToCommitTotal();
        break;
    case scheduledTotal:
        value = list.entriesTotal();
        break;
    default:
        break;
    }
    // Rounding comes before the test of the sign, so the colour goes with the figure that is
    // shown. A value of 0 takes the deposits colour.
    value = QVRoundToCents(value);
    if (preferences().useColorsForAccountBalancesAndTotals()) {
        QColor color = ZARNNSColorAdditions::colorWithRGBAColor(value < 0 ? preferences().debitsColor()
                                                                          : preferences().depositsColor());
        color.setAlphaF(0.95f);
        // The two pictures are looked up at the first coloured balance and kept for later ones. A
        // picture that isn't found is a null image.
        static const QImage overlay =
            ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_overlay")).value(0);
        static const QImage tintMask =
            ZARNNSImageAdditions::imageNamed(QStringLiteral("scoop_tintmask")).value(0);
        // When no tinted picture can be made, the label keeps the one it has.
        if (const QImage tinted = TLMImageDrawnIntoNewImage(overlay, tintMask, color); !tinted.isNull())
            form->scheduleReminderSheet_Balance_Scoop->setPixmap(QPixmap::fromImage(tinted));
    }
    form->scheduleReminderSheet_Balance_Field->setText(
        list.baseCurrency()->formatter()->stringForObjectValue(value));
}

QList<int> TLMScheduleReminderSheet::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : form->scheduleReminderList->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model promises no order. The callers need one: removal walks the rows from the
    // bottom up, and the row to select afterwards is worked out from the first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TLMScheduleReminderSheet::selectRow(int row)
{
    QTableView *table = form->scheduleReminderList;
    // Callers may pass rowCount() - 1, which is -1 for an empty list; it ends here and no row is
    // stored in the preferences.
    if (row < 0 || row >= model->rowCount()) {
        table->clearSelection();
        return;
    }
    table->selectRow(row);
    table->scrollTo(model->index(row, 0), QAbstractItemView::PositionAtCenter);
    if (const std::shared_ptr<TLMAccountPreferences> accountPreferences = window.reminderAccountPreferences())
        accountPreferences->setSelectedRow(row, list.tableIdentifier());
}

// Marks or unmarks the selected rows together. One unmarked row is enough to mark them all: of
// three rows with two marked, the first use marks the third and the next use unmarks all three.
void TLMScheduleReminderSheet::ScheduleReminderSheet_Entry_Commit()
{
    QList<std::shared_ptr<TLMAccountEntry>> selected;
    // The entries are gathered before any mark changes, so the choice between marking and
    // unmarking is made once for the whole selection.
    for (const int row : selectedRows())
        selected.append(list.rowToEntry(row));
    const bool mark = std::any_of(selected.begin(), selected.end(),
                                  [&](const auto &entry) { return !list.IsEntryCommitted(entry.get()); });
    for (const auto &entry : selected) {
        if (mark)
            list.CommitEntry(entry);
        else
            list.UncommitEntry(entry.get());
    }
    ScheduleReminderSheet_BalanceField_Update();
    model->redraw();
    for (const int row : selectedRows())
        form->scheduleReminderList->selectionModel()->select(
            model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The rule of ScheduleReminderSheet_Entry_Commit applied to the whole list, whatever is selected:
// it unmarks when every entry is marked and marks all otherwise.
void TLMScheduleReminderSheet::ScheduleReminderSheet_CommitAll()
{
    const auto &entries = list.entries();
    const bool mark = std::any_of(entries.begin(), entries.end(),
                                  [&](const auto &entry) { return !list.IsEntryCommitted(entry.get()); });
    if (mark)
        list.commitListed();
    else
        list.uncommitListed();
    ScheduleReminderSheet_BalanceField_Update();
    model->redraw();
}

// Both the check box and the model's toggle callback end here. A row without an entry changes no
// mark.
void TLMScheduleReminderSheet::ScheduleReminderSheet_CommitToggle(int row)
{
    if (const auto entry = list.rowToEntry(row)) {
        if (list.IsEntryCommitted(entry.get()))
            list.UncommitEntry(entry.get());
        else
            list.CommitEntry(entry);
        // The signal covers the one row in all its columns, so the rest of the list isn't redrawn
        // for a single mark.
        Q_EMIT model->dataChanged(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }
    ScheduleReminderSheet_BalanceField_Update();
}

QPixmap TLMScheduleReminderSheet::skipQuestionIcon(const QList<int> &rows) const
{
    // The removal badge over the icon of the rows' one account, or over the picture of several.
    TLMAccount *account =
        list.rowToEntry(rows.value(0)) ? list.rowToEntry(rows.value(0))->account() : nullptr;
    // Once account is null, a later row can't bring it back: for accounts A, B, A the second row
    // clears it and the third differs from null. A row without an entry clears it too.
    for (const int row : rows)
        if (const auto entry = list.rowToEntry(row); !entry || entry->account() != account)
            account = nullptr;
    QImage base = account ? TLMAccountIconAdditions::imageWithIconData(account->highResolutionIcon())
                          : ZARNNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon")).value(0);
    // An account without an icon of its own shows the alert's.
    if (base.isNull())
        base = ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).value(0);
    const QImage badge = ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_remove")).value(0);
    const QImage icon = TLMScaledImageInRect(base, badge);
    // If the two pictures can't be combined, the badge stands alone.
    return QPixmap::fromImage(!icon.isNull() ? icon : badge);
}

// Skips the selected occurrences by taking them off the list. Their schedules don't change yet:
// ScheduleReminderSheet_OK records the skips, and Cancel lets them go.
void TLMScheduleReminderSheet::ScheduleReminderSheet_Entry_Remove()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    if (preferences().entryRemoveConfirm()) {
        const QString statement = rows.size() == 1
                                      ? tr("Are you sure you want to skip this Scheduled Entry?")
                                      : tr("Are you sure you want to skip these Scheduled Entries?");
        const QPixmap icon = skipQuestionIcon(rows);
        const std::unique_ptr<QVAlert> question(QVAlert::alertWithTitle(
            QString(), statement,
            tr("You can't undo this action, but click the Later button and your changes won't be saved."),
            icon, {tr("OK"), tr("Cancel")}));
        // Without an alert the question can't be asked, so nothing is skipped.
        if (!question)
            return;
        // Escape presses Cancel, the button at index 1. An answer other than 0, which is OK,
        // leaves the list as it is.
        question->buttonAtIndex(1)->setShortcut(QKeySequence(Qt::Key_Escape));
        if (window.runReminderAlert(*question) != 0)
            return;
    }
    // From the bottom up, because a removal moves the rows below it: taking out row 2 first would
    // turn row 5 into row 4, and the wrong entry would go.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        list.RemoveEntry(list.rowToEntry(*row));
    ScheduleReminder_SyncInterface();
    ScheduleReminderSheet_BalanceField_Update();
    model->redraw();
    const int first = rows.first();
    // The selection stays where the first skipped row was, or moves to the last row. When rows 3
    // and 4 of rows 0 to 4 go, three remain and row 2 is selected; an emptied list gives -1, which
    // clears the selection.
    selectRow(first < model->rowCount() ? first : model->rowCount() - 1);
}

// Moves the focus from an open editor to the list, which makes the editor hand in its value. The
// answer is false when the editor still has the focus afterwards, and OK and Cancel then stop.
// With no editor open it is true at once.
bool TLMScheduleReminderSheet::endEditing()
{
    QTableView *table = form->scheduleReminderList;
    QWidget *focus = QApplication::focusWidget();
    if (focus && table->isAncestorOf(focus) && focus != table)
        table->setFocus();
    // focus is the widget from before the move, so this asks whether that same editor kept the
    // focus.
    return !(focus && table->isAncestorOf(focus) && focus != table && focus->hasFocus());
}

void TLMScheduleReminderSheet::ScheduleReminderSheet_OK()
{
    TLMAccountsDocument *document = window.reminderDocument();
    // Editing ends last of the three tests and before the commit, so an amount still being typed
    // is in its entry when the entry is stored.
    if (!open || !document || !endEditing())
        return;
    const TLMScheduleReminderCommitResult result =
        TLMScheduleReminderCommit(*document, list, window.reminderWindow());
    if (!result.stored) {
        // Nothing was kept: the sheet stays with its marks and skips, and saving stays held.
        model->redraw();
        return;
    }
    // The sheet closes before the window updates its registers. The changed accounts are in
    // result, so they are still there after the list has been emptied. Saving is given back last,
    // when the window has taken in the new entries.
    ScheduleReminderSheet_Close();
    window.reminderDidCommit(result.changedAccounts);
    document->setCanSaveOrSync(true, agent("ScheduleReminderSheet_OK"));
}

// Closes without a commit, so marks and skips go with the list. An editor that won't give up the
// focus keeps the sheet open. A missing document doesn't prevent closing; there is then no saving
// to give back.
void TLMScheduleReminderSheet::ScheduleReminderSheet_Cancel()
{
    TLMAccountsDocument *document = window.reminderDocument();
    if (!open || !endEditing())
        return;
    ScheduleReminderSheet_Close();
    if (document)
        document->setCanSaveOrSync(true, agent("ScheduleReminderSheet_Cancel"));
}

void TLMScheduleReminderSheet::ScheduleReminderSheet_Close()
{
    // Cleared first, so that an OK or Cancel arriving while the sheet closes returns at once.
    open = false;
    // Ends the sheet that the application began. A sheet shown as an ordinary dialog is just
    // hidden below.
    if (ZARNApplication *application = ZARNApplication::sharedApplication(); application && QVisSheet())
        application->endSheet(this);
    hide();
    list.setEntries({});
    model->redraw();
    if (const std::shared_ptr<TLMAccountPreferences> accountPreferences =
            window.reminderAccountPreferences()) {
        // OK and Cancel both come through here, so the interval and the time are stored either
        // way.
        accountPreferences->setScheduleReminderIntervalStyle(
            tagOf(form->scheduleReminderSheet_ReminderInterval_Button));
        accountPreferences->setScheduleReminderLastReminderDate(QVCurrentDate());
    }
    // Comes last because the window arms its timer again from the interval and the time just
    // stored.
    window.reminderDidClose();
}

// The slider and the field share this. The value goes into the preferences, the list is built
// again, and the populate brings the other control in line: moving the slider to 14 writes 14 into
// the field.
void TLMScheduleReminderSheet::scheduleReminderSheet_LookAhead(int value)
{
    if (populating)
        return;
    preferences().setScheduleLookAhead(value);
    ScheduleReminderSheet_Populate();
}

void TLMScheduleReminderSheet::scheduleReminderSheet_LookAheadType_PopUp()
{
    if (populating)
        return;
    // Stored before the populate, which reads the preference back into the menu and would
    // otherwise return it to the old choice.
    preferences().setScheduleLookAheadType(tagOf(form->scheduleReminderSheet_LookAheadType_PopUp));
    ScheduleReminderSheet_Populate();
}

// The mode changes how the figure is worked out and not which entries are listed, so the list
// isn't built again and its marks stay.
void TLMScheduleReminderSheet::scheduleReminderSheet_Balance_PopUp()
{
    preferences().setScheduleReminderBalanceMode(tagOf(form->scheduleReminderSheet_Balance_PopUp));
    ScheduleReminderSheet_BalanceField_Update();
}

// The menu is made once, but its titles and enabled states are worked out at every call, so call
// this right before showing it.
QMenu *TLMScheduleReminderSheet::scheduleReminderSheet_Menu()
{
    if (!menu) {
        menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("scheduleReminderSheet_Menu"));
        QAction *commit =
            menu->addAction(tr("Commit"), this, [this] { ScheduleReminderSheet_Entry_Commit(); });
        // The data is the tag by which the validation tells the two items apart.
        commit->setData(0);
        QAction *skip = menu->addAction(tr("Skip"), this, [this] { ScheduleReminderSheet_Entry_Remove(); });
        skip->setData(1);
    }
    TLMMenuValidationState state;
    // The sheet is up only over a loaded document.
    state.openingState = 1;
    state.reminderSheetKey = true;
    state.reminderEntryCount = list.entries().size();
    const QList<int> rows = selectedRows();
    state.reminderSelectedCount = rows.size();
    // all_of is true for an empty selection, so this flag means something just together with the
    // selected count above.
    state.reminderAllSelectedCommitted = std::all_of(
        rows.begin(), rows.end(), [&](int row) { return list.IsEntryCommitted(list.rowToEntry(row).get()); });
    for (QAction *action : menu->actions()) {
        // The title passed in is the present one, which an earlier call may have changed. An
        // answer without a title leaves it as it is.
        const TLMMenuItemValidation answer =
            TLMValidateMenuItem(TLMMenuKind::scheduleReminder, action->data().toInt(), action->text(), state);
        action->setEnabled(answer.enabled);
        if (answer.title)
            action->setText(*answer.title);
    }
    return menu;
}

// Return and Enter that the focused control didn't take mean OK. Other keys go on to the window
// class.
void TLMScheduleReminderSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        ScheduleReminderSheet_OK();
        return;
    }
    ZARNWindow::keyPressEvent(event);
}

bool TLMScheduleReminderSheet::eventFilter(QObject *watched, QEvent *event)
{
    // An editor open in the list takes its own keys: the list sees them only between edits.
    if (watched == form->scheduleReminderList && event->type() == QEvent::KeyPress) {
        // True keeps the table from acting on the key as well. Delete and Backspace go the way of
        // the Skip button, with its question when the preference asks for one.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ScheduleReminderSheet_OK();
            return true;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            ScheduleReminderSheet_Entry_Remove();
            return true;
        }
    }
    return ZARNWindow::eventFilter(watched, event);
}

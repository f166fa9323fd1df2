/*
 * Takes a QIF file through a modal options window to a preview, for one account of one document.
 * ImportOptions_InitWithFile makes the reader and fills the controls from the account; Run then
 * shows the window, whose OK copies the controls into both the account and the reader, and hands
 * that same reader to the preview. The document and the account have to be set before this starts.
 * An accepted OK answers Next, while Cancel, a closed window or a failed write answers Stop.
 */
#include "importpreview/TLMQIFImportController.h"

#include "importpreview/TLMImportOptionsRun.h"
#include "interchange/TLMImportSteps.h"
#include "interchange/TLMQIFImport.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_QIFImport.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// The date format codes in menu order, each shown as its pattern.
const struct
{
    // The code, not the row, is what the account stores and the reader gets. The codes skip 6 to
    // 9, so the two part ways: "M/d/yyyy" is row 6 counted from 0 but has code 10.
    int code;
    const char *pattern;
} dateFormats[] = {{0, "M/d/yy"},    {1, "M/yy/d"},    {2, "d/M/yy"},    {3, "d/yy/M"},
                   {4, "yy/d/M"},    {5, "yy/M/d"},    {10, "M/d/yyyy"}, {11, "M/yyyy/d"},
                   {12, "d/M/yyyy"}, {13, "d/yyyy/M"}, {14, "yyyy/d/M"}, {15, "yyyy/M/d"}};

// The choices an OK stores in the account, kept to put back when the account's row cannot be
// written.
struct QIFChoices
{
    quint64 encoding;
    int32_t dateFormat;
    QString decimalSeparator, thousandsSeparator;
    bool zeroAmountsAsDeposits, allCategories, splitLineItems;
    int32_t swapCategory, swapToFrom, swapDescription;
    bool findDuplicates;
    int32_t findDuplicatesStyle, findDuplicatesCompareTo;

    // The braces fill the members by position, so this list must keep the order of the
    // declarations above. Neighbours of one type, such as the two separators, would trade places
    // without a compile error.
    static QIFChoices of(const TLMAccount &account)
    {
        return {account.QIFImportEncoding(),
                account.QIFImportDateFormat(),
                account.QIFImportDecimalSeparator(),
                account.QIFImportThousandsSeparator(),
                account.QIFImportZeroAmountsAsDeposits(),
                account.QIFImportAllCategories(),
                account.QIFImportSplitLineItems(),
                account.QIFImport_SwapOptions_Category(),
                account.QIFImport_SwapOptions_ToFrom(),
                account.QIFImport_SwapOptions_Description(),
                account.QIFImport_FindDuplicates(),
                account.QIFImport_FindDuplicatesStyle(),
                account.QIFImport_FindDuplicatesCompareTo()};
    }
    // Only calls the setters and does not write the row. A choice added to OK needs a member, a
    // line in of() and a line here, or a failed write leaves its new value in the account.
    void applyTo(TLMAccount &account) const
    {
        account.setQIFImportEncoding(encoding);
        account.setQIFImportDateFormat(dateFormat);
        account.setQIFImportDecimalSeparator(decimalSeparator);
        account.setQIFImportThousandsSeparator(thousandsSeparator);
        account.setQIFImportZeroAmountsAsDeposits(zeroAmountsAsDeposits);
        account.setQIFImportAllCategories(allCategories);
        account.setQIFImportSplitLineItems(splitLineItems);
        account.setQIFImport_SwapOptions_Category(swapCategory);
        account.setQIFImport_SwapOptions_ToFrom(swapToFrom);
        account.setQIFImport_SwapOptions_Description(swapDescription);
        account.setQIFImport_FindDuplicates(findDuplicates);
        account.setQIFImport_FindDuplicatesStyle(findDuplicatesStyle);
        account.setQIFImport_FindDuplicatesCompareTo(findDuplicatesCompareTo);
    }
};

} // namespace

TLMQIFImportController::TLMQIFImportController() : form(std::make_unique<Ui::QIFImport>())
{
    // One layout holds the options window and the open panel's accessory; each is taken out of it.
    auto *holder = new QWidget;
    form->setupUi(holder);
    window = new ZARNWindow(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("importOptions_Window"));
    window->setWindowTitle(tr("QIF Import Options"));
    window->setAccessibleName(tr("QIF Import Options"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form->importOptions_Content);
    window->setCancelButton(form->importOptions_Cancel_Button);
    window->installEventFilter(this);
    accessory = form->accessoryView;
    accessory->setParent(nullptr);
    // Deleting holder takes along whatever is still its child, so both parts must have left it by
    // now; addWidget moved the first one into window. The pointers in form to the controls inside
    // the two parts stay valid.
    delete holder;

    for (const auto &format : dateFormats)
        form->importOptions_DateFormat_Button->addItem(QString::fromLatin1(format.pattern), format.code);
    for (QComboBox *box :
         {form->importOptions_DecimalSeparator_ComboBox, form->importOptions_ThousandsSeparator_ComboBox})
        box->addItems({QStringLiteral("."), QStringLiteral(","), QStringLiteral("'"), QStringLiteral(" ")});
    for (QComboBox *box : {form->importOptions_Categories_Button, form->importOptions_Payees_Button,
                           form->importOptions_Memos_Button}) {
        box->addItem(tr("Category"), 0);
        box->addItem(tr("To/From"), 1);
        box->addItem(tr("Description"), 2);
        // activated comes from the user's choice, not from setCurrentIndex, so filling the boxes
        // or moving a clashing one does not start another swap.
        connect(box, &QComboBox::activated, this, [this, box] { ImportOptions_SwapOptions(box); });
    }
    populateEncodingMenu();
    connect(form->importOptions_OK_Button, &QPushButton::clicked, this,
            &TLMQIFImportController::ImportOptions_OK);
    connect(form->importOptions_Cancel_Button, &QPushButton::clicked, this,
            &TLMQIFImportController::ImportOptions_Cancel);
    connect(form->importOptions_FindDuplicates_Button, &QCheckBox::toggled, this,
            &TLMQIFImportController::importOptions_FindDuplicates_Button_Changed);
}

// Neither widget was given a parent here, so both are deleted by hand. A panel that adopts the
// accessory must release it before the panel is destroyed, since a Qt parent deletes its children.
TLMQIFImportController::~TLMQIFImportController()
{
    delete accessory;
    delete window;
}

// The first call builds widgets, so it must come after the QApplication exists and on the GUI
// thread.
TLMQIFImportController &TLMQIFImportController::sharedQIFImportController()
{
    static TLMQIFImportController *shared = new TLMQIFImportController; // lives as long as the program
    return *shared;
}

void TLMQIFImportController::populateEncodingMenu()
{
    QComboBox *box = form->encoding_Button;
    box->clear();
    for (const QVStringEncodingItem &item :
         QVStringEncoding::populateEncodingMenu(TLMAccount::defaultCStringEncoding)) {
        // An item without a name stands for a gap between groups; its separator carries no
        // encoding that could be chosen.
        if (item.name.isEmpty())
            box->insertSeparator(box->count());
        else
            box->addItem(item.name, QVariant::fromValue<quint64>(item.encoding));
    }
    setEncoding(TLMAccount::defaultCStringEncoding);
}

QVStringEncodingNumber TLMQIFImportController::encoding() const
{
    return form->encoding_Button->currentData().value<quint64>();
}

void TLMQIFImportController::setEncoding(QVStringEncodingNumber encoding)
{
    const int index = form->encoding_Button->findData(QVariant::fromValue<quint64>(encoding));
    if (index >= 0)
        form->encoding_Button->setCurrentIndex(index);
}

bool TLMQIFImportController::ImportOptions_InitWithFile(const QString &path, QVStringEncodingNumber encoding)
{
    // Cleared first, so a refusal from an earlier file is not reported for this one. A null path
    // returns false with this blank refusal, while an empty but non-null path goes on to the
    // reader.
    fileRefusal = {};
    if (path.isNull())
        return false;
    qif = std::make_unique<TLMQIFImport>();
    if (!qif->initWithContentsOfFile(path, encoding)) {
        // Taken before the reset, which destroys the reader that reported it.
        fileRefusal = qif->refusal();
        qif.reset();
        return false;
    }
    accountNames = qif->accountNames();
    qif->setSourceName(QFileInfo(path).fileName());
    ImportOptions_Populate();
    return true;
}

int TLMQIFImportController::selectedTag(const QComboBox *box)
{
    return box->currentData().toInt();
}

// A tag with no row selects the first one. A stored date format of 7, for example, is not in the
// table, so findData gives -1 and "M/d/yy" is shown; the next accepted OK then stores 0.
void TLMQIFImportController::selectTag(QComboBox *box, int tag)
{
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

void TLMQIFImportController::ImportOptions_Populate()
{
    if (!importAccount)
        return;
    const TLMAccount &account = *importAccount;
    QComboBox *accounts = form->importOptions_Account_Button;
    accounts->clear();
    for (qsizetype i = 0; i < accountNames.size(); ++i)
        accounts->addItem(accountNames.at(i), int(i));
    // The menu gets a row even when the file names no account. Its tag 0 is not sent to the
    // reader; OK sends -1 instead.
    if (accountNames.isEmpty())
        accounts->addItem(tr("All Entries"), 0);
    selectTag(form->importOptions_DateFormat_Button, account.QIFImportDateFormat());
    form->importOptions_DecimalSeparator_ComboBox->setCurrentText(account.QIFImportDecimalSeparator());
    form->importOptions_ThousandsSeparator_ComboBox->setCurrentText(account.QIFImportThousandsSeparator());
    form->importOptions_ZeroAmounts_Deposits_Radio->setChecked(account.QIFImportZeroAmountsAsDeposits());
    // The checked button of an exclusive radio pair ignores setChecked(false), so the button that
    // should be on has to be switched on itself. When the account holds false, this line makes the
    // change.
    form->importOptions_ZeroAmounts_Debits_Radio->setChecked(!account.QIFImportZeroAmountsAsDeposits());
    form->importOptions_ImportAllCategories_Button->setChecked(account.QIFImportAllCategories());
    form->importOptions_ImportSplitLineItems_Button->setChecked(account.QIFImportSplitLineItems());
    selectTag(form->importOptions_Categories_Button, account.QIFImport_SwapOptions_Category());
    selectTag(form->importOptions_Payees_Button, account.QIFImport_SwapOptions_ToFrom());
    selectTag(form->importOptions_Memos_Button, account.QIFImport_SwapOptions_Description());
    form->importOptions_FindDuplicates_Button->setChecked(account.QIFImport_FindDuplicates());
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setChecked(
        account.QIFImport_FindDuplicatesStyle() == 1);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setChecked(
        account.QIFImport_FindDuplicatesCompareTo() == 1);
    // toggled is silent when the box already had this state, so the two dependent boxes are
    // brought in line here in either case.
    importOptions_FindDuplicates_Button_Changed();
    form->importOptions_Message_Field->clear();
}

// Their ticks survive being greyed out, and OK stores them even while the duplicate search is off,
// so they are still there when it is turned on again.
void TLMQIFImportController::importOptions_FindDuplicates_Button_Changed()
{
    const bool on = form->importOptions_FindDuplicates_Button->isChecked();
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setEnabled(on);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setEnabled(on);
}

// Moves the other box to a target nobody uses. From Category, To/From, Description, setting the
// first box to To/From makes the second one the clash; Category is now free, so the result is
// To/From, Category, Description.
void TLMQIFImportController::ImportOptions_SwapOptions(QComboBox *sender)
{
    const QList<QComboBox *> boxes{form->importOptions_Categories_Button, form->importOptions_Payees_Button,
                                   form->importOptions_Memos_Button};
    const int tag = selectedTag(sender);
    QComboBox *clash = nullptr;
    for (QComboBox *box : boxes) {
        if (box != sender && selectedTag(box) == tag)
            clash = box; // the last one wins
    }
    if (!clash)
        return;
    // Takes the first free row in menu order. The clashing box's present target is not free, since
    // sender has it too.
    for (int index = 0; index < clash->count(); ++index) {
        const int free = clash->itemData(index).toInt();
        if (std::none_of(boxes.begin(), boxes.end(),
                         [&](QComboBox *box) { return selectedTag(box) == free; })) {
            clash->setCurrentIndex(index);
            return;
        }
    }
}

// The reader must outlive both steps, since going back from the preview uses it again. It is
// dropped after a stop as well, so each run needs a new ImportOptions_InitWithFile.
int TLMQIFImportController::Run()
{
    const int result =
        TLMRunImportSteps({{QStringLiteral("ImportOptions_Run"), [this] { return ImportOptions_Run(); }},
                           {QStringLiteral("Import_Run"), [this] { return Import_Run(); }}});
    qif.reset();
    return result;
}

int TLMQIFImportController::ImportOptions_Run()
{
    if (!qif || !importAccount)
        return TLMImportStepStop;
    // No method here assigns running; it goes to the runner, and eventFilter turns a close into
    // Cancel only while it is true.
    return TLMRunImportOptionsWindow(*window, running, *this, windowShownHook);
}

// The pointers are not tested here: this step relies on following an OK, which answers Next only
// when reader, account and document are all set.
int TLMQIFImportController::Import_Run()
{
    return TLMRunImportPreview(*qif, *accountsDocument, *importAccount, previewRunner);
}

void TLMQIFImportController::ImportOptions_OK()
{
    if (!qif || !importAccount || !accountsDocument)
        return;
    const QString decimal = form->importOptions_DecimalSeparator_ComboBox->currentText();
    const QString thousands = form->importOptions_ThousandsSeparator_ComboBox->currentText();
    // With one text for both, every separator would be taken out and "1,5" read as 15.
    if (!decimal.isEmpty() && decimal == thousands) {
        form->importOptions_Message_Field->setText(
            tr("The decimal separator and the thousands separator can't be the same."));
        // The session is not stopped, so the window stays up for a correction, and neither the
        // account nor the reader has been changed yet.
        form->importOptions_DecimalSeparator_ComboBox->setFocus();
        return;
    }
    form->importOptions_Message_Field->clear();
    TLMAccount &account = *importAccount;
    // Must be taken before the first setter below, or a failed write would put back the new
    // values.
    const QIFChoices before = QIFChoices::of(account);
    // The file's account is not stored in the importing account. -1 marks a file without account
    // names, because the tag 0 of "All Entries" would look the same as the first named account.
    qif->setImportAccount(accountNames.isEmpty() ? -1 : selectedTag(form->importOptions_Account_Button));
    const int dateFormat = selectedTag(form->importOptions_DateFormat_Button);
    account.setQIFImportDateFormat(dateFormat);
    qif->setDateFormat(dateFormat);
    account.setQIFImportDecimalSeparator(decimal);
    account.setQIFImportThousandsSeparator(thousands);
    qif->setDecimalSeparator(account.QIFImportDecimalSeparator());
    qif->setThousandsSeparator(account.QIFImportThousandsSeparator());
    const bool zeroDeposits = form->importOptions_ZeroAmounts_Deposits_Radio->isChecked();
    account.setQIFImportZeroAmountsAsDeposits(zeroDeposits);
    qif->setImportZeroAmountsAsDeposits(zeroDeposits);
    const bool allCategories = form->importOptions_ImportAllCategories_Button->isChecked();
    account.setQIFImportAllCategories(allCategories);
    qif->setImportAllCategories(allCategories);
    const bool splits = form->importOptions_ImportSplitLineItems_Button->isChecked();
    account.setQIFImportSplitLineItems(splits);
    qif->setImportSplitLineItems(splits);
    // Payees pairs with ToFrom and Memos with Description, as in ImportOptions_Populate; if the
    // two methods differed, the boxes would come back exchanged.
    const int category = selectedTag(form->importOptions_Categories_Button);
    const int toFrom = selectedTag(form->importOptions_Payees_Button);
    const int description = selectedTag(form->importOptions_Memos_Button);
    account.setQIFImport_SwapOptions_Category(category);
    qif->setSwapOptions_Category(category);
    account.setQIFImport_SwapOptions_ToFrom(toFrom);
    qif->setSwapOptions_ToFrom(toFrom);
    account.setQIFImport_SwapOptions_Description(description);
    qif->setSwapOptions_Description(description);
    const bool duplicates = form->importOptions_FindDuplicates_Button->isChecked();
    const int style = form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->isChecked() ? 1 : 0;
    const int compareTo = form->importOptions_FindDuplicatesOnlyImportedEntries_Button->isChecked() ? 1 : 0;
    account.setQIFImport_FindDuplicates(duplicates);
    qif->setFindDuplicates(duplicates);
    account.setQIFImport_FindDuplicatesStyle(style);
    qif->setFindDuplicatesStyle(style);
    account.setQIFImport_FindDuplicatesCompareTo(compareTo);
    qif->setFindDuplicatesCompareTo(compareTo);

    // A document that gives no database counts as a failed write. The reader already has the new
    // choices and is not rolled back, because Run drops it when the steps end.
    sqlite3 *database = accountsDocument->database();
    if (!database || !account.writeToSQLite3(database)) {
        // The choices never reached the document: the account keeps what it had, and the import
        // stops with the errors the command shows.
        before.applyTo(account);
        ZARNStopModalSession(window, TLMImportStepStop);
        return;
    }
    accountsDocument->updateLastModifiedDate();
    ZARNStopModalSession(window, TLMImportStepNext);
}

void TLMQIFImportController::ImportOptions_Cancel()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

bool TLMQIFImportController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        // Ignoring and swallowing the event keeps Qt from closing the window itself; the modal
        // session is ended with Stop instead. A close outside a run goes through as usual.
        event->ignore();
        ImportOptions_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The accessors from here on cannot be inline in the header, which only declares Ui::QIFImport.
// The widgets belong to the window or the accessory, so callers must not delete them.
QComboBox *TLMQIFImportController::encoding_Button() const
{
    return form->encoding_Button;
}
QComboBox *TLMQIFImportController::importOptions_DateFormat_Button() const
{
    return form->importOptions_DateFormat_Button;
}
QComboBox *TLMQIFImportController::importOptions_Account_Button() const
{
    return form->importOptions_Account_Button;
}
QComboBox *TLMQIFImportController::importOptions_DecimalSeparator_ComboBox() const
{
    return form->importOptions_DecimalSeparator_ComboBox;
}
QComboBox *TLMQIFImportController::importOptions_ThousandsSeparator_ComboBox() const
{
    return form->importOptions_ThousandsSeparator_ComboBox;
}
QRadioButton *TLMQIFImportController::importOptions_ZeroAmounts_Deposits_Radio() const
{
    return form->importOptions_ZeroAmounts_Deposits_Radio;
}
QRadioButton *TLMQIFImportController::importOptions_ZeroAmounts_Debits_Radio() const
{
    return form->importOptions_ZeroAmounts_Debits_Radio;
}
QCheckBox *TLMQIFImportController::importOptions_ImportAllCategories_Button() const
{
    return form->importOptions_ImportAllCategories_Button;
}
QCheckBox *TLMQIFImportController::importOptions_ImportSplitLineItems_Button() const
{
    return form->importOptions_ImportSplitLineItems_Button;
}
QComboBox *TLMQIFImportController::importOptions_Categories_Button() const
{
    return form->importOptions_Categories_Button;
}
QComboBox *TLMQIFImportController::importOptions_Payees_Button() const
{
    return form->importOptions_Payees_Button;
}
QComboBox *TLMQIFImportController::importOptions_Memos_Button() const
{
    return form->importOptions_Memos_Button;
}
QCheckBox *TLMQIFImportController::importOptions_FindDuplicates_Button() const
{
    return form->importOptions_FindDuplicates_Button;
}
QCheckBox *TLMQIFImportController::importOptions_FindDuplicatesOnlyDateAndAmount_Button() const
{
    return form->importOptions_FindDuplicatesOnlyDateAndAmount_Button;
}
QCheckBox *TLMQIFImportController::importOptions_FindDuplicatesOnlyImportedEntries_Button() const
{
    return form->importOptions_FindDuplicatesOnlyImportedEntries_Button;
}
QLabel *TLMQIFImportController::importOptions_Message_Field() const
{
    return form->importOptions_Message_Field;
}
QPushButton *TLMQIFImportController::importOptions_OK_Button() const
{
    return form->importOptions_OK_Button;
}
QPushButton *TLMQIFImportController::importOptions_Cancel_Button() const
{
    return form->importOptions_Cancel_Button;
}

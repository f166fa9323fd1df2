/*
 * Takes an OFX file through parsing, an options window and a preview for one account. The caller
 * sets the account and the document, calls ImportOptions_InitWithFile, which makes the reader and
 * fills the window, and then Run, which goes through the options and preview steps. Both steps
 * share the reader in ofx, which Run drops at its end, so each run needs a new init. OK carries
 * the choices from the widgets into the account, then its database row, then the reader. Pop-up
 * rows carry codes as item data, and those codes, not row numbers, are stored.
 */
#include "importpreview/TLMOFXImportController.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "importpreview/TLMImportOptionsRun.h"
#include "interchange/TLMImportSteps.h"
#include "interchange/ofx/TLMOFXImport.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_OFXImport.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>

namespace {

// The codes a freed target pop-up takes, in the order they are offered.
constexpr int freeCodeOrder[] = {TLMOFXImport::TargetCategory,    TLMOFXImport::TargetNumber,
                                 TLMOFXImport::TargetDescription, TLMOFXImport::TargetNotes,
                                 TLMOFXImport::TargetToFrom,      TLMOFXImport::TargetType};

// The choices an OK stores in the account, kept to put back when the account's row cannot be
// written.
struct OFXChoices
{
    // The braces in of() and in ImportOptions_OK fill these members by position. A member added or
    // moved here has to change in both places; two swapped int32_t values would still compile.
    bool zeroAmountsAsDeposits;
    int32_t name, payee, memo, type, referenceNumber;
    bool findDuplicates;
    int32_t findDuplicatesStyle, findDuplicatesCompareTo;

    static OFXChoices of(const TLMAccount &account)
    {
        return {account.OFXImportZeroAmountsAsDeposits(),
                account.OFXImport_SwapOptions_Name(),
                account.OFXImport_SwapOptions_Payee(),
                account.OFXImport_SwapOptions_Memo(),
                account.OFXImport_SwapOptions_TransactionType(),
                account.OFXImport_SwapOptions_ReferenceNumber(),
                account.OFXImport_FindDuplicates(),
                account.OFXImport_FindDuplicatesStyle(),
                account.OFXImport_FindDuplicatesCompareTo()};
    }
    // Sets the account object and leaves saving the row to the caller, so it serves both for new
    // choices and for putting the old ones back.
    void applyTo(TLMAccount &account) const
    {
        account.setOFXImportZeroAmountsAsDeposits(zeroAmountsAsDeposits);
        account.setOFXImport_SwapOptions_Name(name);
        account.setOFXImport_SwapOptions_Payee(payee);
        account.setOFXImport_SwapOptions_Memo(memo);
        account.setOFXImport_SwapOptions_TransactionType(type);
        account.setOFXImport_SwapOptions_ReferenceNumber(referenceNumber);
        account.setOFXImport_FindDuplicates(findDuplicates);
        account.setOFXImport_FindDuplicatesStyle(findDuplicatesStyle);
        account.setOFXImport_FindDuplicatesCompareTo(findDuplicatesCompareTo);
    }
    // Matches the account overload choice by choice. A choice added to one but not the other would
    // be stored without reaching the import, or the reverse.
    void applyTo(TLMOFXImport &reader) const
    {
        reader.setImportZeroAmountsAsDeposits(zeroAmountsAsDeposits);
        reader.setSwapOptions_Name(name);
        reader.setSwapOptions_Payee(payee);
        reader.setSwapOptions_Memo(memo);
        reader.setSwapOptions_TransactionType(type);
        reader.setSwapOptions_ReferenceNumber(referenceNumber);
        reader.setFindDuplicates(findDuplicates);
        reader.setFindDuplicatesStyle(findDuplicatesStyle);
        reader.setFindDuplicatesCompareTo(findDuplicatesCompareTo);
    }
};

// "File:  /path\nPath:  …\nCode:  …\nSeverity:  …\nMessage:  …", "-" for what the status lacks.
QString errorDetails(const QString &path, const QVariantMap &status)
{
    // A missing key gives an invalid QVariant and so an empty string, which makes absent and empty
    // values look alike: a status with CODE 7 and no MESSAGE gives "Code:  7" and "Message:  -".
    const auto value = [&status](const char *key) {
        const QString text = status.value(QString::fromLatin1(key)).toString();
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    // The first arg call fills %1 to %8 and the second %9 and %10, so a new line in the text needs
    // its numbers and arguments kept in step.
    return QStringLiteral("%1:  %2\n%3:  %4\n%5:  %6\n%7:  %8\n%9:  %10")
        .arg(TLMOFXImportController::tr("File"), path, TLMOFXImportController::tr("Path"),
             value("parseErrorKeyPath"), TLMOFXImportController::tr("Code"), value("CODE"),
             TLMOFXImportController::tr("Severity"), value("SEVERITY"))
        .arg(TLMOFXImportController::tr("Message"), value("MESSAGE"));
}

} // namespace

TLMOFXImportController::TLMOFXImportController() : form(std::make_unique<Ui::OFXImport>())
{
    // One layout holds the options window and the open panel's accessory; each is taken out of it.
    auto *holder = new QWidget;
    form->setupUi(holder);
    window = new ZARNWindow(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("importOptions_Window"));
    window->setWindowTitle(tr("OFX Import Options"));
    window->setAccessibleName(tr("OFX Import Options"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to this layout makes the window its parent. That and the detaching of the
    // accessory must come before the holder is deleted, or both would be destroyed with it.
    layout->addWidget(form->importOptions_Content);
    window->setCancelButton(form->importOptions_Cancel_Button);
    window->installEventFilter(this);
    accessory = form->accessoryView;
    accessory->setParent(nullptr);
    delete holder;

    // The codes are stored as int because findData in selectTag looks for an int.
    for (QComboBox *box : targetButtons()) {
        box->addItem(tr("Category"), int(TLMOFXImport::TargetCategory));
        box->addItem(tr("To/From"), int(TLMOFXImport::TargetToFrom));
        box->addItem(tr("Description"), int(TLMOFXImport::TargetDescription));
        box->addItem(tr("Type"), int(TLMOFXImport::TargetType));
        box->addItem(tr("Notes"), int(TLMOFXImport::TargetNotes));
        box->addItem(tr("Check Number"), int(TLMOFXImport::TargetNumber));
        box->insertSeparator(box->count());
        box->addItem(tr("Ignore"), int(TLMOFXImport::TargetIgnore));
        // Qt emits activated for a user's pick, not for setCurrentIndex, so the handler can move
        // other pop-ups without calling itself again.
        connect(box, &QComboBox::activated, this, [this, box] { importOptions_SwapOptions_Button(box); });
    }
    QComboBox *encodings = form->encoding_Button;
    for (const QVStringEncodingItem &item :
         QVStringEncoding::populateEncodingMenu(TLMAccount::defaultCStringEncoding)) {
        // An item without a name stands for a separator row.
        if (item.name.isEmpty())
            encodings->insertSeparator(encodings->count());
        else
            encodings->addItem(item.name, QVariant::fromValue<quint64>(item.encoding));
    }
    // Comes after the rows are added, since setEncoding looks for its value among them.
    setEncoding(TLMAccount::defaultCStringEncoding);
    connect(form->importOptions_OK_Button, &QPushButton::clicked, this,
            &TLMOFXImportController::ImportOptions_OK);
    connect(form->importOptions_Cancel_Button, &QPushButton::clicked, this,
            &TLMOFXImportController::ImportOptions_Cancel);
    connect(form->importOptions_FindDuplicates_Button, &QCheckBox::toggled, this,
            &TLMOFXImportController::importOptions_FindDuplicates_Button_Changed);
}

TLMOFXImportController::~TLMOFXImportController()
{
    // The constructor leaves both widgets without a parent, so they are deleted by hand. The
    // window takes the options content with it.
    delete accessory;
    delete window;
}

TLMOFXImportController &TLMOFXImportController::sharedOFXImportController()
{
    static TLMOFXImportController *shared = new TLMOFXImportController; // lives as long as the program
    return *shared;
}

// The order matters to importOptions_SwapOptions_Button: when several pop-ups clash, the earlier
// one here gets the earlier free code.
QList<QComboBox *> TLMOFXImportController::targetButtons() const
{
    return {form->importOptions_Name_Button, form->importOptions_Payee_Button,
            form->importOptions_Memo_Button, form->importOptions_TransactionType_Button,
            form->importOptions_ReferenceNumber_Button};
}

QVStringEncodingNumber TLMOFXImportController::encoding() const
{
    return form->encoding_Button->currentData().value<quint64>();
}

void TLMOFXImportController::setEncoding(QVStringEncodingNumber encoding)
{
    // The value is wrapped as quint64, the type the rows were given. An encoding that is not in
    // the list leaves the selection as it was.
    const int index = form->encoding_Button->findData(QVariant::fromValue<quint64>(encoding));
    if (index >= 0)
        form->encoding_Button->setCurrentIndex(index);
}

bool TLMOFXImportController::ImportOptions_InitWithFile(const QString &path, QVStringEncodingNumber)
{
    // Cleared first, so a failure below never shows the refusal or the statements of an earlier
    // file.
    fileRefusal = {};
    statements.clear();
    if (path.isEmpty())
        return false;
    ofx = std::make_unique<TLMOFXImport>();
    if (!ofx->initWithContentsOfFile(path)) {
        // Taken before the reset, which destroys the reader that holds it.
        fileRefusal = ofx->refusal();
        ofx.reset();
        return false;
    }
    const QVariantMap result = ofx->parse();
    // One error status rejects the whole file, even if the result also has statements. The loop
    // adds every status before the reader that holds them is dropped.
    if (!ofx->parseErrors().isEmpty()) {
        QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
        for (const QVariant &status : ofx->parseErrors())
            errors.addErrorNamed(QStringLiteral("unableToImport"), errorDetails(path, status.toMap()));
        ofx.reset();
        return false;
    }
    statements = result.value(TLMImportAccountsKey).toList();
    if (statements.isEmpty()) {
        ofx.reset();
        return false;
    }
    // The directories are left out: "/home/may.ofx" gives "may.ofx".
    ofx->setSourceName(QFileInfo(path).fileName());
    // Does nothing without an account, while this method still returns true; so setAccount has to
    // come before the init.
    ImportOptions_Populate();
    return true;
}

int TLMOFXImportController::selectedTag(const QComboBox *box)
{
    return box->currentData().toInt();
}

// A code that no row has, such as an unknown one in the account's row, falls back to the first
// row, which is Category in the target pop-ups.
void TLMOFXImportController::selectTag(QComboBox *box, int tag)
{
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Loads the stored codes as they are. Clashes between targets are settled when the user picks one,
// not here.
void TLMOFXImportController::ImportOptions_Populate()
{
    if (!importAccount)
        return;
    const TLMAccount &account = *importAccount;
    QComboBox *accounts = form->importOptions_Account_Button;
    accounts->clear();
    // Each row shows the account ID but carries the statement's index, which OK hands to the
    // reader. Two statements with the same ID still get a row each.
    for (qsizetype i = 0; i < statements.size(); ++i)
        accounts->addItem(statements.at(i).toMap().value(TLMImportAccountIDKey).toString(), int(i));
    form->importOptions_ZeroAmounts_Deposits_Radio->setChecked(account.OFXImportZeroAmountsAsDeposits());
    // Both radios are set because Qt ignores setChecked(false) on the checked button of an
    // exclusive group; it is the true on the other one that switches them.
    form->importOptions_ZeroAmounts_Debits_Radio->setChecked(!account.OFXImportZeroAmountsAsDeposits());
    selectTag(form->importOptions_Name_Button, account.OFXImport_SwapOptions_Name());
    selectTag(form->importOptions_Payee_Button, account.OFXImport_SwapOptions_Payee());
    selectTag(form->importOptions_Memo_Button, account.OFXImport_SwapOptions_Memo());
    selectTag(form->importOptions_TransactionType_Button, account.OFXImport_SwapOptions_TransactionType());
    selectTag(form->importOptions_ReferenceNumber_Button, account.OFXImport_SwapOptions_ReferenceNumber());
    form->importOptions_FindDuplicates_Button->setChecked(account.OFXImport_FindDuplicates());
    // Just the value 1 ticks this box and the next; OK writes 1 or 0 back.
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setChecked(
        account.OFXImport_FindDuplicatesStyle() == 1);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setChecked(
        account.OFXImport_FindDuplicatesCompareTo() == 1);
    // Called directly because toggled is not emitted when setChecked leaves the state unchanged,
    // and the two dependent boxes would keep their old enabled state.
    importOptions_FindDuplicates_Button_Changed();
}

void TLMOFXImportController::importOptions_FindDuplicates_Button_Changed()
{
    const bool on = form->importOptions_FindDuplicates_Button->isChecked();
    form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->setEnabled(on);
    form->importOptions_FindDuplicatesOnlyImportedEntries_Button->setEnabled(on);
}

// The sender keeps its pick and the pop-ups that had the same code move. With Name, Payee, Memo,
// Type and Reference on Description, To/From, Notes, Type and Check Number, picking To/From in
// Name leaves Category and Description free, and Payee gets Category, the first in freeCodeOrder,
// not the Description that Name gave up.
void TLMOFXImportController::importOptions_SwapOptions_Button(QComboBox *sender)
{
    const int code = selectedTag(sender);
    if (code == TLMOFXImport::TargetIgnore)
        return;
    const QList<QComboBox *> boxes = targetButtons();
    std::vector<int> free(std::begin(freeCodeOrder), std::end(freeCodeOrder));
    // A code held by two pop-ups is found and erased once; the second search ends at free.end().
    // Ignore is not in the list, so it uses up nothing.
    for (QComboBox *box : boxes) {
        const auto taken = std::find(free.begin(), free.end(), selectedTag(box));
        if (taken != free.end())
            free.erase(taken);
    }
    for (QComboBox *box : boxes) {
        // Five pop-ups cannot use up six codes, so a clash finds a free one; the check on free
        // keeps front() valid if the lists change.
        if (box == sender || selectedTag(box) != code || free.empty())
            continue;
        selectTag(box, free.front());
        // Taken out at once, so a second clashing pop-up gets a different code.
        free.erase(free.begin());
    }
}

int TLMOFXImportController::Run()
{
    const int result =
        TLMRunImportSteps({{QStringLiteral("ImportOptions_Run"), [this] { return ImportOptions_Run(); }},
                           {QStringLiteral("Import_Run"), [this] { return Import_Run(); }}});
    // Waits for the steps to finish because Import_Run uses the reader and going back to the
    // options needs the same one.
    ofx.reset();
    return result;
}

int TLMOFXImportController::ImportOptions_Run()
{
    if (!ofx || !importAccount)
        return TLMImportStepStop;
    // eventFilter reads running to tell whether the window is in its modal run. This class sets it
    // nowhere else and hands it over here.
    return TLMRunImportOptionsWindow(*window, running, *this, windowShownHook);
}

int TLMOFXImportController::Import_Run()
{
    // The pointers are not checked here: the step before ends with TLMImportStepNext through
    // ImportOptions_OK, which requires the reader, the account and the document.
    return TLMRunImportPreview(*ofx, *accountsDocument, *importAccount, previewRunner);
}

void TLMOFXImportController::ImportOptions_OK()
{
    // With one of the three missing, OK does nothing and the window stays up.
    if (!ofx || !importAccount || !accountsDocument)
        return;
    TLMAccount &account = *importAccount;
    // Has to be read before chosen is applied, or there would be nothing to put back.
    const OFXChoices before = OFXChoices::of(account);
    const OFXChoices chosen{form->importOptions_ZeroAmounts_Deposits_Radio->isChecked(),
                            selectedTag(form->importOptions_Name_Button),
                            selectedTag(form->importOptions_Payee_Button),
                            selectedTag(form->importOptions_Memo_Button),
                            selectedTag(form->importOptions_TransactionType_Button),
                            selectedTag(form->importOptions_ReferenceNumber_Button),
                            form->importOptions_FindDuplicates_Button->isChecked(),
                            form->importOptions_FindDuplicatesOnlyDateAndAmount_Button->isChecked() ? 1 : 0,
                            form->importOptions_FindDuplicatesOnlyImportedEntries_Button->isChecked() ? 1
                                                                                                      : 0};
    // The account is changed first because writeToSQLite3 is called on the account itself. No
    // database counts as a failed write.
    chosen.applyTo(account);
    sqlite3 *database = accountsDocument->database();
    if (!database || !account.writeToSQLite3(database)) {
        // The choices never reached the document: the account keeps what it had, and the import
        // stops with the errors the command shows.
        before.applyTo(account);
        ZARNStopModalSession(window, TLMImportStepStop);
        return;
    }
    // The reader is set up after the row is written and before the session ends, since the preview
    // step uses it next. The picked statement goes to the reader alone and is not kept in the
    // account.
    ofx->setImportAccount(selectedTag(form->importOptions_Account_Button));
    chosen.applyTo(*ofx);
    accountsDocument->updateLastModifiedDate();
    ZARNStopModalSession(window, TLMImportStepNext);
}

void TLMOFXImportController::ImportOptions_Cancel()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

bool TLMOFXImportController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        event->ignore();
        ImportOptions_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// This and the accessors below return widgets that belong to the window or the accessory, so the
// pointers must not outlive the controller.
QComboBox *TLMOFXImportController::encoding_Button() const
{
    return form->encoding_Button;
}
QComboBox *TLMOFXImportController::importOptions_Account_Button() const
{
    return form->importOptions_Account_Button;
}
QRadioButton *TLMOFXImportController::importOptions_ZeroAmounts_Deposits_Radio() const
{
    return form->importOptions_ZeroAmounts_Deposits_Radio;
}
QRadioButton *TLMOFXImportController::importOptions_ZeroAmounts_Debits_Radio() const
{
    return form->importOptions_ZeroAmounts_Debits_Radio;
}
QComboBox *TLMOFXImportController::importOptions_Name_Button() const
{
    return form->importOptions_Name_Button;
}
QComboBox *TLMOFXImportController::importOptions_Payee_Button() const
{
    return form->importOptions_Payee_Button;
}
QComboBox *TLMOFXImportController::importOptions_Memo_Button() const
{
    return form->importOptions_Memo_Button;
}
QComboBox *TLMOFXImportController::importOptions_TransactionType_Button() const
{
    return form->importOptions_TransactionType_Button;
}
QComboBox *TLMOFXImportController::importOptions_ReferenceNumber_Button() const
{
    return form->importOptions_ReferenceNumber_Button;
}
QCheckBox *TLMOFXImportController::importOptions_FindDuplicates_Button() const
{
    return form->importOptions_FindDuplicates_Button;
}
QCheckBox *TLMOFXImportController::importOptions_FindDuplicatesOnlyDateAndAmount_Button() const
{
    return form->importOptions_FindDuplicatesOnlyDateAndAmount_Button;
}
QCheckBox *TLMOFXImportController::importOptions_FindDuplicatesOnlyImportedEntries_Button() const
{
    return form->importOptions_FindDuplicatesOnlyImportedEntries_Button;
}
QPushButton *TLMOFXImportController::importOptions_OK_Button() const
{
    return form->importOptions_OK_Button;
}
QPushButton *TLMOFXImportController::importOptions_Cancel_Button() const
{
    return form->importOptions_Cancel_Button;
}

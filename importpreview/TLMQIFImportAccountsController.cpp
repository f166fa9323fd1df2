/*
 * Asks how a QIF file is to be read and sets up the reader accordingly. ImportOptions_InitWithFile
 * makes the reader and fills the window from the shared preferences, and ImportOptions_Run shows
 * the window modally. OK checks the separators, then writes each choice to both the preferences
 * and the reader; Cancel changes neither. The reader stays in qif after the run, where the caller
 * gets it through reader(). Three field pop-ups share three codes, and a user's pick that clashes
 * moves another pop-up to an unused code.
 */
#include "importpreview/TLMQIFImportAccountsController.h"

#include "importpreview/TLMImportOptionsRun.h"
#include "interchange/TLMImportSteps.h"
#include "interchange/TLMQIFImport.h"
#include "model/preferences/TLMPreferences.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_QIFImportAccounts.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const struct
{
    // The code is what the preferences and the reader get; the pattern is just the row's label.
    // Codes are not row numbers: "M/d/yyyy" is in row 6 with code 10, while row 10 holds code 14.
    // Adding 10 to a two-digit-year code gives the same order with a four-digit year.
    int code;
    const char *pattern;
} dateFormats[] = {{0, "M/d/yy"},    {1, "M/yy/d"},    {2, "d/M/yy"},    {3, "d/yy/M"},
                   {4, "yy/d/M"},    {5, "yy/M/d"},    {10, "M/d/yyyy"}, {11, "M/yyyy/d"},
                   {12, "d/M/yyyy"}, {13, "d/yyyy/M"}, {14, "yyyy/d/M"}, {15, "yyyy/M/d"}};

// Kept in a function-local static, made on first use and shared by every controller. It returns a
// reference so that the setter can assign through it.
std::function<void(TLMQIFImportAccountsController &)> &shownHookForAll()
{
    static std::function<void(TLMQIFImportAccountsController &)> hook;
    return hook;
}

} // namespace

void TLMQIFImportAccountsController::setShownHookForAll(
    std::function<void(TLMQIFImportAccountsController &)> hook)
{
    shownHookForAll() = std::move(hook);
}

TLMQIFImportAccountsController::TLMQIFImportAccountsController()
    : form(std::make_unique<Ui::QIFImportAccounts>())
{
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
    // The content already belongs to the window's layout and survives. The form's pointers to
    // widgets left in the holder dangle from here on and must not be used.
    delete holder; // the accessory goes with it: the encoding comes from the preferences

    for (const auto &format : dateFormats)
        form->importOptions_DateFormat_Button->addItem(QString::fromLatin1(format.pattern), format.code);
    // These rows carry no data: Populate and OK work with the text of the box.
    for (QComboBox *box :
         {form->importOptions_DecimalSeparator_ComboBox, form->importOptions_ThousandsSeparator_ComboBox})
        box->addItems({QStringLiteral("."), QStringLiteral(","), QStringLiteral("'"), QStringLiteral(" ")});
    for (QComboBox *box : {form->importOptions_Categories_Button, form->importOptions_Payees_Button,
                           form->importOptions_Memos_Button}) {
        box->addItem(tr("Category"), 0);
        box->addItem(tr("To/From"), 1);
        box->addItem(tr("Description"), 2);
        // Sent for a user's pick but not for setCurrentIndex, so moving the clashing pop-up does
        // not start this again.
        connect(box, &QComboBox::activated, this, [this, box] { ImportOptions_SwapOptions(box); });
    }
    connect(form->importOptions_OK_Button, &QPushButton::clicked, this,
            &TLMQIFImportAccountsController::ImportOptions_OK);
    connect(form->importOptions_Cancel_Button, &QPushButton::clicked, this,
            &TLMQIFImportAccountsController::ImportOptions_Cancel);
}

TLMQIFImportAccountsController::~TLMQIFImportAccountsController()
{
    delete window;
}

bool TLMQIFImportAccountsController::ImportOptions_InitWithFile(const QString &path,
                                                                QVStringEncodingNumber encoding)
{
    fileRefusal = {};
    if (path.isEmpty())
        return false;
    qif = std::make_unique<TLMQIFImport>();
    // Unlike the OFX import, the reader is given the caller's encoding.
    if (!qif->initWithContentsOfFile(path, encoding)) {
        // Copied out before the reset destroys the reader.
        fileRefusal = qif->refusal();
        qif.reset();
        return false;
    }
    qif->setSourceName(QFileInfo(path).fileName());
    ImportOptions_Populate();
    return true;
}

int TLMQIFImportAccountsController::selectedTag(const QComboBox *box)
{
    return box->currentData().toInt();
}

void TLMQIFImportAccountsController::selectTag(QComboBox *box, int tag)
{
    // A stored code without a row selects the first one, "M/d/yy" for dates and Category for the
    // fields.
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

// Needs no reader, as its values come from the preferences. They are loaded as stored; clashing
// fields are settled by a user's pick.
void TLMQIFImportAccountsController::ImportOptions_Populate()
{
    const TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    selectTag(form->importOptions_DateFormat_Button, preferences.QIFImportDateFormat());
    form->importOptions_DecimalSeparator_ComboBox->setCurrentText(preferences.QIFImportDecimalSeparator());
    form->importOptions_ThousandsSeparator_ComboBox->setCurrentText(
        preferences.QIFImportThousandsSeparator());
    form->importOptions_ZeroAmounts_Deposits_Radio->setChecked(preferences.QIFImportZeroAmountsAsDeposits());
    form->importOptions_ZeroAmounts_Debits_Radio->setChecked(!preferences.QIFImportZeroAmountsAsDeposits());
    selectTag(form->importOptions_Categories_Button, preferences.QIFImport_SwapOptions_Category());
    selectTag(form->importOptions_Payees_Button, preferences.QIFImport_SwapOptions_ToFrom());
    selectTag(form->importOptions_Memos_Button, preferences.QIFImport_SwapOptions_Description());
    // Removes the message a refused OK may have left from an earlier file.
    form->importOptions_Message_Field->clear();
}

// The sender keeps its pick and a clashing pop-up takes the first code nobody holds. From
// Categories 0, Payees 1, Memos 2, picking 2 in Categories gives 2, 1, 2; Memos is the clash, 0 is
// unused, and the result is 2, 1, 0.
void TLMQIFImportAccountsController::ImportOptions_SwapOptions(QComboBox *sender)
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
    // With a clash, three pop-ups hold at most two different codes, so one of the three rows is
    // free. The sender's new code counts as held, so it is not handed out again.
    for (int index = 0; index < clash->count(); ++index) {
        const int free = clash->itemData(index).toInt();
        if (std::none_of(boxes.begin(), boxes.end(),
                         [&](QComboBox *box) { return selectedTag(box) == free; })) {
            clash->setCurrentIndex(index);
            return;
        }
    }
}

int TLMQIFImportAccountsController::ImportOptions_Run()
{
    if (!qif)
        return TLMImportStepStop;
    // A hook set on this controller takes precedence over the one for all controllers, which is
    // used when this one is empty.
    std::function<void()> shown = windowShownHook;
    if (!shown && shownHookForAll())
        shown = [this] { shownHookForAll()(*this); };
    return TLMRunImportOptionsWindow(*window, running, *this, shown);
}

void TLMQIFImportAccountsController::ImportOptions_OK()
{
    if (!qif)
        return;
    const QString decimal = form->importOptions_DecimalSeparator_ComboBox->currentText();
    const QString thousands = form->importOptions_ThousandsSeparator_ComboBox->currentText();
    // With one text for both, every separator would be taken out and "1,5" read as 15.
    if (!decimal.isEmpty() && decimal == thousands) {
        form->importOptions_Message_Field->setText(
            tr("The decimal separator and the thousands separator can't be the same."));
        form->importOptions_DecimalSeparator_ComboBox->setFocus();
        return;
    }
    TLMPreferences &preferences = *TLMPreferences::sharedPreferences();
    const int dateFormat = selectedTag(form->importOptions_DateFormat_Button);
    preferences.setQIFImportDateFormat(dateFormat);
    qif->setDateFormat(dateFormat);
    preferences.setQIFImportDecimalSeparator(decimal);
    preferences.setQIFImportThousandsSeparator(thousands);
    // The separators are read back from the preferences, so the reader gets what these now return
    // and not the raw text of the boxes.
    qif->setDecimalSeparator(preferences.QIFImportDecimalSeparator());
    qif->setThousandsSeparator(preferences.QIFImportThousandsSeparator());
    const bool zeroDeposits = form->importOptions_ZeroAmounts_Deposits_Radio->isChecked();
    preferences.setQIFImportZeroAmountsAsDeposits(zeroDeposits);
    qif->setImportZeroAmountsAsDeposits(zeroDeposits);
    qif->setImportAllCategories(true);
    qif->setImportSplitLineItems(true);
    const int category = selectedTag(form->importOptions_Categories_Button);
    // The Payees pop-up goes with ToFrom and the Memos pop-up with Description, the same pairs as
    // in ImportOptions_Populate; a change to one side alone would load a choice into the wrong
    // pop-up.
    const int toFrom = selectedTag(form->importOptions_Payees_Button);
    const int description = selectedTag(form->importOptions_Memos_Button);
    preferences.setQIFImport_SwapOptions_Category(category);
    preferences.setQIFImport_SwapOptions_ToFrom(toFrom);
    preferences.setQIFImport_SwapOptions_Description(description);
    qif->setSwapOptions_Category(category);
    qif->setSwapOptions_ToFrom(toFrom);
    qif->setSwapOptions_Description(description);
    // Comes last because it ends the modal run, after which the caller may use the reader with
    // these options.
    ZARNStopModalSession(window, TLMImportStepNext);
}

// Speech is stopped before the session ends. The reader is kept, so the caller has to go by the
// result of ImportOptions_Run and not by reader() being set.
void TLMQIFImportAccountsController::ImportOptions_Cancel()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

bool TLMQIFImportAccountsController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        // Ignoring the event keeps Qt from closing the window itself; the stopped session decides
        // what happens to it.
        event->ignore();
        ImportOptions_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The widgets returned from here on are deleted with the window in the destructor, so callers must
// not keep or delete them.
QComboBox *TLMQIFImportAccountsController::importOptions_DateFormat_Button() const
{
    return form->importOptions_DateFormat_Button;
}
QComboBox *TLMQIFImportAccountsController::importOptions_DecimalSeparator_ComboBox() const
{
    return form->importOptions_DecimalSeparator_ComboBox;
}
QComboBox *TLMQIFImportAccountsController::importOptions_ThousandsSeparator_ComboBox() const
{
    return form->importOptions_ThousandsSeparator_ComboBox;
}
QRadioButton *TLMQIFImportAccountsController::importOptions_ZeroAmounts_Deposits_Radio() const
{
    return form->importOptions_ZeroAmounts_Deposits_Radio;
}
QComboBox *TLMQIFImportAccountsController::importOptions_Categories_Button() const
{
    return form->importOptions_Categories_Button;
}
QComboBox *TLMQIFImportAccountsController::importOptions_Payees_Button() const
{
    return form->importOptions_Payees_Button;
}
QComboBox *TLMQIFImportAccountsController::importOptions_Memos_Button() const
{
    return form->importOptions_Memos_Button;
}
QLabel *TLMQIFImportAccountsController::importOptions_Message_Field() const
{
    return form->importOptions_Message_Field;
}
QPushButton *TLMQIFImportAccountsController::importOptions_OK_Button() const
{
    return form->importOptions_OK_Button;
}

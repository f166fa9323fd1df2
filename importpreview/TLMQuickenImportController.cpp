/*
 * Imports one account of another program's document: the file is read into a reader, a modal
 * window asks which account and how, and a preview follows. importOptions_InitWithFile has to
 * succeed before run, with the document and the account set by then, or the first step stops at
 * once. The kind given to the constructor settles the layout and the reader class; after that both
 * kinds share the same path through one reader pointer. The choices go to the reader alone, so OK
 * has no account row to write or restore.
 */
#include "importpreview/TLMQuickenImportController.h"

#include "interchange/TLMImportSteps.h"
#include "interchange/documents/TLMQEMImport.h"
#include "interchange/documents/TLMQuickenImport.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_QEMImport.h"
#include "ui_QuickenImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Both layouts hold the same controls under the same names; the window takes them out of it.
template <typename Form> QWidget *loadContent()
{
    auto *holder = new QWidget;
    Form form;
    form.setupUi(holder);
    QWidget *content = form.importOptions_Content;
    // The content must leave holder before holder is deleted. form ends with this function too, so
    // the constructor has to look the controls up again by name.
    content->setParent(nullptr);
    delete holder;
    return content;
}

} // namespace

TLMQuickenImportController::TLMQuickenImportController(Kind kind) : readerKind(kind)
{
    QWidget *content =
        kind == Kind::Essentials ? loadContent<Ui::QEMImport>() : loadContent<Ui::QuickenImport>();
    window = new ZARNWindow(nullptr, Qt::Dialog);
    window->setObjectName(QStringLiteral("importOptions_Window"));
    window->setWindowTitle(tr("Import Options"));
    window->setAccessibleName(tr("Import Options"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The object names and types must be the same in both layouts: findChild gives null for a
    // control that was renamed, and the later code uses these pointers untested.
    accountButton = content->findChild<QComboBox *>(QStringLiteral("importOptions_Account_Button"));
    depositsRadio =
        content->findChild<QRadioButton *>(QStringLiteral("importOptions_ZeroAmounts_Deposits_Radio"));
    debitsRadio =
        content->findChild<QRadioButton *>(QStringLiteral("importOptions_ZeroAmounts_Debits_Radio"));
    allCategoriesButton =
        content->findChild<QCheckBox *>(QStringLiteral("importOptions_ImportAllCategories_Button"));
    okButton = content->findChild<QPushButton *>(QStringLiteral("importOptions_OK_Button"));
    cancelButton = content->findChild<QPushButton *>(QStringLiteral("importOptions_Cancel_Button"));
    window->setCancelButton(cancelButton);
    window->installEventFilter(this);
    connect(okButton, &QPushButton::clicked, this, &TLMQuickenImportController::importOptions_OK);
    connect(cancelButton, &QPushButton::clicked, this, &TLMQuickenImportController::importOptions_Cancel);
}

TLMQuickenImportController::~TLMQuickenImportController()
{
    delete window;
}

TLMQuickenImportController &TLMQuickenImportController::sharedQEMImportController()
{
    static auto *shared = new TLMQuickenImportController(Kind::Essentials); // lives as long as the program
    return *shared;
}

TLMQuickenImportController &TLMQuickenImportController::sharedQuickenImportController()
{
    static auto *shared = new TLMQuickenImportController(Kind::Full); // lives as long as the program
    return *shared;
}

bool TLMQuickenImportController::importOptions_InitWithFile(const QString &path)
{
    import.reset();
    if (path.isEmpty())
        return false;
    if (readerKind == Kind::Essentials)
        import = TLMQEMImport::initWithFile(path);
    else
        import = TLMQuickenImport::initWithFile(path);
    // A document without accounts is a failure as well, so after true the account menu has a row
    // to choose. The old reader was dropped on entry, so no failure leaves one behind.
    if (!import || import->accounts().isEmpty()) {
        import.reset();
        return false;
    }
    import->setSourceName(QFileInfo(path).fileName());
    importOptions_Populate();
    return true;
}

void TLMQuickenImportController::importOptions_Populate()
{
    accountButton->clear();
    if (!import)
        return;
    const QVariantList &accounts = import->accounts();
    // The position in the list is the row's data, and OK sends it to setImportAccount.
    for (qsizetype i = 0; i < accounts.size(); ++i)
        accountButton->addItem(accounts.at(i).toMap().value(QStringLiteral("name")).toString(), int(i));
    // Every run starts from these, not from the last choice.
    debitsRadio->setChecked(true);
    allCategoriesButton->setChecked(true);
}

int TLMQuickenImportController::run()
{
    // The answer of the steps is not passed on: a finished import and a cancelled one both give 0.
    std::ignore =
        TLMRunImportSteps({{QStringLiteral("importOptions_Run"), [this] { return importOptions_Run(); }},
                           {QStringLiteral("import_Run"), [this] { return import_Run(); }}});
    import.reset();
    return 0;
}

int TLMQuickenImportController::importOptions_Run()
{
    // Tests all three, because import_Run dereferences them untested and importOptions_OK looks
    // only at the reader.
    if (!import || !importAccount || !accountsDocument)
        return TLMImportStepStop;
    return TLMRunImportOptionsWindow(*window, running, *this, windowShownHook);
}

int TLMQuickenImportController::import_Run()
{
    return TLMRunImportPreview(*import, *accountsDocument, *importAccount, previewRunner);
}

// The controls are read only here, so Cancel leaves the reader's settings as they were.
void TLMQuickenImportController::importOptions_OK()
{
    if (!import)
        return;
    import->setImportAccount(accountButton->currentData().toInt());
    import->setImportZeroAmountsAsDeposits(depositsRadio->isChecked());
    import->setImportAllCategories(allCategoriesButton->isChecked());
    ZARNStopModalSession(window, TLMImportStepNext);
}

void TLMQuickenImportController::importOptions_Cancel()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

bool TLMQuickenImportController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        // The event is swallowed so that Qt does not close the window itself; the session ends
        // with Stop. Outside a run a close passes through.
        event->ignore();
        importOptions_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

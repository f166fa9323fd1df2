/*
 * Builds the preview window and its confirmation sheet and runs the preview as a modal session.
 * Run passes Import_Run to the step runner; it parses, may turn back over a doubtful date format,
 * fills the list and waits in the session. OK, Cancel and Go Back end that session with a step
 * code, after which Import_Run hides the window and Run clears the list and resets the state. The
 * state object holds the entries and commits them, while the list controller shows them. The
 * `running` flag is set only around the session and decides whether closing the window acts as
 * Cancel.
 */
#include "importpreview/TLMImportPreviewController.h"

#include "foundation/dates/QVClock.h"
#include "foundation/identifiers/QVUIID.h"
#include "importpreview/TLMImportEntriesOutlineViewController.h"
#include "interchange/TLMImport.h"
#include "interchange/TLMImportSteps.h"
#include "model/accounts/TLMAccount.h"
#include "model/currencies/TLMCurrency.h"
#include "platform/QVNotificationCenter.h"
#include "register/TLMAccountEntryOutlineView.h"
#include "register/TLMEntryColumn.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/ZARNRunModalSession.h"
#include "widgets/windows/ZARNWindow.h"

#include "ui_ImportPreview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {

// One hook serves every controller in the program. The static inside the function is constructed
// on first use, so it is ready even for a caller that runs before main.
std::function<void(TLMImportPreviewController &)> &windowShownHook()
{
    static std::function<void(TLMImportPreviewController &)> hook;
    return hook;
}

// The preferences the list keeps its columns and sort in, apart from any real account's.
const QVUIID previewPreferencesIdee = QVUIIDMake(0, 1);

} // namespace

void TLMImportPreviewController::setWindowShownHook(std::function<void(TLMImportPreviewController &)> hook)
{
    windowShownHook() = std::move(hook);
}

// The reader is kept by reference and is used again when Run makes the title, so it must outlive
// the controller.
TLMImportPreviewController::TLMImportPreviewController(TLMImport &import, TLMAccountsDocument &document,
                                                       TLMAccount &account, QObject *parent)
    : QObject(parent), form(std::make_unique<Ui::ImportPreview>()),
      state(std::make_unique<TLMImportPreview>(document, account, import)), reader(import)
{
    // One layout holds the window and its confirmation sheet; each gets a window of its own.
    auto *holder = new QWidget;
    form->setupUi(holder);
    window = new ZARNWindow(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("import_Window"));
    window->setAccessibleName(tr("Import Preview"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the content to the layout also makes the new window its parent, which takes it out of
    // the holder.
    layout->addWidget(form->import_Content);
    window->resize(holder->size());
    window->setCancelButton(form->import_Cancel_Button);
    // The filter lets eventFilter see the window's Close event before the window handles it.
    window->installEventFilter(this);
    // The sheet is a child of the window and is deleted with it, which is why the destructor names
    // only the window.
    confirmSheet = new ZARNWindow(window, Qt::Dialog);
    confirmSheet->setObjectName(QStringLiteral("importConfirmSheet_Window"));
    confirmSheet->setAccessibleName(tr("Confirm the import"));
    auto *sheetLayout = new QVBoxLayout(confirmSheet);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->addWidget(form->importConfirmSheet);
    confirmSheet->setCancelButton(form->importConfirmSheet_Cancel_Button);
    // Safe only after both contents have moved to their windows, since a widget deletes its
    // remaining children. The holder's size has also been read by now.
    delete holder;

    list = new TLMImportEntriesOutlineViewController(this);
    list->setDocument(&document);
    list->setTableIdentifier(TLMEntryColumn::import);
    list->setOutlineView(form->importEntries_OutlineView);
    list->setAccountPreferences(document.accountPreferencesForAccountWithIdee(previewPreferencesIdee));
    list->setCheckBoxClickHandler(
        [this](TLMAccountEntry &entry, const QString &column) { checkBoxClicked(entry, column); });
    form->importEntries_OutlineView->setAccount(&state->standInAccount());
    awakeFromNib();

    connect(form->import_OK_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::import_OK_Button_Clicked);
    connect(form->import_Cancel_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::Import_Cancel);
    connect(form->import_GoBack_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::Import_GoBack);
    connect(form->importEntry_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::ImportEntry_Import);
    connect(form->importAll_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::ImportEntry_ImportAll);
    connect(form->deleteEntry_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::EntryRemoveConfirm);
    // The clicked signal carries a bool, which does not fit the two parameters of
    // ImportEntry_Change. The lambda calls it with their defaults, -1 and no column, meaning the
    // selected entry.
    connect(form->editEntry_Button, &QPushButton::clicked, this, [this] { ImportEntry_Change(); });
    // The sheet closes before the commit, so errors that a failed commit shows on the window do
    // not meet an open sheet.
    connect(form->importConfirmSheet_OK_Button, &QPushButton::clicked, this, [this] {
        ImportConfirm_Close();
        Import_OK();
    });
    connect(form->importConfirmSheet_Cancel_Button, &QPushButton::clicked, this,
            &TLMImportPreviewController::ImportConfirm_Close);
}

// Observers go first, so no notification reaches a controller that is being taken apart. The list
// lets go of its entries while the state still exists, as members are destroyed after this body.
// The window has no parent and must be deleted here.
TLMImportPreviewController::~TLMImportPreviewController()
{
    QVNotificationCenter::defaultCenter().removeObserversOwnedBy(this);
    list->clearEntries();
    delete window;
}

TLMAccountEntryOutlineView *TLMImportPreviewController::importEntries_OutlineView() const
{
    return form->importEntries_OutlineView;
}

QLabel *TLMImportPreviewController::importTotal_Field() const
{
    return form->importTotal_Field;
}

QPushButton *TLMImportPreviewController::import_OK_Button() const
{
    return form->import_OK_Button;
}

QPushButton *TLMImportPreviewController::import_Cancel_Button() const
{
    return form->import_Cancel_Button;
}

QPushButton *TLMImportPreviewController::import_GoBack_Button() const
{
    return form->import_GoBack_Button;
}

QPushButton *TLMImportPreviewController::importConfirmSheet_OK_Button() const
{
    return form->importConfirmSheet_OK_Button;
}

QPushButton *TLMImportPreviewController::importConfirmSheet_Cancel_Button() const
{
    return form->importConfirmSheet_Cancel_Button;
}

int TLMImportPreviewController::Run()
{
    window->setWindowTitle(QStringLiteral("%1  %2").arg(tr("Importing From:"), reader.sourceName()));
    const int result = TLMRunImportSteps({{QStringLiteral("Import_Run"), [this] { return Import_Run(); }}});
    // The list drops its entries before the state is reset, so no row outlives the data it shows.
    list->clearEntries();
    state->UnRun();
    // Back passes through and every other result becomes Next, so the caller cannot tell a Cancel
    // from a finished import by this value.
    return result == TLMImportStepBack ? TLMImportStepBack : TLMImportStepNext;
}

int TLMImportPreviewController::Import_Run()
{
    // Parsing comes first because both warnings and the list depend on what it finds.
    state->Import_Run_Parse();
    if (state->reviewWarningNeeded())
        state->showReviewWarning();
    // Turning back here ends the step before the window has been shown, so there is no session to
    // stop and no column layout to store.
    if (state->dateFormatLooksWrong() && state->askDateFormatWarning())
        return TLMImportStepBack;
    showEntries();
    // Set before the session so that a Close event during it becomes a Cancel; cleared afterwards
    // so that a later Close takes its normal course.
    running = true;
    // The lambda holds its own copy of the hook, so replacing the hook before the queued call
    // arrives does not change which one runs.
    if (const auto &hook = windowShownHook())
        QMetaObject::invokeMethod(
            this, [this, hook] { hook(*this); }, Qt::QueuedConnection);
    const qint64 code = ZARNRunModalSession(window);
    running = false;
    Import_Close();
    if (code == TLMImportStepBack || code == TLMImportStepNext)
        return int(code);
    return TLMImportStepNext; // Cancel, or a window that went away, ends the preview
}

// The order matters: the list is filled before its first entry is selected, and the selection
// stands before selectionDidChange brings the buttons and menus in line with it. An empty import
// skips the selection. The list gets the focus last, so its keys work at once.
void TLMImportPreviewController::showEntries()
{
    TLMAccountEntryOutlineViewController::Entries entries;
    for (const auto &entry : state->entries())
        entries.append(entry);
    list->setEntries(entries);
    if (!entries.isEmpty())
        list->selectEntryIndex(0);
    ImportTotal_Field_Update();
    importEntries_Categories_Menu_Populate();
    selectionDidChange();
    form->importEntries_OutlineView->setFocus();
}

QPushButton *TLMImportPreviewController::importEntry_Button() const
{
    return form->importEntry_Button;
}

QPushButton *TLMImportPreviewController::importAll_Button() const
{
    return form->importAll_Button;
}

QPushButton *TLMImportPreviewController::deleteEntry_Button() const
{
    return form->deleteEntry_Button;
}

QPushButton *TLMImportPreviewController::editEntry_Button() const
{
    return form->editEntry_Button;
}

QLabel *TLMImportPreviewController::importTotal_Scoop() const
{
    return form->importTotal_Scoop;
}

// Turns a plain pointer from the list into the owning pointer the state's methods take. It
// compares addresses, not contents, so two equal entries are never confused, and a pointer to
// anything outside the preview gives null.
std::shared_ptr<TLMImportEntry> TLMImportPreviewController::shared(const TLMAccountEntry *entry) const
{
    for (const auto &each : state->entries()) {
        if (each.get() == entry)
            return each;
    }
    return nullptr;
}

void TLMImportPreviewController::import_OK_Button_Clicked()
{
    if (state->entriesToImport().isEmpty())
        Import_OK();
    else
        ImportConfirm_Begin();
}

void TLMImportPreviewController::ImportConfirm_Begin()
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    // Without an application object to attach the sheet, it is shown as an ordinary dialog of the
    // window.
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->beginSheet(confirmSheet, window);
    else
        confirmSheet->show();
    form->importConfirmSheet_OK_Button->setFocus();
}

void TLMImportPreviewController::ImportConfirm_Close()
{
    if (ZARNApplication *application = ZARNApplication::sharedApplication())
        application->endSheet(confirmSheet);
    // Hidden here as well, because without an application object no endSheet call was made.
    confirmSheet->hide();
    form->importEntries_OutlineView->setFocus();
}

void TLMImportPreviewController::Import_OK()
{
    // A failed commit has shown its errors on the window and left everything as it was: the
    // window stays for another try or a Cancel.
    if (!state->Import_OK(window))
        return;
    ZARNStopModalSession(window, TLMImportStepNext);
}

// Waiting requests are dropped along with the running speech; a timer left going could start an
// entry after the user has cancelled.
void TLMImportPreviewController::Import_Cancel()
{
    cancelSpeechRequests();
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    ZARNStopModalSession(window, TLMImportStepStop);
}

void TLMImportPreviewController::Import_GoBack()
{
    ZARNStopModalSession(window, TLMImportStepBack);
}

// The window is hidden, not deleted: Run still has to clear the list, and the destructor deletes
// the window.
void TLMImportPreviewController::Import_Close()
{
    storeColumnLayout();
    window->hide();
}

bool TLMImportPreviewController::eventFilter(QObject *watched, QEvent *event)
{
    // Closing the window is Cancel.
    if (watched == window && event->type() == QEvent::Close && running) {
        // Ignoring the event and returning true keeps the window from closing by itself.
        // Import_Cancel stops the session instead, and Import_Run then stores the columns and
        // hides the window.
        event->ignore();
        Import_Cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

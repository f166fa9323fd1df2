/*
 * Each import command hands a lambda to runImport, which opens the error scope, holds off saving
 * and calls the lambda when the window has both a document and an account. The lambda settles on a
 * file, gives its options controller the document and account, notes the account's entry count and
 * loads the file. A successful load runs the options and refreshes the window with that earlier
 * count; a failed one leaves an error for runImport to show, or raises an alert. The controllers,
 * the open panel and the alert runner sit in function-local statics shared by all instances, so
 * what a static setter puts there stays until it is set again.
 */
#include "importpreview/TLMImportCommands.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "importpreview/TLMOFXImportController.h"
#include "importpreview/TLMQIFImportController.h"
#include "importpreview/TLMQuickenImportController.h"
#include "importpreview/TLMTextImportController.h"
#include "interchange/documents/TLMForeignDocumentKinds.h"
#include "interchange/text/TLMTextImport.h"
#include "model/accounts/TLMAccount.h"
#include "store/document/TLMAccountsDocument.h"
#include "widgets/images/ZARNNSImageAdditions.h"
#include "widgets/speech/ZARNSpeechSynthesizer.h"
#include "widgets/windows/QVAlert.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/TLMPackageFileDialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>

namespace {

// The built-in panel. Cancelling gives a null string, which the commands' isEmpty() test takes as
// the end of the import.
QString runOpenPanel(QWidget *window, const QString &directory, QWidget *accessory)
{
    TLMPackageFileDialog panel(window, QObject::tr("Import"), directory);
    panel.setObjectName(QStringLiteral("importPanel"));
    panel.setAccessibleName(QObject::tr("Import"));
    panel.setFileMode(QFileDialog::ExistingFile);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, QObject::tr("Import"));
    if (accessory) {
        // Rows count from 0, so rowCount() names the first free one: in a grid of 4 rows and 3
        // columns the accessory goes to row 4 and spans all 3 columns.
        if (auto *grid = qobject_cast<QGridLayout *>(panel.layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
        accessory->show();
    }
    const bool chosen = panel.exec() == QDialog::Accepted;
    // The panel deletes its child widgets when it goes out of scope, so the accessory has to be
    // detached before this function returns.
    if (accessory)
        accessory->setParent(nullptr); // kept by its controller for the next panel
    return chosen ? panel.chosenPath() : QString();
}

// Gives a reference so that setOpenPanel can assign through the call. The function held here is
// never empty, because the setter turns an empty one into runOpenPanel, and callers can therefore
// call it untested.
TLMImportCommands::OpenPanel &openPanel()
{
    static TLMImportCommands::OpenPanel panel = runOpenPanel;
    return panel;
}

// Gives a reference to the pointer itself, so the setter can assign through the call. The pointer
// does not own its controller: whoever sets one keeps it alive until it is replaced or set back to
// null.
TLMQIFImportController *&qifController()
{
    static TLMQIFImportController *controller = nullptr;
    return controller;
}

TLMOFXImportController *&ofxController()
{
    static TLMOFXImportController *controller = nullptr;
    return controller;
}

TLMTextImportController *&textController()
{
    static TLMTextImportController *controller = nullptr;
    return controller;
}

TLMQuickenImportController *&qemController()
{
    static TLMQuickenImportController *controller = nullptr;
    return controller;
}

TLMQuickenImportController *&quickenController()
{
    static TLMQuickenImportController *controller = nullptr;
    return controller;
}

// The default drops the alert's answer, since the alert shown from here has a single OK button and
// leaves nothing to decide.
TLMImportCommands::AlertRunner &alertRunner()
{
    static TLMImportCommands::AlertRunner runner = [](QVAlert &alert) { std::ignore = alert.runModal(); };
    return runner;
}

// Said when a file reads but holds no statement to import.
void showNoAccountsAlert(const QString &path, const QString &extensions)
{
    // If the named image gives an empty list, value(0, ...) falls back to the alert's default icon
    // at 64 by 64.
    const QPixmap icon = QPixmap::fromImage(ZARNNSImageAdditions::imageNamed(QStringLiteral("alert_icon"))
                                                .value(0, QVAlert::defaultIcon({64, 64}).toImage()));
    const std::unique_ptr<QVAlert> alert(QVAlert::alertWithTitle(
        QString(),
        QObject::tr("The file \"%1\" can't be imported because it doesn't contain any accounts.")
            .arg(QFileInfo(path).fileName()),
        QObject::tr("Try importing another file whose name ends with %1.").arg(extensions), icon,
        {QObject::tr("OK")}));
    if (!alert)
        return;
    alert->buttonAtIndex(0)->setShortcut(QKeySequence(Qt::Key_Return));
    alertRunner()(*alert);
}

} // namespace

// Null brings the shared controller back, as OFXImport tests the pointer anew at each run.
void TLMImportCommands::setOFXImportController(TLMOFXImportController *controller)
{
    ofxController() = controller;
}

// Both pointers are replaced together, so null for one of them puts that command back on its
// shared controller even if it had another before.
void TLMImportCommands::setQuickenImportControllers(TLMQuickenImportController *essentials,
                                                    TLMQuickenImportController *full)
{
    qemController() = essentials;
    quickenController() = full;
}

void TLMImportCommands::setAlertRunner(AlertRunner runner)
{
    // An empty function restores the modal default, which keeps alertRunner() callable without a
    // test.
    alertRunner() = runner ? std::move(runner) : [](QVAlert &alert) { std::ignore = alert.runModal(); };
}

void TLMImportCommands::setOpenPanel(OpenPanel panel)
{
    openPanel() = panel ? std::move(panel) : runOpenPanel;
}

void TLMImportCommands::setQIFImportController(TLMQIFImportController *controller)
{
    qifController() = controller;
}

void TLMImportCommands::setTextImportController(TLMTextImportController *controller)
{
    textController() = controller;
}

// Takes ownership of the window's services. They must not be null: the commands use them without
// testing.
TLMImportCommands::TLMImportCommands(std::unique_ptr<TLMImportWindowServices> window)
    : windowServices(std::move(window))
{
}

bool TLMImportCommands::importsKind(int tag) const
{
    // Both ends count: 1 and 5 are accepted, 0 and 6 are not.
    return tag >= 1 && tag <= 5;
}

// Calls the steps synchronously and at most once. Without a document or an account they are
// skipped quietly, while the error scope is still opened and ended.
void TLMImportCommands::runImport(const char *command, QWidget *errorParent, const ImportSteps &steps)
{
    ZARNSpeechSynthesizer::shared().stopSpeaking();
    QVErrorController &errors = QVErrorController::errorControllerForCurrentThread();
    // Errors left from earlier work go first; otherwise hasActualErrors() at the end would show
    // them as this import's.
    errors.removeAllErrors();
    const QVErrorEntryRef scope = errors.beginInvisibleErrorScope();
    std::ignore =
        errors.beginErrorScope(QStringLiteral("importing")); // a missing title only loses the heading
    TLMAccountsDocument *document = windowServices->accountsDocument();
    TLMAccount *account = windowServices->currentAccount();
    if (document && account) {
        // The label is built at logging level 2 and is a null string otherwise. Both
        // setCanSaveOrSync calls get the same text, so the pair can be matched.
        const QString agent = TLMLoggingLevel == 2
                                  ? QStringLiteral("-[TLMAccountsDocumentController("
                                                   "TLMAccountsDocumentControllerSharedAdditions) %1:]")
                                        .arg(QLatin1String(command))
                                  : QString();
        // A return inside a command's lambda leaves just the lambda, so saving and syncing are
        // allowed again below even when the user cancels the panel.
        document->setCanSaveOrSync(false, agent);
        steps(*document, *account, errors);
        document->setCanSaveOrSync(true, agent);
    }
    // The scope ends, and saving is allowed again, before the errors are shown, so neither waits
    // for the user to dismiss them.
    errors.endErrorScope(scope);
    if (errors.hasActualErrors())
        errors.displayErrorsForParentWindow(errorParent);
}

// Sets chosenInPanel before the panel runs, so it is true after a cancel too: callers test the
// returned path first. Dropping /data/june.qif with Alt held opens the panel in /data.
QString TLMImportCommands::fileToImport(const QString &path, QWidget *accessory, bool &chosenInPanel) const
{
    // A dropped file is taken as it is, unless Option (Alt) asks for the panel in its folder.
    chosenInPanel = path.isEmpty() || QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    if (!chosenInPanel)
        return path;
    return openPanel()(windowServices->window(), path.isEmpty() ? QString() : QFileInfo(path).absolutePath(),
                       accessory);
}

void TLMImportCommands::QIFImport(const QString &path)
{
    runImport("QIFImport", windowServices->window(),
              [&](TLMAccountsDocument &document, TLMAccount &account, QVErrorController &errors) {
                  TLMQIFImportController &options = qifController()
                                                        ? *qifController()
                                                        : TLMQIFImportController::sharedQIFImportController();
                  // Set before the panel opens, because the accessory view belongs to these
                  // options and should start from the account's last encoding.
                  options.setEncoding(account.QIFImportEncoding());
                  bool chosenInPanel = false;
                  const QString file = fileToImport(path, options.accessoryView(), chosenInPanel);
                  if (file.isEmpty())
                      return;
                  // Only a choice made in the panel is remembered in the account; a dropped file
                  // offered none.
                  if (chosenInPanel)
                      account.setQIFImportEncoding(options.encoding());
                  options.setDocument(&document);
                  options.setAccount(&account);
                  // Counted before the import adds anything, since Import_Refresh is told how many
                  // entries there were beforehand.
                  const qsizetype entryCount = account.entryCount();
                  if (options.ImportOptions_InitWithFile(file, account.QIFImportEncoding())) {
                      std::ignore = options.Run(); // its answer only says how the steps ended
                      windowServices->Import_Refresh(entryCount);
                  } else {
                      // The refusal is only recorded here; runImport shows it once the steps are
                      // over.
                      errors.addErrorNamed(QStringLiteral("unableToImport"), options.refusal().message());
                  }
              });
}

void TLMImportCommands::TextImport(const QString &path)
{
    runImport("TextImport", windowServices->window(),
              [&](TLMAccountsDocument &document, TLMAccount &account, QVErrorController &errors) {
                  TLMTextImportController &options =
                      textController() ? *textController()
                                       : TLMTextImportController::sharedTextImportController();
                  // A file's name says its format: ".txt" and ".tsv" hold tabs, any other commas.
                  const QString suffix = QFileInfo(path).suffix();
                  const bool tabs = suffix.compare(QStringLiteral("txt"), Qt::CaseInsensitive) == 0 ||
                                    suffix.compare(QStringLiteral("tsv"), Qt::CaseInsensitive) == 0;
                  // Dropping june.TSV gives tabs and june.csv gives commas; with no path the
                  // account's last format is used. With Alt held the name still sets the starting
                  // format, which the panel may then change.
                  options.setDataFormat(path.isEmpty() ? account.textImportDataFormat()
                                        : tabs         ? int32_t(TLMTextImport::TabSeparated)
                                                       : int32_t(TLMTextImport::CommaSeparated));
                  options.setEncoding(account.textImportEncoding());
                  bool chosenInPanel = false;
                  const QString file = fileToImport(path, options.accessoryView(), chosenInPanel);
                  if (file.isEmpty())
                      return;
                  if (chosenInPanel) {
                      account.setTextImportEncoding(options.encoding());
                      account.setTextImportDataFormat(options.dataFormat());
                  }
                  options.setDocument(&document);
                  options.setAccount(&account);
                  const qsizetype entryCount = account.entryCount();
                  // The format comes from the options and not from the account: one derived from a
                  // dropped file's name is never stored in the account.
                  if (options.ImportOptions_InitWithFile(file, options.dataFormat(),
                                                         account.textImportEncoding())) {
                      std::ignore = options.Run(); // its answer only says how the steps ended
                      windowServices->Import_Refresh(entryCount);
                  } else {
                      errors.addErrorNamed(QStringLiteral("unableToImport"), options.refusal().message());
                  }
              });
}

void TLMImportCommands::OFXImport(const QString &path)
{
    // No window is passed for the errors here, unlike the other commands.
    runImport("OFXImport", nullptr,
              [&](TLMAccountsDocument &document, TLMAccount &account, QVErrorController &errors) {
                  TLMOFXImportController &options = ofxController()
                                                        ? *ofxController()
                                                        : TLMOFXImportController::sharedOFXImportController();
                  // A given path is used directly, without fileToImport, so Alt has no effect here
                  // and the panel gets neither a folder nor an accessory.
                  const QString file =
                      path.isEmpty() ? openPanel()(windowServices->window(), QString(), nullptr) : path;
                  if (file.isEmpty())
                      return;
                  options.setDocument(&document);
                  options.setAccount(&account);
                  const qsizetype entryCount = account.entryCount();
                  if (options.ImportOptions_InitWithFile(file, options.encoding())) {
                      std::ignore = options.Run(); // its answer only says how the steps ended
                      // A failed load ends in one of three ways: the reader's refusal is recorded,
                      // an error already recorded is left to speak for itself, or, with neither,
                      // the file is reported as holding no accounts. The last test works because
                      // runImport emptied the error list at the start.
                      windowServices->Import_Refresh(entryCount);
                  } else if (!options.refusal().isNull()) {
                      errors.addErrorNamed(QStringLiteral("unableToImport"), options.refusal().message());
                  } else if (!errors.hasActualErrors()) {
                      showNoAccountsAlert(file, QStringLiteral("\".ofx\" or \".qfx\""));
                  }
              });
}

// Serves both document commands, which differ in their controller, their extension list and the
// command name used in the log label.
void TLMImportCommands::documentImport(const char *command, const QString &path,
                                       TLMQuickenImportController &options, const QStringList &extensions)
{
    runImport(command, windowServices->window(),
              [&](TLMAccountsDocument &document, TLMAccount &account, QVErrorController &errors) {
                  const QString file =
                      path.isEmpty() ? openPanel()(windowServices->window(), QString(), nullptr) : path;
                  if (file.isEmpty())
                      return;
                  options.setDocument(&document);
                  options.setAccount(&account);
                  const qsizetype entryCount = account.entryCount();
                  // This controller is not asked for a refusal, so the error count tells the
                  // failures apart: 0 before and 1 after means a reason was recorded and no alert
                  // is needed, while 0 and 0 brings up the alert.
                  const qsizetype errorsBefore = errors.actualErrors().size();
                  if (options.importOptions_InitWithFile(file)) {
                      std::ignore = options.run(); // always 0
                      windowServices->Import_Refresh(entryCount);
                  } else if (errors.actualErrors().size() == errorsBefore) {
                      // Read, but without a named account; a file that did not read says why instead.
                      showNoAccountsAlert(file, TLMExtensionsText(extensions));
                  }
              });
}

void TLMImportCommands::QEMImport(const QString &path)
{
    documentImport("QEMImport", path,
                   qemController() ? *qemController()
                                   : TLMQuickenImportController::sharedQEMImportController(),
                   TLMQEMDocumentExtensions());
}

void TLMImportCommands::QuickenImport(const QString &path)
{
    documentImport("QuickenImport", path,
                   quickenController() ? *quickenController()
                                       : TLMQuickenImportController::sharedQuickenImportController(),
                   TLMQuickenDocumentExtensions());
}

#include "app/TLMStartUp.h"

#include "app/QVUpdateCheck.h"
#include "app/TLMDesktopNotifications.h"
#include "app/TLMDocumentWindows.h"
#include "app/ZARNController.h"
#include "foundation/dates/QVClock.h"
#include "foundation/diagnostics/QVFormat.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/TLMLogging.h"
#include "foundation/diagnostics/ZARNApplicationDiagnostics.h"
#include "foundation/files/QVTemporaryDirectoryManager.h"
#include "sqlite/QVsqlite3.h"
#include "store/opening/TLMWorkingCopyRecord.h"
#include "sync/TLMMergeIntoWorkingDatabase.h"
#include "widgets/application/ZARNApplication.h"
#include "widgets/windows/QVAlertPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>

namespace {

const QString kBundleName = QStringLiteral("Tallomir");

// The folder of this program's executable, where the reporter and the icon are installed with it.
QString executableFolder()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

} // namespace

bool TLMStartUp::launchDetached(const QString &program, const QStringList &arguments)
{
    return QProcess::startDetached(program, arguments);
}

QString TLMStartUp::errorReporterPath()
{
    return QDir(executableFolder()).filePath(QStringLiteral("quorvex-error-reporter"));
}

QString TLMStartUp::applicationIconPath()
{
    return QDir(executableFolder()).filePath(QStringLiteral("tallomir.png"));
}

QStringList TLMStartUp::errorReporterArguments(const QVError &error)
{
    const QString description = error ? error.localizedDescription() : QString();
    const QString message = QVFormat(
        QStringLiteral("%@ can't be opened because its temporary folder can't be created."), kBundleName);
    const QString detail = QVFormat(QStringLiteral("%@:  %@"), QStringLiteral("Error"), description);
    // Every character but the unreserved ones is escaped, so that no text of the error can end
    // the subject or body early or add a field to the link.
    const auto escaped = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    const QString subject =
        QVFormat(QStringLiteral("%@%%20%@%%20(%@)%%20Error%%20Report"), escaped(kBundleName),
                 QStringLiteral(TALLOMIR_VERSION), QStringLiteral(TALLOMIR_BUNDLE_VERSION));
    const QString body =
        escaped(QStringLiteral(
                    "The temporary folder for this session couldn't be created with the following error:  ") +
                description);
    const QString link = QStringLiteral("mailto:") + QStringLiteral(TALLOMIR_SUPPORT_EMAIL) +
                         QStringLiteral("?subject=") + subject + QStringLiteral("&body=") + body;
    return {message, detail, applicationIconPath(), link};
}

bool TLMStartUp::load(const TLMProgramLauncher &launcher)
{
    TLMLogging::load();
    if (!QVTemporaryDirectoryManager::load()) {
        const QVError error = QVTemporaryDirectoryManager::loadError();
        if (error)
            QVLog(QStringLiteral("%@"), error.localizedDescription());
        if (!launcher(errorReporterPath(), errorReporterArguments(error)))
            QVLog(QStringLiteral("Unable to start the error reporter %@"), errorReporterPath());
        return false;
    }
    QVLog(QStringLiteral("%@"), ZARNApplicationDiagnosticsStringForSupport());
    // Not secret: the seed serves only the random parts that need no secrecy (null identifiers).
    ::srandom(unsigned(int64_t(QVTimeIntervalSinceReferenceDate())));
    return true;
}

bool TLMStartUp::configureSQLite()
{
    return QVsqlite3_configureProcess() &&
           sqlite3_config(SQLITE_CONFIG_LOG, QVsqlite3_logCallback, nullptr) == SQLITE_OK;
}

void TLMStartUp::prepareApplication(QApplication &application)
{
    // The windows are drawn for a light appearance: a dark desktop theme must not reach them.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(QApplication::style()->standardPalette());
    // A folder holding a working copy with changes its package lacks stays for that document's
    // next open, which merges them.
    QTimer::singleShot(0, &application, [] {
        QVTemporaryDirectoryManager::removeStaleTemporaryDirectories(TLMRunFolderHoldsUnsavedChanges);
    });
}

int TLMStartUp::main(int argc, char **argv, const TLMProgramLauncher &launcher)
{
    if (!load(launcher))
        return failureExitStatus;
    if (!configureSQLite())
        QVLog(QStringLiteral("SQLite could not be set up."));
    ZARNApplication application(argc, argv);
    QApplication::setApplicationName(kBundleName);
    // Windows show it, and the alert's default icon carries it.
    QApplication::setWindowIcon(QIcon(applicationIconPath()));
    prepareApplication(application);
    QVAlertPrompter::install();
    TLMDesktopNotifications::install();
    TLMInstallDatabaseMerger();
    ZARNController controller;
    // A running instance that took this start's documents leaves nothing for this one to do.
    if (!controller.installDocumentController(QCoreApplication::arguments()))
        return 0;
    TLMDocumentWindows::install(controller);
    QVUpdateCheck::install(controller);
    // SIGTERM quits as the Quit item does: the documents save first.
    ZARNController::installSystemQuitRequests();
    // The launch sequence once the event loop runs. A run without its folders ends with a failure
    // status; one that ends its launch with no window showing and no document waiting to open
    // has nothing to show and ends.
    QTimer::singleShot(0, &application, [&controller] {
        if (!controller.applicationDidFinishLaunching()) {
            QCoreApplication::exit(failureExitStatus);
            return;
        }
        if (!controller.pendingOpenFilePath().isEmpty())
            return;
        const QWidgetList windows = QApplication::topLevelWidgets();
        if (std::none_of(windows.begin(), windows.end(),
                         [](const QWidget *window) { return window->isVisible(); }))
            QApplication::quit();
    });
    return application.exec();
}

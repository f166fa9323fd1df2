// What happens between the start of the process and the event loop: the start-up work (the
// logging level, the run's temporary folder, the support line, the random seed), SQLite's log,
// the look of every window, and the sweep of the temporary folders of runs that have ended.
//
// A run that cannot make its temporary folder cannot work at all: it starts the error reporter, a
// small program of its own beside this one, with a ready-made report, and ends with a failure
// status before any window appears.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>
#include <QStringList>

#include <functional>

class QApplication;

// Starts `program` with `arguments` as a process of its own, which nothing waits for; false when it
// could not be started.
using TLMProgramLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

class TLMStartUp
{
public:
    // The exit status of a run that could not start.
    static constexpr int failureExitStatus = 1;

    // Reads the logging level, makes the run's temporary folder, logs the support line
    // (ZARNApplicationDiagnosticsStringForSupport) and seeds random() from the clock. When the
    // folder cannot be made it starts the error reporter through `launcher` and answers false.
    [[nodiscard]] static bool load(const TLMProgramLauncher &launcher = launchDetached);

    // Sets SQLite up for the process (QVsqlite3_configureProcess) and sends its log to
    // QVsqlite3_logCallback; must come before anything opens a database.
    // False when SQLite refuses (it has been set up already).
    [[nodiscard]] static bool configureSQLite();

    // Gives the application the Fusion style with a fixed light palette, whatever the desktop's
    // theme, and sweeps the temporary folders of ended runs once the event loop runs.
    static void prepareApplication(QApplication &application);

    // The whole start-up and the event loop; what main returns. `launcher` starts the error
    // reporter when the run cannot start.
    static int main(int argc, char **argv, const TLMProgramLauncher &launcher = launchDetached);

    // The reporter's four arguments for a folder that could not be made: the message, the detail
    // ("Error:  " and the error's description), the path of the application's icon and a mailto:
    // link to the support address with a subject and the error in the body.
    static QStringList errorReporterArguments(const QVError &error);
    // The reporter program and the icon, both beside this program's executable.
    static QString errorReporterPath();
    static QString applicationIconPath();

    static bool launchDetached(const QString &program, const QStringList &arguments);
};

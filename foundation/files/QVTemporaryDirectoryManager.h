// The temporary folder of one run of the program: a private folder for the life of one process,
// into which every temporary file of the program is written. It sits in the maker's "Temporary
// Items" folder and is named after the program, the process identifier and a unique string; the
// run leaves it in place at the end, and a later launch removes the folders that no run holds.
//
// A run holds an flock(2) on the lock file in its folder for as long as it lives; the system lets
// go of it when the process ends, however it ends. Process identifiers cannot tell whether a run is
// alive: they are used again, and a process in another PID namespace has another number or none.
#pragma once

#include "foundation/diagnostics/QVError.h"

#include <QString>

#include <functional>

class QVTemporaryDirectoryManager
{
public:
    // Makes the maker's support folder, the temporary root and the run's folder, all three 0700
    // (QVMakePrivateFolder), and takes the run's lock. Start-up calls it first; false (with the
    // reason logged) when a folder cannot be made, and the program cannot run. Later calls answer
    // the first call's result.
    [[nodiscard]] static bool load();
    // Why load failed: the error of the folder that could not be made; no error after a success.
    static QVError loadError();

    // The run's folder; made on first use when start-up has not made it yet. Empty only when it
    // cannot be made.
    [[nodiscard]] static QString temporaryDirectory();

    // Answers whether an ended run's folder must stay: it holds work that is nowhere else.
    using FolderKeeper = std::function<bool(const QString &folder)>;

    // Removes the run folders of this program whose lock it can take: their run has ended. A
    // folder whose lock is held stays, whatever process identifier its name carries, and so does
    // one that `keeps` asks for, until a later sweep finds it no longer needed. Run once after
    // launching has finished.
    static void removeStaleTemporaryDirectories(const FolderKeeper &keeps = {});

    // Calls `visit` with the folder of each ended run, its lock held for the call, so that no
    // other run sweeps or visits it meanwhile. A folder whose lock is held is passed over.
    static void forEachStaleTemporaryDirectory(const std::function<void(const QString &folder)> &visit);

    // Removes one ended run's folder, unless its lock is held or `keeps` asks for it; whether it
    // is gone.
    static bool removeStaleTemporaryDirectory(const QString &folder, const FolderKeeper &keeps = {});

    // The program's identifier: the first part of its temporary folders' names.
    static QString bundleIdentifier();
    // The name of the lock file in each run's folder.
    static QString lockFileName();
};

// This run's temporary folder (QVTemporaryDirectoryManager::temporaryDirectory); it exists for the
// whole run.
[[nodiscard]] QString QVTemporaryDirectory();

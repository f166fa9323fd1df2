// The second half of an automatic backup: the package's copy, already made in a hidden work folder
// of the document's backup folder, compressed, synced and named, or kept as the plain copy when it
// cannot be compressed. It reads nothing of the document, so that it can run on a worker of its
// own while the user saves and closes: one worker for the whole program, which the program waits
// for as it ends, so that no backup it began is lost to a quit.
#pragma once

#include <QString>

#include <functional>

struct TLMBackupArchiveJob
{
    // The document's backup folder, where the finished backup takes its name.
    QString folder;
    // The hidden work folder holding the copy; it goes once the backup is named.
    QString work;
    // The package's copy inside it, named as the backup will be, without ".zip".
    QString copy;
};

namespace TLMBackupArchiver {

// Compresses and names the backup on this thread. Failures are logged.
void archive(const TLMBackupArchiveJob &job);
// Hands the job to the worker and returns at once. Main thread.
void start(TLMBackupArchiveJob job);
// Waits until the worker has finished every job it was handed.
void waitUntilIdle();
// Called on the worker before each job it archives; tests hold a backup back with it.
void setBeforeArchivingHook(std::function<void()> hook);

} // namespace TLMBackupArchiver

// A background save hands its copy to a worker and completes on the event loop: tests wait for it
// as a running program would, turning events until the save is over.
#pragma once

#include "store/document/TLMAccountsDocument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

inline void waitForBackgroundSave(TLMAccountsDocument &document)
{
    const QDeadlineTimer deadline(30000);
    while (document.savingOrSyncingInBackground() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
}

// A tick of the save timer, and the save it starts, whole.
inline void saveTimerAndWait(TLMAccountsDocument &document)
{
    document.saveTimer();
    waitForBackgroundSave(document);
}

inline void saveInBackgroundAndWait(TLMAccountsDocument &document)
{
    document.saveInBackground();
    waitForBackgroundSave(document);
}

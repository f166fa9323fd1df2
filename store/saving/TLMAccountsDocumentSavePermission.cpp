// The save-permission counter, the background flag and the save generations that keep saving
// and merging off the user's work: a raised counter holds saves back, and an edit makes the
// current generation 0, so that a merge started before it throws its result away.

#include "store/document/TLMAccountsDocument.h"

#include "foundation/diagnostics/QVLog.h"

#include <QThread>

#include <algorithm>

namespace {

QString yesOrNo(bool value)
{
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

} // namespace

void TLMAccountsDocument::setCanSaveOrSync(bool allow)
{
    if (allow)
        m_canSaveOrSync = std::max<qint64>(m_canSaveOrSync, 1) - 1;
    else
        ++m_canSaveOrSync;
}

void TLMAccountsDocument::setCanSaveOrSync(bool allow, const QString &agent)
{
    setCanSaveOrSync(allow);
    if (agent.isNull())
        return;
    QVLog(QStringLiteral("%@ set canSaveOrSync to %@ (%llx).  canSaveOrSync is now %@ (%ld)."), agent,
          yesOrNo(allow),
          static_cast<unsigned long long>(reinterpret_cast<quintptr>(QThread::currentThread())),
          yesOrNo(canSaveOrSync()), static_cast<long>(m_canSaveOrSync));
}

void TLMAccountsDocument::setSavingOrSyncingInBackground(bool saving)
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    m_savingOrSyncingInBackground = saving;
}

bool TLMAccountsDocument::savingOrSyncingInBackground()
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    return m_savingOrSyncingInBackground;
}

qint64 TLMAccountsDocument::nextSaveOrSyncID()
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    return ++m_saveOrSyncIDCounter;
}

void TLMAccountsDocument::setSaveOrSyncID(qint64 saveOrSyncID)
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    m_saveOrSyncID = saveOrSyncID;
    QVLog(QStringLiteral("saveOrSyncID:  %ld"), static_cast<long>(saveOrSyncID));
}

qint64 TLMAccountsDocument::saveOrSyncID()
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    return m_saveOrSyncID;
}

bool TLMAccountsDocument::saveOrSyncShouldContinue(qint64 saveOrSyncID)
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    return saveOrSyncID == m_saveOrSyncID;
}

void TLMAccountsDocument::cancelSaveOrSync()
{
    const std::lock_guard lock(m_saveOrSyncDataLock);
    m_saveOrSyncID = 0;
}

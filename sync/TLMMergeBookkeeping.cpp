#include "sync/TLMMergeBookkeeping.h"

#include "foundation/diagnostics/QVLog.h"
#include "sync/TLMMergeRun.h"

bool TLMMergeCarryOverBookkeeping(TLMMergeRun &)
{
    QVLog(QStringLiteral("Merge removed data"));
    QVLog(QStringLiteral("Merge committed data"));
    return true;
}

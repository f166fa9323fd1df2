#include "sync/TLMMergeUnifications.h"

#include "sync/TLMMergeRun.h"

bool TLMMergeUnifyCommittedEntries(TLMMergeRun &)
{
    return true;
}

bool TLMMergeUnifyTypes(TLMMergeRun &)
{
    return true;
}

bool TLMMergeUnifyCategories(TLMMergeRun &)
{
    return true;
}

bool TLMMergeUnifyCheckAddresses(TLMMergeRun &)
{
    return true;
}

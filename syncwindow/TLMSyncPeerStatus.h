// The Sync window reads each listed peer's TXT record, whether it can sync and its status line
// through the headless reader, which needs no display and is tried on hostile records on its own.
#pragma once

#include "sync/TLMSyncPeerRecord.h"

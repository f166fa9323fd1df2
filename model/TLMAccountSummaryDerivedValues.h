// What the sources of a summary's derived values share. The values are the summary's own (declared
// in TLMAccountSummary.h), but their sources build on the summary, its accounts, its entries and
// the filter conditions, while an account stores the identifier of its selected summary. So the
// derived values stand as a unit of their own above those records: their sources include this
// header first.
#pragma once

#include "model/TLMAccount.h"
#include "model/TLMAccountEntry.h"
#include "model/TLMAccountSummary.h"
#include "model/TLMFilterCondition.h"

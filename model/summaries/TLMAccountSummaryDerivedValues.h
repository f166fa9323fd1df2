// What the sources of a summary's derived values share. The values are the summary's own (declared
// in TLMAccountSummary.h), but their sources build on the summary, its accounts, its entries and
// the filter conditions, while an account stores the identifier of its selected summary. So the
// derived values stand as a unit of their own above those records: their sources include this
// header first.
#pragma once

#include "model/accounts/TLMAccount.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/filters/TLMFilterCondition.h"
#include "model/summaries/TLMAccountSummary.h"

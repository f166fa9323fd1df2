// The Add and Change phases of a merge: new incoming records are copied into the receiving
// database, changed ones replace the receiving record. Child rows without identifiers of their own
// travel with their record: an entry's split line items, a schedule's split line items, and a
// smart folder's condition groups with their conditions (found through the groups' identifiers).
// Each kind runs in one transaction, in the order of the kinds.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeAddNewRecords(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeReplaceChangedRecords(TLMMergeRun &run);

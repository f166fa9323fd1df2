// The per-table rules of a merge: which incoming rows are new, which replace a receiving row, and
// which receiving rows an incoming tombstone removes. The newer date wins; on equal dates the
// receiving row stays, while an incoming row beats a receiving tombstone of the same date (that
// tombstone is deleted at once). A new row whose account the receiving database removed is not
// added. Keys go on the run's decision lists of the kind.
#pragma once

#include "sync/TLMMergeKinds.h"

class TLMMergeRun;

// The incoming rows of one kind. Entries run in one transaction, against the dates of every
// receiving entry read at once.
[[nodiscard]] bool TLMMergeClassifyRows(TLMMergeRun &run, TLMMergeKind kind);
// The incoming tombstones of one kind.
[[nodiscard]] bool TLMMergeClassifyTombstones(TLMMergeRun &run, TLMMergeKind kind);

// The Remove phase of a merge: the receiving records that incoming tombstones removed are
// deleted, kind by kind. Types, categories, currencies and check addresses that something still
// uses stay, and are taken off the removed list first; a category in use keeps its ancestors too.
// A category counts as used by entries, schedules and the split line items of either.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeRemoveRemovedRecords(TLMMergeRun &run);

// The Misc phase of a merge: a receiving tombstone whose record is gone while something still
// names it is undone, and the record comes back from the incoming database (types named by
// entries, schedules or account defaults; categories named by entries, schedules or their split
// line items, with their missing ancestors; currencies named by accounts; check addresses named
// by entries). When the incoming database lacks the record too, only the tombstone goes.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeRestoreReferencedRecords(TLMMergeRun &run);

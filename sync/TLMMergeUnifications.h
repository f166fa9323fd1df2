// The unifications of a merge: records that both devices made independently for one thing are
// brought onto the receiving record's identifier in the incoming database before the rules per
// table run, so that such a pair arrives as one record. The entry of a schedule occurrence
// committed on both sides (with its split lines, the references to it and its tombstone), an entry
// type of the same account, name and kind (the receiving database keeps a tombstone for the
// incoming type that no modification can beat), a category of the same full path (no deeper in
// its tree than the document reads categories) and a check address of the same payee and address
// (both compared ignoring case). Each function answers false only after a failure.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeUnifyCommittedEntries(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyTypes(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyCategories(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyCheckAddresses(TLMMergeRun &run);

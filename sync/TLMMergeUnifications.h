// The unifications of a merge: records that both devices made independently for one thing (the
// entry of one committed schedule occurrence, an entry type, a category, a check address) are
// brought onto the receiving record's identifier in the incoming database before the rules per
// table run. This form leaves the incoming database as it is, so such a pair arrives as two
// records; each function answers false only after a failure.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeUnifyCommittedEntries(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyTypes(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyCategories(TLMMergeRun &run);
[[nodiscard]] bool TLMMergeUnifyCheckAddresses(TLMMergeRun &run);

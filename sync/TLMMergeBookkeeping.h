// The last phase of a merge, after the records: the incoming database's tombstones, committed
// schedule occurrences, the record of the merged document in `synceddocuments`, the per-machine
// `modifications` and the `accountPreferences`. This form carries none of them over and answers
// false only after a failure; a run cancelled at one of its checkpoints answers false with the run
// marked cancelled.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeCarryOverBookkeeping(TLMMergeRun &run);

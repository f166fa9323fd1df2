// The last phase of a merge, after the records: the incoming database's tombstones (the later
// removal date of a row removed on both sides wins, and a row the receiving database still holds
// takes no tombstone), its committed schedule occurrences (each occurrence recorded once), the
// record of the merged document in `synceddocuments` (dated today), the per-machine
// `modifications` and the `accountPreferences` (one row per client, respectively per account and
// machine, the newest). Answers false after a failure; a run cancelled at one of its checkpoints
// answers false with the run marked cancelled.
#pragma once

class TLMMergeRun;

[[nodiscard]] bool TLMMergeCarryOverBookkeeping(TLMMergeRun &run);

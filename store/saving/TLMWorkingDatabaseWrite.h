// What one unit of writes on a database came to, for the writers whose failure can mean a damaged
// table: those the document runs once more on its repaired working database
// (TLMAccountsDocument::_writeRepairingWorkingDatabaseOnce).
#pragma once

enum class TLMWorkingDatabaseWrite {
    written,
    // Failed for a reason a repair would not mend; every change of the unit is undone.
    failed,
    // A statement that only a damaged table makes fail did so; every change of the unit is undone.
    tableUnusable,
};

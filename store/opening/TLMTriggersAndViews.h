// Triggers and views in a document's database. The template holds neither (a test of its layout
// says so), so any that a document holds was put there by something other than this program: a
// trigger runs inside the program's own writes (emptying the registers when a change is recorded,
// raising the data version past this program's), and a view can stand where a table belongs. The
// open removes them from the working database before anything writes to it; the package keeps them
// until the working database is next copied into it.
#pragma once

struct sqlite3;

// Drops every trigger and view of the connection's main database, triggers first, all or none,
// logging each by its kind and name. false, with the errors in the current scope, when they could
// not be listed or one could not be dropped; the database is then as it was.
[[nodiscard]] bool TLMRemoveTriggersAndViews(sqlite3 *database);

// Connections to database files that this session did not make: stray and conflict copies,
// backups, files received from a peer, the inputs of an upgrade or a merge, and any path a caller
// passes in. Such a file may have been crafted, so its schema is not trusted to run anything.
#pragma once

struct sqlite3;

// Turns on SQLite's defensive mode (no writes to the schema or shadow tables through SQL) and turns
// off trust in the schema (functions and virtual tables that are not marked harmless cannot run
// from views, triggers or indexes). Call it on a freshly opened connection, before any statement.
// Answers false when either setting did not take; the caller should then not use the connection.
bool TLMDistrustDatabase(sqlite3 *database);

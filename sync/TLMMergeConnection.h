// The one connection of a merge: the receiving file opened read-write, distrusting its schema, with
// the incoming file attached under one of the program's own names; and its end.
#pragma once

#include <QString>

struct sqlite3;

// Null after a failure (reported).
[[nodiscard]] sqlite3 *TLMMergeOpenConnection(const QString &receivingPath, const QString &incomingPath,
                                              const char *attachName);
// Detaches `attachName` and closes the connection; true only when both succeeded.
[[nodiscard]] bool TLMMergeCloseConnection(const char *attachName, sqlite3 *database);

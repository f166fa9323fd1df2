// Row callback for QVsqlite3_exec that collects two integer columns, for example the creator and
// number of the identifiers a statement selects.
#pragma once

#include <QList>

#include <array>

// Context: the two lists; column 0 of each row is appended to the first, column 1 to the second.
using TLMSQLiteIntIntLists = std::array<QList<qint64>, 2>;

// Answers 0 (go on). A NULL value is collected as 0.
int TLMSQLiteExecCollectIntInt(void *context, int columnCount, char **values, char **names);

#pragma once

class TLMAccountEntry;
class TLMSQLiteStatement;

// Inserts the entry's split lines, in its list order, through a prepared insert whose parameters
// are the entry's identifier, the line's category, to/from, description, amount and exchanged
// amount. Answers NO at the first step that fails; the caller's savepoint undoes the rest.
bool TLMInsertSplitLineRows(TLMSQLiteStatement &insert, const TLMAccountEntry &entry);

// The template "Accounts.db" among the program's resources: an empty database of the current data
// version with its single general row. A new document's database is a copy of it; the program
// never creates the tables of a document itself.
#pragma once

#include <QByteArray>
#include <QString>

// The template's resource path, for callers that name it in their error details.
QString TLMTemplateDatabasePath();

// The template's bytes; empty only when the program was built without it.
QByteArray TLMTemplateDatabaseData();

// Writes a copy of the template to `path`, which must not exist yet: an existing file is never
// replaced. The copy is readable and writable by its owner only (0600). On failure nothing is left at `path`
// and, when `errorDescription` is given, it receives a sentence saying what went wrong.
[[nodiscard]] bool TLMCopyTemplateDatabaseToPath(const QString &path, QString *errorDescription = nullptr);

// Where a document's automatic backups live: one folder per document inside the product's
// "Backups" folder, named "<file name> (<identity>)" and found again by its identity whatever the
// rest of its name. The identity comes from the database, which may come from another device, so
// only its letters, digits and "-" ever reach a path: no identity can name a folder outside the
// backups folder.
#pragma once

#include <QString>

// The document's identity text reduced to ASCII letters, digits and "-"; empty when fewer than 8
// such characters remain, too few to tell one document's folder from another's.
QString TLMBackupIdentity(const QString &documentID);

// The first entry of `backupsFolder`, in listing order, whose name holds `identity` (not empty),
// as a full path; empty when there is none or the folder cannot be listed.
QString TLMDocumentBackupFolderInFolder(const QString &backupsFolder, const QString &identity);

// The one entry of `backupsFolder` named "<baseName> (<identity>)", for a document whose database
// is too damaged to give its identity; empty when no entry, or more than one, has such a name, as
// other documents of that name have folders of their own.
QString TLMDocumentBackupFolderNamedFor(const QString &backupsFolder, const QString &baseName);

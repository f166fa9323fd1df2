// Merging another Accounts database file into the document's working database. The merge changes
// both of its files in place, so it runs on scratch copies in this run's temporary folder; the
// merged copy is then copied beside the working database and renamed over it, so that the working
// file is always either the old one or the whole merged one. On failure the working file stays as
// it was; the scratch copies are removed in every case, and the given file is never changed.
#pragma once

#include "store/merging/TLMAccountsDocumentDatabaseMerger.h"

#include <QString>

#include <functional>

class TLMAccountsDocument;

// True when the working database at `workingPath` now holds the merged data. Failures add
// "unableToCopyFile" (with the copy's details) or the merge's own errors, which the merge has shown.
[[nodiscard]] bool TLMMergeIntoWorkingDatabase(const QString &workingPath, const QString &path);

// The document's form: closes its working connection (a failed close answers false, having reported
// itself) and merges `path` into its working database. The connection stays closed on return; the
// caller opens it again.
[[nodiscard]] bool TLMSyncWithDatabaseAtPath(TLMAccountsDocument &document, const QString &path);

// The background merge's form: `otherPath` into `path`, both scratch copies changed in place, with
// the caller's generation and its check; the errors stay in the calling thread's list.
[[nodiscard]] TLMAccountsDocumentMergeResult
TLMMergeDatabaseInPlace(const QString &path, const QString &otherPath, qint64 saveOrSyncID,
                        const std::function<bool(qint64)> &shouldContinue);

// Gives the document store these three merges (TLMAccountsDocument::setDatabaseMerger): the
// document's form, the merge of one file into another for the package's own database, and the
// background merge's form.
void TLMInstallDatabaseMerger();

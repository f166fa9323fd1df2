// The merge engine as the document store reaches it. The engine lives above the store, so the
// layer that has it installs these two entry points (the program at start-up, tests where they
// merge); without them every merge fails with "unableToMergeDatabases".
#pragma once

#include <QString>

#include <functional>

class TLMAccountsDocument;

struct TLMAccountsDocumentDatabaseMerger
{
    // Merges the database at the path into the document's working database; false, with the
    // errors in the current scope, when the working database did not take the merge.
    std::function<bool(TLMAccountsDocument &document, const QString &path)> syncWithDatabaseAtPath;
    // Merges the database at `otherPath` into the one at `path`, both changed in place.
    std::function<bool(const QString &path, const QString &otherPath)> syncDatabaseAtPath;
};

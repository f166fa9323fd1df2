// The merge engine as the document store reaches it. The engine lives above the store, so the
// layer that has it installs these entry points (the program at start-up, tests where they
// merge); without them every merge fails with "unableToMergeDatabases".
#pragma once

#include <QString>

#include <functional>

class TLMAccountsDocument;

// How a merge of one file into another ended.
enum class TLMAccountsDocumentMergeResult {
    merged,
    // Its generation was no longer current, and it gave up.
    cancelled,
    failed,
};

struct TLMAccountsDocumentDatabaseMerger
{
    // Merges the database at the path into the document's working database; false, with the
    // errors in the current scope, when the working database did not take the merge.
    std::function<bool(TLMAccountsDocument &document, const QString &path)> syncWithDatabaseAtPath;
    // Merges the database at `otherPath` into the one at `path`, both changed in place.
    std::function<bool(const QString &path, const QString &otherPath)> syncDatabaseAtPath;
    // Merges the database at `otherPath` into the one at `path`, both scratch copies changed in
    // place. With a generation above 0 it asks `shouldContinue` with it as it goes and gives up at
    // the first false. Its errors stay in the calling thread's error list, shown to nobody, so that
    // a merge on a worker thread can hand them to the main thread.
    std::function<TLMAccountsDocumentMergeResult(const QString &path, const QString &otherPath,
                                                 qint64 saveOrSyncID,
                                                 const std::function<bool(qint64)> &shouldContinue)>
        mergeDatabaseAtPath = {};
};

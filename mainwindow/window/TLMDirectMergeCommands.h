// Merging into the document of a window without a peer: another Accounts document chosen in
// File > Merge with Document..., the document's own database, or a given database file. A copy of
// the working database takes the other database in, and only a whole merged copy replaces it; the
// errors are shown over the window.
#pragma once

#include <QString>

#include <functional>

class QWidget;
class TLMAccountsDocumentController;

// File > Merge with Document...'s tag among the window's File items.
inline constexpr int TLMMergeWithDocumentTag = 51;

// The Accounts document chosen in the open panel; false when the panel was cancelled, when the
// choice holds no "Accounts.db" (nothing is said), or when the merge failed. On success the
// document is reopened through the document controller.
[[nodiscard]] bool TLMSyncWithDocument(TLMAccountsDocumentController &window);
// The working database merged with a copy of itself, which leaves the data as it was; then the
// document is reopened as above.
[[nodiscard]] bool TLMSyncWithSelf(TLMAccountsDocumentController &window);
// The database file at the path merged into the working database; with `reopenDocument` the
// window then reloads the document in place, once the caller's event has ended. Without, the
// window shows the data it had until the caller reloads it. False when the merge failed.
[[nodiscard]] bool TLMSyncWithDatabaseAtPath(TLMAccountsDocumentController &window, const QString &path,
                                             bool reopenDocument);

// The open panel of Merge with Document: answers the chosen package, or null when cancelled.
// Replaced by the tests; null restores the program's panel.
using TLMMergeDocumentPanel = std::function<QString(QWidget *window, const QString &directory)>;
void TLMSetMergeDocumentPanel(TLMMergeDocumentPanel panel);

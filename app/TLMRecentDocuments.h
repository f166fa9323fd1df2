// The program's own list of recently opened documents, most recent first, kept in the user default
// "TLMRecentDocuments". Each record follows its document with a file presenter while the program
// runs, so that a document moved or renamed meanwhile shows, and opens, at its new place.
//
// A bookmark here is the document's absolute path as UTF-8 bytes: this platform has no
// security-scoped bookmarks and every reachable path is granted. A bookmark "resolves" while the
// file it names exists. The stored list comes from a file that anyone may have edited: a record
// that is not a dictionary whose bookmark data names an absolute path is skipped, never trusted.
#pragma once

#include "foundation/files/QVFilePresenter.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One document of the list. Its presenter's move handler writes the path and the rows read it, only
// while holding `lock`.
struct TLMRecentDocumentRecord
{
    mutable std::mutex lock;
    QByteArray bookmarkData;
    QString path;
    // Seconds since 1 January 2001 when the document was last added to the list.
    std::optional<double> lastOpened;
    std::unique_ptr<QVFilePresenter> presenter;
    int presenterObserver = 0;
};

class TLMRecentDocuments : public QObject
{
    Q_OBJECT
public:
    static const QString userDefaultsKey;
    static const QString bookmarkDataKey;
    static const QString pathKey;
    static const QString lastOpenedKey;

    // The bookmark of an absolute path; empty for any other.
    static QByteArray bookmarkDataForPath(const QString &path);
    // The path a bookmark names; null when it is not an absolute path.
    static QString pathOfBookmarkData(const QByteArray &bookmark);
    // The path of a bookmark whose file exists; null otherwise.
    static QString resolvedPathOfBookmarkData(const QByteArray &bookmark);

    // `maximumCount` bounds the records read back from the user defaults (that many plus one).
    explicit TLMRecentDocuments(int maximumCount, QObject *parent = nullptr);
    ~TLMRecentDocuments() override;

    // Rebuilds the list from the user defaults: without a stored list it starts empty.
    void refreshRecentDocuments();
    // Puts the document at the front (dropping an older record of the same file) and stores the
    // list; false, with nothing changed, when the URL has no bookmark.
    bool addRecentDocumentURL(const QUrl &url);
    // Keeps only the first record of each file.
    void dedupeRecentDocuments();
    void storeRecentDocuments() const;
    // Stops every presenter (the program quits).
    void stopWatching();

    int count() const { return int(records.size()); }
    struct Row
    {
        QString path;
        std::optional<double> lastOpened;
        // Where the presenter last saw the document; empty without a presenter.
        QUrl presentedURL;
    };
    // The record at `row` as the list shows it, read under its lock.
    Row rowAt(int row) const;

Q_SIGNALS:
    // The list or a record's path changed: the table reloads. Always sent on the main thread.
    void recentDocumentsDidChange();

private:
    void startWatching(const std::shared_ptr<TLMRecentDocumentRecord> &record, const QUrl &url);
    static void stopWatching(TLMRecentDocumentRecord &record);
    static QString currentPathOf(const TLMRecentDocumentRecord &record);
    void reloadLater();

    int maximumRecentDocumentCount;
    std::vector<std::shared_ptr<TLMRecentDocumentRecord>> records;
};

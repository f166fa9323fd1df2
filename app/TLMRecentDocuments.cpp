/*
 * Holds the recent documents as shared records and writes them to the user defaults. Reading the
 * stored list, adding a document and a move reported by a presenter each end up storing the whole
 * list again. A record's bookmark decides where its document is while that file exists, and its
 * plain path serves as the fallback. The presenters' handlers point back at this object, so a
 * presenter is stopped before its record leaves the list.
 */
#include "app/TLMRecentDocuments.h"

#include "foundation/dates/QVClock.h"
#include "foundation/files/QVKitPaths.h"
#include "platform/QVUserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

const QString TLMRecentDocuments::userDefaultsKey = QStringLiteral("TLMRecentDocuments");
const QString TLMRecentDocuments::bookmarkDataKey = QStringLiteral("TLMRecentDocumentBookmarkData");
const QString TLMRecentDocuments::pathKey = QStringLiteral("TLMRecentDocumentPath");
const QString TLMRecentDocuments::lastOpenedKey = QStringLiteral("TLMRecentDocumentLastOpened");

QByteArray TLMRecentDocuments::bookmarkDataForPath(const QString &path)
{
    // A null path, as from a URL that is not a local file, ends here too. Otherwise the path is
    // only tidied as text: "/a//b/../c" becomes "/a/c", and links are not resolved.
    if (!path.startsWith(QLatin1Char('/')))
        return {};
    return QDir::cleanPath(path).toUtf8();
}

QString TLMRecentDocuments::pathOfBookmarkData(const QByteArray &bookmark)
{
    // A path with a NUL could name another file than it shows.
    if (!bookmark.startsWith('/') || bookmark.contains('\0'))
        return {};
    const QString path = QString::fromUtf8(bookmark);
    // Bytes that are not valid UTF-8 decode to replacement characters, which encode to other
    // bytes. The round trip catches this: "/a" followed by the byte FF comes back longer and is
    // refused.
    if (path.toUtf8() != bookmark)
        return {};
    return path;
}

QString TLMRecentDocuments::resolvedPathOfBookmarkData(const QByteArray &bookmark)
{
    const QString path = pathOfBookmarkData(bookmark);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

TLMRecentDocuments::TLMRecentDocuments(int maximumCount, QObject *parent)
    : QObject(parent), maximumRecentDocumentCount(maximumCount)
{
}

TLMRecentDocuments::~TLMRecentDocuments()
{
    // The move handlers capture this object, so they have to be removed before it is gone.
    stopWatching();
}

void TLMRecentDocuments::stopWatching()
{
    for (const auto &record : records)
        stopWatching(*record);
}

void TLMRecentDocuments::stopWatching(TLMRecentDocumentRecord &record)
{
    if (!record.presenter)
        return;
    // The stopped presenter stays in the record, so rowAt still asks it for its URL.
    record.presenter->removeObserver(record.presenterObserver);
    record.presenter->stopPresenting();
}

void TLMRecentDocuments::reloadLater()
{
    const QPointer<TLMRecentDocuments> self(this);
    // The signal is sent later, from the event loop of the thread this object lives in, and not
    // from inside the move handler, whichever thread that runs on.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                Q_EMIT self->recentDocumentsDidChange();
        },
        Qt::QueuedConnection);
}

void TLMRecentDocuments::startWatching(const std::shared_ptr<TLMRecentDocumentRecord> &record,
                                       const QUrl &url)
{
    auto presenter = std::make_unique<QVFilePresenter>(url);
    // The record owns the presenter, and the presenter keeps the handler. A shared pointer
    // captured here would close that circle, and the record would never be freed.
    const std::weak_ptr<TLMRecentDocumentRecord> weak = record;
    record->presenterObserver =
        presenter->addPresentedItemDidMoveObserver([this, weak](QVFilePresenter *moved) {
            const std::shared_ptr<TLMRecentDocumentRecord> held = weak.lock();
            if (!held)
                return;
            {
                // The lock ends with this block because storeRecentDocuments takes the lock of
                // each record, this one included, and a std::mutex may not be locked twice by one
                // thread.
                const std::lock_guard<std::mutex> locked(held->lock);
                held->path = moved->presentedItemURL().toLocalFile();
                // A path bookmark names the old place: the fresh one is what a stale bookmark gets.
                held->bookmarkData = bookmarkDataForPath(held->path);
            }
            storeRecentDocuments();
            reloadLater();
        });
    // The handler is registered before presenting starts, so that an early move is not missed.
    presenter->startPresenting();
    record->presenter = std::move(presenter);
}

// Prefers the bookmark while its file exists, else the last known path. It takes the record's
// lock, so the caller must not hold it.
QString TLMRecentDocuments::currentPathOf(const TLMRecentDocumentRecord &record)
{
    const std::lock_guard<std::mutex> locked(record.lock);
    const QString resolved = resolvedPathOfBookmarkData(record.bookmarkData);
    return resolved.isEmpty() ? record.path : resolved;
}

void TLMRecentDocuments::refreshRecentDocuments()
{
    // Stopping comes before the clear, while the records can still be reached.
    stopWatching();
    records.clear();
    Q_EMIT recentDocumentsDidChange();

    // Without a stored list there is nothing to import: the desktop keeps no list of this
    // program's documents.
    const QVariantList stored = QVUserDefaults::objectForKey(userDefaultsKey).toList();
    for (const QVariant &value : stored) {
        // The test runs before a record is added: with a maximum of 10, reading stops once 11 are
        // in. Skipped entries do not count.
        if (count() > maximumRecentDocumentCount)
            break;
        if (value.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap dictionary = value.toMap();
        const QVariant bookmark = dictionary.value(bookmarkDataKey);
        // The type is tested because toByteArray would also convert a string.
        if (bookmark.typeId() != QMetaType::QByteArray)
            continue;
        const QString bookmarkPath = pathOfBookmarkData(bookmark.toByteArray());
        if (bookmarkPath.isEmpty())
            continue;
        auto record = std::make_shared<TLMRecentDocumentRecord>();
        record->bookmarkData = bookmark.toByteArray();
        const QVariant path = dictionary.value(pathKey);
        // The stored path matters when the document is gone: it is then what the row shows.
        record->path = path.typeId() == QMetaType::QString ? path.toString() : bookmarkPath;
        bool isNumber = false;
        const double lastOpened = dictionary.value(lastOpenedKey).toDouble(&isNumber);
        // Text such as "nan" converts to a double but is not finite. Like a missing value, it
        // leaves the record without a date.
        if (isNumber && std::isfinite(lastOpened))
            record->lastOpened = lastOpened;
        records.push_back(record);
        const QString resolved = resolvedPathOfBookmarkData(record->bookmarkData);
        if (resolved.isEmpty())
            continue; // kept with its stored path, unwatched
        record->path = resolved;
        startWatching(record, QUrl::fromLocalFile(resolved));
    }
    // Writing back drops the skipped entries, and those past the limit, from the user defaults.
    storeRecentDocuments();
}

bool TLMRecentDocuments::addRecentDocumentURL(const QUrl &url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const QByteArray bookmark = bookmarkDataForPath(path);
    if (bookmark.isEmpty())
        return false;
    auto record = std::make_shared<TLMRecentDocumentRecord>();
    record->bookmarkData = bookmark;
    // Taken from the bookmark, so that both hold the same tidied path.
    record->path = QString::fromUtf8(bookmark);
    record->lastOpened = QVTimeIntervalSinceReferenceDate();
    startWatching(record, QUrl::fromLocalFile(record->path));
    // The new record has to be in front before the duplicates go, since the first of each file is
    // the one kept, here with its new date.
    records.insert(records.begin(), record);
    dedupeRecentDocuments();
    Q_EMIT recentDocumentsDidChange();
    storeRecentDocuments();
    return true;
}

// Compares each record with all later ones and removes the later match, so A, B, A becomes A, B.
// The order of the rest does not change.
void TLMRecentDocuments::dedupeRecentDocuments()
{
    for (size_t i = 0; i < records.size(); ++i) {
        const QString path = currentPathOf(*records[i]);
        for (size_t j = i + 1; j < records.size();) {
            const QString other = currentPathOf(*records[j]);
            // Two records of a file that is gone still name one document when their paths agree.
            if (QVPathsReferToSameFile(path, other) || QDir::cleanPath(path) == QDir::cleanPath(other)) {
                stopWatching(*records[j]);
                // The next record slides into position j, so j does not advance after a removal.
                records.erase(records.begin() + std::ptrdiff_t(j));
            } else {
                ++j;
            }
        }
    }
}

void TLMRecentDocuments::storeRecentDocuments() const
{
    QVariantList list;
    for (const auto &record : records) {
        const std::lock_guard<std::mutex> locked(record->lock);
        if (record->bookmarkData.isEmpty())
            continue;
        QVariantMap dictionary{{bookmarkDataKey, record->bookmarkData}};
        if (!record->path.isEmpty())
            dictionary.insert(pathKey, record->path);
        // A missing date is left out, not written as zero, so that it is read back as missing.
        if (record->lastOpened)
            dictionary.insert(lastOpenedKey, *record->lastOpened);
        list.append(dictionary);
    }
    QVUserDefaults::setObject(userDefaultsKey, list);
}

TLMRecentDocuments::Row TLMRecentDocuments::rowAt(int row) const
{
    // A row out of range gives an empty Row, so the caller need not check first.
    if (row < 0 || row >= count())
        return {};
    const TLMRecentDocumentRecord &record = *records[size_t(row)];
    // The values are copied under the lock, so the caller keeps no reference into a record that a
    // move may rewrite.
    const std::lock_guard<std::mutex> locked(record.lock);
    Row answer{record.path, record.lastOpened, {}};
    if (record.presenter)
        answer.presentedURL = record.presenter->presentedItemURL();
    return answer;
}

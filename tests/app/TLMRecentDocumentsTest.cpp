// The recent documents: the order of adding with one record per file, the rows' three lines, what
// is stored and what is read back (bounded, and never trusting a record that names no absolute
// path), and a document that moves while it is listed; new region settings redraw the rows.

#include "app/TLMRecentDocuments.h"
#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMRecentDocumentsModel.h"
#include "app/ZARNController.h"
#include "platform/QVUserDefaults.h"
#include "support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Runs the recent documents against the real user defaults and real files in a temporary folder.
// Data is checked in both directions: tests put raw lists under the defaults key and load them
// with refreshRecentDocuments(), or add files and read back what was stored through storedList().
// The three lines of a row come from a free function of path and date, so they are also tested
// without any list. The bound is the document controller's own constant, so the expected sizes
// follow it.
constexpr int maximum = TLMDocumentController::maximumRecentDocumentCount;

// An invalid variant leaves its key out, while a valid one of the wrong type is stored as it is.
// So a test can tell a missing path from QVariant(42) under the path key. The bookmark key is
// written even when the bytes are empty.
QVariantMap storedRecord(const QByteArray &bookmark, const QVariant &path = {},
                         const QVariant &lastOpened = {})
{
    QVariantMap record{{TLMRecentDocuments::bookmarkDataKey, bookmark}};
    if (path.isValid())
        record.insert(TLMRecentDocuments::pathKey, path);
    if (lastOpened.isValid())
        record.insert(TLMRecentDocuments::lastOpenedKey, lastOpened);
    return record;
}

// Goes through rowAt() in row order, so one comparison checks the order and the number of rows
// together.
QStringList pathsOf(const TLMRecentDocuments &documents)
{
    QStringList paths;
    for (int row = 0; row < documents.count(); ++row)
        paths << documents.rowAt(row).path;
    return paths;
}

// toList() gives an empty list when the key is missing or holds something else, so callers check
// the size before they index.
QVariantList storedList()
{
    return QVUserDefaults::objectForKey(TLMRecentDocuments::userDefaultsKey).toList();
}

// The defaults key is shared by the whole process, so it is cleared on both sides of a test:
// before, against leftovers of an earlier run, and after, for the tests that follow.
struct RecentDocumentsTest : ::testing::Test
{
    void SetUp() override { QVUserDefaults::removeObject(TLMRecentDocuments::userDefaultsKey); }
    void TearDown() override { QVUserDefaults::removeObject(TLMRecentDocuments::userDefaultsKey); }
    QTemporaryDir folder;
};

TEST_F(RecentDocumentsTest, AddingMovesADocumentToTheFrontAndKeepsOneRecordOfIt)
{
    const QString a = makePackage(folder, "A");
    const QString b = makePackage(folder, "B");
    const QDateTime today(QDate(2026, 3, 5), QTime(12, 0), QTimeZone("America/New_York"));
    // Made before the first document is added, so the additions are dated noon on 5 March 2026,
    // which the row shows as 3/5/26.
    TestClock clock(today);
    TLMRecentDocuments documents(maximum);
    documents.refreshRecentDocuments();
    EXPECT_EQ(documents.count(), 0) << "no stored list: nothing to import";

    // The list goes from A to B, A and then to A, B: the third call moves the existing record and
    // adds none.
    for (const QString &path : {a, b, a})
        ASSERT_TRUE(documents.addRecentDocumentURL(QUrl::fromLocalFile(path)));
    EXPECT_EQ(pathsOf(documents), QStringList({a, b}));
    const TLMRecentDocuments::Row first = documents.rowAt(0);
    const TLMRecentDocumentLines lines = TLMRecentDocumentLinesFor(first.path, first.lastOpened);
    EXPECT_EQ(lines.name, "A");
    EXPECT_EQ(lines.lastOpened, "Last Opened:  3/5/26");
    EXPECT_EQ(first.presentedURL, QUrl::fromLocalFile(a)) << "watched";

    // The same file by another path is the same document.
    const QString link = folder.filePath("link");
    ASSERT_TRUE(QFile::link(folder.path(), link));
    // Reaches B through a link to its folder. B moves to the front and A drops to row 1, while the
    // count stays at 2.
    ASSERT_TRUE(documents.addRecentDocumentURL(QUrl::fromLocalFile(QDir(link).filePath("B.tlaccounts"))));
    EXPECT_EQ(documents.count(), 2);
    EXPECT_EQ(documents.rowAt(1).path, a);

    // A remote address and a relative path are both refused with false, and the list keeps its two
    // rows.
    EXPECT_FALSE(documents.addRecentDocumentURL(QUrl("https://example.com/A.tlaccounts")));
    EXPECT_FALSE(documents.addRecentDocumentURL(QUrl::fromLocalFile("relative.tlaccounts")));
    EXPECT_EQ(documents.count(), 2);
}

TEST(TLMRecentDocumentLines, ShowNameFolderAndDate)
{
    const QString home = QDir::homePath();
    const struct
    {
        const char *name;
        QString path;
        std::optional<double> lastOpened;
        TLMRecentDocumentLines expected;
    } cases[] = {
        {"home folder as a tilde, no date",
         home + "/Finances/A.tlaccounts",
         std::nullopt,
         {"A.tlaccounts", "~/Finances", "Last Opened:  --"}},
        {"another volume",
         "/Volumes/Backup/Old/B.tlaccounts",
         std::nullopt,
         {"B.tlaccounts", "Backup/Old", "Last Opened:  --"}},
        // 4 March 2026 00:00 UTC, the evening before in New York.
        {"dated", "/srv/C.tlaccounts", 794275200.0, {"C.tlaccounts", "/srv", "Last Opened:  3/3/26"}},
    };
    // Nothing is created at these paths, and their names keep the suffix, while the package made
    // on disk in the test above shows as "A". A folder under /Volumes loses that first part:
    // /Volumes/Backup/Old shows as Backup/Old. The date counts seconds from the start of 2001 in
    // UTC: 9193 days of 86400 seconds give 794275200, which is 4 March 2026.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const TLMRecentDocumentLines lines = TLMRecentDocumentLinesFor(row.path, row.lastOpened);
        EXPECT_EQ(lines.name, row.expected.name);
        EXPECT_EQ(lines.folder, row.expected.folder);
        EXPECT_EQ(lines.lastOpened, row.expected.lastOpened);
    }
}

TEST_F(RecentDocumentsTest, StoresOnlyRecordsWithBookmarksAndReadsBackABoundedList)
{
    QVariantList stored;
    QStringList paths;
    // Stores more than the list may keep. The dates rise by one second, so a row can be recognised
    // by its date: row 3 must hold 700000003.
    for (int i = 0; i < maximum + 4; ++i) {
        paths << folder.filePath(QStringLiteral("D%1.tlaccounts").arg(i));
        stored << storedRecord(paths.last().toUtf8(), paths.last(), 700000000.0 + i);
    }
    QVUserDefaults::setObject(TLMRecentDocuments::userDefaultsKey, stored);
    TLMRecentDocuments documents(maximum);
    documents.refreshRecentDocuments();
    // The bound on reading is one more than maximum. Of the maximum + 4 records the first maximum
    // + 1 stay, in their stored order, and the last three are dropped.
    EXPECT_EQ(pathsOf(documents), paths.mid(0, maximum + 1));
    EXPECT_EQ(documents.rowAt(3).lastOpened, 700000003.0);
    EXPECT_TRUE(documents.rowAt(0).presentedURL.isEmpty()) << "a missing document is not watched";

    // Loading also writes the shortened list back, and a record that was kept comes back
    // unchanged.
    const QVariantList written = storedList();
    ASSERT_EQ(written.size(), maximum + 1);
    EXPECT_EQ(written[0].toMap(), stored[0].toMap());
}

TEST_F(RecentDocumentsTest, StoredRecordsThatNameNoAbsolutePathAreSkipped)
{
    const QString kept = makePackage(folder, "Kept");
    // In turn: no map at all, no bookmark, an empty bookmark, a bookmark that is text and not
    // bytes, a relative path, a path with a null byte, and bytes that are not UTF-8. Several carry
    // a usable path beside the bookmark, which must not rescue them. The null byte needs the
    // explicit length 8, or the array would end before it. Only the last record is kept.
    const QVariantList stored{
        QStringLiteral("not a dictionary"),
        QVariantMap{{TLMRecentDocuments::pathKey, kept}},
        storedRecord(QByteArray(), kept),
        QVariantMap{{TLMRecentDocuments::bookmarkDataKey, kept}},
        storedRecord("Kept.tlaccounts", kept),
        storedRecord(QByteArray("/tmp/a\0b", 8), kept),
        storedRecord("\xff\xfe/not/utf8"),
        storedRecord(kept.toUtf8(), QVariant(42), QStringLiteral("yesterday")),
    };
    QVUserDefaults::setObject(TLMRecentDocuments::userDefaultsKey, stored);
    TLMRecentDocuments documents(maximum);
    documents.refreshRecentDocuments();
    ASSERT_EQ(documents.count(), 1);
    EXPECT_EQ(documents.rowAt(0).path, kept) << "the bookmark's path, not a stored path that is no text";
    EXPECT_FALSE(documents.rowAt(0).lastOpened) << "a date that is no number is none";
    // The stored list is cleaned as well: the number under the path key gives way to the
    // bookmark's path, and the unusable date disappears.
    EXPECT_EQ(storedList(), QVariantList({storedRecord(kept.toUtf8(), kept)}));

    for (const QVariant &notAList : {QVariant(QStringLiteral("x")), QVariant(QVariantMap{{"a", 1}})}) {
        QVUserDefaults::setObject(TLMRecentDocuments::userDefaultsKey, notAList);
        documents.refreshRecentDocuments();
        // The first pass starts with the row loaded above, so a stored value that is no list must
        // empty the documents and not leave the old rows standing.
        EXPECT_EQ(documents.count(), 0);
    }
}

TEST_F(RecentDocumentsTest, AMovedDocumentShowsAtItsNewPlace)
{
    const QString a = makePackage(folder, "A");
    TLMRecentDocuments documents(maximum);
    TLMRecentDocumentsModel model(documents);
    ASSERT_TRUE(documents.addRecentDocumentURL(QUrl::fromLocalFile(a)));
    // Attached after the document was added, so resets caused by adding it are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const QString moved = folder.filePath("Renamed.tlaccounts");
    ASSERT_TRUE(QDir().rename(a, moved));
    // The rename happens behind the list's back and is noticed through the event loop, so the test
    // waits for up to five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(documents.rowAt(0).path, moved, 5000);
    QTRY_VERIFY(reset.count() > 0);
    EXPECT_EQ(model.data(model.index(0, 0), TLMRecentDocumentsModel::nameRole).toString(), "Renamed");
    EXPECT_EQ(storedList().value(0).toMap().value(TLMRecentDocuments::bookmarkDataKey).toByteArray(),
              moved.toUtf8())
        << "the next start finds it there";

    // The move may have caused more than one reset, so the next check counts from here. It runs no
    // event loop, so the reset must happen while the notification is being posted.
    const int resets = reset.count();
    QVNotificationCenter::defaultCenter().postNotification(TLMLanguageAndRegionSettingsDidChangeNotification,
                                                           nullptr);
    EXPECT_EQ(reset.count(), resets + 1) << "new region settings redraw the dates";
}

} // namespace

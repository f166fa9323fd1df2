// The document framework's own state: names, window controllers, change counting, file dates and
// the status that the framework does not show.

#include "platform/QVDocument.h"
#include "platform/QVDocumentWindowController.h"
#include "platform/QVFileModificationDate.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Checks a document through its public calls, each test on a fresh one, so no state passes between
// tests. The controller defined here reports its own destruction through a flag that the test
// owns, which lets the ownership test follow a controller out of the document and back in. The
// last test gives a real file a known time and compares what the date function and the document
// make of it.
class TitledController : public QVDocumentWindowController
{
public:
    explicit TitledController(bool *destroyed) : m_destroyed(destroyed) {}
    ~TitledController() override { *m_destroyed = true; }
    QString windowTitle() const override { return QStringLiteral("Window"); }

private:
    // Written in the destructor, so the flag must outlive the controller: the ownership test
    // declares it outside the block that holds the document.
    bool *m_destroyed;
};

TEST(QVDocument, DisplayNameComesFromTheFileUnlessSet)
{
    QVDocument document;
    EXPECT_EQ(document.displayName(), QStringLiteral("Untitled"));
    // The trailing slash does not leave the name empty, and only the last extension is dropped:
    // Family.2025.tlaccounts/ gives Family.2025, not Family.
    document.setFileURL(QUrl::fromLocalFile(QStringLiteral("/data/Family.2025.tlaccounts/")));
    EXPECT_EQ(document.displayName(), QStringLiteral("Family.2025"));
    document.setDisplayName(QStringLiteral("Chosen"));
    EXPECT_EQ(document.displayName(), QStringLiteral("Chosen"));
    // A null string takes the chosen name back, and the file names the document again.
    document.setDisplayName(QString());
    EXPECT_EQ(document.displayName(), QStringLiteral("Family.2025"));
}

TEST(QVDocument, OwnsItsWindowControllersUntilRemoved)
{
    bool destroyed = false;
    {
        QVDocument document;
        auto owned = std::make_unique<TitledController>(&destroyed);
        // The move below empties owned, so the raw pointer is what the later calls identify the
        // controller by.
        QVDocumentWindowController *controller = owned.get();
        document.addWindowController(std::move(owned));
        EXPECT_EQ(controller->document(), &document);

        std::unique_ptr<QVDocumentWindowController> removed = document.removeWindowController(controller);
        EXPECT_EQ(removed.get(), controller);
        EXPECT_EQ(controller->document(), nullptr);
        EXPECT_TRUE(document.windowControllers().isEmpty());
        // A controller that the document no longer holds gives null. It is still alive here, owned
        // by removed.
        EXPECT_EQ(document.removeWindowController(controller), nullptr);

        document.addWindowController(std::move(removed));
        EXPECT_FALSE(destroyed);
    }
    // The document took the controller down with it; removed was emptied by the move and had
    // nothing left to destroy.
    EXPECT_TRUE(destroyed);
}

TEST(QVDocument, CountsChangesUntilCleared)
{
    QVDocument document;
    document.updateChangeCount(QVDocumentChangeType::changeDone);
    document.updateChangeCount(QVDocumentChangeType::changeDone);
    // Two changes less one undone leave one, so the document still counts as edited.
    document.updateChangeCount(QVDocumentChangeType::changeUndone);
    EXPECT_TRUE(document.isDocumentEdited());
    document.updateChangeCount(QVDocumentChangeType::changeCleared);
    EXPECT_FALSE(document.isDocumentEdited());
}

TEST(QVDocument, UserCancelledStatusIsNotShown)
{
    EXPECT_FALSE(QVDocument::shouldPresentStatus(QVDocumentStatus::userCancelled()));
    EXPECT_FALSE(QVDocument::shouldPresentStatus(QVDocumentStatus()));
    EXPECT_TRUE(QVDocument::shouldPresentStatus({QVDocumentErrorDomain, 260, QStringLiteral("No file.")}));
    EXPECT_EQ(QVDocumentStatus::userCancelled().code, 3072);
}

TEST(QVFileModificationDate, NanosecondsSinceTheReferenceDate)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file"));
    EXPECT_FALSE(QVFileModificationDateAtPath(path).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // 2001-01-02 00:00:00.25 UTC.
    const struct timespec times[2] = {{978393600, 250000000}, {978393600, 250000000}};
    // The system call counts from 1970, where 2001 begins at 978307200; 978393600 is 86400 seconds
    // later, and the quarter second makes 86400.25, which a double holds exactly.
    ASSERT_EQ(::utimensat(AT_FDCWD, qPrintable(path), times, 0), 0);
    EXPECT_EQ(QVFileModificationDateAtPath(path), std::optional<double>(86400.25));

    QVDocument document;
    document.setFileURL(QUrl::fromLocalFile(path));
    document.setFileModificationDate(86400.25);
    EXPECT_FALSE(document.fileHasChangedSinceLastRecorded());
    // A difference of a quarter second must count as a change, so the comparison may not round to
    // whole seconds.
    document.setFileModificationDate(86400.0);
    EXPECT_TRUE(document.fileHasChangedSinceLastRecorded());
}

} // namespace

// What the user had on the clipboard comes back whole after a command used it for a moment.

#include "widgets/application/QVNSPasteboardAdditions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

// Puts data on the clipboard, saves it, overwrites the clipboard and restores it, then compares
// what is there with what was there before. One test does this with text and a private format
// together, the other with nothing at all. Both use the clipboard of the running application, so
// they need a QGuiApplication.
TEST(QVNSPasteboardAdditions, RestoringPutsBackEveryFormatSaved)
{
    QClipboard &clipboard = *QGuiApplication::clipboard();
    const QString privateFormat = QStringLiteral("application/x-tallomir-test-rows");
    auto *copied = new QMimeData;
    copied->setText(QStringLiteral("Groceries 12.50"));
    // The literal macro keeps the zero byte inside the data, so a copy that stopped at it would
    // fail the comparison below.
    copied->setData(privateFormat, QByteArrayLiteral("\x01\x00rows"));
    // The clipboard takes ownership of copied, so the test neither deletes it nor uses it again.
    clipboard.setMimeData(copied);

    const auto saved = QVNSPasteboardAdditions::save(clipboard);
    clipboard.setText(QStringLiteral("something else"));
    QVNSPasteboardAdditions::restore(clipboard, saved);

    const QMimeData *restored = clipboard.mimeData();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->text(), QStringLiteral("Groceries 12.50"));
    EXPECT_EQ(restored->data(privateFormat), QByteArrayLiteral("\x01\x00rows"));
}

TEST(QVNSPasteboardAdditions, AnEmptyClipboardStaysEmpty)
{
    QClipboard &clipboard = *QGuiApplication::clipboard();
    clipboard.clear();
    const auto saved = QVNSPasteboardAdditions::save(clipboard);
    EXPECT_TRUE(saved.isEmpty());
    clipboard.setText(QStringLiteral("used for a moment"));
    QVNSPasteboardAdditions::restore(clipboard, saved);
    const QMimeData *restored = clipboard.mimeData();
    // Qt may report an empty clipboard as a null pointer or as data without formats, and both
    // count as empty.
    EXPECT_TRUE(!restored || restored->formats().isEmpty());
}

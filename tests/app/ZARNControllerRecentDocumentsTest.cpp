// The recent documents in the running program: a loaded document goes to the front of the launch
// window's list, a row opens through the program's open path, and a row whose document is gone says
// so and brings the launch window back.

#include "app/AppTestPackages.h"
#include "app/TLMDocumentController.h"
#include "app/TLMDocumentWindows.h"
#include "app/TLMLaunchWindow.h"
#include "app/TLMRecentDocuments.h"
#include "app/ZARNController.h"
#include "model/preferences/TLMPreferences.h"
#include "platform/QVUserDefaults.h"
#include "store/document/TLMAccountsDocument.h"
#include "support/TestPrompter.h"
#include "widgets/tables/ZARNTableView.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TLMDocumentController &recentDocumentsController()
{
    return TLMDocumentController::sharedDocumentController();
}

QStringList listedPaths(const ZARNController &controller)
{
    QStringList paths;
    for (int row = 0; row < controller.recentDocuments().count(); ++row)
        paths << controller.recentDocuments().rowAt(row).path;
    return paths;
}

TEST(ZARNControllerRecentDocuments, RowsOpenThroughTheOpenPath)
{
    QVUserDefaults::removeObject(TLMRecentDocuments::userDefaultsKey);
    TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
    TLMPreferences::sharedPreferences()->setQuitWhenDocumentIsClosed(false);
    QTemporaryDir folder;
    const QString a = makePackage(folder, "A");
    const QString b = makePackage(folder, "B");
    const QString gone = makePackage(folder, "Gone");
    TestPrompter prompter;
    {
        ZARNController controller;
        ASSERT_TRUE(controller.installDocumentController({QStringLiteral("tallomir")}));
        TLMLaunchWindow *window = TLMDocumentWindows::install(controller);
        for (const QString &path : {gone, b, a})
            ASSERT_TRUE(controller.addRecentDocumentURL(QUrl::fromLocalFile(path)));
        ASSERT_TRUE(QDir(gone).removeRecursively());
        ZARNTableView *table = window->recentDocumentsTable();

        // Down and Return: the second row, B, opens and goes to the front once loaded.
        window->launchWindow_Open();
        QTest::keyClick(table, Qt::Key_Down);
        QTest::keyClick(table, Qt::Key_Return);
        ASSERT_EQ(recentDocumentsController().documents().size(), 1);
        EXPECT_EQ(recentDocumentsController().frontDocument()->fileURL(), QUrl::fromLocalFile(b));
        EXPECT_FALSE(window->isVisible());
        QTRY_COMPARE(listedPaths(controller), QStringList({b, a, gone}));

        // Closing its window brings the launch window back, which brings the badge up to date.
        int badgeUpdates = 0;
        controller.hooks().pendingScheduledEntryCounts = [&badgeUpdates] {
            ++badgeUpdates;
            return QList<int>();
        };
        ASSERT_TRUE(recentDocumentsController().closeOpenDocument());
        QTRY_VERIFY(window->isVisible());
        EXPECT_EQ(badgeUpdates, 1);

        // The last row's document is gone.
        table->selectRow(2);
        QTest::keyClick(table, Qt::Key_Return);
        ASSERT_EQ(prompter.asked.size(), 1);
        EXPECT_EQ(prompter.asked[0].statement,
                  "The document \"Gone\" can't be opened because it can't be found.");
        EXPECT_TRUE(recentDocumentsController().documents().isEmpty());
        EXPECT_TRUE(window->isVisible()) << "the launch window comes back";
        EXPECT_EQ(badgeUpdates, 2);
        EXPECT_TRUE(controller.applicationShouldTerminate());
    }
    TLMPreferences::sharedPreferences()->initWithDictionary(QVariantMap());
    QVUserDefaults::removeObject(TLMRecentDocuments::userDefaultsKey);
}

} // namespace

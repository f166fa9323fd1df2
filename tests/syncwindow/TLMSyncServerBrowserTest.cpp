// The Sync window over a discovery folder the tests write: its rows and their status texts, the
// order and the kept selection, choosing a peer with and without the passcode sheet, a peer that
// goes away under its sheet, an incoming connection, and the device pictures fetched over the
// window's own icon service.

#include "syncwindow/TLMSyncServerBrowser.h"
#include "syncwindow/TLMSyncPasscodeSheet.h"

#include "sync/QVServer.h"
#include "sync/TLMSyncPairSecrets.h"
#include "sync/TLMSyncServer.h"

#include "platform/QVFolderServiceDiscovery.h"
#include "platform/QVNotificationCenter.h"
#include "support/TestEventLoop.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Must agree with the 28 stored in the general table by SetUp and with the default that
// publishPeer announces. A default peer then counts as compatible, and one announcing 27 as older.
constexpr int dataVersion = 28;

class SyncWindowTest : public ::testing::Test
{
protected:
    // The folder discovery becomes the shared one before the server and the window are built, so
    // whatever they publish or look up through the shared instance stays in this test's temporary
    // folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        discovery = std::make_unique<QVFolderServiceDiscovery>(folder.path());
        QVServiceDiscovery::setShared(discovery.get());
        ASSERT_EQ(sqlite3_open(":memory:", &database), SQLITE_OK);
        // DOC-ROW-ONLY gets a sync date but a NULL pairSecret, which gives a peer that has synced
        // before and still needs the passcode sheet.
        ASSERT_EQ(
            sqlite3_exec(
                database,
                "CREATE TABLE synceddocuments (documentID BLOB, syncedDate integer, pairSecret BLOB);"
                "CREATE TABLE general (dataVersion integer);"
                "INSERT INTO general VALUES (28);"
                "INSERT INTO synceddocuments (documentID, syncedDate) VALUES ('DOC-ROW-ONLY', 20261101);",
                nullptr, nullptr, nullptr),
            SQLITE_OK);
        // This has to come before the UPDATE below, which only fills in the date of a row that
        // already exists.
        ASSERT_TRUE(TLMSyncSetPairSecretForDocument(database, "DOC-PAIRED", QByteArray(32, 'k')));
        ASSERT_EQ(
            sqlite3_exec(database,
                         "UPDATE synceddocuments SET syncedDate = 20261203 WHERE documentID = 'DOC-PAIRED'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        syncServer = std::make_unique<TLMSyncServer>(transport);
        syncServer->setPublishedName(QStringLiteral("Self"));
        syncServer->setDataVersion(dataVersion);
        browser = std::make_unique<TLMSyncServerBrowser>(*syncServer);
        // Alerts are collected instead of shown, so no message box waits for a click during a
        // test. Only the statement is kept; the second string is dropped.
        browser->setAlertPresenter(
            [this](const QString &statement, const QString &) { alerts << statement; });
        ASSERT_TRUE(browser->setDatabase(database));
        syncServer->run();
        browser->setPasscode(syncServer->passcode());
    }

    // Takes things down in reverse order of use: the window holds a reference to the server, so it
    // goes first, and the database is closed only after both are gone. The shared pointer is
    // cleared while the discovery object still exists, since members are destroyed after this
    // returns.
    void TearDown() override
    {
        // Some tests, such as the listing one, finish with the run still open.
        if (browser->isBrowsing())
            browser->endBrowsing();
        browser.reset();
        syncServer->stop();
        syncServer.reset();
        sqlite3_close(database);
        QVServiceDiscovery::setShared(nullptr);
    }

    QVServiceDiscovery::Handle publishPeer(const QString &name, const QByteArray &documentID,
                                           const QByteArray &peerDataVersion = "28")
    {
        QMap<QString, QByteArray> txt{{QStringLiteral("dataVersion"), peerDataVersion},
                                      {QStringLiteral("syncVersion"), "2"},
                                      {QStringLiteral("appName"), "Tallomir"}};
        if (!documentID.isEmpty())
            txt.insert(QStringLiteral("documentID"), documentID);
        // The counter gives each peer of a test its own port: the first gets 40001, the second
        // 40002.
        const QVServiceDiscovery::Handle handle = discovery->publish(
            {name, QString::fromLatin1(TLMSyncServiceType), 40000 + int(++published), txt});
        discovery->rescan();
        return handle;
    }

    QTableWidget *table() const
    {
        return browser->window()->findChild<QTableWidget *>(QStringLiteral("tableView"));
    }
    QPushButton *syncButton() const
    {
        return browser->window()->findChild<QPushButton *>(QStringLiteral("syncButton"));
    }

    // Keeps the event loop running while it polls, so that discovery results can reach the table.
    // The count has to match exactly; more rows than asked for do not satisfy it.
    bool waitForRows(int count)
    {
        return TestSpinEventLoop(5000, [&] { return table()->rowCount() == count; });
    }

    // Column 2 holds the machine's name and its status text, joined by a newline. Columns 0 and 1
    // carry the status image and the device picture.
    QStringList deviceTexts() const
    {
        QStringList texts;
        for (int row = 0; row < table()->rowCount(); ++row)
            texts << table()->item(row, 2)->text();
        return texts;
    }

    // Matches the name together with the newline after it, so "Desk 1" would not pick the row of
    // "Desk 10". When no row matches, the selection stays as it was.
    void selectPeer(const QString &name)
    {
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->item(row, 2)->text().startsWith(name + QLatin1Char('\n')))
                table()->selectRow(row);
        }
    }

    // Whether this machine's sync service is in the folder.
    bool ownServicePublished() const
    {
        // Reads the files themselves, because the window's list leaves this machine out and so
        // cannot tell whether it is published.
        for (const QFileInfo &file : QDir(folder.path()).entryInfoList(QDir::Files)) {
            QFile reading(file.filePath());
            if (!reading.open(QIODevice::ReadOnly))
                continue;
            const auto service = QVFolderServiceDiscovery::serviceFromFileData(reading.readAll());
            // The type is compared as well as the name, since a browsing run also puts an icon
            // service into the same folder.
            if (service && service->name == QStringLiteral("Self") &&
                service->type == QString::fromLatin1(TLMSyncServiceType))
                return true;
        }
        return false;
    }

    // Members are destroyed from the bottom up, so the folder outlives the discovery that works in
    // it and the transport outlives the server built on it.
    QTemporaryDir folder;
    std::unique_ptr<QVFolderServiceDiscovery> discovery;
    sqlite3 *database = nullptr;
    QVServer transport;
    std::unique_ptr<TLMSyncServer> syncServer;
    std::unique_ptr<TLMSyncServerBrowser> browser;
    QStringList alerts;
    quint64 published = 0;
};

TEST_F(SyncWindowTest, listsOtherMachinesSortedWithTheirStatusAndNeverItself)
{
    // Unlike browse(), this returns with the run still open, which lets the test go on publishing
    // peers and using the table.
    browser->beginBrowsing();
    publishPeer(QStringLiteral("Desk 10"), "DOC-NEW");
    publishPeer(QStringLiteral("Desk 9"), "DOC-NEW", "27");
    publishPeer(QStringLiteral("Attic"), "DOC-ROW-ONLY");
    ASSERT_TRUE(waitForRows(3));
    // The machine's own service is in the folder, and found, but never listed.
    EXPECT_TRUE(ownServicePublished());
    // The peers were published as Desk 10, Desk 9, Attic. The expected order compares numbers by
    // value; a plain string comparison would put "Desk 10" before "Desk 9", because '1' sorts
    // before '9'.
    const QStringList texts = deviceTexts();
    ASSERT_EQ(texts.size(), 3);
    // Only the start is compared, which leaves the written form of the date open.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Attic\nLast synced on "))) << texts[0].toStdString();
    // This peer has never synced either, but its version 27 is below 28 and the version message
    // takes the place of the sync status.
    EXPECT_EQ(texts[1],
              QStringLiteral("Desk 9\nDesk 9 has an older version of Tallomir installed.  Update both "
                             "devices to the latest version before syncing."));
    EXPECT_EQ(texts[2], QStringLiteral("Desk 10\nNever synced."));
    EXPECT_EQ(table()->item(0, 0)->data(Qt::DecorationRole).value<QImage>(),
              TLMSyncServerBrowser::syncPossibleStatusImage());
    EXPECT_EQ(table()->item(1, 0)->data(Qt::DecorationRole).value<QImage>(),
              TLMSyncServerBrowser::syncNotPossibleStatusImage());
    // Without this, the two image checks above would also pass if both statuses shared one
    // picture.
    EXPECT_NE(TLMSyncServerBrowser::syncPossibleStatusImage(),
              TLMSyncServerBrowser::syncNotPossibleStatusImage());

    // The Sync button follows the selected row's syncability.
    EXPECT_FALSE(syncButton()->isEnabled());
    selectPeer(QStringLiteral("Desk 9"));
    EXPECT_FALSE(syncButton()->isEnabled());
    selectPeer(QStringLiteral("Desk 10"));
    EXPECT_TRUE(syncButton()->isEnabled());

    // A new row sorted in before the selected one keeps the selection on the same machine.
    publishPeer(QStringLiteral("Bench"), "DOC-NEW");
    // The order is now Attic, Bench, Desk 9, Desk 10, so the selected machine has moved from row 2
    // to row 3. A selection kept by row number would have landed on Desk 9.
    ASSERT_TRUE(waitForRows(4));
    ASSERT_NE(browser->selectedService(), nullptr);
    EXPECT_EQ(browser->selectedService()->service.name, QStringLiteral("Desk 10"));
    EXPECT_TRUE(syncButton()->isEnabled());
}

TEST_F(SyncWindowTest, passcodeFieldShowsTheSyncsOwnFiveDigits)
{
    // No run has been started here, so the field already has its text from the setPasscode call in
    // SetUp.
    const QString shown = browser->window()->findChild<QLineEdit *>(QStringLiteral("passcodeField"))->text();
    EXPECT_TRUE(TLMSyncPasscodeSheet::isPasscode(shown)) << shown.toStdString();
    EXPECT_EQ(shown, syncServer->passcode());
}

TEST_F(SyncWindowTest, aPeerWithAPairSecretIsChosenWithoutTheSheet)
{
    browser->beginBrowsing();
    publishPeer(QStringLiteral("Paired"), "DOC-PAIRED");
    ASSERT_TRUE(waitForRows(1));
    table()->selectRow(0);
    // No timer is set up to answer a sheet, because the stored secret should let this click make
    // the choice directly.
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    EXPECT_FALSE(browser->passcodeSheet()->isVisible());
    const std::optional<TLMSyncBrowseResult> result = browser->endBrowsing();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, k_TLMSyncServerBrowser_SendingConnectionRequest);
    EXPECT_EQ(result->name, QStringLiteral("Paired"));
    EXPECT_EQ(result->documentID, QStringLiteral("DOC-PAIRED"));
    EXPECT_FALSE(result->addresses.isEmpty());
    EXPECT_TRUE(result->typedPasscode.isEmpty());
    // Choosing withdrew this machine's service.
    EXPECT_FALSE(ownServicePublished());
}

TEST_F(SyncWindowTest, theSheetAsksForFiveDigitsWhenThePairHasNoSecret)
{
    struct Case
    {
        const char *name;
        QByteArray documentID;
    };
    // The two ways of lacking a secret: DOC-NEW has no row in the table at all, while DOC-ROW-ONLY
    // has one whose pairSecret is NULL.
    const Case cases[] = {{"never synced", "DOC-NEW"}, {"listed without a secret", "DOC-ROW-ONLY"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        browser->beginBrowsing();
        const auto handle = publishPeer(QStringLiteral("Desk"), c.documentID);
        ASSERT_TRUE(waitForRows(1));
        table()->selectRow(0);
        QStringList enabledAfter;
        // Queued before the click because the click does not return until the sheet is closed; the
        // timer fires inside the sheet's own event loop. The locals captured by reference are
        // still alive then.
        QTimer::singleShot(0, [&] {
            TLMSyncPasscodeSheet *sheet = browser->passcodeSheet();
            auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("confirmWindow_PasscodeField"));
            auto *button = sheet->findChild<QPushButton *>(QStringLiteral("confirmWindow_SyncButton"));
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_TRUE(field->text().isEmpty());
            // One entry is too short, one has five characters but includes a letter, and one is
            // valid, so enabledAfter ends up holding just "12345". setText bypasses any validator
            // on the field, so the letter really reaches the button's check.
            for (const char *typed : {"1234", "12a45", "12345"}) {
                field->setText(QString::fromLatin1(typed));
                if (button->isEnabled())
                    enabledAfter << field->text();
            }
            button->click();
        });
        QTest::mouseClick(syncButton(), Qt::LeftButton);
        EXPECT_EQ(enabledAfter, QStringList{QStringLiteral("12345")});
        const std::optional<TLMSyncBrowseResult> result = browser->endBrowsing();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->typedPasscode, QStringLiteral("12345"));
        // Removes this round's peer so that the next round's wait for one row counts only its own
        // "Desk".
        discovery->withdraw(handle);
        discovery->rescan();
    }
}

TEST_F(SyncWindowTest, cancellingTheSheetKeepsTheWindowAndPublishesAgain)
{
    browser->beginBrowsing();
    publishPeer(QStringLiteral("Desk"), "DOC-NEW");
    ASSERT_TRUE(waitForRows(1));
    table()->selectRow(0);
    // Starts as true so that the check after the click fails if the timer never ran.
    bool publishedUnderSheet = true;
    QTimer::singleShot(0, [&] {
        publishedUnderSheet = ownServicePublished();
        browser->passcodeSheet()
            ->findChild<QPushButton *>(QStringLiteral("confirmWindow_CancelButton"))
            ->click();
    });
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    EXPECT_FALSE(publishedUnderSheet);
    EXPECT_TRUE(browser->isBrowsing());
    EXPECT_TRUE(ownServicePublished());
    // Compared with the server's passcode as it is now, so the field has to be current after the
    // service is published again.
    EXPECT_EQ(browser->window()->findChild<QLineEdit *>(QStringLiteral("passcodeField"))->text(),
              syncServer->passcode());
    EXPECT_FALSE(browser->endBrowsing());
}

TEST_F(SyncWindowTest, aPeerVanishingUnderItsSheetClosesItWithTheAlert)
{
    browser->beginBrowsing();
    const auto handle = publishPeer(QStringLiteral("Desk"), "DOC-NEW");
    ASSERT_TRUE(waitForRows(1));
    table()->selectRow(0);
    // Nothing presses a button in the sheet here. The click below returns only because the sheet
    // closes itself once the peer is gone.
    QTimer::singleShot(0, [&] {
        discovery->withdraw(handle);
        discovery->rescan();
    });
    QTest::mouseClick(syncButton(), Qt::LeftButton);
    EXPECT_FALSE(browser->passcodeSheet()->isVisible());
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Desk is no longer available to sync.")});
    EXPECT_EQ(table()->rowCount(), 0);
    EXPECT_FALSE(browser->endBrowsing());
}

TEST_F(SyncWindowTest, anIncomingConnectionEndsTheRunWithResultTwo)
{
    // browse() blocks until the run ends, so the notification is queued beforehand and delivered
    // from within its event loop.
    QTimer::singleShot(0, [&] {
        QVNotificationCenter::defaultCenter().postNotification(
            QString::fromLatin1(TLMSyncServerReceivingConnectionNotification), syncServer.get());
    });
    const std::optional<TLMSyncBrowseResult> result = browser->browse();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, k_TLMSyncServerBrowser_ReceivingConnectionRequest);
    EXPECT_FALSE(browser->window()->isVisible());
}

TEST_F(SyncWindowTest, rowsShowThePictureFetchedFromTheIconService)
{
    browser->beginBrowsing();
    publishPeer(QStringLiteral("Desk"), "DOC-NEW");
    ASSERT_TRUE(waitForRows(1));
    // Every service of the folder resolves to the loopback address, so the row takes the picture of
    // the window's own icon service.
    EXPECT_TRUE(TestSpinEventLoop(5000, [&] {
        // Rescans on every poll, so that services which enter the folder after the row was added
        // are still found. The image stays null until a picture has arrived.
        discovery->rescan();
        return !table()->item(0, 1)->data(Qt::DecorationRole).value<QImage>().isNull();
    }));
    browser->endBrowsing();
    // The icon service went with the run.
    for (const QFileInfo &file : QDir(folder.path()).entryInfoList(QDir::Files)) {
        QFile reading(file.filePath());
        ASSERT_TRUE(reading.open(QIODevice::ReadOnly));
        const auto service = QVFolderServiceDiscovery::serviceFromFileData(reading.readAll());
        // A file that does not parse as a service passes; only one with the icon service's type
        // fails.
        EXPECT_FALSE(service && service->type == QStringLiteral("_TallomirIcon._tcp."));
    }
}

} // namespace

// The sync as two document windows run it, in one process: two documents, two sync servers over
// loopback and a shared discovery folder, each window's side recorded. The progress windows' texts,
// a wait that times out, a cancel and an error on one side shown on the other, a wrong passcode,
// and that every ending gives the document back with saving allowed and nothing listening.

#include "syncwindow/TLMSyncFlowController.h"
#include "syncwindow/TLMSyncPasscodeSheet.h"
#include "syncwindow/TLMSyncProgressDisplay.h"
#include "syncwindow/TLMSyncServerBrowser.h"

#include "foundation/diagnostics/QVErrorController.h"
#include "platform/QVFolderServiceDiscovery.h"
#include "store/document/TLMAccountsDocument.h"
#include "sync/QVServer.h"
#include "sync/TLMSyncPairSecrets.h"
#include "sync/TLMSyncServer.h"
#include "widgets/windows/QVAlertButton.h"
#include "widgets/windows/ZARNProgressWindow.h"

#include "support/TestEventLoop.h"
#include "support/TestFileSteps.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>

namespace {

// The window's side of a sync, recorded.
struct RecordingHost : TLMSyncWindowHost
{
    explicit RecordingHost(TLMAccountsDocument *document) : document(document) {}
    TLMAccountsDocument *syncDocument() const override { return document; }
    bool syncSaveAccountPreferencesIfNecessary() override
    {
        events << QStringLiteral("preferences");
        return true;
    }
    void syncCloseDocument() override { events << QStringLiteral("close"); }
    void syncReopenDocument() override
    {
        events << QStringLiteral("reopen");
        // As the document window's reload does.
        QVErrorController::errorControllerForCurrentThread().removeAllErrors();
        // The reload waits while saving is held off: the flow must have let go by now.
        savingAllowedAtReopen = document->canSaveOrSync();
    }
    void syncMarkPeerToPeerSyncing(bool syncing) override
    {
        events << (syncing ? QStringLiteral("mark") : QStringLiteral("unmark"));
    }

    TLMAccountsDocument *document;
    // The order of the calls is what the tests compare: preferences, close, mark when a sync
    // begins, then reopen, unmark when the document is given back.
    QStringList events;
    bool savingAllowedAtReopen = false;
};

// One machine: its document, endpoint, sync server and flow.
struct Machine
{
    // Makes a package of its own in the shared folder, opens it and builds the flow on top. The
    // checks are EXPECT because an ASSERT returns from its function in a way that a constructor
    // does not allow, so a failure here is recorded and the machine is still built.
    Machine(const QString &name, QTemporaryDir &folder) : name(name)
    {
        const QString package = folder.filePath(name + QStringLiteral(".tlaccounts"));
        EXPECT_TRUE(TLMAccountsDocument::createAccountsPackageAtPath(package));
        document.setWorkingDatabasePath(folder.filePath(name + QStringLiteral(".working.db")));
        QVDocumentStatus status;
        EXPECT_TRUE(document.readFromURL(QUrl::fromLocalFile(package), QStringLiteral("Accounts"), &status));
        QDir().mkpath(folder.filePath(name + QStringLiteral("-received")));
        server.setTemporaryFolder(folder.filePath(name + QStringLiteral("-received")));
        // The server takes its time from now, which stands still until a test moves it. A wait can
        // then be made to time out at once, and does not do so because the machine running the
        // tests is slow.
        server.setClock([this] { return now; });
        // The flow owns the recorder; host is a plain pointer taken before the move, good for as
        // long as this flow exists.
        auto recording = std::make_unique<RecordingHost>(&document);
        host = recording.get();
        flow = std::make_unique<TLMSyncFlowController>(server, std::move(recording));
        flow->setPublishedName(name);
        // Statements are collected in place of a real alert, which would wait for somebody to
        // click it.
        flow->setAlertPresenter([this](const QString &statement) { alerts << statement; });
    }
    ~Machine()
    {
        // The flow goes first, since it refers to the server and owns the host that points to the
        // document. The server then stops before the database is closed, so that no exchange is
        // under way when the document lets go of its data.
        flow.reset();
        server.stop();
        std::ignore = document.closeDatabase();
    }

    QTableWidget *table() const
    {
        return flow->browser()->window()->findChild<QTableWidget *>(QStringLiteral("tableView"));
    }
    QString shownPasscode() const
    {
        return flow->browser()->window()->findChild<QLineEdit *>(QStringLiteral("passcodeField"))->text();
    }
    [[nodiscard]] bool lists(const QString &peer) const
    {
        // Polled while windows come and go, so a missing browser, or one that is not browsing,
        // counts as not listed yet; table() would dereference it.
        if (!flow->browser() || !flow->browser()->isBrowsing())
            return false;
        // Column 2 holds the name, a line break and further text. Matching the break as well keeps
        // a peer called Study from being found in a row for Study 2.
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->item(row, 2)->text().startsWith(peer + QLatin1Char('\n')))
                return true;
        return false;
    }
    // Picks the peer and answers its passcode sheet with `passcode`.
    void choose(const QString &peer, const QString &passcode)
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->item(row, 2)->text().startsWith(peer + QLatin1Char('\n')))
                table()->selectRow(row);
        TLMSyncPasscodeSheet *sheet = flow->browser()->passcodeSheet();
        // Queued before the click that brings up the sheet, so the answer is given on the next
        // turn of an event loop, even one that the sheet runs while the click is still being
        // handled.
        QTimer::singleShot(0, [sheet, passcode] {
            sheet->findChild<QLineEdit *>(QStringLiteral("confirmWindow_PasscodeField"))->setText(passcode);
            sheet->findChild<QPushButton *>(QStringLiteral("confirmWindow_SyncButton"))->click();
        });
        QTest::mouseClick(flow->browser()->window()->findChild<QPushButton *>(QStringLiteral("syncButton")),
                          Qt::LeftButton);
    }
    // Ended, and the document given back.
    [[nodiscard]] bool ended() const
    {
        // The phase alone is not enough: expectHandedBack() reads the last two events straight
        // after this turns true, so unmark, the last of them, must have been recorded.
        return flow->phase() == TLMSyncFlowController::Phase::ended &&
               host->events.contains(QStringLiteral("unmark"));
    }
    // Nothing of the sync is left: no socket, and the service withdrawn.
    [[nodiscard]] bool listensNoMore() const { return transport.sockets().isEmpty(); }

    QString name;
    TLMAccountsDocument document;
    QVServer transport;
    TLMSyncServer server{transport};
    qint64 now = 1000000;
    RecordingHost *host = nullptr;
    std::unique_ptr<TLMSyncFlowController> flow;
    QStringList alerts;
};

class SyncFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The machines find each other through this object, so it is made the shared one before
        // they are built. Its folder is new for each test, which keeps the services of other runs
        // out of the lists.
        discovery = std::make_unique<QVFolderServiceDiscovery>(folder.filePath(QStringLiteral("services")));
        QVServiceDiscovery::setShared(discovery.get());
        // Takes the place of the error window: the names go into one list for both machines, and
        // the errors are cleared as if the user had dismissed them.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            for (const auto &entry : errors.actualErrors())
                shownErrors << entry->name();
            errors.removeAllErrors();
        });
        study = std::make_unique<Machine>(QStringLiteral("Study"), folder);
        kitchen = std::make_unique<Machine>(QStringLiteral("Kitchen"), folder);
    }
    void TearDown() override
    {
        // The machines go while the shared discovery and the error handler are still in place,
        // since ending a flow may use both. The shared pointer has to be cleared because the
        // discovery is deleted with the fixture.
        study.reset();
        kitchen.reset();
        QVErrorController::setDisplayHandler(nullptr);
        QVServiceDiscovery::setShared(nullptr);
    }

    // Both run File › Sync and list each other; the study picks the kitchen with its passcode, and
    // both progress windows come up.
    void startSyncing(const std::function<void()> &beforeChoosing = {})
    {
        ASSERT_TRUE(study->flow->sync());
        ASSERT_TRUE(kitchen->flow->sync());
        // By now both sync() calls have returned, with the documents closed for the sync, and no
        // peer has been chosen yet, so a test can still change what a side will have to send.
        if (beforeChoosing)
            beforeChoosing();
        ASSERT_TRUE(TestSpinEventLoop(5000, [&] {
            // Each poll reads the folder again, so finding the peer does not depend on when the
            // file system reports a change.
            discovery->rescan();
            return study->lists(QStringLiteral("Kitchen")) && kitchen->lists(QStringLiteral("Study"));
        }));
        study->choose(QStringLiteral("Kitchen"), kitchen->flow->passcode());
        ASSERT_TRUE(TestSpinEventLoop(
            5000, [&] { return study->flow->progressWindow() && kitchen->flow->progressWindow(); }));
    }

    // The common ending of every path: the document back, saving allowed, nothing listening.
    void expectHandedBack(const Machine &machine)
    {
        SCOPED_TRACE(machine.name.toStdString());
        EXPECT_TRUE(machine.ended());
        // The document is reopened before the mark is taken off, and nothing may follow. Just the
        // last two events are compared, whatever came before them.
        EXPECT_EQ(machine.host->events.mid(machine.host->events.size() - 2),
                  (QStringList{QStringLiteral("reopen"), QStringLiteral("unmark")}));
        EXPECT_EQ(machine.host->events.count(QStringLiteral("reopen")), 1);
        EXPECT_TRUE(machine.host->savingAllowedAtReopen);
        EXPECT_TRUE(machine.document.canSaveOrSync());
        EXPECT_EQ(machine.flow->progressWindow(), nullptr);
        // Sockets may need the event loop to finish closing, so they are given up to two seconds
        // instead of being checked at once.
        EXPECT_TRUE(TestSpinEventLoop(2000, [&] { return machine.listensNoMore(); }));
    }

    // Declared first and so destroyed last: the packages, the working databases and the services
    // folder are inside it.
    QTemporaryDir folder;
    std::unique_ptr<QVFolderServiceDiscovery> discovery;
    std::unique_ptr<Machine> study, kitchen;
    QStringList shownErrors;
};

TEST(SyncStateDisplay, EachStateShowsItsTextsAndIndicator)
{
    using Indicator = TLMSyncStateDisplay::Indicator;
    const QString peer = QStringLiteral("Kitchen");
    const struct Case
    {
        const char *name;
        qint32 state;
        // A pair of empty braces gives a null title, which means that the window keeps the one it
        // has. A step of "" is empty but not null and clears the line, as in states 280 and 290.
        QString title, step;
        Indicator indicator;
    } cases[] = {
        {"request sent", 10, {}, "Requesting permission to sync", Indicator::unchanged},
        {"request processed", 30, {}, "Processing request to sync", Indicator::unchanged},
        {"permission awaited", 40, {}, "Waiting for permission to sync", Indicator::unchanged},
        {"permission sent", 50, {}, "Sending permission to sync", Indicator::unchanged},
        {"data request awaited", 150, "Syncing with \"Kitchen\"...", "Waiting for actual data request",
         Indicator::indeterminate},
        {"data requested", 160, "Syncing with \"Kitchen\"...", "Requesting actual data",
         Indicator::unchanged},
        {"data awaited", 180, {}, "Waiting for actual data", Indicator::unchanged},
        {"data prepared", 190, {}, "Preparing actual data", Indicator::unchanged},
        {"data sent", 200, {}, "Sending actual data", Indicator::determinate},
        {"data processed", 220, {}, "Processing actual data", Indicator::unchanged},
        {"final data awaited",
         230,
         {},
         "Waiting for final data - this may take a while",
         Indicator::indeterminate},
        {"final data prepared", 240, {}, "Preparing final data", Indicator::unchanged},
        {"final data sent", 250, {}, "Sending final data", Indicator::determinate},
        {"final data processed", 270, {}, "Processing final data", Indicator::indeterminate},
        {"success awaited", 280, {}, "", Indicator::indeterminate},
        {"success sent, no dots", 290, "Finishing sync with \"Kitchen\"", "", Indicator::unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto display = TLMSyncStateDisplayForState(c.state, peer);
        ASSERT_TRUE(display.has_value());
        EXPECT_EQ(display->title, c.title);
        EXPECT_EQ(display->step, c.step);
        // QString's comparison takes null and empty as equal, so the check of the step above would
        // accept a null where "" is expected; this one tells them apart.
        EXPECT_EQ(display->step.isNull(), false) << "every followed state sets its step";
        EXPECT_EQ(display->indicator, c.indicator);
    }
    for (const qint32 other : {-1, 0, 1, 5, 9, 60, 300})
        EXPECT_FALSE(TLMSyncStateDisplayForState(other, peer).has_value()) << other;
}

TEST(SyncStateDisplay, AWindowKeepsWhatAStateLeavesUnchanged)
{
    std::unique_ptr<ZARNProgressWindow> window(
        TLMSyncMakeProgressWindow(QStringLiteral("Starting sync with \"\"..."), nullptr));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(window->titleField()->text(), QStringLiteral("Starting sync with \"\"..."));
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so a maximum of
    // 0 is how these checks recognise the indeterminate state.
    EXPECT_EQ(window->progressIndicator()->maximum(), 0) << "turning";
    // State 200 has no title and a determinate indicator: the title from the start stays, the step
    // is set, and the bar begins at 0.
    TLMSyncApplyStateDisplay(*window, *TLMSyncStateDisplayForState(200, QStringLiteral("Desk")));
    EXPECT_EQ(window->titleField()->text(), QStringLiteral("Starting sync with \"\"..."));
    EXPECT_EQ(window->stepField()->text(), QStringLiteral("Sending actual data"));
    EXPECT_GT(window->progressIndicator()->maximum(), 0);
    EXPECT_EQ(window->progressIndicator()->value(), 0);
    TLMSyncShowProgress(*window, 0.5f);
    EXPECT_EQ(window->progressIndicator()->value(), window->progressIndicator()->maximum() / 2);
    // State 220 leaves the indicator unchanged, so the half reached under 200 must survive the
    // change of step.
    TLMSyncApplyStateDisplay(*window, *TLMSyncStateDisplayForState(220, QStringLiteral("Desk")));
    EXPECT_EQ(window->progressIndicator()->value(), window->progressIndicator()->maximum() / 2);
    TLMSyncApplyStateDisplay(*window, *TLMSyncStateDisplayForState(280, QStringLiteral("Desk")));
    EXPECT_EQ(window->stepField()->text(), QString());
    EXPECT_EQ(window->progressIndicator()->maximum(), 0);
    TLMSyncShowProgress(*window, 0.5f);
    EXPECT_EQ(window->progressIndicator()->maximum(), 0) << "a turning indicator shows no amount";
}

// The pair's secret that a machine's working database keeps for the other's document.
QByteArray storedSecret(const Machine &machine, const Machine &other)
{
    // A separate read-only connection looks at the file itself, so the secret is found only if it
    // was really written there. sqlite3_close() accepts the handle left by a failed open, null
    // included.
    sqlite3 *database = nullptr;
    EXPECT_EQ(sqlite3_open_v2(machine.document.workingDatabasePath().toUtf8().constData(), &database,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    const QByteArray secret = TLMSyncPairSecretForDocument(database, other.document.documentID().toUtf8());
    sqlite3_close(database);
    return secret;
}

TEST_F(SyncFlowTest, AWholeSyncEndsQuietlyWithBothDocumentsPairedAndHandedBack)
{
    startSyncing();
    ASSERT_TRUE(TestSpinEventLoop(20000, [&] { return study->ended() && kitchen->ended(); }));
    expectHandedBack(*study);
    expectHandedBack(*kitchen);
    EXPECT_FALSE(study->flow->syncError());
    EXPECT_FALSE(kitchen->flow->syncError());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(study->alerts.isEmpty());
    EXPECT_TRUE(kitchen->alerts.isEmpty());
    // The merged data went back and was installed: each side holds the pair's one secret.
    const QByteArray secret = storedSecret(*study, *kitchen);
    // Checked before the comparison, since two sides without a secret would be equal too.
    EXPECT_FALSE(secret.isEmpty());
    EXPECT_EQ(storedSecret(*kitchen, *study), secret);
}

TEST_F(SyncFlowTest, TheWindowsFollowTheExchangeAndASilentPeerEndsItByTheTimeOut)
{
    // The kitchen's working database is gone once its document has closed for the sync, so it has
    // no data to send.
    const QString kitchenWorking = kitchen->document.workingDatabasePath();
    // The rename runs after sync() has closed the document and before the peer is chosen; the flow
    // then finds no file at the path when it is time to send.
    startSyncing(
        [&] { ASSERT_TRUE(QFile::rename(kitchenWorking, kitchenWorking + QStringLiteral(".away"))); });
    EXPECT_EQ(study->flow->progressWindow()->titleField()->text(),
              QStringLiteral("Starting sync with \"Kitchen\"..."));
    EXPECT_EQ(study->flow->browser()->window()->isVisible(), false);
    EXPECT_FALSE(study->document.canSaveOrSync()) << "saving waits while the sync runs";
    EXPECT_EQ(study->host->events,
              (QStringList{QStringLiteral("preferences"), QStringLiteral("close"), QStringLiteral("mark")}));

    // The kitchen has nothing to send: its send fails and it ends by itself.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->ended(); }));
    expectHandedBack(*kitchen);
    // The errors may be displayed after the flow has ended, hence the wait. Both the missing file
    // and the failed send are reported.
    ASSERT_TRUE(TestSpinEventLoop(
        2000, [&] { return shownErrors.contains(QStringLiteral("syncServerUnableToSendFile")); }));
    EXPECT_TRUE(shownErrors.contains(QStringLiteral("fileDoesNotExist")));
    // Both machines write to one list, so the count here separates the kitchen's errors from the
    // single one that the study is to add.
    const qsizetype kitchenErrors = shownErrors.size();
    EXPECT_TRUE(kitchen->alerts.isEmpty());

    // The study waits for the data, the indicator turning, until the wait times out.
    ASSERT_NE(study->flow->progressWindow(), nullptr);
    EXPECT_EQ(study->flow->progressWindow()->stepField()->text(), QStringLiteral("Waiting for actual data"));
    EXPECT_EQ(study->flow->progressWindow()->titleField()->text(),
              QStringLiteral("Syncing with \"Kitchen\"..."));
    EXPECT_FALSE(study->ended());
    // Only the study's clock jumps, by 61 seconds in milliseconds, which takes its wait past the
    // limit without the test waiting that long.
    study->now += 61 * 1000;
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return study->ended(); }));
    expectHandedBack(*study);
    ASSERT_TRUE(TestSpinEventLoop(2000, [&] { return shownErrors.size() == kitchenErrors + 1; }));
    EXPECT_EQ(shownErrors.last(), QStringLiteral("syncServerTimedOut"));
    EXPECT_TRUE(study->alerts.isEmpty());
}

TEST_F(SyncFlowTest, CancelOnOneSideIsSaidOnTheOtherThroughTheAlert)
{
    // The real alert, answered by its OK button.
    kitchen->flow->setAlertPresenter(nullptr);
    // The flow made by Machine goes before a second is built on the same server. Its host goes
    // with it, so the host pointer is set anew; the new flow is given no presenter and shows the
    // real alert.
    kitchen->flow.reset();
    auto recording = std::make_unique<RecordingHost>(&kitchen->document);
    kitchen->host = recording.get();
    kitchen->flow = std::make_unique<TLMSyncFlowController>(kitchen->server, std::move(recording));
    kitchen->flow->setPublishedName(QStringLiteral("Kitchen"));
    QString alertShown;
    QTimer poll;
    poll.setInterval(20);
    // The timer fires in whichever event loop this thread is running, including one run by the
    // alert itself, where the test body cannot get a turn.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *button = qobject_cast<QVAlertButton *>(widget);
            if (!button || !button->isVisible() || button->text() != QStringLiteral("OK"))
                continue;
            if (const auto *statement =
                    button->window()->findChild<QLabel *>(QStringLiteral("statementField")))
                alertShown = statement->text();
            // The text is read before the click, which may delete the alert, and the walk ends
            // right after it, because the list can still hold pointers to widgets that are gone by
            // then.
            button->click();
            return;
        }
    });
    poll.start();

    startSyncing();
    QTest::mouseClick(study->flow->progressWindow()->cancelButton(), Qt::LeftButton);
    // No waiting here: the cancelling side has ended by the time the click returns. The other side
    // learns of it over the connection, so it needs the event loop.
    EXPECT_TRUE(study->ended());
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->ended(); }));
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return !alertShown.isEmpty(); }));
    EXPECT_EQ(alertShown, QStringLiteral("The sync was canceled on the other device."));
    expectHandedBack(*study);
    expectHandedBack(*kitchen);
    EXPECT_TRUE(study->alerts.isEmpty()) << "the side that cancelled says nothing";
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char(' ')).toStdString();
}

TEST_F(SyncFlowTest, AnErrorOnOneSideIsSaidOnTheOther)
{
    startSyncing();
    // The kitchen is handed a database that it cannot take: it ends, saying so, and tells the study.
    EXPECT_FALSE(kitchen->flow->syncServerDidReceiveFinalDataDatabase(kitchen->server, QString()));
    // The refusal is kept as the flow's error, and from then on the flow answers that the server
    // should not continue, asked here for state 230.
    EXPECT_TRUE(kitchen->flow->syncError());
    EXPECT_FALSE(kitchen->flow->syncServerShouldContinueInState(kitchen->server, 230, 0));
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->ended(); }));
    expectHandedBack(*kitchen);
    ASSERT_TRUE(TestSpinEventLoop(2000, [&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("unableToSyncIncompleteDatabase")});

    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return study->ended(); }));
    ASSERT_TRUE(TestSpinEventLoop(2000, [&] { return !study->alerts.isEmpty(); }));
    EXPECT_EQ(study->alerts, QStringList{QStringLiteral(
                                 "The sync was canceled because an error occurred on the other device.")});
    expectHandedBack(*study);
    EXPECT_EQ(shownErrors.size(), 1) << "the study shows the alert alone";
}

TEST_F(SyncFlowTest, RefusedDataIsSaidOnceTheDocumentIsBack)
{
    // The error window reads the errors once the event loop turns, after the reload.
    QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
        // The recorder's reopen clears the thread's errors. Reading them one turn later therefore
        // finds something only if the flow hands them over after the reload; errors handed over
        // before it would be lost.
        QTimer::singleShot(0, [this, &errors] {
            for (const auto &entry : errors.actualErrors())
                shownErrors << entry->name();
            errors.removeAllErrors();
        });
    });
    startSyncing();
    EXPECT_FALSE(kitchen->flow->syncServerDidReceiveFinalDataDatabase(kitchen->server, QString()));
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->ended(); }));
    ASSERT_TRUE(TestSpinEventLoop(2000, [&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("unableToSyncIncompleteDatabase")});
    // The passcode was right, but the sync did not finish: neither keeps a pairing from it.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return study->ended(); }));
    EXPECT_TRUE(storedSecret(*kitchen, *study).isEmpty());
    EXPECT_TRUE(storedSecret(*study, *kitchen).isEmpty());
}

TEST_F(SyncFlowTest, AWrongPasscodeFailsToConnectAndThePeerDrawsANewOne)
{
    ASSERT_TRUE(study->flow->sync());
    ASSERT_TRUE(kitchen->flow->sync());
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] {
        discovery->rescan();
        return study->lists(QStringLiteral("Kitchen"));
    }));
    const QString before = kitchen->shownPasscode();
    EXPECT_TRUE(TLMSyncPasscodeSheet::isPasscode(before));
    EXPECT_EQ(before, kitchen->flow->passcode());
    // Five digits either way, so the passcode has a valid form and is refused for its value.
    // Choosing between two makes sure that it differs from the one drawn.
    const QString wrong =
        before == QStringLiteral("00000") ? QStringLiteral("11111") : QStringLiteral("00000");
    study->choose(QStringLiteral("Kitchen"), wrong);
    ASSERT_TRUE(TestSpinEventLoop(15000, [&] { return study->ended(); }));
    expectHandedBack(*study);
    ASSERT_TRUE(TestSpinEventLoop(2000, [&] { return !shownErrors.isEmpty(); }));
    EXPECT_EQ(shownErrors, QStringList{QStringLiteral("syncServerUnableToConnect")});

    // The kitchen still waits in its window, with a new passcode shown.
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->shownPasscode() != before; }));
    EXPECT_EQ(kitchen->shownPasscode(), kitchen->flow->passcode());
    EXPECT_EQ(kitchen->flow->phase(), TLMSyncFlowController::Phase::browsing);
    EXPECT_TRUE(kitchen->flow->browser()->window()->isVisible());

    // Its user closes the window: the document comes back.
    kitchen->flow->browser()->window()->close();
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return kitchen->ended(); }));
    expectHandedBack(*kitchen);
}

TEST_F(SyncFlowTest, AFailedSaveShowsItsErrorsAndLeavesTheDocumentOpen)
{
    const QString package = QDir(folder.filePath(QStringLiteral("Study.tlaccounts"))).absolutePath();
    bool ended = false;
    {
        // Each file step on a path beginning with the package's fails with EIO, and other paths go
        // through, so the save into the package fails. The recorder lives in this block alone, so
        // the failures end before the checks.
        FileStepRecorder steps([&](QVFileManagerPrivate::FileStep, const QString &path) {
            return path.startsWith(package) ? EIO : 0;
        });
        ended = !study->flow->sync();
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_EQ(study->flow->phase(), TLMSyncFlowController::Phase::idle);
    EXPECT_EQ(study->host->events, QStringList{QStringLiteral("preferences")}) << "not closed, not marked";
    EXPECT_TRUE(study->document.canSaveOrSync());
    EXPECT_NE(study->document.database(), nullptr);
    EXPECT_TRUE(study->listensNoMore());
    // An empty services folder means that no service is left published after the failed save.
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("services"))).entryList(QDir::Files).isEmpty());
}

TEST_F(SyncFlowTest, ClosingTheSyncWindowHandsTheDocumentBackWithoutAWord)
{
    ASSERT_TRUE(study->flow->sync());
    // Shows that the sync had begun, with saving held off and sockets open, so that the later
    // checks see a real change back.
    EXPECT_FALSE(study->document.canSaveOrSync());
    EXPECT_FALSE(study->listensNoMore());
    QTest::keyClick(study->flow->browser()->window(), Qt::Key_Escape);
    ASSERT_TRUE(TestSpinEventLoop(5000, [&] { return study->ended(); }));
    expectHandedBack(*study);
    EXPECT_TRUE(shownErrors.isEmpty());
    EXPECT_TRUE(study->alerts.isEmpty());
}

} // namespace

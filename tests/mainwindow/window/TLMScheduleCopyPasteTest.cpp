// Copy and paste in the schedule tab's real table through the Edit menu: schedules go from one
// account to another with the question a transfer to the account itself asks, clipboard data that
// does not read wholly keeps Paste off and changes nothing, and a paste whose write fails adds
// nothing anywhere.
#include "mainwindow/TLMWindowSetUpFixture.h"

#include "app/ZARNMainMenu.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/accounts/TLMAccount.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVPropertyList.h"
#include "schedules/TLMScheduleTableServices.h"
#include "support/TestTableDump.h"
#include "widgets/tables/ZARNTableView.h"
#include "widgets/windows/QVAlertButton.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <functional>

namespace {

// Checking holds 50001, a debit of 25 in Rent every 2 weeks, and 50002, a transfer of 100 out to
// Savings.
constexpr const char *schedulesSQL =
    "INSERT INTO accounts (name,creator,number,version,balance,startingBalance) VALUES "
    "('Checking',0,10001,28,0,0),('Savings',0,10002,28,0,0);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Rent',0,40001,5,2147483647,0);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedAccountCreator,"
    "linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,repeatIntervalType,"
    "repeatInterval,customIntervalType,customIntervalQualifier,customIntervalData,repeatUntilType,"
    "repeatUntil,"
    "alternateDayStyle) VALUES "
    "(0,10001,0,50001,20260301,-25,-1,1,0,40001,2147483647,0,'','Landlord','',2147483647,0,-25,5,5,21,2,1,1,"
    "18,0,0,0),"
    "(0,10001,0,50002,20260302,-100,-1,5,2147483647,0,2147483647,0,'','Savings','',0,10002,-100,5,5,3,1,10,1,"
    "1,0,0,0);";

// Clicks, in each alert that comes up, the button titled with the next answer, and keeps the
// statements asked. An alert without an answer left is cancelled, so that a fault cannot hang.
class ScheduleAnswers : public QObject
{
public:
    // Polls every 10 ms instead of waiting for a signal, because the paste does not return until
    // its alert is answered: the timer fires inside the alert's own event loop. The object must
    // therefore exist before the action that asks.
    explicit ScheduleAnswers(QStringList answers) : pending(std::move(answers))
    {
        connect(&timer, &QTimer::timeout, this, [this] { answer(); });
        timer.start(10);
    }
    // Gets one entry for each button clicked, an empty string if no label of the alert mentions
    // To/From, so its size is the number of alerts answered.
    QStringList statements;

private:
    void answer()
    {
        const QString wanted = pending.isEmpty() ? QStringLiteral("Cancel") : pending.first();
        // The alert is a window of its own, so the search covers the whole application. Hidden
        // buttons are passed over, as they may belong to an alert that is not up.
        for (QWidget *widget : QApplication::allWidgets()) {
            auto *button = qobject_cast<QVAlertButton *>(widget);
            if (!button || !button->isVisible() || button->text() != wanted)
                continue;
            QString statement;
            for (const QLabel *label : button->window()->findChildren<QLabel *>())
                if (label->text().contains(QLatin1String("To/From")))
                    statement = label->text();
            // The statement is recorded and the answer used up before the click, since the click
            // ends the alert and lets the waiting code run on.
            statements.append(statement);
            if (!pending.isEmpty())
                pending.removeFirst();
            button->click();
            // One click per tick. The loop also must not go on after it, because closing the alert
            // may delete widgets that the list still points to.
            return;
        }
    }
    QStringList pending;
    QTimer timer;
};

// Opens the window on Checking's schedules. Tests move between accounts with show(), drive the
// Edit menu through edit() and compare the database before and after.
class TLMScheduleCopyPasteTest : public TLMWindowSetUpFixture
{
protected:
    CountingWindowController *window = nullptr;
    int errorsShown = 0;

    void SetUp() override
    {
        TLMWindowSetUpFixture::SetUp();
        // Errors are counted instead of shown, so a failing paste cannot stop the test at a
        // dialog. Clearing them leaves the controller empty for the next failure.
        QVErrorController::setDisplayHandler([this](QVErrorController &errors, QObject *) {
            ++errorsShown;
            errors.removeAllErrors();
        });
        window = open(schedulesSQL);
        ASSERT_NE(window, nullptr);
        show("Checking");
    }

    // The account's schedule tab, its table holding the keyboard.
    void show(const char *name)
    {
        window->selectAccount(account(QString::fromUtf8(name)), std::monostate());
        window->ScheduleTab_Enter();
        window->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
        table()->setFocus();
        // Focus arrives through events after the window is activated, so it is waited for and not
        // read at once.
        ASSERT_TRUE(QTest::qWaitFor([this] { return table()->hasFocus(); }));
    }
    // Searched by object name on each call and not kept, so callers get the table of the window as
    // it is now.
    ZARNTableView *table() const
    {
        return window->window()->findChild<ZARNTableView *>(QStringLiteral("schedule_Table"));
    }
    // Edit › `action` as the user chooses it: false when the item is off.
    bool edit(const QString &action)
    {
        // An alert answered earlier may have taken the focus, and the Edit commands are meant for
        // the table, so it is given the focus back first.
        if (!table()->hasFocus()) {
            window->window()->activateWindow();
            table()->setFocus();
            EXPECT_TRUE(QTest::qWaitFor([this] { return table()->hasFocus(); }));
        }
        QMenu *menu = controller.mainMenu().edit_Menu();
        // Lets the menu bring its items up to date before isEnabled is read; without it the state
        // could be the one from the last opening.
        Q_EMIT menu->aboutToShow();
        for (QAction *item : menu->actions()) {
            if (item->objectName() != action)
                continue;
            if (!item->isEnabled())
                return false;
            item->trigger();
            return true;
        }
        // A name that no item carries gives the same false as an item that is off.
        return false;
    }
    // Selects and copies through the menu, then checks that the clipboard really holds the
    // schedule format, so a later paste cannot fail merely for want of data.
    void copyAll()
    {
        ASSERT_TRUE(edit(ZARNMainMenu::selectAllAction));
        ASSERT_TRUE(edit(ZARNMainMenu::copyAction));
        ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(TLMPasteboardTypes::scheduleData()));
    }
    // In the result columns are joined with "|" and rows with ";", which is how the expected
    // strings below are written.
    QString sql(const char *query) const { return TestQueryRows(document->database(), query); }
    // One dump for each table that holds schedules or what they refer to. A paste that added a
    // category but no schedule would still show up as a difference.
    QStringList databaseContents() const
    {
        QStringList contents;
        for (const char *name : {"schedules", "schedulesplitlineitems", "types", "categories", "accounts"})
            contents << TestTableDump(document->database(), name);
        return contents;
    }
};

// Schedule 50002 transfers from Checking to Savings. Pasted into Savings it would transfer to its
// own account, which is why the question comes; 50001 is a plain debit and raises none, so one
// alert covers both.
TEST_F(TLMScheduleCopyPasteTest, PastingATransferIntoItsOwnOtherAccountAsksOnceAndOKPastesItPlain)
{
    copyAll();
    show("Savings");
    ScheduleAnswers answers({QStringLiteral("OK")});
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    ASSERT_EQ(answers.statements.size(), 1);
    EXPECT_EQ(
        answers.statements.first(),
        QStringLiteral("The To/From in some of these Schedules will be changed because they transfer to or "
                       "from this Account."));
    EXPECT_EQ(account(QStringLiteral("Savings"))->schedules().size(), 2);
    // The pasted schedules become the table's selection.
    EXPECT_EQ(window->scheduleTableDataSource()->selectedSchedules().size(), 2);
    // Ordered by amount, so the former transfer of -100 comes first. Its flags were 5, and 5 & 4
    // gave 4; the expected 0 and the linked creator 2147483647 show the link gone, while repeat
    // values 3, 1 and 1 are kept. The second row keeps category 40001 and its 21, 2 and 18.
    EXPECT_EQ(
        sql("SELECT amount,categoryCreator=0 AND categoryNumber=40001,repeatIntervalType,repeatInterval,"
            "customIntervalData,"
            "entryFlags & 4,linkedAccountCreator FROM schedules WHERE accountNumber=10002 ORDER BY amount"),
        QStringLiteral("-100.0|0|3|1|1|0|2147483647;-25.0|1|21|2|18|0|2147483647"));
    // Checking still has both schedules: pasting copies and does not move.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM schedules WHERE accountNumber=10001"), QStringLiteral("2"));
    EXPECT_EQ(errorsShown, 0);
}

TEST_F(TLMScheduleCopyPasteTest, CancellingTheQuestionPastesNothing)
{
    copyAll();
    show("Savings");
    // Taken after the switch to Savings, so that nothing but the paste lies between the two dumps.
    const QStringList before = databaseContents();
    ScheduleAnswers answers({QStringLiteral("Cancel")});
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    // Proves that the question came up. Without this check a paste that was refused for another
    // reason would pass as a cancelled one.
    EXPECT_EQ(answers.statements.size(), 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_TRUE(account(QStringLiteral("Savings"))->schedules().isEmpty());
}

// Each case damages one thing in otherwise good clipboard data and tries it twice, through the
// menu and by calling the table directly, so the check cannot rest on the menu alone.
TEST_F(TLMScheduleCopyPasteTest, ClipboardDataThatDoesNotReadWhollyKeepsPasteOffAndChangesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> damage;
    };
    // Builds a damage function that changes one key of the first schedule and leaves the second
    // intact. A reader that merely skipped the bad record would still paste one schedule, and the
    // test would catch it.
    const auto firstSchedule = [](const char *key, const QVariant &value) {
        return [key, value](QMimeData &data) {
            QVariantList list =
                QVPropertyListFromData(data.data(TLMPasteboardTypes::scheduleData())).toList();
            // toMap returns a copy, so the changed map has to be written back into the list.
            QVariantMap first = list.first().toMap();
            first.insert(QLatin1String(key), value);
            list[0] = first;
            data.setData(TLMPasteboardTypes::scheduleData(), QVPropertyListBinaryData(list));
        };
    };
    const Case cases[] = {
        {"version 2",
         [](QMimeData &data) {
             data.setData(TLMPasteboardTypes::versionData(), QVPropertyListBinaryData(2));
         }},
        {"7-byte identifier", firstSchedule("idee", QByteArray(7, 'x'))},
        {"number for the payee", firstSchedule("toFrom", 12)},
    };
    copyAll();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    // The bytes are copied out now because the first setMimeData below replaces the clipboard's
    // contents, after which the pointer in copied may no longer be used.
    QMap<QString, QByteArray> formats;
    for (const QString &format : copied->formats())
        formats.insert(format, copied->data(format));
    show("Savings");
    const QStringList before = databaseContents();
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Starts again from the undamaged formats, so one case's damage does not add to the next.
        auto data = std::make_unique<QMimeData>();
        for (auto format = formats.constBegin(); format != formats.constEnd(); ++format)
            data->setData(format.key(), format.value());
        test.damage(*data);
        // The clipboard takes ownership of the data, hence release().
        QGuiApplication::clipboard()->setMimeData(data.release());
        EXPECT_FALSE(edit(ZARNMainMenu::pasteAction));
        table()->paste(); // forced, as a key press that went past the menu would
        EXPECT_EQ(databaseContents(), before);
        EXPECT_TRUE(account(QStringLiteral("Savings"))->schedules().isEmpty());
    }
}

// Checks that a paste is all or nothing in the database, the account and the table, then that the
// same paste succeeds once the obstacle is gone.
TEST_F(TLMScheduleCopyPasteTest, AFailedPasteLeavesTheTableTheAccountAndTheDatabaseAsTheyWere)
{
    ASSERT_TRUE(edit(ZARNMainMenu::selectAllAction));
    ASSERT_TRUE(edit(ZARNMainMenu::copyAction));
    const QStringList before = databaseContents();
    const int rows = table()->model()->rowCount();
    const auto schedules = account(QStringLiteral("Checking"))->schedules();
    // Checking starts with two schedules. The first insert sees a count of 2 and passes; the
    // second sees 3 and is refused. The failure thus comes with one row already written, which has
    // to be taken back. A TEMP trigger belongs to this connection and is not stored in the
    // database file.
    ASSERT_EQ(sqlite3_exec(document->database(),
                           "CREATE TEMP TRIGGER refuse BEFORE INSERT ON schedules WHEN "
                           "(SELECT COUNT(*) FROM schedules) >= 3 BEGIN SELECT RAISE(ABORT,'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    // At least one error is required; how many times a failure is reported is left open.
    EXPECT_GE(errorsShown, 1);
    EXPECT_EQ(databaseContents(), before);
    EXPECT_EQ(table()->model()->rowCount(), rows);
    EXPECT_EQ(account(QStringLiteral("Checking"))->schedules(), schedules);

    ASSERT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER refuse;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Nothing is copied again: the clipboard and the table's focus have to have survived the
    // failure for this to add two rows.
    ASSERT_TRUE(edit(ZARNMainMenu::pasteAction));
    EXPECT_EQ(table()->model()->rowCount(), rows + 2);
    // Pasted into the account it was copied from: new identifiers, no question, the transfer kept.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM schedules WHERE accountNumber=10001 AND entryFlags & 4"),
              QStringLiteral("2"));
}

} // namespace

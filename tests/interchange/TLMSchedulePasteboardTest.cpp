// Schedules copied to the clipboard's data and pasted into an account: what the copy carries, where
// the paste finds categories, types and transfers, the reader's whole-payload check against damaged
// or foreign data, and a failed paste that leaves everything as it was.

#include "TestSourcePaths.h"
#include "store/TestLoadedDocument.h"
#include "support/TestShownErrors.h"
#include "support/TestTableDump.h"

#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "interchange/TLMSchedulePaste.h"
#include "interchange/TLMSchedulePasteboard.h"
#include "model/entries/TLMAccountEntryType.h"
#include "model/schedules/TLMAccountSchedule.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <functional>

using namespace QVUIIDAdditions;

namespace {

// Checking (10001) with the debit type ATM (30001), Savings (10002); categories Food (40001) and
// Food:Lunch (40002). Checking's schedules: 50001 a split debit of ATM type in Food:Lunch, with two
// committed occurrences, every 2 weeks; 50002 a transfer of 100 out to Savings. Checking's entry
// 20001 is a deposit of 12.5 in Food.
constexpr const char *kSchedules =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
    "('Checking',0,10001,28,'USD'),('Savings',0,10002,28,'USD');"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,0,5);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,40001,5,2147483647,0),('Lunch',0,40002,5,0,40001);"
    "INSERT INTO schedules (accountCreator,accountNumber,creator,number,date,amount,checkNumber,"
    "entryFlags,categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,"
    "linkedAccountCreator,linkedAccountNumber,linkedExchangedAmount,modifiedDate,userModifiedDate,"
    "repeatIntervalType,repeatInterval,customIntervalType,customIntervalQualifier,customIntervalData,"
    "repeatUntilType,repeatUntil,alternateDayStyle) VALUES "
    "(0,10001,0,50001,20240105,-30,-1,513,0,40002,0,30001,'Groceries','Market','weekly',2147483647,0,-30,5,5,"
    "21,2,1,1,18,0,0,0),"
    "(0,10001,0,50002,20240107,-100,-1,5,2147483647,0,2147483647,0,'Move','Savings','',0,10002,-100,5,5,"
    "3,1,10,1,1,0,0,0);"
    "INSERT INTO schedulesplitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,"
    "description,amount,exchangedAmount) VALUES "
    "(0,50001,0,40001,'','',-10,-10),(0,50001,0,40002,'Deli','Sandwich',-20,-20);"
    "INSERT INTO schedulecommittedentries VALUES (0,50001,0,900,2147483647,0,20240105),"
    "(0,50001,0,901,2147483647,0,20240119);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedEntryCreator,"
    "linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,12.5,-1,2,0,40001,2147483647,0,'Gift','Aunt','',0,0,0,0,2147483647,5),"
    "(0,10001,0,20002,20240106,-3,-1,1,2147483647,0,2147483647,0,'Tea','Shop','',0,0,0,0,2147483647,5);";

// Each test builds a copy with the real writer, may change the property lists inside the
// QMimeData, and then reads and pastes it into the same loaded document. Copy and paste therefore
// share one database, and "another document" is played by changing the copied document ID. Results
// are checked in the model and, through rows(), in the tables.
class SchedulePasteboard : public TestLoadedDocument
{
protected:
    // The document must be loaded before it gets its ID, and the ID must stand before a test
    // copies, since the copy carries it. The error counter is attached last and is given
    // references to members of this fixture.
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kSchedules);
        document.setDocumentID(QStringLiteral("DOC-A"));
        TestCountShownErrors(shownErrors, &shownFor);
    }
    void TearDown() override
    {
        // The handler was given this fixture's counters, so it is taken off before they go away. A
        // later test would otherwise report into a destroyed object.
        QVErrorController::setDisplayHandler(nullptr);
        TestLoadedDocument::TearDown();
    }

    // A function that returns a value cannot use the ASSERT macros, so a number that is not in
    // Checking is recorded as a failure and null is returned. Pass 50001, 50002 or another
    // schedule known to be in Checking.
    TLMAccountSchedule *schedule(int32_t number)
    {
        TLMAccountSchedule *found = account("Checking").scheduleWithIdee(QVUIIDMake(0, number));
        EXPECT_NE(found, nullptr) << number;
        return found;
    }
    // The schedules are written in the order of the numbers given, so changeFirstSchedule changes
    // the first number passed here. The caller owns the result, and the system clipboard plays no
    // part.
    std::unique_ptr<QMimeData> copied(std::initializer_list<int32_t> numbers)
    {
        QList<TLMAccountSchedule *> schedules;
        for (const int32_t number : numbers)
            schedules.append(schedule(number));
        auto pasteboard = std::make_unique<QMimeData>();
        TLMSchedulePasteboard::addSchedules(schedules, document, QStringLiteral("run-1"),
                                            QStringLiteral("row text"), *pasteboard);
        return pasteboard;
    }
    // The paste as the schedule table runs it once the question, if any, was answered.
    std::optional<QList<std::shared_ptr<TLMAccountSchedule>>> paste(const QMimeData &pasteboard,
                                                                    TLMAccount &target)
    {
        // The reader checks the whole payload before anything is pasted. An empty result from this
        // helper can thus mean a refused payload or a failed paste; tests that care which it was
        // call the reader themselves first.
        const auto payload = TLMEntryPasteboard::schedulePayload(pasteboard);
        if (!payload)
            return std::nullopt;
        TLMSchedulePaste::Request request;
        request.schedules = payload->schedules;
        // A copy made by this fixture carries "DOC-A" and counts as the same document. Writing
        // another ID into the pasteboard, as one test does with "DOC-B", is enough to turn this
        // false.
        request.sameDocument = payload->documentID == document.documentID();
        // The copy holds the account in its 20-byte encoded form, so the creators controller turns
        // it into this document's own identifier before it can be compared with the target's.
        request.sameAccount =
            QVUIIDEqual(document.creatorsController().encodedUIIDToUIID(payload->account), target.idee());
        request.startTime = now();
        // The window is handed over as the object that errors are shown for, which the
        // failed-paste test compares with shownFor.
        return TLMSchedulePaste::pasteSchedules(request, document, target, &window);
    }
    static QVariantMap firstSchedule(const QMimeData &pasteboard)
    {
        return QVPropertyListFromData(pasteboard.data(TLMPasteboardTypes::scheduleData()))
            .toList()
            .value(0)
            .toMap();
    }
    // The copy must hold at least one schedule, since first() needs a list that is not empty. The
    // other formats on the pasteboard stay as they are, so a test can damage one value and leave
    // the rest sound.
    static void changeFirstSchedule(QMimeData &pasteboard, const std::function<void(QVariantMap &)> &change)
    {
        QVariantList list =
            QVPropertyListFromData(pasteboard.data(TLMPasteboardTypes::scheduleData())).toList();
        QVariantMap first = list.first().toMap();
        change(first);
        // QVariant conversions give copies, so the changed map has to go back into the list and
        // the list back into the pasteboard. Without both steps the change would be lost.
        list[0] = first;
        pasteboard.setData(TLMPasteboardTypes::scheduleData(), QVPropertyListBinaryData(list));
    }
    // Columns are joined by "|" and rows by ";", with an empty text as nothing between the bars
    // and a real number with its decimal: "40001||-10.0;40002|Deli|-20.0" is two rows of three
    // columns.
    QString rows(const char *sql) { return TestQueryRows(db(), sql); }

    // Stands for the window a paste is started from; the tests need its address and nothing else
    // of it.
    QObject window;
    int shownErrors = 0;
    QObject *shownFor = nullptr;
};

TEST_F(SchedulePasteboard, CopyCarriesTheCompanionTypesAndSchedulesWithoutCommittedOccurrences)
{
    // Between them the two schedules cover both shapes: 50001 has a category, a type and split
    // lines but no other account, while 50002 has another account but neither category nor type.
    const auto pasteboard = copied({50001, 50002});
    EXPECT_EQ(QVPropertyListFromData(pasteboard->data(TLMPasteboardTypes::versionData())).toInt(), 1);
    EXPECT_EQ(QVPropertyListFromData(pasteboard->data(TLMPasteboardTypes::documentIDData())).toString(),
              QStringLiteral("DOC-A"));
    // Identifiers leave the document as 20 encoded bytes, not as the creator and number pair of
    // the tables. The type and linked account below have the same length.
    EXPECT_EQ(
        QVPropertyListFromData(pasteboard->data(TLMPasteboardTypes::accountIDData())).toByteArray().size(),
        20);
    // The given row text is offered twice, as plain text and as tab separated values.
    EXPECT_EQ(pasteboard->text(), QStringLiteral("row text"));
    EXPECT_EQ(pasteboard->data(TLMPasteboardTypes::tabSeparatedValues()), QByteArray("row text"));

    const QVariantList schedules =
        QVPropertyListFromData(pasteboard->data(TLMPasteboardTypes::scheduleData())).toList();
    ASSERT_EQ(schedules.size(), 2);
    const QVariantMap split = schedules.at(0).toMap();
    // 50001 has two rows in schedulecommittedentries, so a missing key shows that the copy leaves
    // them out, not that there was nothing to write.
    EXPECT_FALSE(split.contains(QStringLiteral("committedEntries")));
    EXPECT_FALSE(split.contains(QStringLiteral("linkedAccount"))) << "not a transfer";
    // The table holds "Lunch" with parent 40001, and the copy holds the joined path. That path is
    // what a paste into a different document searches by.
    EXPECT_EQ(split.value(QStringLiteral("category")).toMap().value(QStringLiteral("fullName")).toString(),
              QStringLiteral("Food:Lunch"));
    EXPECT_EQ(split.value(QStringLiteral("type")).toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("ATM"));
    EXPECT_EQ(split.value(QStringLiteral("type")).toMap().value(QStringLiteral("idee")).toByteArray().size(),
              20);
    // The lines keep their stored order, first Food with -10 and then Food:Lunch with -20. Later
    // tests address them by position.
    const QVariantList lines = split.value(QStringLiteral("splitLineItems")).toList();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0).toMap().value(QStringLiteral("category")).toMap().value(QStringLiteral("fullName")),
              QStringLiteral("Food"));
    const QVariantMap transfer = schedules.at(1).toMap();
    EXPECT_EQ(transfer.value(QStringLiteral("linkedAccount")).toByteArray().size(), 20);
    // In the table 50002 has the null identifier for type and category and empty notes. Such
    // values are left out of the copy instead of being written as empty ones, so the reader has to
    // accept schedules without these keys.
    EXPECT_FALSE(transfer.contains(QStringLiteral("type")));
    EXPECT_FALSE(transfer.contains(QStringLiteral("category")));
    EXPECT_FALSE(transfer.contains(QStringLiteral("notes")));
    EXPECT_TRUE(TLMEntryPasteboard::schedulePayload(*pasteboard));

    // Nothing to copy leaves the clipboard as it was.
    QMimeData untouched;
    untouched.setText(QStringLiteral("kept"));
    // The row text is empty here, so a writer that went on with an empty list would replace
    // "kept".
    TLMSchedulePasteboard::addSchedules({}, document, QStringLiteral("run-1"), QString(), untouched);
    EXPECT_EQ(untouched.text(), QStringLiteral("kept"));
}

TEST_F(SchedulePasteboard, PasteIntoTheSameAccountMakesNewSchedulesWithTheSameCategoryAndType)
{
    const auto pasted = paste(*copied({50001}), account("Checking"));
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 1);
    const TLMAccountSchedule &made = *pasted->first();
    // The copy carries the old identifier, but the pasted schedule needs one of its own, or it
    // would clash with 50001 in the same account.
    EXPECT_FALSE(QVUIIDEqual(made.idee(), QVUIIDMake(0, 50001)));
    EXPECT_TRUE(QVUIIDEqual(made.category(), QVUIIDMake(0, 40002)));
    EXPECT_TRUE(QVUIIDEqual(made.type(), QVUIIDMake(0, 30001)));
    EXPECT_TRUE(made.committedEntries().empty());
    // The two loaded schedules and the pasted one make 3. The type count stays at 1 because ATM
    // was found and not made a second time.
    EXPECT_EQ(account("Checking").schedules().size(), 3);
    EXPECT_EQ(account("Checking").types().size(), 1);

    const QByteArray number = QByteArray::number(made.idee().number);
    // These are the values of the fixture's row for 50001. The repeat columns are checked in the
    // table because a schedule could look right in memory and still be stored with default repeat
    // values.
    EXPECT_EQ(rows(("SELECT categoryNumber,typeNumber,amount,repeatIntervalType,repeatInterval,"
                    "customIntervalData,notes FROM schedules WHERE number=" +
                    number)
                       .constData()),
              QStringLiteral("40002|30001|-30.0|21|2|18|weekly"));
    // Split lines are stored as rows of their own under the new number. Ordering by rowid gives
    // the order of insertion, which must match the order in the copy.
    EXPECT_EQ(rows(("SELECT categoryNumber,toFrom,amount FROM schedulesplitlineitems WHERE entryNumber=" +
                    number + " ORDER BY rowid")
                       .constData()),
              QStringLiteral("40001||-10.0;40002|Deli|-20.0"));
    // Occurrences committed from the original belong to the original. If they came along, the new
    // schedule would count as having entries for 20240105 and 20240119 already.
    EXPECT_EQ(
        rows(("SELECT COUNT(*) FROM schedulecommittedentries WHERE scheduleNumber=" + number).constData()),
        QStringLiteral("0"));
    EXPECT_EQ(shownErrors, 0);
}

TEST_F(SchedulePasteboard, PasteIntoAnotherAccountFindsTypesByNameAndMakesAMissingOne)
{
    // Savings has a debit type of that name already: found, not made again.
    exec(
        "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
        "VALUES (0,10002,'ATM',0,30002,0,0,5);");
    // The type was inserted behind the document's back, so the accounts are read again. Without
    // this the model would not know 30002, and the paste would have no ATM to find in Savings.
    ASSERT_TRUE(document.loadAccountsData());
    auto found = paste(*copied({50001}), account("Savings"));
    ASSERT_TRUE(found);
    // Types belong to an account, so Checking's 30001 is of no use in Savings and the name
    // decides. Categories belong to the document, so 40002 is kept.
    EXPECT_TRUE(QVUIIDEqual(found->first()->type(), QVUIIDMake(0, 30002)));
    EXPECT_TRUE(QVUIIDEqual(found->first()->category(), QVUIIDMake(0, 40002)));
    EXPECT_EQ(account("Savings").types().size(), 1);

    // A type that the target lacks is made in the target.
    auto pasteboard = copied({50001});
    // Just the name changes; the identifier in the copy is still the one of Checking's ATM.
    // Savings knows neither that identifier nor the name "Online".
    changeFirstSchedule(*pasteboard, [](QVariantMap &schedule) {
        QVariantMap type = schedule.value(QStringLiteral("type")).toMap();
        type.insert(QStringLiteral("name"), QStringLiteral("Online"));
        schedule.insert(QStringLiteral("type"), type);
    });
    auto made = paste(*pasteboard, account("Savings"));
    ASSERT_TRUE(made);
    // ATM, which was there before, and the new Online make 2.
    EXPECT_EQ(account("Savings").types().size(), 2);
    // The row shows that the new type belongs to Savings (10002) and is a debit type, like the one
    // that was copied.
    EXPECT_EQ(rows("SELECT accountNumber,isDeposit FROM types WHERE name='Online'"),
              QStringLiteral("10002|0"));
    // The source account must not gain a type from a paste into another account.
    EXPECT_EQ(account("Checking").types().size(), 1);
}

TEST_F(SchedulePasteboard, PasteFromAnotherDocumentFindsCategoriesByFullNameAndDropsTransfers)
{
    auto pasteboard = copied({50001, 50002});
    // This replaces the document ID alone. The copied identifiers would still resolve here, so the
    // results below show that the paste goes by names and drops links because the document
    // differs.
    pasteboard->setData(TLMPasteboardTypes::documentIDData(),
                        QVPropertyListBinaryData(QStringLiteral("DOC-B")));
    changeFirstSchedule(*pasteboard, [](QVariantMap &schedule) {
        QVariantList lines = schedule.value(QStringLiteral("splitLineItems")).toList();
        QVariantMap line = lines.at(1).toMap();
        // The second split line now names a category this document lacks, and its identifier of
        // twenty 0x01 bytes belongs to none of the fixture's records. The paste has the full name
        // alone to work from.
        line.insert(QStringLiteral("category"),
                    QVariantMap{{QStringLiteral("fullName"), QStringLiteral("Travel:Air")},
                                {QStringLiteral("idee"), QByteArray(20, '\x01')}});
        lines[1] = line;
        schedule.insert(QStringLiteral("splitLineItems"), lines);
    });
    const auto payload = TLMEntryPasteboard::schedulePayload(*pasteboard);
    ASSERT_TRUE(payload);
    // 50002 transfers to Savings while the target is Checking, so the target is not the other side
    // of the transfer and there is nothing to ask.
    EXPECT_FALSE(TLMSchedulePaste::needsTransferQuestion(payload->schedules, account("Checking").idee(),
                                                         document.creatorsController()));

    const auto pasted = paste(*pasteboard, account("Checking"));
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 2);
    EXPECT_TRUE(QVUIIDEqual(pasted->at(0)->category(), QVUIIDMake(0, 40002)));
    EXPECT_EQ(pasted->at(0)->splitLineItems().at(1)->categoryFullName(), QStringLiteral("Travel:Air"));
    // "Travel:Air" is a path of two levels, and both were missing, so the paste has to make the
    // parent as well as the child.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM categories WHERE name IN ('Travel','Air')"), QStringLiteral("2"));
    const TLMAccountSchedule &transfer = *pasted->at(1);
    // Savings exists here and would match the copied identifier, yet the link goes: an account
    // identifier from another document says nothing about this one.
    EXPECT_FALSE(transfer.isLinked());
    EXPECT_TRUE(QVUIIDIsNull(transfer.linkedAccount()));
    // 50002 is stored with flags 5, which is 1 + 4. After the paste the 4 must be gone, and the
    // linked account must hold the null creator 2147483647 in place of 0.
    EXPECT_EQ(rows(("SELECT entryFlags & 4,linkedAccountCreator FROM schedules WHERE number=" +
                    QByteArray::number(transfer.idee().number))
                       .constData()),
              QStringLiteral("0|2147483647"));
}

TEST_F(SchedulePasteboard, TransfersStayOnlyToAnotherAccountTheDocumentHolds)
{
    struct Case
    {
        const char *name;
        const char *target;
        std::function<void(QMimeData &)> change;
        // Whether the user would be asked before pasting, which is when the transfer's other
        // account is the target itself.
        bool asks;
        // Whether the pasted schedule still links to Savings (10002). If not, its linked account
        // must be null.
        bool staysTransfer;
    };
    const Case cases[] = {
        {"into a third account's list: kept", "Checking", [](QMimeData &) {}, false, true},
        {"into its own other account: asked, then plain", "Savings", [](QMimeData &) {}, true, false},
        {"to an account the document lacks: plain", "Checking",
         [](QMimeData &p) {
             changeFirstSchedule(p, [](QVariantMap &s) {
                 QByteArray linked = s.value(QStringLiteral("linkedAccount")).toByteArray();
                 // Changing one byte keeps the length at 20, so the reader still accepts the
                 // payload and it is the paste that has to notice that no such account exists.
                 linked[19] = char(0x7f);
                 s.insert(QStringLiteral("linkedAccount"), linked);
             });
         },
         false, false},
        {"from an unknown creator: plain", "Checking",
         [](QMimeData &p) {
             changeFirstSchedule(p, [](QVariantMap &s) {
                 // Again a well-formed length of 20 bytes, now with a creator the document does
                 // not know.
                 s.insert(QStringLiteral("linkedAccount"), QByteArray(20, '\x09'));
             });
         },
         false, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // The copy is fresh for every case, but the document is shared, so pasted schedules pile
        // up in it. The checks look at the returned schedule and not at counts for that reason.
        auto pasteboard = copied({50002});
        test.change(*pasteboard);
        const auto payload = TLMEntryPasteboard::schedulePayload(*pasteboard);
        ASSERT_TRUE(payload);
        // For Savings the answer is true because 50002 transfers to Savings: kept as it is, the
        // schedule would transfer from that account to itself.
        EXPECT_EQ(TLMSchedulePaste::needsTransferQuestion(payload->schedules, account(test.target).idee(),
                                                          document.creatorsController()),
                  test.asks);
        // The helper pastes without asking, as if the user had agreed. The paste itself must turn
        // the schedule into a plain one.
        const auto pasted = paste(*pasteboard, account(test.target));
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->first()->isLinked(), test.staysTransfer);
        EXPECT_TRUE(test.staysTransfer ? QVUIIDEqual(pasted->first()->linkedAccount(), QVUIIDMake(0, 10002))
                                       : QVUIIDIsNull(pasted->first()->linkedAccount()));
    }
    EXPECT_EQ(TLMSchedulePaste::transferStatement(1),
              QStringLiteral(
                  "This Schedule's To/From will be changed because it transfers to or from this Account."));
    // With more than one schedule the wording changes to "Some of the Schedules" and names the
    // account, so the count and the name both matter.
    EXPECT_TRUE(
        TLMSchedulePaste::transferMessage(2, QStringLiteral("Savings"))
            .startsWith(QStringLiteral("Some of the Schedules you’re pasting transfer funds to or from the "
                                       "Account \"Savings\".")));
}

TEST_F(SchedulePasteboard, OneCopiedEntryPastesAsAMonthlySchedule)
{
    QMimeData one;
    TLMEntryPasteboard::addEntries({account("Checking").entryWithIdee(QVUIIDMake(0, 20001)).get()}, document,
                                   {QStringLiteral("run-1"), 0, false}, one);
    // The pasteboard was filled by the entry writer, not the schedule writer. The reader makes one
    // schedule out of the single entry.
    ASSERT_TRUE(TLMEntryPasteboard::schedulePayload(one));
    const auto pasted = paste(one, account("Savings"));
    ASSERT_TRUE(pasted);
    const TLMAccountSchedule &made = *pasted->first();
    EXPECT_EQ(made.amount(), 12.5);
    EXPECT_EQ(made.categoryFullName(), QStringLiteral("Food"));
    // An entry has no repeat interval, so the schedule must have the one a newly constructed
    // schedule has. Comparing with such an object keeps the test right if that default changes.
    EXPECT_EQ(made.repeatIntervalType(), TLMAccountSchedule().repeatIntervalType());
    // Both fixture schedules are in Checking, so the one row in Savings comes from this paste.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM schedules WHERE accountNumber=10002"), QStringLiteral("1"));

    QMimeData two;
    TLMEntryPasteboard::addEntries({account("Checking").entryWithIdee(QVUIIDMake(0, 20001)).get(),
                                    account("Checking").entryWithIdee(QVUIIDMake(0, 20002)).get()},
                                   document, {QStringLiteral("run-1"), 0, false}, two);
    QString error;
    EXPECT_FALSE(TLMEntryPasteboard::schedulePayload(two, &error));
    // Two entries cannot become one schedule and the payload is refused. The text is checked so
    // that a refusal for some other cause does not pass.
    EXPECT_TRUE(error.contains(QLatin1String("bound"))) << error.toStdString();
}

TEST_F(SchedulePasteboard, DamagedOrForeignPayloadsAreRefusedWhole)
{
    const auto set = [](const QString &type, const QVariant &value) {
        // The returned lambda runs after set() has returned, so type and value are captured by
        // copy; references would dangle.
        return [type, value](QMimeData &p) { p.setData(type, QVPropertyListBinaryData(value)); };
    };
    const auto change = [](const char *key, const QVariant &value) {
        return [key, value](QMimeData &p) {
            // The inner lambda runs at once, inside changeFirstSchedule, and may capture by
            // reference. insert() replaces a value or adds a missing one: 50001 is no transfer, so
            // "linkedAccount" is new to it and still has to be checked.
            changeFirstSchedule(p, [&](QVariantMap &s) { s.insert(QLatin1String(key), value); });
        };
    };
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> damage;
        // A word the error text must contain, in the same case. It ties a case to its own check,
        // so that a refusal by an unrelated check fails the test.
        const char *reason;
    };
    const Case cases[] = {
        {"version 2", set(TLMPasteboardTypes::versionData(), 2), "version"},
        {"no version", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::versionData()); },
         "versiondata"},
        {"no document", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::documentIDData()); },
         "documentiddata"},
        {"no account", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::accountIDData()); }, "account"},
        {"account of 8 bytes", set(TLMPasteboardTypes::accountIDData(), QByteArray(8, 0)), "account"},
        {"7-byte identifier", change("idee", QByteArray(7, 'x')), "idee"},
        {"number for the description", change("description", 7), "description"},
        {"19-byte other account", change("linkedAccount", QByteArray(19, 'x')), "linkedAccount"},
        {"linked entry of 20 bytes", change("linkedEntry", QByteArray(20, 'x')), "linked entry"},
        {"repeat interval as text", change("repeatInterval", QStringLiteral("2")), "repeatInterval"},
        {"custom data as real", change("customIntervalData", 1.5), "customIntervalData"},
        {"category without a full name", change("category", QVariantMap{}), "category"},
        {"type name as number", change("type", QVariantMap{{QStringLiteral("name"), 3}}), "type"},
        {"split line that is text", change("splitLineItems", QVariantList{QStringLiteral("x")}),
         "split line"},
        {"schedules as a dictionary", set(TLMPasteboardTypes::scheduleData(), QVariantMap{}), "array"},
        {"bytes that are no property list",
         [](QMimeData &p) { p.setData(TLMPasteboardTypes::scheduleData(), QByteArray("bplist00\xff junk")); },
         "property list"},
        {"nothing to paste", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::scheduleData()); },
         "no schedules"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh copy gives each case exactly one damage. The changes reach the first schedule,
        // 50001, while 50002 stays sound and must be refused along with it.
        const auto pasteboard = copied({50001, 50002});
        test.damage(*pasteboard);
        QString error;
        EXPECT_FALSE(TLMEntryPasteboard::schedulePayload(*pasteboard, &error));
        EXPECT_TRUE(error.contains(QLatin1String(test.reason))) << error.toStdString();
    }
    // Reading a payload must not touch the account, whether it is accepted or not: the two loaded
    // schedules are still the only ones.
    EXPECT_EQ(account("Checking").schedules().size(), 2);
}

// A write that fails half way leaves the table, the account and the database as they were.
TEST_F(SchedulePasteboard, AFailedPasteAddsNothingAndShowsTheErrors)
{
    // These are the tables a paste could write to here: the schedules with their lines, the types
    // and categories it makes, and the account rows.
    const char *tables[] = {"schedules", "schedulesplitlineitems", "types", "categories", "accounts"};
    const auto dump = [&] {
        QStringList all;
        for (const char *table : tables)
            all << TestTableDump(db(), table);
        return all;
    };
    auto pasteboard = copied({50001, 50002});
    // The second schedule brings a type and a category the target lacks.
    changeFirstSchedule(*pasteboard, [](QVariantMap &s) {
        // New:Sub is not among the document's categories, and 50001's ATM type is missing in
        // Savings. The failed paste therefore has a category path and a type to take back, besides
        // the schedule.
        s.insert(QStringLiteral("category"),
                 QVariantMap{{QStringLiteral("fullName"), QStringLiteral("New:Sub")}});
    });
    // Taken before the trigger exists and before the paste, these values are what both the file
    // and the model must return to.
    const QStringList before = dump();
    const auto schedules = account("Savings").schedules();
    const double modified = account("Savings").modifiedDate();
    const QStringList categories = document.allCategoriesFullNames();

    // The table starts with 2 rows. The first insert sees 2 and goes through; the second sees 3
    // and is refused. ABORT undoes just the refused statement in SQLite, so the first schedule
    // stays until the paste rolls back its own work.
    exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON schedules WHEN (SELECT COUNT(*) FROM schedules) >= 3 "
         "BEGIN SELECT RAISE(ABORT,'refused'); END;");
    shownErrors = 0;
    EXPECT_FALSE(paste(*pasteboard, account("Savings")));
    EXPECT_GE(shownErrors, 1);
    // The errors must reach the object given to the paste, not some default one.
    EXPECT_EQ(shownFor, &window);
    EXPECT_EQ(dump(), before);
    // From here the model is checked. Rolling back the database does not restore objects in
    // memory, so the paste has to take those back itself.
    EXPECT_EQ(account("Savings").schedules(), schedules);
    EXPECT_TRUE(account("Savings").types().isEmpty());
    EXPECT_EQ(account("Savings").modifiedDate(), modified);
    EXPECT_EQ(document.allCategoriesFullNames(), categories);

    exec("DROP TRIGGER refuse;");
    // The same copy now pastes, which shows that the trigger alone caused the failure. Exactly 2
    // schedules in Savings also show that nothing was left behind; a leftover from the first try
    // would make 3.
    ASSERT_TRUE(paste(*pasteboard, account("Savings")));
    EXPECT_EQ(account("Savings").schedules().size(), 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM schedules WHERE accountNumber=10002"), QStringLiteral("2"));
}

// The pasteboard fuzz target's seeds hold real schedule copies: with
// TALLOMIR_WRITE_PASTEBOARD_SEEDS naming a folder they are written there; always, the committed
// ones read as schedules.
TEST_F(SchedulePasteboard, FuzzSeedsHoldSchedulesTheReaderTakes)
{
    // An empty suffix gives the part that the app's own pasteboard types share. Seeds store what
    // follows it, and the reading loop below puts it back in front.
    const QString prefix = TLMPasteboardTypes::typeWithSuffix("");
    // The order must match the copies array below, as files and copies are paired by index.
    const char *names[] = {"schedules-split-and-transfer.bplist", "schedule-plain.bplist"};
    if (const QByteArray folder = qgetenv("TALLOMIR_WRITE_PASTEBOARD_SEEDS"); !folder.isEmpty()) {
        const std::unique_ptr<QMimeData> copies[] = {copied({50001, 50002}), copied({50002})};
        for (int i = 0; i < 2; ++i) {
            QVariantMap types;
            // Plain text and other general formats are skipped, so a seed is one dictionary from
            // type suffix to the raw bytes of that type.
            for (const QString &type : copies[i]->formats())
                if (type.startsWith(prefix))
                    types.insert(type.mid(prefix.size()), copies[i]->data(type));
            QFile file(QDir(QString::fromUtf8(folder)).filePath(QLatin1String(names[i])));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QVPropertyListBinaryData(types));
        }
    }
    // The committed files are read even when new ones were just written to another folder. To
    // check new seeds here, they have to be put into this one.
    const QDir seeds(QStringLiteral(TALLOMIR_SOURCE_DIR "/fuzz/corpus/entry_pasteboard"));
    for (const char *name : names) {
        SCOPED_TRACE(name);
        QFile file(seeds.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Bytes that cannot be read give an empty map, so the pasteboard below stays empty and the
        // payload check fails.
        const QVariantMap types = QVPropertyListFromData(file.readAll()).toMap();
        QMimeData pasteboard;
        for (auto type = types.constBegin(); type != types.constEnd(); ++type)
            pasteboard.setData(prefix + type.key(), type.value().toByteArray());
        const auto payload = TLMEntryPasteboard::schedulePayload(pasteboard);
        ASSERT_TRUE(payload);
        EXPECT_FALSE(payload->schedules.isEmpty());
    }
}

} // namespace

// Entries and split rows written to the clipboard's data and read back: the tab-separated text, the
// keys of the payload, and the reader's whole-payload check against damaged or foreign data.

#include "TestSourcePaths.h"
#include "store/TestLoadedDocument.h"

#include "interchange/TLMEntryPaste.h"
#include "interchange/TLMEntryPasteboard.h"
#include "interchange/TLMPasteboardTypes.h"
#include "model/currencies/TLMCurrency.h"
#include "model/entries/TLMImportIdentificationData.h"
#include "platform/QVPropertyList.h"
#include "sqlite/QVUIIDCreatorsController.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <cmath>
#include <functional>
#include <limits>

using namespace QVUIIDAdditions;

namespace {

// Checking (10001) with the debit type ATM (30001) and Savings (10002); categories Food (40001)
// and Food:Lunch (40002). Checking's entries: 20001 a deposit of 12.5 with quotes in its
// description; 20002 a split debit of two lines; 20003 a transfer to Savings (its other half
// 20004) of the built-in Transfer type; 20005 a transfer whose other half is gone; 20006 a debit of
// a type since deleted. Euro (10003, in euros) holds the deposit 20010 of 10.
constexpr const char *kPasteboardEntries =
    "INSERT INTO currencies (code,description,rate) VALUES ('USD','US Dollar',1);"
    "UPDATE general SET currency='USD';"
    "INSERT INTO accounts (name,creator,number,version,currency) VALUES "
    "('Checking',0,10001,28,'USD'),('Savings',0,10002,28,'USD'),('Euro',0,10003,28,'EUR');"
    "INSERT INTO currencies (code,description,rate) VALUES ('EUR','Euro',2);"
    "INSERT INTO types (accountCreator,accountNumber,name,creator,number,isCheck,isDeposit,modifiedDate) "
    "VALUES (0,10001,'ATM',0,30001,0,0,5);"
    "INSERT INTO categories (name,creator,number,modifiedDate,parentCreator,parentNumber) VALUES "
    "('Food',0,40001,5,2147483647,0),('Lunch',0,40002,5,0,40001);"
    "INSERT INTO entries (accountCreator,accountNumber,creator,number,date,amount,checkNumber,entryFlags,"
    "categoryCreator,categoryNumber,typeCreator,typeNumber,description,toFrom,notes,linkedEntryCreator,"
    "linkedEntryNumber,linkedAccountCreator,linkedAccountNumber,folderCreator,modifiedDate) VALUES "
    "(0,10001,0,20001,20240105,12.5,-1,2,0,40002,0,30001,'Lunch \"big\"','Cafe','',0,0,0,0,2147483647,5),"
    "(0,10001,0,20002,20240106,-30,-1,513,2147483647,0,2147483647,0,'Groceries','Market','',0,0,0,0,"
    "2147483647,5),"
    "(0,10001,0,20003,20240107,-100,-1,5,2147483647,0,0,100,'Move','Savings','',0,20004,0,10002,2147483647,5)"
    ","
    "(0,10002,0,20004,20240107,100,-1,6,2147483647,0,0,100,'Move','Checking','',0,20003,0,10001,2147483647,5)"
    ","
    "(0,10001,0,20005,20240108,-7,-1,5,2147483647,0,2147483647,0,'Old','Gone','',0,20099,0,10002,2147483647,"
    "5),"
    "(0,10001,0,20006,20240109,-3,-1,1,2147483647,0,0,30099,'Tea','Shop','',0,0,0,0,2147483647,5),"
    "(0,10003,0,20010,20240110,10,-1,2,2147483647,0,2147483647,0,'Gift','Aunt','',0,0,0,0,2147483647,5);"
    "INSERT INTO splitlineitems (entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,"
    "amount,exchangedAmount) VALUES "
    "(0,20002,0,40001,'','',-10,0),(0,20002,0,40002,'Deli','Sandwich',-20,0);";

// Each test starts from a freshly loaded document with a fixed identifier. The helpers take the
// path of a copy: entries picked by number, written to a new pasteboard, and single types decoded
// again from their property lists. Tests of damage change the pasteboard between the writing and
// the reading.
class EntryPasteboard : public TestLoadedDocument
{
protected:
    void SetUp() override
    {
        TestLoadedDocument::SetUp();
        load(kPasteboardEntries);
        // The tests compare the payload with this text, so it has to be fixed.
        document.setDocumentID(QStringLiteral("DOC-A"));
    }

    // The run's identifier, date style 0, and no conversion to the document's currency. A test
    // that varies one of them spells out all three.
    TLMEntryPasteboard::CopyOptions options() const { return {QStringLiteral("run-1"), 0, false}; }
    QList<TLMAccountEntry *> entries(std::initializer_list<int32_t> numbers)
    {
        QList<TLMAccountEntry *> list;
        for (const int32_t number : numbers)
            list.append(entry(number).get());
        return list;
    }
    // The copy of those entries, as the register writes it.
    std::unique_ptr<QMimeData> copied(std::initializer_list<int32_t> numbers)
    {
        // Held by pointer because a QMimeData is a QObject and can be neither copied nor moved out
        // of the function.
        auto pasteboard = std::make_unique<QMimeData>();
        TLMEntryPasteboard::addEntries(entries(numbers), document, options(), *pasteboard);
        return pasteboard;
    }
    static QVariant value(const QMimeData &pasteboard, const QString &type)
    {
        return QVPropertyListFromData(pasteboard.data(type));
    }
    static QVariantMap firstEntry(const QMimeData &pasteboard)
    {
        // A missing or foreign value ends as an empty map here, so the test fails on an
        // expectation and does not stop on an index out of range.
        return value(pasteboard, TLMPasteboardTypes::entryData()).toList().value(0).toMap();
    }
    QByteArray encoded(const QVUIID &idee)
    {
        // The form that goes through the document's creators, which the payload uses for accounts,
        // categories and an account's own types. An entry's own `idee` and a built-in type use the
        // plain form of dataWithUIID instead, so the two must not be mixed up in an expectation.
        return dataWithEncodedUIID(document.creatorsController().UIIDToEncodedUIID(idee));
    }
    // The balance is taken from the entry and not written out as a number, so these tests check
    // where it stands in the text, not how it is reckoned.
    QString balance(int32_t number) { return QString::number(entry(number)->cachedRunningBalance(), 'f', 2); }
};

// A split entry gives one line for itself, with category and amount empty, and then one for each
// split line with that line's amount. So 20002, a debit of 30, gives three lines: no amount,
// -10.00 and -20.00. Adding up the amount column therefore does not count the entry twice.
TEST_F(EntryPasteboard, TextHasFourteenFieldsQuotedOnlyWhereNeededAndOneLinePerSplitLine)
{
    const auto pasteboard = copied({20001, 20002});
    // The description holds quotes, so it is wrapped in quotes and its own are doubled: Lunch
    // "big" becomes "Lunch ""big""". The first split line has no description or to/from of its own
    // and shows the entry's Groceries and Market; the second shows its own Sandwich and Deli. The
    // identifier and the balance on the split lines are the entry's.
    const QString expected =
        QStringLiteral("1/5/24\tChecking\tATM\t\"Lunch "
                       "\"\"big\"\"\"\tCafe\tFood:Lunch\t\tNo\tNo\t12.50\tDeposit\t\t0-20001\t") +
        balance(20001) + QStringLiteral("\n") +
        QStringLiteral("1/6/24\tChecking\t\tGroceries\tMarket\t\t\tNo\tNo\t\tDebit\t\t0-20002\t") +
        balance(20002) +
        QStringLiteral(
            "\n1/6/24\tChecking\t\tGroceries\tMarket\tFood\t\tNo\tNo\t-10.00\tDebit\t\t0-20002\t") +
        balance(20002) +
        QStringLiteral(
            "\n1/6/24\tChecking\t\tSandwich\tDeli\tFood:Lunch\t\tNo\tNo\t-20.00\tDebit\t\t0-20002\t") +
        balance(20002) + QStringLiteral("\n");
    EXPECT_EQ(pasteboard->text(), expected);
    // The same text is offered as plain text and under the tab-separated type, so a program that
    // takes either gets the same rows.
    EXPECT_EQ(QString::fromUtf8(pasteboard->data(TLMPasteboardTypes::tabSeparatedValues())), expected);
    // Counting by plain splits works because none of the first line's fields holds a tab or a line
    // break.
    EXPECT_EQ(pasteboard->text().split(QLatin1Char('\n')).first().split(QLatin1Char('\t')).size(), 14);

    // The long date style writes the long pattern.
    auto longDates = std::make_unique<QMimeData>();
    // Style 5 gives the long date. The tab at the end of the expected start makes sure that
    // nothing follows the year in that field.
    TLMEntryPasteboard::addEntries(entries({20001}), document, {QStringLiteral("run-1"), 5, false},
                                   *longDates);
    EXPECT_TRUE(longDates->text().startsWith(QStringLiteral("January 5, 2024\t")))
        << longDates->text().toStdString();
}

// The same entry is written twice, without and with the conversion option, and only the option may
// change the amount.
TEST_F(EntryPasteboard, AllAccountsCopiesAmountsInTheDocumentsCurrency)
{
    const TLMCurrency &euro = *account("Euro").currency();
    // The expected amount comes from the currency's own conversion, so this test fixes no
    // direction for the rate.
    const QString converted = QString::number(euro.convertAmount(10, *document.currency()), 'f', 2);
    // Were the two currencies worth the same, the last check would pass even if nothing were
    // converted.
    ASSERT_NE(converted, QStringLiteral("10.00"));
    const QList<TLMAccountEntry *> gift = entries({20010});
    // Field 9, counted from 0, is the amount: it is where the deposit's 12.50 stands in the test
    // above.
    EXPECT_EQ(TLMEntryPasteboard::entriesText(gift, document, options()).split(QLatin1Char('\t')).at(9),
              QStringLiteral("10.00"));
    EXPECT_EQ(TLMEntryPasteboard::entriesText(gift, document, {QStringLiteral("run-1"), 0, true})
                  .split(QLatin1Char('\t'))
                  .at(9),
              converted);
}

// Every companion value is a property list of its own under its own type. A reader can therefore
// learn the version, document and run without decoding the entries.
TEST_F(EntryPasteboard, PayloadCarriesVersionDocumentProcessAndOneAccount)
{
    const auto pasteboard = copied({20001, 20002});
    EXPECT_EQ(value(*pasteboard, TLMPasteboardTypes::versionData()), QVariant(qint64(1)));
    EXPECT_EQ(value(*pasteboard, TLMPasteboardTypes::documentIDData()).toString(), QStringLiteral("DOC-A"));
    EXPECT_EQ(value(*pasteboard, TLMPasteboardTypes::sessionIDData()).toString(), QStringLiteral("run-1"));
    EXPECT_EQ(value(*pasteboard, TLMPasteboardTypes::accountIDData()).toByteArray(),
              encoded(account("Checking").idee()));
    // The committed fuzz seeds file their contents under such suffixes. If one is renamed, the
    // seeds keep the old name and the readers no longer find it.
    EXPECT_TRUE(pasteboard->formats().contains(TLMPasteboardTypes::typeWithSuffix(".entrydata")));
    EXPECT_TRUE(
        TLMPasteboardTypes::entryData().startsWith(QStringLiteral("application/x-com.quorvex.Tallomir.")));

    const QVariantList dictionaries = value(*pasteboard, TLMPasteboardTypes::entryData()).toList();
    ASSERT_EQ(dictionaries.size(), 2);
    const QVariantMap deposit = dictionaries.at(0).toMap();
    // The entry carries its plain identifier, while the category just below carries the encoded
    // one. The category also carries its full name, which is what can still be found in a document
    // that does not know the creator.
    EXPECT_EQ(deposit.value(QStringLiteral("idee")).toByteArray(), dataWithUIID(QVUIIDMake(0, 20001)));
    EXPECT_EQ(deposit.value(QStringLiteral("category")).toMap(),
              (QVariantMap{{QStringLiteral("fullName"), QStringLiteral("Food:Lunch")},
                           {QStringLiteral("idee"), encoded(QVUIIDMake(0, 40002))}}));
    const QVariantMap type = deposit.value(QStringLiteral("type")).toMap();
    EXPECT_EQ(type.value(QStringLiteral("name")).toString(), QStringLiteral("ATM"));
    EXPECT_EQ(type.value(QStringLiteral("idee")).toByteArray(), encoded(QVUIIDMake(0, 30001)));
    // The split lines' categories travel the same way; a line without one carries none.
    const QVariantList lines = dictionaries.at(1).toMap().value(QStringLiteral("splitLineItems")).toList();
    ASSERT_EQ(lines.size(), 2);
    // Food has no parent, so its full name is the bare name; Lunch below it would read Food:Lunch.
    EXPECT_EQ(lines.at(0).toMap().value(QStringLiteral("category")).toMap().value(QStringLiteral("fullName")),
              QStringLiteral("Food"));
    // The split entry has no category itself: the key is left out and not written empty.
    EXPECT_FALSE(dictionaries.at(1).toMap().contains(QStringLiteral("category")));
    // No memory address anywhere: nothing but values and identifiers.
    EXPECT_FALSE(pasteboard->hasFormat(TLMPasteboardTypes::draggedEntryData()));

    // Entries of two accounts name none.
    EXPECT_FALSE(copied({20001, 20004})->hasFormat(TLMPasteboardTypes::accountIDData()));
}

// The copy follows what the document can still find, not what the entry's row says. A link or type
// that no longer leads anywhere is left out, so that a paste never meets a reference with nothing
// behind it.
TEST_F(EntryPasteboard, LinksAndTypesFollowWhatTheDocumentStillHolds)
{
    struct Case
    {
        const char *name;
        int32_t entry;
        bool linked;          // bit 0x4 and the linked keys
        QMetaType::Type type; // the kind of "type", UnknownType when absent
    };
    // The kind of value tells the types apart: the built-in type 100 travels as bare bytes, the
    // account's own ATM as a dictionary with name and identifier. Entry 20005 names no type at
    // all, and 20006 names 30099, which is not in the table; for both the key is absent.
    const Case cases[] = {
        {"transfer with its other half", 20003, true, QMetaType::QByteArray},
        {"other half gone", 20005, false, QMetaType::UnknownType},
        {"type deleted", 20006, false, QMetaType::UnknownType},
        {"type of the account", 20001, false, QMetaType::QVariantMap},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QVariantMap dictionary = firstEntry(*copied({test.entry}));
        // Entry 20005 is stored with the flags 5 = 4 + 1, but its other half 20099 does not exist,
        // so the 4 must be gone from the copied flags. The flag and the two linked keys come and
        // go together.
        EXPECT_EQ((dictionary.value(QStringLiteral("entryFlags")).toInt() & TLMAccountEntry::LinkedFlag) != 0,
                  test.linked);
        EXPECT_EQ(dictionary.contains(QStringLiteral("linkedEntry")), test.linked);
        EXPECT_EQ(dictionary.contains(QStringLiteral("linkedAccount")), test.linked);
        // An absent key gives an invalid QVariant, whose type is UnknownType, so this one
        // comparison also covers the cases without a type.
        EXPECT_EQ(dictionary.value(QStringLiteral("type")).typeId(), int(test.type));
    }

    // The transfer carries its other half whole, and the other account encoded.
    const QVariantMap transfer = firstEntry(*copied({20003}));
    EXPECT_EQ(transfer.value(QStringLiteral("type")).toByteArray(), dataWithUIID(QVUIIDMake(0, 100)));
    EXPECT_EQ(transfer.value(QStringLiteral("linkedAccount")).toByteArray(),
              encoded(account("Savings").idee()));
    const QVariantMap mirror = transfer.value(QStringLiteral("linkedEntry")).toMap();
    EXPECT_EQ(mirror.value(QStringLiteral("idee")).toByteArray(), dataWithUIID(QVUIIDMake(0, 20004)));
    // The other half carries its own side of the transfer: 100 into Savings against the -100 of
    // the entry copied.
    EXPECT_EQ(mirror.value(QStringLiteral("amount")).toDouble(), 100);
}

TEST_F(EntryPasteboard, WhatTheWritersWriteTheReadersTake)
{
    auto pasteboard = std::make_unique<QMimeData>();
    // The six entries bring together a split, a transfer with both of its halves, a lost link and
    // a deleted type, so the reader has to accept whatever the writer makes of each.
    TLMEntryPasteboard::addDraggedEntries(entries({20001, 20002, 20003, 20004, 20005, 20006}), document,
                                          options(), *pasteboard);
    QString error;
    const auto payload = TLMEntryPasteboard::entryPayload(*pasteboard, &error);
    ASSERT_TRUE(payload) << error.toStdString();
    EXPECT_EQ(payload->documentID, QStringLiteral("DOC-A"));
    EXPECT_EQ(payload->sessionID, QStringLiteral("run-1"));
    // Entry 20004 lies in Savings and the rest in Checking, so no single account can be named.
    EXPECT_FALSE(payload->account);
    EXPECT_EQ(payload->entries.size(), 6);
    ASSERT_EQ(payload->draggedEntries.size(), 6);
    // The dragged identifiers run in the order of the entries handed in: index 2 is the third of
    // them, 20003.
    EXPECT_EQ(payload->draggedEntries.at(2),
              document.creatorsController().UIIDToEncodedUIID(QVUIIDMake(0, 20003)));
    EXPECT_TRUE(TLMEntryPasteboard::validatePasteboardData(pasteboard.get()));

    // Split rows lose the sheet's caches and keep their values.
    const QVariantList rows = {
        QVariantMap{{QStringLiteral("category"), QStringLiteral("Food")},
                    {QStringLiteral("toFrom"), QStringLiteral("")},
                    {QStringLiteral("description"), QStringLiteral("Bread")},
                    {QStringLiteral("amount"), 4.5},
                    {QStringLiteral("exchangedAmount"), 0.0},
                    {QStringLiteral("entrySheetCategories"), QStringList{QStringLiteral("Food")}}}};
    auto splitRows = std::make_unique<QMimeData>();
    // The caller makes the text and it goes out as given; only the rows are worked over, and the
    // key that the sheet keeps for itself is dropped from them.
    TLMEntryPasteboard::addSplitLineItems(rows, QStringLiteral("Food\t\tBread\t4.50"), document.documentID(),
                                          QStringLiteral("run-1"), *splitRows);
    const auto split = TLMEntryPasteboard::splitLineItemPayload(*splitRows, &error);
    ASSERT_TRUE(split) << error.toStdString();
    ASSERT_EQ(split->rows.size(), 1);
    EXPECT_FALSE(split->rows.first().toMap().contains(QStringLiteral("entrySheetCategories")));
    EXPECT_EQ(split->rows.first().toMap().value(QStringLiteral("amount")).toDouble(), 4.5);
    EXPECT_EQ(splitRows->text(), QStringLiteral("Food\t\tBread\t4.50"));
    // Entries are no split rows, and split rows no entries.
    EXPECT_FALSE(TLMEntryPasteboard::validatePasteboardData(splitRows.get()));
    EXPECT_FALSE(TLMEntryPasteboard::splitLineItemPayload(*pasteboard));
}

// The payload is written straight from the entries; whatever it holds must read back as the
// entries' dictionary form written through the general property-list writer.
TEST_F(EntryPasteboard, ThePayloadReadsBackAsTheEntriesDictionaries)
{
    // Import data and notes beyond ASCII add what the loaded entries lack: a nested value with raw
    // bytes in it, further dates, and text that needs a wider encoding.
    TLMImportIdentificationData imported;
    imported.setVersion(TLMImportIdentificationData::OFX);
    imported.setImportedDate(20240101);
    imported.setOriginalDate(20231231);
    imported.setOriginalAmount(12.5);
    imported.setOriginalDataHash(QByteArray(20, '\x07'));
    entry(20001)->setImportIdentificationData(&imported);
    entry(20001)->setNotes(QStringLiteral("caf\u00e9 \u2615"));
    // One entry for each shape the writer has to handle: deposit, split, transfer, lost link,
    // deleted type and another currency. A new optional key in the dictionary needs an entry here
    // that has it, or the two writers can drift apart unseen.
    const QList<TLMAccountEntry *> copiedEntries = entries({20001, 20002, 20003, 20005, 20006, 20010});

    QMimeData pasteboard;
    TLMEntryPasteboard::addEntries(copiedEntries, document, options(), pasteboard);
    QVariantList expected;
    for (const TLMAccountEntry *each : copiedEntries)
        expected.append(TLMEntryPasteboard::entryDictionary(*each, document));
    const QByteArray bytes = pasteboard.data(TLMPasteboardTypes::entryData());
    // The binary form is asked for by its header, since the reading below would not show which
    // form was written.
    ASSERT_TRUE(bytes.startsWith("bplist00"));
    QString error;
    const QVariant read = QVPropertyListFromData(bytes, &error);
    ASSERT_TRUE(read.isValid()) << error.toStdString();
    // Both sides are compared after being read, so a difference that the format itself does not
    // keep, such as the width of an integer, cannot fail the test. The bytes may differ as well;
    // only the values count.
    EXPECT_EQ(read, QVPropertyListFromData(QVPropertyListBinaryData(expected)));
    // And the reader's whole check takes it.
    EXPECT_TRUE(TLMEntryPasteboard::entryPayload(pasteboard, &error)) << error.toStdString();
}

// The copy writes its text itself; it must be each entry's text form with the copy's options.
TEST_F(EntryPasteboard, TheCopysTextIsEachEntrysTextForm)
{
    // These values try the text's rules: a line break and a tab inside a field, curly quotes that
    // are not the delimiter's, a void entry and a check with its number.
    entry(20001)->setNotes(QStringLiteral("two\nlines\tand \u201cquotes\u201d"));
    entry(20002)->setVoid(true);
    entry(20006)->setIsCheck(true);
    entry(20006)->setCheckNumber(1234);
    const QList<TLMAccountEntry *> copiedEntries = entries({20001, 20002, 20003, 20005, 20006, 20010});
    // Two date styles with and without conversion give four runs over the same entries.
    for (const int dateFormat : {0, 1})
        for (const bool conversion : {false, true}) {
            // The trace reads as two digits, style then conversion: 0, 1, 10 and 11, where 11 is
            // style 1 with conversion.
            SCOPED_TRACE(dateFormat * 10 + conversion);
            TLMAccountEntry::TextOptions textOptions;
            // These options repeat by hand what entriesText uses for itself. If the copy's format
            // changes, it has to change here as well.
            textOptions.dataFormat = 10;
            textOptions.fieldDelimiter = QStringLiteral("\t");
            textOptions.dateFormat = TLMEntryPasteboard::copyDateFormat(dateFormat);
            textOptions.includeSplitLineItems = true;
            if (conversion)
                textOptions.exportCurrency = document.currency();
            QString expected;
            // Every entry ends with a line break, the last one too. The breaks between an entry's
            // split lines come from its own text form.
            for (const TLMAccountEntry *each : copiedEntries)
                expected += each->asTextStringWithOptions(textOptions) + QLatin1Char('\n');
            // The run's identifier does not enter the text, so it can be empty here.
            EXPECT_EQ(
                TLMEntryPasteboard::entriesText(copiedEntries, document, {QString(), dateFormat, conversion})
                    .toStdString(),
                expected.toStdString());
        }
}

TEST_F(EntryPasteboard, NothingToCopyLeavesThePasteboardAlone)
{
    QMimeData pasteboard;
    // Stands for what the caller has already put there: a writer with nothing to write must
    // neither clear nor replace it.
    pasteboard.setText(QStringLiteral("kept"));
    TLMEntryPasteboard::addEntries({}, document, options(), pasteboard);
    TLMEntryPasteboard::addDraggedEntries({}, document, options(), pasteboard);
    TLMEntryPasteboard::addSplitLineItems({}, QStringLiteral("x"), document.documentID(),
                                          QStringLiteral("run-1"), pasteboard);
    // The whole list of formats is compared, so not even a version or document identifier may be
    // left behind by an empty copy.
    EXPECT_EQ(pasteboard.formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(pasteboard.text(), QStringLiteral("kept"));
    EXPECT_FALSE(TLMEntryPasteboard::validatePasteboardData(&pasteboard));
    // A null pasteboard is a valid question and is answered with false.
    EXPECT_FALSE(TLMEntryPasteboard::validatePasteboardData(nullptr));
}

// A change to the first entry's dictionary of a good payload.
using EntryChange = std::function<void(QVariantMap &)>;

// Takes the entries' list apart, lets `change` work on the first dictionary and writes the list
// back under the same type. The pasteboard must already hold at least one entry, because first()
// has no answer for an empty list.
void changeFirstEntry(QMimeData &pasteboard, const EntryChange &change)
{
    QVariantList list = QVPropertyListFromData(pasteboard.data(TLMPasteboardTypes::entryData())).toList();
    QVariantMap first = list.first().toMap();
    change(first);
    // `first` is a copy, so without this the change would be lost. A change inside a nested
    // dictionary needs the same step once more at its own level.
    list[0] = first;
    pasteboard.setData(TLMPasteboardTypes::entryData(), QVPropertyListBinaryData(list));
}

void setPropertyList(QMimeData &pasteboard, const QString &type, const QVariant &value)
{
    // QMimeData holds one value for a type, so this replaces what the writer put there.
    pasteboard.setData(type, QVPropertyListBinaryData(value));
}

// A payload damaged one way, and a word of the refusal it earns.
struct Case
{
    const char *name;
    std::function<void(QMimeData &)> damage;
    // Searched for anywhere in the message, so the message may be reworded around it.
    const char *reason;
};

// Each case starts from a good copy and spoils one thing. The reader must then return nothing at
// all, even though the rest of the payload is still readable, and its message must name the part
// that was spoiled; otherwise a case could pass by failing for some other reason.
TEST_F(EntryPasteboard, DamagedOrForeignPayloadsAreRefusedWhole)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A missing companion is reported by its type's suffix, a wrong one by what it stands for. The
    // word "version" would also match "versiondata", so the case without a version asks for the
    // longer word.
    const Case cases[] = {
        {"version 2", [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::versionData(), 2); },
         "version"},
        {"version as text",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::versionData(), QStringLiteral("1")); },
         "version"},
        {"no version", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::versionData()); },
         "versiondata"},
        {"no document identifier", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::documentIDData()); },
         "documentiddata"},
        {"document identifier not a string",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::documentIDData(), 7); }, "document"},
        {"7-byte identifier",
         [](QMimeData &p) {
             // Identifiers have two forms with lengths of their own. The entry's plain one is
             // spoiled with 7 bytes; the encoded ones of category, account and drag are spoiled
             // with 19 or 8.
             changeFirstEntry(p,
                              [](QVariantMap &e) { e.insert(QStringLiteral("idee"), QByteArray(7, 'x')); });
         },
         "idee"},
        {"19-byte category identifier",
         [](QMimeData &p) {
             // Two levels have to be written back: the changed identifier into the category, and
             // the category into the entry.
             changeFirstEntry(p, [](QVariantMap &e) {
                 QVariantMap category = e.value(QStringLiteral("category")).toMap();
                 category.insert(QStringLiteral("idee"), QByteArray(19, 'x'));
                 e.insert(QStringLiteral("category"), category);
             });
         },
         "category"},
        {"NaN amount",
         [nan](QMimeData &p) {
             // The amount is still a real number by type, so a check of the type alone would let
             // it through.
             changeFirstEntry(p, [nan](QVariantMap &e) { e.insert(QStringLiteral("amount"), nan); });
         },
         "amount"},
        {"infinite split amount",
         [](QMimeData &p) {
             changeFirstEntry(p, [](QVariantMap &e) {
                 // Entry 20001 is not split, so this adds a list with a single line. It shows that
                 // the check goes into the split lines and does not stop at the entry's own
                 // amount.
                 e.insert(QStringLiteral("splitLineItems"),
                          QVariantList{QVariantMap{{QStringLiteral("amount"), HUGE_VAL}}});
             });
         },
         "split line"},
        {"no such date",
         [](QMimeData &p) {
             // The number reads as year, month and day: 20240231 would be 31 February 2024. It has
             // the right length and type, and only the calendar refuses it.
             changeFirstEntry(p, [](QVariantMap &e) { e.insert(QStringLiteral("date"), 20240231); });
         },
         "date"},
        {"flags as real",
         [](QMimeData &p) {
             // A real number is refused and not cut down to 2, which would silently change the
             // flags.
             changeFirstEntry(p, [](QVariantMap &e) { e.insert(QStringLiteral("entryFlags"), 2.5); });
         },
         "entryFlags"},
        {"description as data",
         [](QMimeData &p) {
             changeFirstEntry(
                 p, [](QVariantMap &e) { e.insert(QStringLiteral("description"), QByteArray("x")); });
         },
         "description"},
        {"no amount",
         [](QMimeData &p) {
             // The amount has to be there. A missing key is not read as zero.
             changeFirstEntry(p, [](QVariantMap &e) { e.remove(QStringLiteral("amount")); });
         },
         "amount"},
        {"dictionary for the entries' array",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::entryData(), QVariantMap{}); }, "array"},
        {"entry that is no dictionary",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::entryData(), QVariantList{1}); },
         "dictionary"},
        {"bytes that are no property list",
         [](QMimeData &p) {
             // The header is right and the rest is not, so the refusal has to come from the
             // decoding and not from a look at the first bytes.
             p.setData(TLMPasteboardTypes::entryData(), QByteArray("bplist00\xff\xff junk"));
         },
         "property list"},
        {"account identifier of 8 bytes",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::accountIDData(), QByteArray(8, 0)); },
         "account"},
        {"dragged identifier of 8 bytes",
         [](QMimeData &p) {
             // Dragged identifiers are checked whenever they are there, even though this payload
             // began as a plain copy.
             setPropertyList(p, TLMPasteboardTypes::draggedEntryData(), QVariantList{QByteArray(8, 0)});
         },
         "dragged"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // A new copy for each case, so that one damage cannot hide behind another. Entry 20001 is
        // used because it has the category that one of the cases spoils.
        const auto pasteboard = copied({20001});
        test.damage(*pasteboard);
        QString error;
        EXPECT_FALSE(TLMEntryPasteboard::entryPayload(*pasteboard, &error));
        EXPECT_TRUE(error.contains(QLatin1String(test.reason))) << error.toStdString();
        // The yes-or-no check must agree with the reader, or a paste could be offered and then
        // refused.
        EXPECT_FALSE(TLMEntryPasteboard::validatePasteboardData(pasteboard.get()));
    }
}

// Old documents hold entries whose date number is 0; what the copy writes for them the paste takes
// whole, and the pasted entry keeps the date as it was.
TEST_F(EntryPasteboard, AnUndatedEntryPastesWithTheDateItWasCopiedWith)
{
    // The row and the loaded entry are both changed, so the table and the document agree before
    // the copy is made.
    exec("UPDATE entries SET date=0 WHERE number=20001");
    entry(20001)->setDate(0);
    const auto pasteboard = copied({20001});
    ASSERT_EQ(firstEntry(*pasteboard).value(QStringLiteral("date")).toLongLong(), 0);

    QString error;
    const auto payload = TLMEntryPasteboard::entryPayload(*pasteboard, &error);
    ASSERT_TRUE(payload) << error.toStdString();
    EXPECT_TRUE(TLMEntryPasteboard::validatePasteboardData(pasteboard.get()));

    // Pasting into Savings keeps the new row apart from the one copied, which stays in Checking;
    // the query below relies on that to find the right one.
    const auto pasted = TLMEntryPaste::pasteEntries({payload->entries, true, false, now()}, document,
                                                    account("Savings"), nullptr, nullptr);
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->size(), 1);
    // 0 is let through although 20240231 is refused: it means no date, and it must not turn into
    // the day of the paste.
    EXPECT_EQ(pasted->first()->date(), 0);
    EXPECT_EQ(pasted->first()->amount(), 12.5);
    // The row is read as well, because the entry returned could be right while the table holds
    // something else. LIKE spares the query the quotes in the description.
    EXPECT_EQ(text("SELECT date FROM entries WHERE accountNumber=10002 AND description LIKE 'Lunch%'"),
              QStringLiteral("0"));
}

// A move reads a drag's companions, account and identifiers, never its entries' dictionaries: the
// drag reader checks all of those as the whole check does and leaves the dictionaries unread.
TEST_F(EntryPasteboard, TheDragReaderChecksEverythingAMoveReads)
{
    // Makes a new drag at each call, so the damaged ones further down do not touch `intact`.
    const auto dragged = [this] {
        auto pasteboard = std::make_unique<QMimeData>();
        TLMEntryPasteboard::addDraggedEntries(entries({20001, 20003}), document, options(), *pasteboard);
        return pasteboard;
    };
    const auto intact = dragged();
    // One pasteboard goes through both readers, and every field that the drag reader fills has to
    // equal the whole reader's.
    const auto whole = TLMEntryPasteboard::entryPayload(*intact);
    const auto light = TLMEntryPasteboard::draggedEntriesPayload(*intact);
    ASSERT_TRUE(whole && light);
    EXPECT_EQ(light->documentID, whole->documentID);
    EXPECT_EQ(light->sessionID, whole->sessionID);
    // Both entries lie in Checking, so there is an account to compare and not just two empty
    // values.
    EXPECT_EQ(light->account, whole->account);
    EXPECT_EQ(light->draggedEntries, whole->draggedEntries);
    // Empty although the drag holds two entries: code that is given this payload cannot count the
    // entries here and must use `draggedEntries`.
    EXPECT_TRUE(light->entries.isEmpty());
    // A copy is no drag.
    EXPECT_FALSE(TLMEntryPasteboard::draggedEntriesPayload(*copied({20001})));

    // The entries' type still has to be present, even though its content is not read: taking it
    // away is refused, while spoiling an entry inside it, at the end of this test, is not.
    const Case cases[] = {
        {"version 2", [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::versionData(), 2); },
         "version"},
        {"no document identifier", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::documentIDData()); },
         "documentiddata"},
        {"process identifier not a string",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::sessionIDData(), 7); }, "process"},
        {"account identifier of 8 bytes",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::accountIDData(), QByteArray(8, 0)); },
         "account"},
        {"no entries", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::entryData()); }, "entries"},
        {"no dragged entries", [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::draggedEntryData()); },
         "dragged"},
        {"dragged identifier of 8 bytes",
         [](QMimeData &p) {
             // The same damage as in the whole reader's table, so both readers hold the
             // identifiers to the same length.
             setPropertyList(p, TLMPasteboardTypes::draggedEntryData(), QVariantList{QByteArray(8, 0)});
         },
         "dragged"},
        {"dragged identifiers in a dictionary",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::draggedEntryData(), QVariantMap{}); },
         "array"},
        {"dragged identifiers that are no property list",
         [](QMimeData &p) { p.setData(TLMPasteboardTypes::draggedEntryData(), QByteArray("bplist00\xff")); },
         "property list"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto pasteboard = dragged();
        test.damage(*pasteboard);
        QString error;
        EXPECT_FALSE(TLMEntryPasteboard::draggedEntriesPayload(*pasteboard, &error));
        EXPECT_TRUE(error.contains(QLatin1String(test.reason))) << error.toStdString();
    }

    // A damaged entry fails the paste's check; the move does not read it.
    const auto damagedEntry = dragged();
    // A drag accepted by the light reader says nothing about its dictionaries. Code that goes on
    // to paste them has to use entryPayload, which refuses this one for its missing amount.
    changeFirstEntry(*damagedEntry, [](QVariantMap &e) { e.remove(QStringLiteral("amount")); });
    EXPECT_FALSE(TLMEntryPasteboard::entryPayload(*damagedEntry));
    EXPECT_TRUE(TLMEntryPasteboard::draggedEntriesPayload(*damagedEntry));
}

// Split rows have a reader of their own, with the same rule: one bad companion or row refuses the
// whole.
TEST_F(EntryPasteboard, DamagedSplitRowsAreRefusedWhole)
{
    // The smallest row the reader takes: only the amount is needed. The cases below change one
    // thing at a time from here.
    const QVariantList good = {QVariantMap{{QStringLiteral("amount"), 1.0}}};
    // Hides the Case declared above and has no reason word: for split rows only the refusal is
    // checked, not its message.
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> damage;
    };
    const Case cases[] = {
        {"version 2", [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::versionData(), 2); }},
        {"no document identifier",
         [](QMimeData &p) { p.removeFormat(TLMPasteboardTypes::documentIDData()); }},
        {"NaN amount",
         [](QMimeData &p) {
             setPropertyList(p, TLMPasteboardTypes::splitLineItemData(),
                             QVariantList{QVariantMap{{QStringLiteral("amount"), std::nan("")}}});
         }},
        {"category as number",
         [](QMimeData &p) {
             // The amount stays good, so the category alone is to blame. In split rows the
             // category is its name as text, unlike the dictionary that an entry's split lines
             // carry.
             setPropertyList(
                 p, TLMPasteboardTypes::splitLineItemData(),
                 QVariantList{QVariantMap{{QStringLiteral("amount"), 1.0}, {QStringLiteral("category"), 3}}});
         }},
        {"dictionary for the array",
         [](QMimeData &p) { setPropertyList(p, TLMPasteboardTypes::splitLineItemData(), QVariantMap{}); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QMimeData pasteboard;
        TLMEntryPasteboard::addSplitLineItems(good, QString(), QStringLiteral("DOC-A"),
                                              QStringLiteral("run-1"), pasteboard);
        // Shows that the payload is taken before the damage, so the refusal afterwards can only
        // come from the damage.
        ASSERT_TRUE(TLMEntryPasteboard::splitLineItemPayload(pasteboard));
        test.damage(pasteboard);
        EXPECT_FALSE(TLMEntryPasteboard::splitLineItemPayload(pasteboard));
    }
}

// A clipboard's private types as the fuzz target of the readers takes them: suffix → bytes.
QByteArray clipboardContents(const QMimeData &pasteboard)
{
    // An empty suffix gives the start shared by the private types. Plain text and other public
    // formats do not begin with it and stay out of the seed.
    const QString prefix = TLMPasteboardTypes::typeWithSuffix("");
    QVariantMap types;
    for (const QString &type : pasteboard.formats())
        if (type.startsWith(prefix))
            types.insert(type.mid(prefix.size()), pasteboard.data(type));
    return QVPropertyListBinaryData(types);
}

// The fuzz target's seeds are real copies: with TALLOMIR_WRITE_PASTEBOARD_SEEDS naming a folder,
// the copies are written there; always, every committed seed holds a payload the readers take.
TEST_F(EntryPasteboard, FuzzSeedsAreCopiesTheReadersTake)
{
    // An unset or empty variable skips the writing, so an ordinary run changes no files. The
    // folder must exist already, because opening a file does not create it.
    if (const QByteArray folder = qgetenv("TALLOMIR_WRITE_PASTEBOARD_SEEDS"); !folder.isEmpty()) {
        // A failed ASSERT leaves only this lambda, not the test, so the remaining seeds are still
        // tried after one file cannot be opened.
        const auto write = [&](const char *name, const QMimeData &pasteboard) {
            QFile file(QDir(QString::fromUtf8(folder)).filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(clipboardContents(pasteboard));
        };
        write("deposit.bplist", *copied({20001}));
        write("split-and-transfer.bplist", *copied({20002, 20003}));
        // Entry 20004 is in Savings and the others in Checking, which gives a seed without an
        // account identifier. It also carries the lost link and the deleted type.
        write("two-accounts.bplist", *copied({20001, 20004, 20005, 20006}));
        QMimeData dragged;
        TLMEntryPasteboard::addDraggedEntries(entries({20003, 20002}), document, options(), dragged);
        write("dragged.bplist", dragged);
        QMimeData rows;
        TLMEntryPasteboard::addSplitLineItems(
            {QVariantMap{{QStringLiteral("category"), QStringLiteral("Food:Lunch")},
                         {QStringLiteral("toFrom"), QStringLiteral("Deli")},
                         {QStringLiteral("description"), QStringLiteral("Sandwich")},
                         {QStringLiteral("amount"), -20.0},
                         {QStringLiteral("exchangedAmount"), 0.0}}},
            QStringLiteral("Food:Lunch\tSandwich"), document.documentID(), QStringLiteral("run-1"), rows);
        write("split-rows.bplist", rows);
    }

    // The path is joined while compiling, so the macro has to be a string literal. Seeds just
    // written are checked here only if the variable named this same folder.
    const QDir seeds(QStringLiteral(TALLOMIR_SOURCE_DIR "/fuzz/corpus/entry_pasteboard"));
    const QStringList names = seeds.entryList(QDir::Files);
    // A missing or empty folder lists no files, and the loop would then pass without checking
    // anything. Five is the number of seeds written above.
    EXPECT_GE(names.size(), 5);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(seeds.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QVariantMap types = QVPropertyListFromData(file.readAll()).toMap();
        QMimeData pasteboard;
        // Undoes clipboardContents: each suffix becomes a full type again. The UTF-8 bytes are a
        // temporary that lasts until the end of this statement, so their pointer must not be kept.
        for (auto type = types.constBegin(); type != types.constEnd(); ++type)
            pasteboard.setData(TLMPasteboardTypes::typeWithSuffix(type.key().toUtf8().constData()),
                               type.value().toByteArray());
        // Which reader fits depends on the seed, so one of the three is enough. Seeds with
        // schedules are accepted as well, although none is written above.
        EXPECT_TRUE(TLMEntryPasteboard::entryPayload(pasteboard) ||
                    TLMEntryPasteboard::splitLineItemPayload(pasteboard) ||
                    TLMEntryPasteboard::schedulePayload(pasteboard));
    }
}

} // namespace

// vCard files of every version as other programs write them, and the ones that are broken or too
// large: the reader keeps what it can, drops what is over its limits and names what it skipped.

#include "platform/QVVCardReader.h"
#include "platform/QVAddressBook.h"
#include "platform/QVUserDefaults.h"

#include <QFile>
#include <QTemporaryDir>

#include "support/TestEventLoop.h"

#include <gtest/gtest.h>

namespace {

// The tests feed card text from memory to QVVCardReader and card files from a temporary folder to
// QVAddressBook. This helper gives every parse the source name cards.vcf, which therefore turns up
// in the expected identifiers and log lines. Skipped input is reported through the callback, and
// its lines are kept only when the caller passes a list.
QList<QVVCardPerson> read(const QByteArray &bytes, QStringList *log = nullptr)
{
    return QVVCardReader::readCards(bytes, QStringLiteral("cards.vcf"), [log](const QString &line) {
        if (log)
            log->append(line);
    });
}

// A PNG of one pixel.
const QByteArray onePixelPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

TEST(VCardReader, ReadsEachVersionAsItsWritersWriteIt)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int people;
        QString first, middle, last, organization;
        // Only the card's first address is compared; an empty list here stands for a card that has
        // none.
        QStringList firstAddress;
        bool picture;
    };
    const QByteArray photo = onePixelPng.toBase64();
    // Unfolding drops the line break and one blank: "Pub", break, " lic" gives "Public", while the
    // two blanks before "St" leave one, giving "1 Main St". In quoted-printable, a "=" at the
    // line's end joins the next line, so "J=" and "=FCrgen" become "Jürgen", and =0D=0A splits a
    // street into two lines.
    const QList<Case> cases = {
        {"a folded line",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Pub\r\n lic;Jane;Q.;;\r\nADR;TYPE=HOME:;;1 Main\r\n  "
         "St;Springfield;IL;62701;USA\r\nEND:VCARD\r\n",
         1,
         "Jane",
         "Q.",
         "Public",
         "",
         {"1 Main St", "Springfield IL 62701", "USA"},
         false},
        {"a quoted-printable 2.1 name in ISO-8859-1",
         "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:M=FCller;J=\n=FCrgen\nEND:"
         "VCARD\n",
         1,
         QString::fromUtf8("Jürgen"),
         "",
         QString::fromUtf8("Müller"),
         "",
         {},
         false},
        {"a 2.1 address with bare parameters",
         "BEGIN:VCARD\nVERSION:2.1\nN:Lee;Ann\nADR;HOME;QUOTED-PRINTABLE:;;5 Elm=0D=0AUnit "
         "2;Salem;OR;;\nEND:VCARD\n",
         1,
         "Ann",
         "",
         "Lee",
         "",
         {"5 Elm", "Unit 2", "Salem OR"},
         false},
        {"a 4.0 card with a data-URI photo",
         "BEGIN:VCARD\nVERSION:4.0\nN:Smith;Al;;;\nORG:Acme\\, Inc.;Sales\nPHOTO:data:image/png;base64," +
             photo + "\nEND:VCARD\n",
         1,
         "Al",
         "",
         "Smith",
         "Acme, Inc.",
         {},
         true},
        {"a 3.0 base64 photo folded over lines",
         "BEGIN:VCARD\nVERSION:3.0\nN:Roe;Bo\nPHOTO;ENCODING=b;TYPE=PNG:" + photo.left(20) + "\n " +
             photo.mid(20) + "\nEND:VCARD\n",
         1,
         "Bo",
         "",
         "Roe",
         "",
         {},
         true},
        {"escaped characters in an address",
         "BEGIN:VCARD\nVERSION:3.0\nN:Doe;Jo\nADR:;Apt 4;12 Oak\\nBack Lane;Dover\\; East;;;\nEND:VCARD\n",
         1,
         "Jo",
         "",
         "Doe",
         "",
         {"Apt 4", "12 Oak", "Back Lane", "Dover; East"},
         false},
        {"a card without END",
         "BEGIN:VCARD\nVERSION:3.0\nN:Ray;Cy\nADR:;;9 Pine;Troy;;;\n",
         1,
         "Cy",
         "",
         "Ray",
         "",
         {"9 Pine", "Troy"},
         false},
        {"an empty file", "", 0, "", "", "", "", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QVVCardPerson> people = read(c.bytes);
        // This has to stop the test on a wrong count, because first() below must not be called on
        // an empty list.
        ASSERT_EQ(people.size(), c.people);
        if (c.people == 0)
            continue;
        const QVVCardPerson &person = people.first();
        EXPECT_EQ(person.firstName, c.first);
        EXPECT_EQ(person.middleName, c.middle);
        EXPECT_EQ(person.lastName, c.last);
        EXPECT_EQ(person.organization, c.organization);
        // value(0) yields an empty list when the card has no address, so such cards need no branch
        // of their own.
        EXPECT_EQ(person.addresses.value(0), c.firstAddress);
        EXPECT_EQ(!person.imageData.isEmpty(), c.picture);
        if (c.picture)
            EXPECT_EQ(person.imageData, onePixelPng);
    }
}

TEST(VCardReader, KeepsEveryCardOfAFileWithItsIdentifier)
{
    const QList<QVVCardPerson> people =
        read("BEGIN:VCARD\nUID:abc-1\nN:A;B\nEND:VCARD\n"
             "BEGIN:VCARD\nN:C;D\nADR:;;1 St;;;;\nADR:;;2 St;;;;\nEND:VCARD\n");
    ASSERT_EQ(people.size(), 2);
    EXPECT_EQ(people[0].uniqueIdentifier, "abc-1");
    // A card without a UID is named after its source and its position counted from 1, so the
    // second card becomes cards.vcf#2.
    EXPECT_EQ(people[1].uniqueIdentifier, "cards.vcf#2");
    EXPECT_EQ(people[1].addresses, (QList<QStringList>{{"1 St"}, {"2 St"}}));
}

TEST(VCardReader, DropsWhatIsBrokenOrOverItsLimitsAndSaysSo)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString expectedLog;
    };
    // Base64 spends 4 characters on 3 bytes. Dividing first keeps the length a multiple of 4, so
    // no padding is needed: 20971520 / 3 * 4 is 27962024 characters, which decode to 20971518
    // bytes.
    const QByteArray hugePhoto(20 * 1024 * 1024 / 3 * 4, 'A');
    const QList<Case> cases = {
        {"a 20 MiB photo", "BEGIN:VCARD\nN:Big;Pic\nPHOTO;ENCODING=b:" + hugePhoto + "\nEND:VCARD\n",
         "skipped"},
        {"an 11 MiB photo",
         "BEGIN:VCARD\nN:Big;Pic\nPHOTO;ENCODING=b:" + QByteArray(11 * 1024 * 1024 / 3 * 4, 'A') +
             "\nEND:VCARD\n",
         "picture of over"},
        {"a photo that is not base64", "BEGIN:VCARD\nN:Big;Pic\nPHOTO;ENCODING=b:@@@@\nEND:VCARD\n",
         "not base64"},
        {"a line without a colon", "BEGIN:VCARD\nN:Big;Pic\nthis is not a property\nEND:VCARD\n",
         "without a name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        const QList<QVVCardPerson> people = read(c.bytes, &log);
        // A bad property costs only itself: the card must still arrive with its name, just without
        // a picture.
        ASSERT_EQ(people.size(), 1);
        EXPECT_EQ(people[0].lastName, "Big");
        EXPECT_TRUE(people[0].imageData.isEmpty());
        ASSERT_EQ(log.size(), 1) << log.join('\n').toStdString();
        EXPECT_TRUE(log[0].contains(c.expectedLog)) << log[0].toStdString();
        EXPECT_TRUE(log[0].startsWith("cards.vcf line 3")) << log[0].toStdString();
    }
}

TEST(VCardReader, FormatsAnAddressAsLinesWithoutEmptyOnes)
{
    // The seven parts come in the order of a vCard ADR: post office box, extended address, street,
    // city, region, postal code, country. City, region and code share one line, joined by blanks.
    EXPECT_EQ(QVVCardReader::formatAddress({"", "", "1 Main St", "Springfield", "IL", "62701", "USA"}),
              (QStringList{"1 Main St", "Springfield IL 62701", "USA"}));
    // Missing neighbours must leave no stray blanks around the code.
    EXPECT_EQ(QVVCardReader::formatAddress({"", "", "", "", "", "62701", ""}), QStringList{"62701"});
    // A part holding only blanks counts as empty.
    EXPECT_TRUE(QVVCardReader::formatAddress({"", " ", "", "", "", "", ""}).isEmpty());
}

TEST(AddressBook, ReadsEveryCardFileOfItsFolderAndAnnouncesChanges)
{
    QTemporaryDir folder;
    QVAddressBook missing(folder.filePath("none"), {});
    EXPECT_FALSE(missing.isAvailable());

    // b.vcf is written before a.vcf, so the order expected below cannot come from the order of
    // creation.
    QFile second(folder.filePath("b.vcf"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("BEGIN:VCARD\nN:Bee;Bo\nEND:VCARD\n");
    second.close();
    QFile first(folder.filePath("a.vcf"));
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    first.write("BEGIN:VCARD\nN:Ay;Al\nEND:VCARD\n");
    first.close();
    // The content is a valid card; only the file's extension keeps it out of the book.
    QFile other(folder.filePath("notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("BEGIN:VCARD\nN:Not;Read\nEND:VCARD\n");
    other.close();

    QVAddressBook book(folder.path(), {});
    ASSERT_TRUE(book.isAvailable());
    ASSERT_EQ(book.people().size(), 2);
    EXPECT_EQ(book.people()[0].lastName, "Ay");
    EXPECT_EQ(book.people()[1].lastName, "Bee");

    bool changed = false;
    book.setChangeHandler([&changed] { changed = true; });
    // Appending leaves the folder's list of files as it was, so the change to be noticed is in a
    // file's content.
    ASSERT_TRUE(first.open(QIODevice::Append));
    first.write("BEGIN:VCARD\nN:Cee;Cy\nEND:VCARD\n");
    first.close();
    // The announcement needs a running event loop, which a plain test body does not have.
    EXPECT_TRUE(TestSpinEventLoop(5000, [&changed] { return changed; }));
    // The explicit reload comes before the count, so the test does not require the announcement
    // itself to have refreshed the people. The appended card makes a.vcf hold two, three in all.
    book.reload();
    EXPECT_EQ(book.people().size(), 3);
}

TEST(AddressBook, PutsTheFirstNameFirstUnlessTheUserChoseOtherwise)
{
    // The key must be absent for the fallback to be what is tested; it is removed again at the end
    // so that the choice does not reach other tests.
    QVUserDefaults::removeObject(QVAddressBook::nameOrderingKey);
    EXPECT_EQ(QVAddressBook::defaultNameOrdering(), QVAddressBook::firstNameFirst);
    QVUserDefaults::setInteger(QVAddressBook::nameOrderingKey, 16);
    EXPECT_EQ(QVAddressBook::defaultNameOrdering(), QVAddressBook::lastNameFirst);
    // 32 gives the same answer as no stored value, so 16 is set first to show that the stored
    // number is really read.
    QVUserDefaults::setInteger(QVAddressBook::nameOrderingKey, 32);
    EXPECT_EQ(QVAddressBook::defaultNameOrdering(), QVAddressBook::firstNameFirst);
    QVUserDefaults::removeObject(QVAddressBook::nameOrderingKey);
}

} // namespace

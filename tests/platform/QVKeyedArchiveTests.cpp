// Keyed archives: values read back equal, archives in the platform's own layout read, and anything
// that is not a plain property-list value reads as nothing and says why.

#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyList.h"
#include "support/TestLog.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Writes keyed archives out by hand as property lists and hands them to the decoder, and also
// sends values through encoder and decoder together. The objects of an archive lie in one flat
// list and refer to each other by index, so the helpers let a test build tables whose references,
// classes or nesting are right or wrong on purpose. A good archive must give the expected value or
// at least a valid one; a bad one must give an invalid variant, and the parameterised cases want a
// reason too.
QVariant uid(quint64 value)
{
    return QVariant::fromValue(QVPropertyListUID{value});
}

// Instances point to such an object through $class. The chain normally starts with the class
// itself and ends with NSObject; the rejection cases break that on purpose.
QVariantMap classDescription(const QString &name, const QStringList &chain)
{
    return {{"$classname", name}, {"$classes", chain}};
}

// Puts the envelope of a keyed archive around an object table. The root is index 1 by default
// because index 0 belongs to $null; passing 0 makes the root nil.
QByteArray archiveWithObjects(const QVariantList &objects, quint64 root = 1)
{
    return QVPropertyListBinaryData(QVariantMap{{"$archiver", "NSKeyedArchiver"},
                                                {"$version", 100000},
                                                {"$top", QVariantMap{{"root", uid(root)}}},
                                                {"$objects", objects}});
}

class KeyedArchive : public ::testing::Test
{
protected:
    // Has to stay ahead of the reference below, which binds to a member of it: members are
    // initialised in the order of their declaration.
    TestLog log;
    QStringList &lines = log.lines;
};

TEST_F(KeyedArchive, ValuesReadBackEqual)
{
    // Values that a careless encoding would lose: bytes starting with zero, a negative number,
    // fractions of a second, empty containers and text beyond ASCII. The byte array gets its
    // length of 8 explicitly, since a C string would end at the first byte.
    const QVariantMap preferences{
        {"account", QByteArray("\x00\x00\x00\x01\xff\xff\xff\xfe", 8)},
        {"displayExpanded", true},
        {"lastEntryDate", 20240229},
        {"lastCheckNumber", qint64(-1)},
        {"scheduleReminderLastReminderDate", 756000000.25},
        {"modified", QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 500), Qt::UTC)},
        {"tables",
         QVariantList{QVariantMap{{"identifier", "entry"},
                                  {"columns", QVariantList{QVariantMap{
                                                  {"identifier", "date"}, {"width", 80}, {"show", false}}}},
                                  {"selectedIdees", QVariantList{}}},
                      "entry"}},
        {"empty", QVariantMap{}},
        {"text", QString::fromUtf8("\u00e9\u20ac")},
    };
    // The root need not be a dictionary: a list and a bare string have to survive as well.
    for (const QVariant &root :
         {QVariant(preferences), QVariant(QVariantList{1, "a", preferences}), QVariant("x")}) {
        const QByteArray data = QVKeyedArchiveDataWithRootObject(root);
        ASSERT_TRUE(data.startsWith("bplist00"));
        EXPECT_EQ(QVKeyedArchiveObjectWithData(data), root);
    }
    // A round trip of good values must not log anything either.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(KeyedArchive, WritesThePlatformLayout)
{
    // Read as a plain property list, past the archive decoder, so a mistake that encoder and
    // decoder share would still be seen.
    const QVariantMap archive =
        QVPropertyListFromData(QVKeyedArchiveDataWithRootObject(QVariantMap{{"k", QVariantList{"v"}}}))
            .toMap();
    EXPECT_EQ(archive.value("$archiver"), QVariant("NSKeyedArchiver"));
    EXPECT_EQ(archive.value("$version").toLongLong(), 100000);
    EXPECT_EQ(archive.value("$top").toMap().value("root"), uid(1));
    const QVariantList objects = archive.value("$objects").toList();
    ASSERT_FALSE(objects.isEmpty());
    EXPECT_EQ(objects.first(), QVariant("$null"));
    const QVariantMap root = objects.value(1).toMap();
    // The class is found by following the reference, so the test does not depend on where the
    // encoder places the description.
    const quint64 classIndex = root.value("$class").value<QVPropertyListUID>().value;
    const QVariantMap description = objects.value(qsizetype(classIndex)).toMap();
    EXPECT_EQ(description.value("$classname"), QVariant("NSDictionary"));
    EXPECT_EQ(description.value("$classes").toStringList(), QStringList({"NSDictionary", "NSObject"}));
    // Keys and objects are parallel lists: the key at one position belongs to the object at the
    // same position.
    EXPECT_EQ(root.value("NS.keys").toList().size(), 1);
    EXPECT_EQ(root.value("NS.objects").toList().size(), 1);
}

TEST_F(KeyedArchive, ReadsMutableClassesAndNilMembers)
{
    // By index: 1 is the dictionary, 2 to 4 its keys, 5 and 7 the wrapped string and data, and 6,
    // 8 and 9 the class descriptions. Key 2 pairs with 5 to give name and mutable, key 3 with 7 to
    // give blob and its two bytes, and key 4 with 0, which is $null. Inserting an object shifts
    // every later index.
    const QVariantList objects{
        "$null",
        QVariantMap{{"NS.keys", QVariantList{uid(2), uid(3), uid(4)}},
                    {"NS.objects", QVariantList{uid(5), uid(7), uid(0)}},
                    {"$class", uid(9)}},
        "name",
        "blob",
        "gone",
        QVariantMap{{"NS.string", "mutable"}, {"$class", uid(6)}},
        classDescription("NSMutableString", {"NSMutableString", "NSString", "NSObject"}),
        QVariantMap{{"NS.data", QByteArray("\x01\x02", 2)}, {"$class", uid(8)}},
        classDescription("NSMutableData", {"NSMutableData", "NSData", "NSObject"}),
        classDescription("NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"}),
    };
    // The key gone is missing from the result: a member that refers to $null is left out, not kept
    // with an invalid value.
    EXPECT_EQ(QVKeyedArchiveObjectWithData(archiveWithObjects(objects)),
              QVariant(QVariantMap{{"name", "mutable"}, {"blob", QByteArray("\x01\x02", 2)}}));
}

struct RejectedCase
{
    // Has to be unique within one instantiation; the prefixes Cases and WrongTypes keep the two
    // lists apart.
    const char *name;
    QByteArray data;
};

// Adds only the parameter interface, since the fixture it extends is already a gtest Test and a
// second such base would clash.
class KeyedArchiveRejects : public KeyedArchive, public ::testing::WithParamInterface<RejectedCase>
{
};

TEST_P(KeyedArchiveRejects, ReadsAsNothingAndSaysWhy)
{
    QString error;
    EXPECT_FALSE(QVKeyedArchiveObjectWithData(GetParam().data, &error).isValid());
    EXPECT_FALSE(error.isEmpty());
}

const QVariantMap arrayClass = classDescription("NSArray", {"NSArray", "NSObject"});

// The root is object 1, except in NilRoot, and its class, where it has one, is object 2.
// ForeignClassNamedButUnreferenced has a root string that would read by itself, so a foreign
// description is refused even when no object uses it. In ForeignClassInAClassChain the class name
// is fine and only the chain is foreign. ArrayContainingItself refers back to index 1, and
// ReferenceOutOfRange asks for index 9 in a table of three.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyedArchiveRejects,
    ::testing::Values(
        RejectedCase{
            "ForeignClassAtTheRoot",
            archiveWithObjects({"$null", QVariantMap{{"NS.relative", "file:///x"}, {"$class", uid(2)}},
                                classDescription("NSURL", {"NSURL", "NSObject"})})},
        RejectedCase{"ForeignClassNamedButUnreferenced",
                     archiveWithObjects({"$null", "root",
                                         classDescription("TLMAccount", {"TLMAccount", "NSObject"})})},
        RejectedCase{
            "ForeignClassInAClassChain",
            archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}, {"$class", uid(2)}},
                                classDescription("NSArray", {"TLMFolder", "NSArray", "NSObject"})})},
        RejectedCase{"ArrayContainingItself",
                     archiveWithObjects(
                         {"$null", QVariantMap{{"NS.objects", QVariantList{uid(1)}}, {"$class", uid(2)}},
                          arrayClass})},
        RejectedCase{"ReferenceOutOfRange",
                     archiveWithObjects(
                         {"$null", QVariantMap{{"NS.objects", QVariantList{uid(9)}}, {"$class", uid(2)}},
                          arrayClass})},
        RejectedCase{"MemberThatIsNoReference",
                     archiveWithObjects(
                         {"$null", QVariantMap{{"NS.objects", QVariantList{"inline"}}, {"$class", uid(2)}},
                          arrayClass})},
        RejectedCase{"ObjectWithoutClass",
                     archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}}})},
        RejectedCase{"NilRoot", archiveWithObjects({"$null"}, 0)},
        RejectedCase{"OtherArchiver",
                     QVPropertyListBinaryData(QVariantMap{{"$archiver", "Other"},
                                                          {"$top", QVariantMap{{"root", uid(1)}}},
                                                          {"$objects", QVariantList{"$null", "x"}}})},
        RejectedCase{"PlainPropertyList", QVPropertyListBinaryData(QVariantMap{{"root", 1}})},
        RejectedCase{"NoPropertyList", QByteArray("not an archive")}),
    [](const auto &info) { return std::string(info.param.name); });

const QVariantMap dateClass = classDescription("NSDate", {"NSDate", "NSObject"});

// Makes a date the root object, with its time in seconds since the start of 2001. It takes a
// variant so that strings and references can stand where the number belongs. The case of
// 252423993600 seconds is the first moment of the year 10000, which is already refused.
QByteArray archivedDate(const QVariant &time)
{
    return archiveWithObjects({"$null", QVariantMap{{"NS.time", time}, {"$class", uid(2)}}, dateClass});
}

// Objects of the wrong type where a string or a date belongs, and dates that no calendar holds.
INSTANTIATE_TEST_SUITE_P(
    WrongTypes, KeyedArchiveRejects,
    ::testing::Values(
        RejectedCase{"DateThatIsNotANumber", archivedDate(qQNaN())},
        RejectedCase{"DateThatIsInfinite", archivedDate(-qInf())},
        RejectedCase{"DateFarInTheFuture", archivedDate(1e300)},
        RejectedCase{"DateJustPastTheLastYear", archivedDate(252423993600.0)},
        RejectedCase{"DateFarInThePastAsAnInteger", archivedDate(std::numeric_limits<qint64>::min())},
        RejectedCase{"DateTimeThatIsAString", archivedDate("yesterday")},
        RejectedCase{"DateTimeThatIsAReference", archivedDate(uid(1))},
        RejectedCase{"StringContentsThatAreADate",
                     archiveWithObjects({"$null", QVariantMap{{"NS.string", uid(3)}, {"$class", uid(2)}},
                                         classDescription("NSMutableString",
                                                          {"NSMutableString", "NSString", "NSObject"}),
                                         QVariantMap{{"NS.time", 0.0}, {"$class", uid(4)}}, dateClass})},
        RejectedCase{
            "ClassNameThatIsNotAString",
            archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}, {"$class", uid(2)}},
                                QVariantMap{{"$classname", QVariantList{"NSArray"}},
                                            {"$classes", QStringList{"NSArray", "NSObject"}}}})},
        RejectedCase{
            "ClassChainWithANonString",
            archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}, {"$class", uid(2)}},
                                QVariantMap{{"$classname", "NSArray"},
                                            {"$classes", QVariantList{"NSArray", uid(1), "NSObject"}}}})},
        RejectedCase{
            "ClassChainThatIsAString",
            archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}, {"$class", uid(2)}},
                                QVariantMap{{"$classname", "NSArray"}, {"$classes", "NSArray"}}})},
        RejectedCase{
            "ClassThatIsAnInstance",
            archiveWithObjects({"$null", QVariantMap{{"NS.objects", QVariantList{}}, {"$class", uid(1)}}})},
        RejectedCase{"KeyThatIsADate",
                     archiveWithObjects({"$null",
                                         QVariantMap{{"NS.keys", QVariantList{uid(3)}},
                                                     {"NS.objects", QVariantList{uid(3)}},
                                                     {"$class", uid(2)}},
                                         classDescription("NSDictionary", {"NSDictionary", "NSObject"}),
                                         QVariantMap{{"NS.time", 0.0}, {"$class", uid(4)}}, dateClass})}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyedArchive, DatesOfEveryYearReadBack)
{
    // The dates lie on both sides of 2001, where the count is zero. The last one is stored as a
    // negative number with a fraction: the 366 days of 2000 are 31622400 seconds, and with 1.75
    // more it becomes -31622401.75.
    for (const QDateTime &date :
         {QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
          QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58, 250), Qt::UTC)})
        EXPECT_EQ(QVKeyedArchiveObjectWithData(QVKeyedArchiveDataWithRootObject(date)).toDateTime(), date);
    QString error;
    // The encoder refuses the same moment as the decoder, so it does not write an archive that
    // could not be read back. Failure shows as empty data along with an error.
    EXPECT_TRUE(QVKeyedArchiveDataWithRootObject(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), &error)
                    .isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

// A chain of arrays, each holding the next; `roots` lists which of them the root array holds.
QByteArray chainedArrays(int length, const QList<int> &roots)
{
    // Index 0 is $null, 1 the root array, 2 to length + 1 the links, and length + 2 the class they
    // share. With length 3 and roots {0}, the root holds 2, 2 holds 3, 3 holds 4, 4 is empty, and
    // the class is at 5.
    QVariantList objects{"$null"};
    QVariantList rootMembers;
    for (int link : roots)
        rootMembers.append(uid(quint64(link + 2)));
    objects.append(QVariantMap{{"NS.objects", rootMembers}, {"$class", uid(quint64(length + 2))}});
    for (int i = 0; i < length; ++i) {
        // The last link is empty; a reference from it would hit the class description, which is no
        // value.
        const QVariantList next = i + 1 < length ? QVariantList{uid(quint64(i + 3))} : QVariantList{};
        objects.append(QVariantMap{{"NS.objects", next}, {"$class", uid(quint64(length + 2))}});
    }
    objects.append(arrayClass);
    return archiveWithObjects(objects);
}

// Depth is counted from the root along the longest path, whatever was decoded earlier. With 600
// links, the half starting at link 300 is 300 deep and fits by itself, but from link 0 the chain
// makes 601 levels with the root.
TEST_F(KeyedArchive, FiveHundredTwelveLevelsReadAndNoMore)
{
    // The root array is a level too: 511 links make 512 levels and read, 512 links make 513 and do
    // not.
    EXPECT_TRUE(QVKeyedArchiveObjectWithData(chainedArrays(511, {0})).isValid());
    QString error;
    EXPECT_FALSE(QVKeyedArchiveObjectWithData(chainedArrays(512, {0}), &error).isValid());
    EXPECT_FALSE(error.isEmpty());
    // The second half of a chain is read first, from near the root; the whole chain then hangs
    // below it and is as deep as if read in one go.
    EXPECT_FALSE(QVKeyedArchiveObjectWithData(chainedArrays(600, {300, 0})).isValid());
    // Far past the limit, where a decoder that recursed to the end before counting could run out
    // of stack.
    EXPECT_FALSE(QVKeyedArchiveObjectWithData(chainedArrays(20000, {0})).isValid());

    QVariant deep = QVariantList{};
    // Starts from one empty list and wraps it 512 times, which makes 513 levels, one more than the
    // decoder accepts; the encoder has to refuse it as well.
    for (int i = 1; i < 513; ++i)
        deep = QVariantList{deep};
    EXPECT_TRUE(QVKeyedArchiveDataWithRootObject(deep).isEmpty());
}

TEST_F(KeyedArchive, SharedObjectsAreDecodedOnce)
{
    // Each array holds the next one twice: decoding every path anew would take 2^64 steps.
    QVariantList objects{"$null"};
    const int levels = 64;
    // The arrays take the indexes 1 to 64, each holding the next index twice; array 64 holds the
    // leaf at 65, and the class follows at 66, which is levels + 2. The depth stays far below the
    // limit, so only the sharing is tested.
    for (int i = 1; i <= levels; ++i)
        objects.append(QVariantMap{{"NS.objects", QVariantList{uid(quint64(i + 1)), uid(quint64(i + 1))}},
                                   {"$class", uid(levels + 2)}});
    objects.append("leaf");
    objects.append(arrayClass);
    // Asks only whether the result is valid, since comparing or walking it would follow each of
    // the 2^64 paths after all.
    EXPECT_TRUE(QVKeyedArchiveObjectWithData(archiveWithObjects(objects)).isValid());
}

} // namespace

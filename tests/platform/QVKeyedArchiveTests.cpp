// Keyed archives: values read back equal, archives in the platform's own layout read, and anything
// that is not a plain property-list value reads as nothing and says why.

#include "platform/QVKeyedArchive.h"
#include "platform/QVPropertyList.h"
#include "support/TestLog.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

QVariant uid(quint64 value)
{
    return QVariant::fromValue(QVPropertyListUID{value});
}

QVariantMap classDescription(const QString &name, const QStringList &chain)
{
    return {{"$classname", name}, {"$classes", chain}};
}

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
    TestLog log;
    QStringList &lines = log.lines;
};

TEST_F(KeyedArchive, ValuesReadBackEqual)
{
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
    for (const QVariant &root :
         {QVariant(preferences), QVariant(QVariantList{1, "a", preferences}), QVariant("x")}) {
        const QByteArray data = QVKeyedArchiveDataWithRootObject(root);
        ASSERT_TRUE(data.startsWith("bplist00"));
        EXPECT_EQ(QVKeyedArchiveObjectWithData(data), root);
    }
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(KeyedArchive, WritesThePlatformLayout)
{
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
    const quint64 classIndex = root.value("$class").value<QVPropertyListUID>().value;
    const QVariantMap description = objects.value(qsizetype(classIndex)).toMap();
    EXPECT_EQ(description.value("$classname"), QVariant("NSDictionary"));
    EXPECT_EQ(description.value("$classes").toStringList(), QStringList({"NSDictionary", "NSObject"}));
    EXPECT_EQ(root.value("NS.keys").toList().size(), 1);
    EXPECT_EQ(root.value("NS.objects").toList().size(), 1);
}

TEST_F(KeyedArchive, ReadsMutableClassesAndNilMembers)
{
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
    EXPECT_EQ(QVKeyedArchiveObjectWithData(archiveWithObjects(objects)),
              QVariant(QVariantMap{{"name", "mutable"}, {"blob", QByteArray("\x01\x02", 2)}}));
}

struct RejectedCase
{
    const char *name;
    QByteArray data;
};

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

TEST_F(KeyedArchive, SharedObjectsAreDecodedOnce)
{
    // Each array holds the next one twice: decoding every path anew would take 2^64 steps.
    QVariantList objects{"$null"};
    const int levels = 64;
    for (int i = 1; i <= levels; ++i)
        objects.append(QVariantMap{{"NS.objects", QVariantList{uid(quint64(i + 1)), uid(quint64(i + 1))}},
                                   {"$class", uid(levels + 2)}});
    objects.append("leaf");
    objects.append(arrayClass);
    EXPECT_TRUE(QVKeyedArchiveObjectWithData(archiveWithObjects(objects)).isValid());
}

} // namespace

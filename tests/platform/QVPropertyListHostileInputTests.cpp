// Property lists from outside: strings holding NUL are never cut short into another key, shared
// references cannot expand a small file into millions of values, and nesting has a bound.

#include "TestBinaryPropertyList.h"
#include "platform/QVPropertyList.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString withNul(const char16_t *before, const char16_t *after)
{
    return QString::fromUtf16(before) + QChar(0) + QString::fromUtf16(after);
}

TEST(PropertyListText, BinaryStringsAndKeysWithNulReadWhole)
{
    // Keys "a" and "a\0b" side by side, and a UTF-16 key "é\0"; the values hold NUL too.
    const QByteArray data = testBinaryPlist({
        testPlistDictionary({1, 2, 3}, {4, 5, 6}),
        testPlistASCIIString("a"),
        testPlistASCIIString(QByteArray("a\0b", 3)),
        testPlistUTF16String(withNul(u"\u00e9", u"")),
        testPlistASCIIString("plain"),
        testPlistASCIIString(QByteArray("x\0y", 3)),
        testPlistUTF16String(withNul(u"\u20ac", u"\u20ac")),
    });
    const QVariantMap expected{
        {"a", "plain"},
        {withNul(u"a", u"b"), withNul(u"x", u"y")},
        {withNul(u"\u00e9", u""), withNul(u"\u20ac", u"\u20ac")},
    };
    QString error;
    EXPECT_EQ(QVPropertyListFromData(data, &error), QVariant(expected)) << qPrintable(error);
    EXPECT_EQ(QVPropertyListFromData(QVPropertyListBinaryData(expected)), QVariant(expected));
}

QByteArray utf16LittleEndian(const QString &text)
{
    return QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()),
                                                  text.size() * qsizetype(sizeof(char16_t)));
}

// XML cannot carry NUL at all: a document that has one is no XML, and the writer refuses rather
// than cut the string short.
TEST(PropertyListText, XMLWithNulIsRefused)
{
    const QString plain = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><plist version=\"1.0\">"
                                         "<dict><key>a</key><string>\u00e9</string></dict></plist>");
    ASSERT_EQ(QVPropertyListFromData(utf16LittleEndian(plain)),
              QVariant(QVariantMap{{"a", QString::fromUtf16(u"\u00e9")}}));

    const struct
    {
        const char *name;
        QByteArray data;
    } cases[] = {
        {"character reference",
         "<plist version=\"1.0\"><dict><key>a&#0;b</key><string>x</string></dict></plist>"},
        {"UTF-8 byte",
         QByteArray("<plist version=\"1.0\"><dict><key>a~b</key><string>x</string></dict></plist>")
             .replace('~', '\0')},
        {"UTF-16 unit",
         utf16LittleEndian(QString(plain).replace(QStringLiteral("<key>a"), withNul(u"<key>a", u"b")))},
    };
    for (const auto &nul : cases) {
        QString error;
        const QVariant read = QVPropertyListFromData(nul.data, &error);
        EXPECT_FALSE(read.isValid()) << nul.name << ": " << read.toMap().keys().join(',').toStdString();
        EXPECT_FALSE(error.isEmpty()) << nul.name;
    }

    for (const QVariant &value :
         {QVariant(QVariantMap{{withNul(u"a", u"b"), 1}}), QVariant(withNul(u"a", u"b"))}) {
        QString error;
        EXPECT_TRUE(QVPropertyListXMLData(value, &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

// Arrays that each hold the next one twice: `levels` small objects stand for 2^levels values.
QByteArray sharedArrays(int levels)
{
    QList<TestPlistObject> objects;
    for (int i = 0; i < levels; ++i)
        objects.append(testPlistArray({quint64(i + 1), quint64(i + 1)}));
    objects.append(testPlistASCIIString("leaf"));
    return testBinaryPlist(objects);
}

int countLeaves(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return 1;
    int count = 0;
    for (const QVariant &member : value.toList())
        count += countLeaves(member);
    return count;
}

TEST(PropertyListBinary, SharedReferencesExpandOnlyWithinTheBound)
{
    const QVariant small = QVPropertyListFromData(sharedArrays(10));
    EXPECT_EQ(countLeaves(small), 1024);

    // A couple of hundred bytes that stand for four million strings.
    const QByteArray bomb = sharedArrays(22);
    ASSERT_LT(bomb.size(), 300);
    QString error;
    EXPECT_FALSE(QVPropertyListFromData(bomb, &error).isValid());
    EXPECT_FALSE(error.isEmpty());

    // A long string shared by many references expands its text as much: it counts too.
    QList<quint64> references(2000, 1);
    const QByteArray text =
        testBinaryPlist({testPlistArray(references), testPlistASCIIString(QByteArray(64 * 1024, 'x'))});
    EXPECT_FALSE(QVPropertyListFromData(text).isValid());
}

QByteArray nestedXMLArrays(int depth)
{
    return "<plist version=\"1.0\">" + QByteArray("<array>").repeated(depth) +
           QByteArray("</array>").repeated(depth) + "</plist>";
}

QByteArray nestedBinaryArrays(int depth)
{
    QList<TestPlistObject> objects;
    for (int i = 0; i < depth - 1; ++i)
        objects.append(testPlistArray({quint64(i + 1)}));
    objects.append(testPlistArray({}));
    return testBinaryPlist(objects);
}

int nestingDepth(const QVariant &value)
{
    int depth = 0;
    for (QVariant inner = value; inner.typeId() == QMetaType::QVariantList; inner = inner.toList().value(0))
        ++depth;
    return depth;
}

TEST(PropertyListDepth, FiveHundredTwelveLevelsReadAndNoMore)
{
    for (auto nested : {nestedXMLArrays, nestedBinaryArrays}) {
        EXPECT_EQ(nestingDepth(QVPropertyListFromData(nested(512))), 512);
        QString error;
        EXPECT_FALSE(QVPropertyListFromData(nested(513), &error).isValid());
        EXPECT_FALSE(error.isEmpty());
        // Far deeper than any stack would hold if each level took a frame.
        EXPECT_FALSE(QVPropertyListFromData(nested(200000)).isValid());
    }
    QVariant deep = QVariantList{};
    for (int i = 1; i < 513; ++i)
        deep = QVariantList{deep};
    for (auto write : {QVPropertyListXMLData, QVPropertyListBinaryData})
        EXPECT_TRUE(write(deep, nullptr).isEmpty());
}

} // namespace

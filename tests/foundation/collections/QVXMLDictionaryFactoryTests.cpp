// The XML reader: the shape of the tree for each kind of content, and what a bad document gives.

#include "foundation/collections/QVXMLDictionaryFactory.h"
#include "support/TestFiles.h"
#include "support/TestLog.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A document and the whole tree expected from it, with the root element's name as the outermost
// key.
struct XMLCase
{
    const char *name;
    const char *xml;
    QVariantMap expected;
};

class XMLDictionary : public ::testing::TestWithParam<XMLCase>
{
};

TEST_P(XMLDictionary, BuildsTheTree)
{
    EXPECT_EQ(QVXMLDictionaryFactory::dictionaryWithData(GetParam().xml), GetParam().expected);
}

// An element with neither text nor children reads as this empty dictionary, not as an empty
// string. It is also what a document that fails at once gives.
const QVariantMap empty;

// A name seen once holds its value directly; a repeat turns the value into a list in document
// order. Mixed content depends on which comes first. Text after children replaces them, so B
// becomes "text". Once text has begun, later children add only their own text: "text", "1", "2"
// and " end" join to "text12 end", and the names C and E are lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLDictionary,
    ::testing::Values(
        XMLCase{"RepeatedNamesAndEmptyElement",
                "<A><B>1</B><B>2</B><C/></A>",
                {{"A", QVariantMap{{"B", QVariantList{"1", "2"}}, {"C", empty}}}}},
        XMLCase{"RepeatedDictionaries",
                "<A><B><C>x</C></B><B><C>y</C></B><B><C>z</C></B></A>",
                {{"A", QVariantMap{{"B", QVariantList{QVariantMap{{"C", "x"}}, QVariantMap{{"C", "y"}},
                                                      QVariantMap{{"C", "z"}}}}}}}},
        XMLCase{"IndentationIsNoText",
                "<A>\n  <B>1</B>\n  <C>\n  </C>\n</A>\n",
                {{"A", QVariantMap{{"B", "1"}, {"C", empty}}}}},
        XMLCase{"TextKeptUntrimmed", "<A> x </A>", {{"A", " x "}}},
        XMLCase{"EntitiesJoinTheText", "<A>a &amp; b &lt;c&gt;</A>", {{"A", "a & b <c>"}}},
        XMLCase{"AttributesCommentsAndCDATAIgnored",
                "<?xml version=\"1.0\"?><!-- note --><A k=\"v\"><B>1</B><![CDATA[ignored]]></A>",
                {{"A", QVariantMap{{"B", "1"}}}}},
        XMLCase{"QualifiedNamesAsWritten", "<o:A><o:B>1</o:B></o:A>", {{"o:A", QVariantMap{{"o:B", "1"}}}}},
        XMLCase{"TextAfterChildrenWins",
                "<A><B><C>1</C>text</B><D>2</D></A>",
                {{"A", QVariantMap{{"B", "text"}, {"D", "2"}}}}},
        XMLCase{"ChildrenAfterTextJoinIt",
                "<A><B>text<C>1</C><C><E>2</E></C> end</B><D>3</D></A>",
                {{"A", QVariantMap{{"B", "text12 end"}, {"D", "3"}}}}}),
    [](const auto &info) { return std::string(info.param.name); });

class XMLDictionaryLog : public ::testing::Test
{
protected:
    TestLog log;
    // Refers into log and so must be declared after it, because members are initialised in the
    // order of their declaration.
    QStringList &lines = log.lines;
};

TEST_F(XMLDictionaryLog, DocumentThatDoesNotParseGivesAnEmptyDictionaryAndOneLogLine)
{
    for (const char *xml : {"", "not xml at all", "<<A/>", "<?xml version=\"1.0\"?>"}) {
        // Cleared for each document, so that the count below covers one parse only.
        lines.clear();
        EXPECT_EQ(QVXMLDictionaryFactory::dictionaryWithData(xml), empty) << xml;
        // A fatal assertion, because first() may not be called on an empty list.
        ASSERT_EQ(lines.size(), 1) << xml;
        EXPECT_TRUE(lines.first().startsWith("parserError:  ")) << qPrintable(lines.first());
    }
}

TEST_F(XMLDictionaryLog, TruncatedDocumentKeepsWhatWasRead)
{
    // C and E are still open when the input ends. What they hold so far stays in the tree: C keeps
    // its D, and E, which received nothing, is an empty dictionary. The error is still logged
    // once.
    EXPECT_EQ(QVXMLDictionaryFactory::dictionaryWithData("<A><B>1</B><C><D>2</D><E>"),
              (QVariantMap{{"A", QVariantMap{{"B", "1"}, {"C", QVariantMap{{"D", "2"}, {"E", empty}}}}}}));
    EXPECT_EQ(lines.size(), 1);
}

// The document is well formed and would give A the text "expanded" if its entity were resolved.
// The definition alone stops the parse, before any element enters the tree.
TEST_F(XMLDictionaryLog, DocumentTypeDefinitionsAreRefused)
{
    const char *xml = "<?xml version=\"1.0\"?><!DOCTYPE A [<!ENTITY e \"expanded\">]><A>&e;</A>";
    EXPECT_EQ(QVXMLDictionaryFactory::dictionaryWithData(xml), empty);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith("parserError:  "));
}

TEST_F(XMLDictionaryLog, ReadsAFileAndLogsTheEnd)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("a.xml");
    ASSERT_TRUE(writeTestFile(path, "<OFX><STATUS><CODE>0</CODE></STATUS></OFX>"));
    EXPECT_EQ(QVXMLDictionaryFactory::dictionaryWithContentsOfURL(QUrl::fromLocalFile(path)),
              (QVariantMap{{"OFX", QVariantMap{{"STATUS", QVariantMap{{"CODE", "0"}}}}}}));
    // The whole log is compared, so a good document must write this line and nothing else. The
    // check comes before the missing file is read, so that read cannot affect it.
    EXPECT_EQ(lines, QStringList{"-[QVXMLDictionaryFactory parserDidEndDocument:] DONE"});
    EXPECT_EQ(
        QVXMLDictionaryFactory::dictionaryWithContentsOfURL(QUrl::fromLocalFile(folder.filePath("none"))),
        empty);
}

// A document nested far deeper than any statement is read down to the bound and no further, so the
// tree it leaves can always be freed.
TEST(XMLDictionaryFactory, DeepNestingStopsAtTheBound)
{
    // 200000 nested elements would exhaust the stack if building or freeing the tree recursed once
    // for each level.
    const int depth = 200000;
    const QByteArray deep = QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
    QVariantMap level = QVXMLDictionaryFactory::dictionaryWithData(deep);
    qsizetype levels = 0;
    // Walks down in a loop instead of recursing. The innermost value holds no further "a", so
    // toMap() gives a map without that key and the walk ends. The count must equal the bound
    // exactly: fewer levels would mean that content was lost too early.
    while (level.contains(QStringLiteral("a"))) {
        ++levels;
        level = level.value(QStringLiteral("a")).toMap();
    }
    EXPECT_EQ(levels, QVXMLDictionaryFactory::maximumDepth);
}

} // namespace

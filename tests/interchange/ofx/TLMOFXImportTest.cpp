// The OFX reader's rules on small files: the encoding a header names, the repair of SGML into
// XML, entities and values, amounts and dates, where each element goes under the target options,
// loan splits, reinvestments, the digest, the error statuses a file reports, and the refusal of
// files that are not OFX. Every table runs in US English, with a decimal comma and under C.UTF-8.

#include "interchange/ofx/TLMOFXImport.h"

#include "../ImportTestLocales.h"
#include "OFXTestDocuments.h"

#include "foundation/dates/QVClock.h"
#include "foundation/dates/QVNSDateAdditions.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

// Each locale is one test suite, set up once for all its tests: making the decimal-comma locale
// takes seconds.
class OFXImport : public testing::TestWithParam<ImportTestLocale>
{
protected:
    // The first test of a suite makes the locale and the others reuse it. SetUpTestSuite is too
    // early for that, as GetParam() has no value before a test exists. The assertion is repeated
    // for each test, so none runs on in the wrong locale.
    void SetUp() override
    {
        if (!locale)
            locale = std::make_unique<ImportTestLocaleScope>(GetParam());
        ASSERT_EQ(locale->failure(), "");
    }
    // Without this the next suite would find the pointer set and run in the locale of the one
    // before.
    static void TearDownTestSuite() { locale.reset(); }

    static inline std::unique_ptr<ImportTestLocaleScope> locale;
};

// The target is set after the file was read, which works because targets count only when parse()
// runs. The reader must already hold a document.
QString nameOfFirstEntry(TLMOFXImport &reader)
{
    reader.setSwapOptions_Name(TLMOFXImport::TargetDescription);
    return ofxFirstEntries(reader).value(0).toMap().value(TLMImportDescriptionKey).toString();
}

struct EncodingRow
{
    const char *name;
    QByteArray header;
    QByteArray nameBytes;
    QString expected;
};

// The bytes are chosen to decode differently: 0x80 is the euro sign in windows-1252 but the
// control character U+0080 in Latin-1, and 0xC0 is Cyrillic U+0410 in windows-1251 but U+00C0 in
// the other two.
TEST_P(OFXImport, HeaderNamesTheEncoding)
{
    // CHARSET decides only next to ENCODING:USASCII: with UTF-8 a charset of 1251 changes nothing,
    // and without ENCODING it is ignored. An unknown code page falls back to 1252 and NONE to
    // Latin-1. The keys are read in either case.
    const EncodingRow rows[] = {
        {"USASCIIWith1252", "ENCODING:USASCII\r\nCHARSET:1252", "Caf\xE9 \x80",
         QStringLiteral("Caf\u00E9 \u20AC")},
        {"UTF8WhateverTheCharset", "ENCODING:UTF-8\r\nCHARSET:1251", "Caf\xC3\xA9 \xE2\x82\xAC",
         QStringLiteral("Caf\u00E9 \u20AC")},
        {"LowerCaseKeys", "encoding:unicode\r\ncharset:csunicode", "\xC3\xA9", QStringLiteral("\u00E9")},
        {"CharsetNoneIsLatin1", "ENCODING:USASCII\r\nCHARSET:NONE", "\x80\xE9",
         QStringLiteral("\u0080\u00E9")},
        {"CharsetCodePage", "ENCODING:USASCII\r\nCHARSET:1251", "\xC0", QStringLiteral("\u0410")},
        {"UnknownCodePageIs1252", "ENCODING:USASCII\r\nCHARSET:9999", "\x80", QStringLiteral("\u20AC")},
        {"NoEncodingIgnoresCharset", "CHARSET:1251", "\xC0", QStringLiteral("\u00C0")},
    };
    for (const EncodingRow &row : rows) {
        SCOPED_TRACE(row.name);
        TLMOFXImport reader;
        ASSERT_TRUE(reader.initWithData(
            ofxSGMLFile(ofxPlainHeader + row.header,
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-1<NAME>" + row.nameBytes)))
            << reader.refusal().message().toStdString();
        EXPECT_EQ(nameOfFirstEntry(reader), row.expected);
    }
}

// These files have no OFX header to name an encoding, so it comes from the byte order mark or,
// without one, is UTF-8. All three forms have to give the same name.
TEST_P(OFXImport, ByteOrderMarksAndXML)
{
    const QByteArray xml = "<?xml version=\"1.0\"?><OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>EUR</CURDEF>"
                           "<BANKACCTFROM><ACCTID>9</ACCTID></BANKACCTFROM><BANKTRANLIST><STMTTRN>"
                           "<TRNAMT>1</TRNAMT><NAME>Caf\xC3\xA9 A &amp; B</NAME></STMTTRN></BANKTRANLIST>"
                           "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
    QByteArray utf16 = "\xFF\xFE";
    for (QChar c : QString::fromUtf8(xml))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    for (const auto &[name, bytes] : {std::pair{"UTF8", xml}, std::pair{"UTF8WithMark", "\xEF\xBB\xBF" + xml},
                                      std::pair{"UTF16LittleEndian", utf16}}) {
        SCOPED_TRACE(name);
        TLMOFXImport reader;
        ASSERT_TRUE(reader.initWithData(bytes)) << reader.refusal().message().toStdString();
        EXPECT_EQ(nameOfFirstEntry(reader), QStringLiteral("Caf\u00E9 A & B"));
    }
}

// The whole file is lowered, header and end tag too. Reading accepts it, but the search for
// statements goes by upper-case names and finds none, which is not reported as an error.
TEST_P(OFXImport, LowerCaseTagsReadButHoldNoStatements)
{
    TLMOFXImport reader;
    ASSERT_TRUE(reader.initWithData(ofxSGMLFile(ofxPlainHeader, "<STMTTRN><TRNAMT>1").toLower()));
    EXPECT_TRUE(reader.parse().value(TLMImportAccountsKey).toList().isEmpty());
    EXPECT_TRUE(reader.parseErrors().isEmpty());
}

// reason is a fragment of the message, so the wording around it may change. line counts from 1 in
// the file as given; 0 leaves it unchecked.
struct OFXRefusalRow
{
    const char *name;
    QByteArray bytes;
    const char *reason;
    qsizetype line;
};

TEST_P(OFXImport, FilesThatAreNotOFXAreRefusedWithWhere)
{
    // 600 open tags pass the limit of 512. None is closed, so the depth has to be noticed before
    // the missing end tags are.
    QByteArray deep = "<?xml version=\"1.0\"?><OFX>";
    for (int i = 0; i < 600; ++i)
        deep += "<A>";
    // FaultAfterRepairs expects 7, the line in the file as given. The repair drops the line breaks
    // after the values of B and C, so in the repaired text the mismatched end tag stands on an
    // earlier line. NULCharacter passes its length, 18, because a QByteArray made from a plain
    // literal would end at the NUL.
    const OFXRefusalRow rows[] = {
        {"SevenBytes", "<OFX></", "shorter than 8 bytes", 0},
        {"NoOFXElement", "OFXHEADER:100\r\nDATA:OFXSGML\r\n\r\n<HTML>", "no <OFX> element", 4},
        {"NoEndTag", "OFXHEADER:100\r\n\r\n<OFX>\r\n<SIGNONMSGSRSV1>\r\n<SONRS>", "ends before the </OFX>",
         5},
        {"HeaderEncodingDoesNotDecode", "OFXHEADER:100\r\nENCODING:UTF-8\r\n\r\n<OFX>\r\n<A>\xC3(\r\n</OFX>",
         "cannot be read as", 5},
        {"RepairedTextNotXML", "OFXHEADER:100\r\n\r\n<OFX>\r\n<A>x</B>\r\n</OFX>", "does not read as XML", 4},
        {"FaultAfterRepairs",
         "OFXHEADER:100\r\n\r\n<OFX>\r\n<A>\r\n<B>1\r\n<C>2 & 3\r\n<D>x</E>\r\n</A></OFX>",
         "does not read as XML", 7},
        {"NULCharacter", ofxSGMLFile(ofxPlainHeader, QByteArray("<STMTTRN><NAME>a\0b", 18)), "NUL character",
         0},
        {"DocumentTypeDeclaration", "<?xml version=\"1.0\"?><!DOCTYPE OFX [<!ENTITY x \"y\">]><OFX>&x;</OFX>",
         "DTD", 1},
        {"NestedTooDeep", deep, "nested more than 512", 1},
    };
    for (const OFXRefusalRow &row : rows) {
        SCOPED_TRACE(row.name);
        TLMOFXImport reader;
        EXPECT_FALSE(reader.initWithData(row.bytes, QStringLiteral("/tmp/file.ofx")));
        EXPECT_EQ(reader.refusal().path, QStringLiteral("/tmp/file.ofx"));
        EXPECT_TRUE(reader.refusal().reason.contains(QLatin1StringView(row.reason)))
            << reader.refusal().reason.toStdString();
        if (row.line > 0)
            EXPECT_EQ(reader.refusal().line, row.line);
        EXPECT_EQ(reader.XMLTree(), nullptr);
    }
}

TEST_P(OFXImport, UnreadableFileIsRefused)
{
    TLMOFXImport reader;
    EXPECT_FALSE(reader.initWithContentsOfFile(QStringLiteral("/nonexistent/statement.ofx")));
    EXPECT_FALSE(reader.refusal().isNull());
}

struct TextRow
{
    const char *name;
    QString input;
    QString expected;
};

// A value ends at the next tag, where it is trimmed and its missing end tag put in. A tag whose
// end tag comes later stays open as an aggregate; one that has none is closed at once, which is
// how MEMO before NAME becomes empty.
TEST_P(OFXImport, MissingEndTagsAreAdded)
{
    // With no tag after it, a last value stays open: NAME in EmptyMemoBeforeName keeps even its
    // line break. An end tag in another case is rewritten to match, as XML compares names by case.
    // An empty or unfinished tag ends the output.
    const TextRow rows[] = {
        {"StatusCodeAndSeverity", QStringLiteral("<STATUS>\r\n<CODE>0\r\n<SEVERITY>INFO\r\n</STATUS>"),
         QStringLiteral("<STATUS>\r\n<CODE>0</CODE><SEVERITY>INFO</SEVERITY></STATUS>")},
        {"ClosedNameUnchanged", QStringLiteral("<NAME>Shop</NAME>"), QStringLiteral("<NAME>Shop</NAME>")},
        {"EndTagInOtherCaseCloses", QStringLiteral("<NAME>Shop</name>x"),
         QStringLiteral("<NAME>Shop</NAME>x")},
        {"EmptyMemoBeforeName", QStringLiteral("<MEMO><NAME>Shop\r\n"),
         QStringLiteral("<MEMO></MEMO><NAME>Shop\r\n")},
        {"AggregateKeepsLaterEndTag", QStringLiteral("<A>\r\n<B>1\r\n</A>"),
         QStringLiteral("<A>\r\n<B>1</B></A>")},
        {"ValueTrimmed", QStringLiteral("<A>  x y \r\n<B>"), QStringLiteral("<A>x y</A><B>")},
        {"TextAfterEndTagCopied", QStringLiteral("</A>  tail"), QStringLiteral("</A>  tail")},
        {"EmptyTagStops", QStringLiteral("<A>1<>rest"), QStringLiteral("<A>1")},
        {"UnclosedTagKept", QStringLiteral("<A>1<B"), QStringLiteral("<A>1")},
        {"Empty", QString(), QString()},
    };
    for (const TextRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TLMOFXImport::addMissingEndTagsToElementsInString(row.input), row.expected);
    }
}

// An ampersand stays only where one of the five XML names and a semicolon follow, amp in capitals
// included; otherwise it is escaped. PG&E has no semicolon at all, and AT&T; has one, but T is no
// known name.
TEST_P(OFXImport, BareAmpersandsAreEscaped)
{
    const TextRow rows[] = {
        {"LettersWithoutSemicolon", QStringLiteral("PG&E"), QStringLiteral("PG&amp;E")},
        {"AmpInCapitals", QStringLiteral("A&AMP;B"), QStringLiteral("A&AMP;B")},
        {"SemicolonAtOnce", QStringLiteral("A&;B"), QStringLiteral("A&amp;;B")},
        {"TwoReferencesInARow", QStringLiteral("&amp;&amp;x"), QStringLiteral("&amp;&amp;x")},
        {"UnknownName", QStringLiteral("AT&T; x"), QStringLiteral("AT&amp;T; x")},
        {"KnownNames", QStringLiteral("&lt;&gt;&quot;&apos;"), QStringLiteral("&lt;&gt;&quot;&apos;")},
        {"AtTheEnd", QStringLiteral("K&"), QStringLiteral("K&amp;")},
    };
    for (const TextRow &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TLMOFXImport::escapePhysicalEntitiesInElementsInString(row.input), row.expected);
    }
}

// An SGML value is escaped first and decoded by the XML parser afterwards. So the numeric
// reference is not resolved: its ampersand is escaped, then decoded again, and the text comes out
// as written.
TEST_P(OFXImport, ValuesDecodeEntitiesAndHTML)
{
    // CDATA is kept as it stands unless it opens with an html tag, in either case. Then only its
    // text remains: br becomes a line break, the image and the paragraph's end add nothing, and
    // entities are decoded.
    const struct
    {
        const char *name;
        bool xml;
        QByteArray element;
        QString expected;
    } rows[] = {
        {"Ampersand", false, "<NAME>A&amp;B", QStringLiteral("A&B")},
        {"BareAmpersand", false, "<NAME>PG&E", QStringLiteral("PG&E")},
        {"LessThan", false, "<NAME>A&lt;B", QStringLiteral("A<B")},
        {"NumericReferenceEscaped", false, "<NAME>A&#38;B", QStringLiteral("A&#38;B")},
        {"EmptyElement", false, "<NAME></NAME>", QStringLiteral("")},
        {"EndTagInOtherCase", false, "<NAME>Shop</Name>", QStringLiteral("Shop")},
        {"QuotesInXML", true, "<NAME>&quot;A&apos; &amp; B</NAME>", QStringLiteral("\"A' & B")},
        {"PlainCDATA", true, "<NAME><![CDATA[<b>x</b>]]></NAME>", QStringLiteral("<b>x</b>")},
        {"HTMLCDATA", true,
         "<NAME><![CDATA[<HTML><p>One &amp; two<br>three</p><img src=\"http://x/y\"></html>]]></NAME>",
         QStringLiteral("One & two\nthree")},
        {"EmptyHTML", true, "<NAME><![CDATA[<html><br/></html>]]></NAME>", QStringLiteral("")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TLMOFXImport reader;
        const QByteArray file =
            row.xml ? "<?xml version=\"1.0\"?><OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST><STMTTRN>" +
                          row.element + "</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>"
                    : ofxSGMLFile(ofxPlainHeader, "<STMTTRN><TRNAMT>1" + row.element);
        ASSERT_TRUE(reader.initWithData(file)) << reader.refusal().message().toStdString();
        EXPECT_EQ(nameOfFirstEntry(reader).toStdString(), row.expected.toStdString());
    }
}

// With both separators present the last one is the decimal mark, so 1,234.56 and 1.234,56 are the
// same amount; the lone comma is decimal too. A second point ends the number: 1.234.56 gives
// 1.234. Minuses before the number are counted, so two cancel and three leave one. Brackets make
// it negative.
TEST_P(OFXImport, AmountsReadAsOFXWritesThem)
{
    const struct
    {
        const char *name;
        QString text;
        double amount;
    } rows[] = {
        {"DecimalComma", QStringLiteral("-12,50"), -12.5},
        {"Parentheses", QStringLiteral(" (5.00)\t"), -5},
        {"ThousandsAndDecimals", QStringLiteral("1,234.56"), 1234.56},
        {"EuropeanThousands", QStringLiteral("1.234,56"), 1234.56},
        {"TwoPoints", QStringLiteral("1.234.56"), 1.234},
        {"Currency", QStringLiteral("$120"), 120},
        {"TwoMinusesCancel", QStringLiteral("--7"), 7},
        {"ThreeMinusesLeaveOne", QStringLiteral("- -x-7"), -7},
        {"NoNumber", QStringLiteral("abc"), 0},
    };
    TLMOFXImport reader;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<QVariantMap> entry =
            ofxFirstEntry(reader, "<STMTTRN><TRNAMT>" + row.text.toUtf8() + "\r\n<FITID>1");
        ASSERT_TRUE(entry);
        EXPECT_DOUBLE_EQ(entry->value(TLMImportAmountKey).toDouble(), row.amount);
    }
    EXPECT_EQ(reader.tweakAmountString(QString()), QString());
    EXPECT_EQ(reader.tweakAmountString(QStringLiteral("")), QStringLiteral(""));
}

// Characters other than digits are skipped and the first eight digits are read as year, month and
// day. Fewer than eight give today, here fixed at 4 March 2025; eight that form no date give 0, as
// 20112000 does with its month 20.
TEST_P(OFXImport, DatesTakeTheirFirstEightDigits)
{
    QVSetCurrentDateOverride([] { return QDateTime(QDate(2025, 3, 4), QTime(12, 0)); });
    const struct
    {
        const char *name;
        const char *text;
        int32_t date;
    } rows[] = {
        {"FractionsAndZone", "20240131120000.000[-5:EST]", 20240131},
        {"Hyphens", "2024-01-31", 20240131},
        {"SixDigitsGiveToday", "240131", 20250304},
        {"NotACalendarDate", "201120000000", 0},
        {"FebruaryThirtieth", "20240230", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TLMOFXImport::dateStringToDateNumber(QString::fromLatin1(row.text)), row.date);
    }
    // The override outlives the test unless it is cleared. The loop uses EXPECT and not ASSERT, so
    // this line is reached even after a failed row.
    QVSetCurrentDateOverride(nullptr);
}

TEST_P(OFXImport, TargetsSendElementsToTheirFields)
{
    // NAME occurs twice, once directly and once in PAYEE, and each has to follow its own target.
    // DTUSER and DTPOSTED differ by a day to show which one gives the date: DTUSER.
    const QByteArray transaction = "<STMTTRN><TRNTYPE>CHECK<DTPOSTED>20240102<DTUSER>20240101<TRNAMT>-3"
                                   "<FITID>F1<CHECKNUM>101<REFNUM>77x<NAME>Shop<MEMO>Memo text"
                                   "<PAYEE><NAME>Payee name</PAYEE>";
    // The codes stand in the order name, payee, memo, type, reference number. The targets are 0
    // category, 1 to/from, 2 description, 3 type, 4 notes and 5 number; -100 ignores the element,
    // and an unknown code such as 7 has the same effect.
    const struct
    {
        const char *name;
        int32_t nameCode, payee, memo, type, refNum;
        // When NAME and MEMO share a target, NAME wins and the memo is dropped; with NAME ignored
        // the memo takes its place. CHECKNUM gives the number, 101, unless REFNUM is sent there:
        // then 77x gives 77, its leading digits.
        QVariantMap expected;
    } rows[] = {
        {"Defaults",
         2,
         1,
         4,
         3,
         5,
         {{TLMImportDescriptionKey, QStringLiteral("Shop")},
          {TLMImportToFromKey, QStringLiteral("Payee name")},
          {TLMImportNotesKey, QStringLiteral("Memo text")},
          {TLMImportTypeKey, QStringLiteral("CHECK")},
          {TLMImportNumberKey, 77}}},
        {"NameWinsOverMemo",
         2,
         1,
         2,
         3,
         -100,
         {{TLMImportDescriptionKey, QStringLiteral("Shop")},
          {TLMImportToFromKey, QStringLiteral("Payee name")},
          {TLMImportTypeKey, QStringLiteral("CHECK")},
          {TLMImportNumberKey, 101}}},
        {"NameIgnoredLeavesMemo",
         -100,
         -100,
         2,
         -100,
         -100,
         {{TLMImportDescriptionKey, QStringLiteral("Memo text")}, {TLMImportNumberKey, 101}}},
        {"UnknownCodeDrops", 7, 7, 7, 7, 7, {{TLMImportNumberKey, 101}}},
        {"CategoryAndType",
         0,
         3,
         -100,
         -100,
         -100,
         {{TLMImportCategoryKey, QStringLiteral("Shop")},
          {TLMImportTypeKey, QStringLiteral("Payee name")},
          {TLMImportNumberKey, 101}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TLMOFXImport reader;
        reader.setSwapOptions_Name(row.nameCode);
        reader.setSwapOptions_Payee(row.payee);
        reader.setSwapOptions_Memo(row.memo);
        reader.setSwapOptions_TransactionType(row.type);
        reader.setSwapOptions_ReferenceNumber(row.refNum);
        const std::optional<QVariantMap> entry = ofxFirstEntry(reader, transaction);
        ASSERT_TRUE(entry);
        // A key missing from expected gives an invalid variant, so this also proves that nothing
        // landed in a field the row does not list.
        for (const QString &key : {TLMImportDescriptionKey, TLMImportToFromKey, TLMImportNotesKey,
                                   TLMImportTypeKey, TLMImportCategoryKey, TLMImportNumberKey})
            EXPECT_EQ(entry->value(key), row.expected.value(key)) << key.toStdString();
        EXPECT_EQ(entry->value(TLMImportDateKey).toInt(), 20240101);
        EXPECT_TRUE(entry->value(TLMImportClearedKey).toBool());
        EXPECT_EQ(entry->value(TLMImportFitIDKey).toString(), QStringLiteral("F1"));
    }
}

TEST_P(OFXImport, EmptyMemoAndZeroAmounts)
{
    TLMOFXImport reader;
    reader.setSwapOptions_Memo(TLMOFXImport::TargetNotes);
    // MEMO is followed at once by NAME, so the repair makes it an empty element. The note must
    // then be present and empty; a missing key would give an invalid variant and compare unequal.
    std::optional<QVariantMap> entry = ofxFirstEntry(reader, "<STMTTRN><TRNAMT>0.00<MEMO><NAME>x");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->value(TLMImportNotesKey), QVariant(QStringLiteral("")));
    EXPECT_TRUE(entry->value(TLMImportIsDepositKey).toBool());
    EXPECT_FALSE(entry->value(TLMImportClearedKey).toBool());
    // The same document is parsed again under the new option, without being read again: 0.00 is a
    // deposit by default and not one once the option is off.
    reader.setImportZeroAmountsAsDeposits(false);
    EXPECT_FALSE(ofxFirstEntries(reader).value(0).toMap().value(TLMImportIsDepositKey).toBool());
    entry = ofxFirstEntry(reader, "<STMTTRN><NAME>x");
    ASSERT_TRUE(entry);
    // An absent element leaves its key out; it gets neither the 0 of an unreadable amount nor the
    // current date of a short one.
    EXPECT_FALSE(entry->contains(TLMImportAmountKey));
    EXPECT_FALSE(entry->contains(TLMImportIsDepositKey));
    EXPECT_FALSE(entry->contains(TLMImportDateKey));
}

// The digest hashes the texts of the transaction's direct children. A comma follows each text
// unless its element is the last child, so Shop before PAYEE ends in one though nothing comes
// after it. A NAME with an entity is left out, comma and all.
TEST_P(OFXImport, DigestJoinsTheTextsOfTheTransaction)
{
    const struct
    {
        const char *name;
        QByteArray transaction;
        QByteArray joined;
    } rows[] = {
        {"PayeeAggregateLast",
         "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-1.5<FITID>9<NAME>Shop<PAYEE><NAME>P</PAYEE>",
         "DEBIT,20240102,-1.5,9,Shop,"},
        {"TextLast", "<STMTTRN><TRNTYPE>DEBIT<TRNAMT>-1.5", "DEBIT,-1.5"},
        {"EntityAddsNothing", "<STMTTRN><TRNTYPE>DEBIT<NAME>A&amp;B<TRNAMT>-1", "DEBIT,-1"},
        {"EmptyElementAddsNothing", "<STMTTRN><MEMO><NAME>x<TRNAMT>2", "x,2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TLMOFXImport reader;
        const std::optional<QVariantMap> entry = ofxFirstEntry(reader, row.transaction);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->value(TLMImportIdentificationDataVersionKey).toInt(), 3001);
        EXPECT_EQ(entry->value(TLMImportIdentificationDataOriginalDataHashKey).toByteArray(),
                  QCryptographicHash::hash(row.joined, QCryptographicHash::Sha1));
    }
}

// A file of the other statement kinds: a credit card without an account, an investment with a
// reinvestment, a purchase and a bank transaction, and a loan payment with escrow.
const QByteArray otherStatements =
    "<?xml version=\"1.0\"?><ns2:OFX xmlns:ns2=\"http://ofx\">"
    "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS><CURDEF>CAD</CURDEF><BANKTRANLIST>"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><TRNAMT>-2</TRNAMT></STMTTRN>"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><TRNAMT>3</TRNAMT></STMTTRN>"
    "<STMTTRN><TRNTYPE>debit</TRNTYPE><TRNAMT>4</TRNAMT></STMTTRN>"
    "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1>"
    "<INVSTMTMSGSRSV1><INVSTMTTRNRS><INVSTMTRS><INVACCTFROM><BROKERID>broker.example</BROKERID></INVACCTFROM>"
    "<INVTRANLIST><BUYSTOCK><INVBUY><TOTAL>-50</TOTAL></INVBUY></BUYSTOCK>"
    "<REINVEST><INVTRAN><FITID>R1</FITID><DTSETTLE>20240305</DTSETTLE><MEMO>Reinvested</MEMO></INVTRAN>"
    "<INCOMETYPE>div</INCOMETYPE><TOTAL>-100.00</TOTAL><TAXEXEMPT>y</TAXEXEMPT></REINVEST>"
    "<INVBANKTRAN><STMTTRN><TRNTYPE>INT</TRNTYPE><TRNAMT>1.25</TRNAMT></STMTTRN></INVBANKTRAN>"
    "</INVTRANLIST></INVSTMTRS></INVSTMTTRNRS></INVSTMTMSGSRSV1>"
    "<LOANMSGSRSV1><LOANSTMTTRNRS><LOANSTMTRS><LOANACCTFROM><LOANACCTID>L-7</LOANACCTID></LOANACCTFROM>"
    "<LOANTRANLIST><LOANSTMTTRN><LOANTRNTYPE>PAYMENT</LOANTRNTYPE><TRNAMT>-1000</TRNAMT><LOANTRNAMT>"
    "<PRINAMT>-600</PRINAMT><INTAMT>-100</INTAMT><INSURANCE>0</INSURANCE><ESCRWAMT><ESCRWTOTAL>300</"
    "ESCRWTOTAL>"
    "<ESCRWTAX>200</ESCRWTAX><ESCRWINS>50</ESCRWINS></ESCRWAMT></LOANTRNAMT></LOANSTMTTRN>"
    "<LOANSTMTTRN><LOANTRNTYPE>PAYMENT</LOANTRNTYPE><LOANTRNAMT><ESCRWAMT><ESCRWTOTAL>0.3</ESCRWTOTAL>"
    "<ESCRWTAX>0.1</ESCRWTAX><ESCRWINS>0.2</ESCRWINS></ESCRWAMT></LOANTRNAMT></LOANSTMTTRN>"
    "</LOANTRANLIST></LOANSTMTRS></LOANSTMTTRNRS></LOANMSGSRSV1></ns2:OFX>";

// %2 without an L is formatted in the C locale, so the text has a decimal point in the
// decimal-comma suite as well.
QString splitsText(const QVariantMap &entry)
{
    QStringList parts;
    for (const QVariant &split : entry.value(TLMImportSplitsKey).toList())
        parts << QStringLiteral("%1 %2")
                     .arg(split.toMap().value(QStringLiteral("description")).toString())
                     .arg(split.toMap().value(TLMImportAmountKey).toDouble());
    return parts.join(u',');
}

// The root is written as ns2:OFX, so the prefix must not hide it. The accounts are expected in the
// order of their message sets in the file: card, investment, loan.
TEST_P(OFXImport, OtherStatementKinds)
{
    TLMOFXImport reader;
    reader.setSwapOptions_TransactionType(TLMOFXImport::TargetType);
    reader.setSwapOptions_Memo(TLMOFXImport::TargetNotes);
    ASSERT_TRUE(reader.initWithData(otherStatements)) << reader.refusal().message().toStdString();
    const QVariantMap result = reader.parse();
    const QVariantList accounts = result.value(TLMImportAccountsKey).toList();
    ASSERT_EQ(accounts.size(), 3);
    const QVariantMap card = accounts.at(0).toMap();
    // This statement has no account element, so the reader supplies a name. The investment below
    // has only a BROKERID, which then serves as its ID.
    EXPECT_EQ(card.value(TLMImportAccountIDKey).toString(), QStringLiteral("Unnamed Account"));
    EXPECT_EQ(card.value(TLMImportAccountCurrencyKey).toString(), QStringLiteral("CAD"));
    EXPECT_EQ(card.value(TLMImportEntriesKey).toList().size(), 3);

    const QVariantMap investment = accounts.at(1).toMap();
    EXPECT_EQ(investment.value(TLMImportAccountIDKey).toString(), QStringLiteral("broker.example"));
    const QVariantList invested = investment.value(TLMImportEntriesKey).toList();
    ASSERT_EQ(invested.size(), 2); // the purchase gives none
    // The TOTAL of -100.00 comes out as a deposit of 100. Date, memo and FITID are taken from the
    // INVTRAN inside, div is spelled out as the type, and a lower-case y sets the tax flag.
    const QVariantMap reinvest = invested.at(0).toMap();
    EXPECT_DOUBLE_EQ(reinvest.value(TLMImportAmountKey).toDouble(), 100);
    EXPECT_TRUE(reinvest.value(TLMImportIsDepositKey).toBool());
    EXPECT_TRUE(reinvest.value(TLMImportTaxDeductibleKey).toBool());
    EXPECT_EQ(reinvest.value(TLMImportTypeKey).toString(), QStringLiteral("Dividend"));
    EXPECT_EQ(reinvest.value(TLMImportNotesKey).toString(), QStringLiteral("Reinvested"));
    EXPECT_EQ(reinvest.value(TLMImportDateKey).toInt(), 20240305);
    EXPECT_EQ(reinvest.value(TLMImportFitIDKey).toString(), QStringLiteral("R1"));
    EXPECT_DOUBLE_EQ(invested.at(1).toMap().value(TLMImportAmountKey).toDouble(), 1.25);

    const QVariantMap loan = accounts.at(2).toMap();
    EXPECT_EQ(loan.value(TLMImportAccountIDKey).toString(), QStringLiteral("L-7"));
    const QVariantList payments = loan.value(TLMImportEntriesKey).toList();
    ASSERT_EQ(payments.size(), 2);
    // Tax 200 and insurance 50 leave 50 of the escrow total of 300, which becomes Escrow Other.
    // The insurance of 0 still gives a split, because its element is there.
    EXPECT_EQ(splitsText(payments.at(0).toMap()),
              QStringLiteral("Principal -600,Interest -100,Insurance 0,Escrow Tax 200,Escrow Insurance 50,"
                             "Escrow Other 50"));
    // 0.1 + 0.2 is not 0.3 in doubles; in cents it is, and no residue becomes a split.
    EXPECT_EQ(splitsText(payments.at(1).toMap()), QStringLiteral("Escrow Tax 0.1,Escrow Insurance 0.2"));
    EXPECT_EQ(payments.at(0).toMap().value(TLMImportTypeKey).toString(), QStringLiteral("PAYMENT"));

    // A name is listed once for each sign and by exact case: DEBIT with -2 and with 3 gives two
    // types, debit a third, and the two payments share one.
    QStringList types;
    for (const QVariant &type : result.value(TLMImportTypesKey).toList())
        types << type.toMap().value(TLMImportAccountNameKey).toString() +
                     QLatin1StringView(type.toMap().value(TLMImportIsDepositKey).toBool() ? "+" : "-");
    EXPECT_EQ(types.join(u',').toStdString(), "DEBIT-,DEBIT+,debit+,Dividend+,INT+,PAYMENT-");
}

// Code 0 is no error, and SEVERITY is not needed: 2000 and 2003 come without it. A statement
// response among others of its name gets an index from 0, so the second STMTTRNRS is [1]; the
// single CCSTMTTRNRS gets none.
TEST_P(OFXImport, ErrorStatusesAreCollectedWithTheirPaths)
{
    const QByteArray file =
        "<?xml "
        "version=\"1.0\"?><OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>15500</CODE><SEVERITY>ERROR</SEVERITY>"
        "</STATUS></SONRS></SIGNONMSGSRSV1><BANKMSGSRSV1>"
        "<STMTTRNRS><STATUS><CODE>0</CODE></STATUS></STMTTRNRS>"
        "<STMTTRNRS><STATUS><CODE>2000</CODE><MESSAGE>Server</MESSAGE></STATUS></STMTTRNRS>"
        "</BANKMSGSRSV1><CREDITCARDMSGSRSV1><CCSTMTTRNRS><STATUS><CODE>2003</CODE></STATUS></CCSTMTTRNRS>"
        "</CREDITCARDMSGSRSV1></OFX>";
    TLMOFXImport reader;
    ASSERT_TRUE(reader.initWithData(file));
    QStringList found;
    for (const QVariant &error : reader.parseErrors())
        found << error.toMap().value(QStringLiteral("parseErrorKeyPath")).toString() + u' ' +
                     error.toMap().value(QStringLiteral("CODE")).toString();
    EXPECT_EQ(found.join(u'|'), QStringLiteral("OFX.SIGNONMSGSRSV1.SONRS.STATUS 15500|"
                                               "OFX.BANKMSGSRSV1.STMTTRNRS[1] 2000|"
                                               "OFX.CREDITCARDMSGSRSV1.CCSTMTTRNRS 2003"));
    // The dictionary form of the same document finds the same statuses.
    const QVariantList fromTree = reader.parseErrors();
    // This reader is never given a document through initWithData; the search works on the bytes
    // alone. Whole maps are compared, not only path and code.
    TLMOFXImport fromData;
    EXPECT_TRUE(fromData.findParseErrorsInData(file));
    EXPECT_EQ(fromData.parseErrors(), fromTree);
}

// One instantiation for each locale, as the locale is made once per suite: several values in a
// single instantiation would all run in the first.
INSTANTIATE_TEST_SUITE_P(USEnglish, OFXImport, testing::Values(ImportTestLocale::USEnglish));
INSTANTIATE_TEST_SUITE_P(DecimalComma, OFXImport, testing::Values(ImportTestLocale::DecimalComma));
INSTANTIATE_TEST_SUITE_P(CUTF8, OFXImport, testing::Values(ImportTestLocale::CUTF8));

} // namespace

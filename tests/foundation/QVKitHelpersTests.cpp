// Sorting of string lists, rect arithmetic, the XML tree walk, the guarded beep and the error
// out-parameter helpers.

#include "foundation/collections/QVXMLTreeNode.h"
#include "foundation/diagnostics/QVErrorParameter.h"
#include "foundation/diagnostics/QVLog.h"
#include "foundation/diagnostics/QVSafeBeep.h"
#include "foundation/numbers/QVGeometry.h"
#include "foundation/text/QVSorting.h"
#include "foundation/text/QVSortingFoldedTexts.h"

#include <QRandomGenerator>
#include <QStringMatcher>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

TEST(Sorting, UniqueStrings)
{
    QStringList exact = {"food", "Food", "apple", "Food"};
    EXPECT_EQ(QVSortUniqueStrings(exact, 0), QStringList({"apple", "Food", "food"}));
    QStringList caseless = {"food", "Food", "apple", "FOOD"};
    EXPECT_EQ(QVSortUniqueStringsCaseInsensitive(caseless).size(), 2);
    EXPECT_EQ(caseless.first(), "apple");
}

TEST(Sorting, CompareCallbacks)
{
    const QVStringCompareOptions numeric = QVNumericSearch, caseless = QVCaseInsensitiveSearch;
    EXPECT_EQ(QVCFStringCompareCallback("Zeta", "alpha", nullptr), -1);
    EXPECT_EQ(QVCFStringCompareCallback("Zeta", "alpha", &caseless), 1);
    EXPECT_EQ(QVCFStringCompareCallback("file10", "file9", &numeric), 1);
    EXPECT_EQ(QVCFStringCompareCallback("file010", "file10", &numeric), 0);
    EXPECT_EQ(QVLocalizedCaseInsensitiveCompareCallback("apple", "APPLE"), 0);
    EXPECT_EQ(QVLocalizedCaseInsensitiveCompareCallback("Éclair", "fig"), -1);
}

struct ConstrainCase
{
    const char *name;
    QRectF rect;
    QRectF expected;
};

class ConstrainRect : public ::testing::TestWithParam<ConstrainCase>
{
};

TEST_P(ConstrainRect, MovesIntoBounds)
{
    EXPECT_EQ(QVConstrainRectToRect(GetParam().rect, QRectF(0, 0, 100, 100)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstrainRect,
                         ::testing::Values(ConstrainCase{"BelowOrigin", {-10, 0, 50, 50}, {0, 0, 50, 50}},
                                           ConstrainCase{"BeyondFarEdge", {80, 0, 50, 50}, {50, 0, 50, 50}},
                                           ConstrainCase{
                                               "LargerThanBounds", {0, 0, 150, 50}, {-50, 0, 150, 50}},
                                           ConstrainCase{"Inside", {10, 20, 30, 30}, {10, 20, 30, 30}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Geometry, SizesAndCentring)
{
    EXPECT_EQ(QVAspectFitSizeTwin(QSizeF(200, 100), QSizeF(100, 100)), QSizeF(100, 50));
    EXPECT_EQ(QVAspectFitRect(QRectF(5, 5, 200, 100), QSizeF(100, 100)), QRectF(5, 5, 100, 50));
    EXPECT_EQ(QVCenterRectInRect(QRectF(0, 0, 20, 10), QRectF(10, 10, 100, 50)), QRectF(50, 30, 20, 10));
    EXPECT_EQ(QVMaxSize(QSizeF(1, 5), QSizeF(3, 2)), QSizeF(3, 5));
    EXPECT_EQ(QVMinSize(QSizeF(1, 5), QSizeF(3, 2)), QSizeF(1, 2));
    EXPECT_EQ(QVOffsetPoint(QPointF(1, 2), 3, -4), QPointF(4, -2));
    EXPECT_EQ(QVZeroOriginRect(QSizeF(3, 4)), QVZeroOriginRectTwin(3, 4));
}

TEST(XMLTree, ChildAtPath)
{
    using Kind = QVXMLTreeNode::Kind;
    QVXMLTreeNode status{Kind::Element, "STATUS", {{Kind::Text, "0", {}}}};
    QVXMLTreeNode signon{Kind::Element, "SONRS", {{Kind::Text, "SONRS", {}}, status}};
    const QVXMLTreeNode root{Kind::Document, "", {{Kind::Element, "OFX", {signon}}}};

    const QVXMLTreeNode *found = QVXMLTreeChildAtPath(&root, "/OFX/SONRS/STATUS");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->children.front().string, "0");
    EXPECT_EQ(QVXMLTreeChildAtPath(&root, "OFX/SONRS/STATUS"), found);
    EXPECT_EQ(QVXMLTreeChildAtPath(&root, "/"), &root);
    EXPECT_EQ(QVXMLTreeChildAtPath(&root, ""), &root);
    // Text nodes never match, and names compare exactly.
    EXPECT_EQ(QVXMLTreeChildAtPath(&root, "OFX/ofx"), nullptr);
    EXPECT_EQ(QVXMLTreeChildAtPath(nullptr, "OFX"), nullptr);
}

TEST(SafeBeep, ThrowingBeepIsLogged)
{
    QStringList logged;
    QVSetLogSink([&](const QString &line) { logged.append(line); });
    int beeps = 0;
    QVSetBeepFunction([&] { ++beeps; });
    QVSafeBeep();
    QVSetBeepFunction([] { throw std::runtime_error("no sound device"); });
    QVSafeBeep();
    QVSetBeepFunction(nullptr);
    QVSafeBeep();
    QVSetLogSink(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(logged, QStringList({"no sound device"}));
}

struct FakeError
{
    QString description() const { return "described"; }
    QString localizedDescription() const { return "localized"; }
    QString localizedDescriptionAndFailureReason() const { return "localized\n\nreason"; }
};

TEST(ErrorParameter, ClearsAndDescribes)
{
    std::shared_ptr<FakeError> error = std::make_shared<FakeError>();
    EXPECT_EQ(QVErrorDescriptionText(&error), "described");
    EXPECT_EQ(QVErrorLocalizedDescription(&error), "localized");
    EXPECT_EQ(QVErrorLocalizedDescriptionAndFailureReason(&error), "localized\n\nreason");
    EXPECT_EQ(QVClearError(&error), &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(QVErrorDescriptionText(&error), "");
    EXPECT_EQ(QVClearError<std::shared_ptr<FakeError>>(nullptr), nullptr);
    EXPECT_EQ(QVErrorDescriptionText<std::shared_ptr<FakeError>>(nullptr), "");
}

} // namespace

namespace {

// What sorting unique strings must give: the texts sorted by comparing them ignoring case, then as
// they are, and of neighbours equal under the options the last kept.
QStringList sortedUniqueByComparison(QStringList texts, QVStringCompareOptions options)
{
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) {
        if (const int order = a.compare(b, Qt::CaseInsensitive))
            return order < 0;
        return a.compare(b) < 0;
    });
    for (qsizetype i = texts.size() - 2; i >= 0; --i)
        if (QVCFStringCompareCallback(texts[i], texts[i + 1], &options) == 0)
            texts.removeAt(i);
    return texts;
}

} // namespace

// The sort folds every text once; its order and survivors must be those of comparing the texts
// themselves, letters outside ASCII and pairs of surrogates included.
TEST(Sorting, UniqueStringsFollowTheComparisonOfTheTextsThemselves)
{
    const QStringList texts = {QStringLiteral("Straße"),
                               QStringLiteral("STRASSE"),
                               QStringLiteral("strasse"),
                               QString::fromUtf8("\u212Aelvin"),
                               QStringLiteral("kelvin"),
                               QStringLiteral("KELVIN"),
                               QString::fromUtf8("\u03A3\u03BF\u03C6\u03AF\u03B1"),
                               QString::fromUtf8("\u03C3\u03BF\u03C6\u03AF\u03B1"),
                               QString::fromUtf8("\u03C2\u03BF\u03C6\u03AF\u03B1"),
                               QString::fromUtf8("\U00010400x"),
                               QString::fromUtf8("\U00010428x"),
                               QString::fromUtf8("\uFF21"),
                               QString::fromUtf8("\uFF41"),
                               QStringLiteral("Zoo"),
                               QStringLiteral("apple"),
                               QStringLiteral("Apple"),
                               QStringLiteral("apple"),
                               QStringLiteral("_"),
                               QStringLiteral("["),
                               QStringLiteral("@"),
                               QString(),
                               QStringLiteral("Éclair"),
                               QStringLiteral("éclair"),
                               QStringLiteral("file10"),
                               QStringLiteral("file010")};
    for (const QVStringCompareOptions options :
         {QVStringCompareOptions(0), QVStringCompareOptions(QVCaseInsensitiveSearch),
          QVStringCompareOptions(QVCaseInsensitiveSearch | QVNumericSearch)}) {
        QStringList sorted = texts;
        EXPECT_EQ(QVSortUniqueStrings(sorted, options), sortedUniqueByComparison(texts, options)) << options;
    }
}

// Long lists are dealt out by the bytes of their texts' first characters before they are compared:
// many texts that share long beginnings, differ in case, accents, digits, surrogate pairs, a
// character 0 or an end, and texts repeated, must still come out as comparing them gives.
TEST(Sorting, LongListsFollowTheComparisonOfTheTextsThemselves)
{
    const QString pieces[] = {QStringLiteral("a"),
                              QStringLiteral("A"),
                              QStringLiteral("b"),
                              QStringLiteral("Z"),
                              QStringLiteral("é"),
                              QStringLiteral("É"),
                              QStringLiteral("ß"),
                              QStringLiteral("SS"),
                              QString::fromUtf8("\u212A"),
                              QStringLiteral("k"),
                              QString::fromUtf8("\u03A3"),
                              QString::fromUtf8("\u03C2"),
                              QString::fromUtf8("\U00010400"),
                              QString::fromUtf8("\U00010428"),
                              QString::fromUtf8("\uFF21"),
                              QString(QChar(0)),
                              QStringLiteral(" "),
                              QStringLiteral("_"),
                              QStringLiteral("1"),
                              QStringLiteral("01"),
                              QStringLiteral("10"),
                              QStringLiteral("Grocery Store "),
                              QStringLiteral("grocery store ")};
    QRandomGenerator random(11);
    QStringList texts;
    for (int i = 0; i < 6000; ++i) {
        QString text;
        const int count = int(random.bounded(7u));
        for (int piece = 0; piece < count; ++piece)
            text += pieces[random.bounded(int(std::size(pieces)))];
        texts.append(text);
    }
    for (const QVStringCompareOptions options :
         {QVStringCompareOptions(0), QVStringCompareOptions(QVCaseInsensitiveSearch),
          QVStringCompareOptions(QVCaseInsensitiveSearch | QVNumericSearch)}) {
        QStringList sorted = texts;
        EXPECT_EQ(QVSortUniqueStrings(sorted, options), sortedUniqueByComparison(texts, options)) << options;
    }
}

// A text is folded a byte a unit as each of its units folds, or not at all when one folds out of a
// byte: texts of every length up to a few blocks of units, with one unit of each kind at each place.
TEST(Sorting, NarrowFoldingFoldsEveryUnitWhereverItLies)
{
    const QString base = QStringLiteral("abcdefghijklmnopqrstu");
    for (const QChar unit : {QChar(u'A'), QChar(u'Z'), QChar(u'@'), QChar(u'['), QChar(u'`'), QChar(u'{'),
                             QChar(0x7f), QChar(0xc9), QChar(0xe9), QChar(0xdf), QChar(0xb5), QChar(0x100),
                             QChar(0xd801)}) {
        for (qsizetype length = 1; length <= base.size(); ++length) {
            for (qsizetype place = 0; place < length; ++place) {
                QString text = base.left(length);
                text[place] = unit;
                const QString folded = text.toCaseFolded();
                const bool fits = folded.size() == text.size() &&
                                  std::all_of(folded.cbegin(), folded.cend(), [](QChar c) { return c.unicode() <= 0xff; });
                uchar out[32] = {};
                uchar *const end = QVWriteCaseFoldedNarrow(out, text);
                ASSERT_EQ(end != nullptr, fits) << text.toStdString() << " " << place;
                if (!end)
                    continue;
                ASSERT_EQ(end - out, length);
                for (qsizetype at = 0; at < length; ++at)
                    ASSERT_EQ(out[at], folded[at].unicode()) << text.toStdString() << " " << at;
            }
        }
    }
}

// The sorted list holds the given texts themselves, whichever of a run of duplicates stays, and
// once it and the given list are gone nothing else holds any of them: lists of texts of one byte a
// character and of two, with repeats and case variants.
TEST(Sorting, SortedListSharesTheGivenTextsAndNothingElseKeepsThem)
{
    for (const QString &wide : {QString(), QString::fromUtf8("\u0100")}) {
        QStringList texts;
        for (int i = 0; i < 400; ++i)
            texts.append((i % 3 ? QStringLiteral("payee %1") : QStringLiteral("Payee %1")).arg(i % 150) +
                         (i == 200 ? wide : QString()));
        for (const QVStringCompareOptions options :
             {QVStringCompareOptions(0), QVStringCompareOptions(QVCaseInsensitiveSearch),
              QVStringCompareOptions(QVCaseInsensitiveSearch | QVNumericSearch)}) {
            QStringList sorted = texts;
            QVSortUniqueStrings(sorted, options);
            ASSERT_EQ(sorted, sortedUniqueByComparison(texts, options)) << options;
            for (const QString &text : std::as_const(sorted))
                EXPECT_TRUE(std::any_of(texts.cbegin(), texts.cend(),
                                        [&](const QString &given) { return given.constData() == text.constData(); }))
                    << text.toStdString();
            sorted = QStringList();
            EXPECT_TRUE(std::all_of(texts.cbegin(), texts.cend(), [](const QString &text) {
                return text.isDetached();
            })) << options;
        }
    }
}

// Keys hold a byte a character when every text of the list begins in the Latin-1 range once
// folded, else two bytes: lists on either side of that line, and lists that cross it only with a
// single text or only beyond the characters a key holds, must come out as comparing them gives.
TEST(Sorting, LongListsFollowTheComparisonWhateverTheirCharactersFold)
{
    const QStringList latin1 = {QStringLiteral("a"),  QStringLiteral("A"),  QStringLiteral("é"),
                                QStringLiteral("É"),  QStringLiteral("ß"),  QStringLiteral("SS"),
                                QStringLiteral("ÿ"),  QString(QChar(0)),    QStringLiteral(" "),
                                QStringLiteral("1"),  QStringLiteral("01"), QStringLiteral("Grocery Store ")};
    const QString longStart = QStringLiteral("Grocery Store And Pharmacy On Main ");
    const struct
    {
        const char *name;
        QStringList pieces;
        QString start;
        QString oneText;
    } cases[] = {
        {"one byte", latin1, {}, {}},
        // Ÿ folds to ÿ, K (Kelvin) to k: both still fit a byte.
        {"folding into one byte", latin1 + QStringList{QString::fromUtf8("\u0178"), QString::fromUtf8("\u212A")}, {}, {}},
        // µ folds to Greek mu, above the Latin-1 range.
        {"folding out of one byte", latin1 + QStringList{QStringLiteral("µ")}, {}, {}},
        {"one text out of one byte", latin1, {}, QString::fromUtf8("a\u03A3")},
        {"beyond the keys", latin1 + QStringList{QString::fromUtf8("\u03A3"), QString::fromUtf8("\u03C2")}, longStart, {}},
    };
    for (const auto &test : cases) {
        QRandomGenerator random(5);
        QStringList texts;
        for (int i = 0; i < 3000; ++i) {
            QString text = test.start;
            const int count = int(random.bounded(6u));
            for (int piece = 0; piece < count; ++piece)
                text += test.pieces[random.bounded(int(test.pieces.size()))];
            texts.append(text);
        }
        if (!test.oneText.isEmpty())
            texts.insert(1500, test.oneText);
        for (const QVStringCompareOptions options :
             {QVStringCompareOptions(0), QVStringCompareOptions(QVCaseInsensitiveSearch)}) {
            QStringList sorted = texts;
            EXPECT_EQ(QVSortUniqueStrings(sorted, options), sortedUniqueByComparison(texts, options))
                << test.name << " " << options;
        }
    }
}

// A search of the folded texts reads all of them as one run: finds that straddle two texts, texts
// that hold the needle more than once, and needles of one unit or longer than a text, must give the
// places a case-insensitive search of each sorted text gives.
TEST(Sorting, SearchingFoldedTextsFindsWhatSearchingEachTextFinds)
{
    const QStringList narrow = {QStringLiteral("g"), QStringLiteral("R"),  QStringLiteral("gro"),
                                QStringLiteral("O"), QStringLiteral("é"),  QStringLiteral("ß"),
                                QStringLiteral(" "), QStringLiteral("Gr"), QStringLiteral("cery "),
                                // Long enough that a text's finds lie further than one vector on.
                                QStringLiteral("and many more words before it ")};
    const QStringList wide = narrow + QStringList{QString::fromUtf8("\u03A3"), QString::fromUtf8("\u03C2")};
    const QString needles[] = {QStringLiteral("g"),      QStringLiteral("gr"), QStringLiteral("GRO"),
                               QStringLiteral("rg"),     QStringLiteral("og"), QStringLiteral("É"),
                               QStringLiteral("ß g"),    QStringLiteral("ss"), QStringLiteral("grocery gro"),
                               QStringLiteral("\u03C3"), QStringLiteral("x"),  QStringLiteral("it gro"),
                               QStringLiteral("RE IT G")};
    for (const QStringList &pieces : {narrow, wide}) {
        QRandomGenerator random(3);
        QStringList texts;
        for (int i = 0; i < 2000; ++i) {
            QString text;
            const int count = 1 + int(random.bounded(5u));
            for (int piece = 0; piece < count; ++piece)
                text += pieces[random.bounded(int(pieces.size()))];
            texts.append(text);
        }
        QVSortedFoldedTexts folded;
        QStringList sorted = texts;
        QVSortUniqueStrings(sorted, QVCaseInsensitiveSearch, &folded);
        for (const QString &needle : needles) {
            const QStringMatcher matcher(needle, Qt::CaseInsensitive);
            std::vector<qint32> starting, containing;
            for (qint32 place = 0; place < sorted.size(); ++place) {
                const qsizetype at = matcher.indexIn(sorted[place]);
                if (at >= 0)
                    (at == 0 ? starting : containing).push_back(place);
            }
            const QVFoldedTextMatches matches = QVFoldedTextsMatching(folded, needle);
            EXPECT_EQ(matches.starting, starting) << pieces.size() << " " << needle.toStdString();
            EXPECT_EQ(matches.containing, containing) << pieces.size() << " " << needle.toStdString();
            // After any earlier search (a shorter text, a longer one, the same, one in another case,
            // one changed in the middle), only what that search allows is searched.
            for (const QString &before : needles) {
                QVFoldedTextMatches earlier = QVFoldedTextsMatching(folded, before);
                QVFoldedTextMatches after = QVFoldedTextsMatching(folded, needle, &earlier);
                EXPECT_EQ(after.starting, starting) << before.toStdString() << " " << needle.toStdString();
                EXPECT_EQ(after.containing, containing)
                    << before.toStdString() << " " << needle.toStdString();
                // Matches whose finds a search took over leave the next search to read all the texts.
                const QVFoldedTextMatches again = QVFoldedTextsMatching(folded, needle, &earlier);
                EXPECT_EQ(again.starting, starting) << before.toStdString() << " " << needle.toStdString();
                EXPECT_EQ(again.containing, containing)
                    << before.toStdString() << " " << needle.toStdString();
                // And from that search on, as when the user types on.
                const QVFoldedTextMatches further = QVFoldedTextsMatching(folded, needle + needle, &after);
                EXPECT_EQ(further.starting, QVFoldedTextsMatching(folded, needle + needle).starting);
                EXPECT_EQ(further.containing, QVFoldedTextsMatching(folded, needle + needle).containing);
            }
        }
        // Finds of an earlier sort into the same folded texts are not taken for finds of this one.
        QVFoldedTextMatches ofEarlierSort = QVFoldedTextsMatching(folded, QStringLiteral("g"));
        QStringList others = {QStringLiteral("Agr"), QStringLiteral("Grx"), QStringLiteral("x")};
        QVSortUniqueStrings(others, QVCaseInsensitiveSearch, &folded);
        const QVFoldedTextMatches matches =
            QVFoldedTextsMatching(folded, QStringLiteral("gr"), &ofEarlierSort);
        EXPECT_EQ(matches.starting, std::vector<qint32>{1});
        EXPECT_EQ(matches.containing, std::vector<qint32>{0});
    }
}

// The completion lists without a display: sorting and merging of candidates, filtering into the
// starting and containing groups under their headers, and the caches of the boxes and split lines
// with their resets.

#include "model/completion/TLMEntrySheetCompletionLists.h"

#include "foundation/text/QVComboBoxCellAdditions.h"
#include "foundation/text/QVSortingFoldedTexts.h"

#include <gtest/gtest.h>

#include <map>

using namespace TLMCompletionLists;
using QVComboBoxCellAdditions::disabledItemMark;

namespace {

QString headerText(const char *text)
{
    return QString::fromUtf8(text) + disabledItemMark;
}

// Candidates kept by the test, counting how often each kind is read.
class Candidates : public TLMCompletionCandidatesSource
{
public:
    bool editing = true;
    std::map<TLMCompletionDetail, QStringList> shared, sheet;
    int sharedReads = 0, sheetReads = 0;

    bool completionIsEditing() override { return editing; }
    QStringList completionSharedCandidates(TLMCompletionDetail detail) override
    {
        ++sharedReads;
        return shared[detail];
    }
    QStringList completionSheetCandidates(TLMCompletionDetail detail) override
    {
        ++sheetReads;
        return sheet[detail];
    }
};

} // namespace

TEST(TLMCompletionLists, FilteringGroupsTheMatchesUnderTheirHeaders)
{
    const QStringList payees = {QStringLiteral("Bagrov"), QStringLiteral("Bank"), QStringLiteral("Grocer")};
    const QStringList categories = {QStringLiteral("Food"), QStringLiteral("Food:Groceries"),
                                    QStringLiteral("Seafood")};
    const struct
    {
        const char *name;
        TLMCompletionDetail detail;
        QStringList sorted;
        std::optional<QString> text;
        QStringList expected;
    } cases[] = {
        {"starting then containing, the rest dropped",
         TLMCompletionDetail::toFrom,
         payees,
         QStringLiteral("gro"),
         {headerText("Items starting with \"gro\""), QStringLiteral("Grocer"),
          headerText("Items containing \"gro\""), QStringLiteral("Bagrov")}},
        {"no match",
         TLMCompletionDetail::description,
         payees,
         QStringLiteral("xyz"),
         {headerText("No items matching \"xyz\"")}},
        {"only starting",
         TLMCompletionDetail::toFrom,
         payees,
         QStringLiteral("BA"),
         {headerText("Items starting with \"BA\""), QStringLiteral("Bagrov"), QStringLiteral("Bank")}},
        {"a category's trailing colons are not matched",
         TLMCompletionDetail::category,
         categories,
         QStringLiteral("Food::"),
         {headerText("Items starting with \"Food\""), QStringLiteral("Food"),
          QStringLiteral("Food:Groceries"), headerText("Items containing \"Food\""),
          QStringLiteral("Seafood")}},
        {"a to/from keeps its colons",
         TLMCompletionDetail::toFrom,
         categories,
         QStringLiteral("Food:"),
         {headerText("Items starting with \"Food:\""), QStringLiteral("Food:Groceries")}},
        {"no text: the sorted list", TLMCompletionDetail::toFrom, payees, std::nullopt, payees},
        {"empty text: the sorted list", TLMCompletionDetail::toFrom, payees, QString(), payees},
        {"colons alone: the sorted list", TLMCompletionDetail::category, categories, QStringLiteral("::"),
         categories},
    };
    for (const auto &test : cases)
        EXPECT_EQ(filteredList(test.detail, test.sorted, test.text), test.expected) << test.name;
}

TEST(TLMCompletionLists, SortingKeepsOneSpellingOfPayeesAndEverySpellingOfCategories)
{
    const QStringList candidates = {QStringLiteral("acme"), QStringLiteral("Bank"), QString(),
                                    QStringLiteral("ACME"), QStringLiteral("food"), QStringLiteral("Food")};
    const QStringList toFroms = sortedCandidates(TLMCompletionDetail::toFrom, candidates);
    ASSERT_EQ(toFroms.size(), 3);
    EXPECT_EQ(toFroms[0].toLower(), QStringLiteral("acme"));
    EXPECT_EQ(toFroms.mid(1), (QStringList{QStringLiteral("Bank"), QStringLiteral("food")}));
    EXPECT_EQ(sortedCandidates(TLMCompletionDetail::description, candidates), toFroms);
    EXPECT_EQ(sortedCandidates(TLMCompletionDetail::category, candidates),
              (QStringList{QStringLiteral("ACME"), QStringLiteral("acme"), QStringLiteral("Bank"),
                           QStringLiteral("Food"), QStringLiteral("food")}));
}

// The order users see: letters compared without case, accented letters after plain ones, digits one
// by one; of payees that differ only in case the one with the most small letters stays.
TEST(TLMCompletionLists, SortedCandidatesKeepTheirOrderForAccentsCaseAndDigits)
{
    const QStringList names = {QStringLiteral("Zoo"),     QStringLiteral("apple"),
                               QStringLiteral("Apple"),   QStringLiteral("APPLE"),
                               QStringLiteral("apple"),   QStringLiteral("éclair"),
                               QStringLiteral("Eclair"),  QStringLiteral("eclair"),
                               QStringLiteral("file10"),  QStringLiteral("file9"),
                               QStringLiteral("File2"),   QStringLiteral("Bank 2"),
                               QStringLiteral("bank 10"), QString(),
                               QStringLiteral("Ørsted"),  QStringLiteral("zoo")};
    const QStringList payees = {QStringLiteral("apple"),  QStringLiteral("bank 10"), QStringLiteral("Bank 2"),
                                QStringLiteral("eclair"), QStringLiteral("file10"),  QStringLiteral("File2"),
                                QStringLiteral("file9"),  QStringLiteral("zoo"),     QStringLiteral("éclair"),
                                QStringLiteral("Ørsted")};
    const QStringList categories = {
        QStringLiteral("APPLE"),   QStringLiteral("Apple"),  QStringLiteral("apple"),
        QStringLiteral("bank 10"), QStringLiteral("Bank 2"), QStringLiteral("Eclair"),
        QStringLiteral("eclair"),  QStringLiteral("file10"), QStringLiteral("File2"),
        QStringLiteral("file9"),   QStringLiteral("Zoo"),    QStringLiteral("zoo"),
        QStringLiteral("éclair"),  QStringLiteral("Ørsted")};
    const struct
    {
        TLMCompletionDetail detail;
        const QStringList &expected;
    } cases[] = {{TLMCompletionDetail::toFrom, payees},
                 {TLMCompletionDetail::description, payees},
                 {TLMCompletionDetail::category, categories}};
    for (const auto &test : cases) {
        EXPECT_EQ(sortedCandidates(test.detail, names), test.expected) << int(test.detail);
        // The sheets' whole list is the same, read before and after a reset.
        Candidates source;
        source.shared[test.detail] = names;
        TLMEntrySheetCompletionLists lists(source);
        EXPECT_EQ(lists.entrySheetList(test.detail, std::nullopt), test.expected) << int(test.detail);
        lists.reset(test.detail, nullptr);
        EXPECT_EQ(lists.entrySheetList(test.detail, std::nullopt), test.expected) << int(test.detail);
    }
}

TEST(TLMCompletionLists, AddingToSortedCandidatesEqualsSortingThemTogether)
{
    const QStringList base = {QStringLiteral("Acme"), QStringLiteral("bank"), QStringLiteral("Zoo"),
                              QStringLiteral("Food"), QStringLiteral("food:Fruit")};
    const QStringList additionsTable[] = {
        {},
        {QStringLiteral("ACME")},
        {QStringLiteral("acme"), QStringLiteral("Bank"), QStringLiteral("aaa"), QStringLiteral("zzz")},
        {QStringLiteral("Food"), QStringLiteral("food"), QString(), QStringLiteral("Zoo")},
    };
    for (const TLMCompletionDetail detail :
         {TLMCompletionDetail::toFrom, TLMCompletionDetail::description, TLMCompletionDetail::category})
        for (const QStringList &additions : additionsTable)
            EXPECT_EQ(sortedCandidatesAdding(detail, sortedCandidates(detail, base), additions),
                      sortedCandidates(detail, base + additions))
                << int(detail) << " " << additions.join(QLatin1Char(',')).toStdString();
}

// Candidates sorted once and searched in their folded form give the list the plain walk gives over
// the same candidates merged with the sheet's own: letters that fold to one another, surrogate
// pairs, duplicates dropped by the sort, and texts that would run from one candidate into the next.
// Lists that fold into the Latin-1 range throughout are kept a byte a unit: such a list, and one
// that leaves the range only after many texts, must be searched alike.
TEST(TLMCompletionLists, FilteringFoldedCandidatesEqualsFilteringTheMergedList)
{
    const QStringList varied = {QStringLiteral("Grocer"),
                                QStringLiteral("grocer"),
                                QStringLiteral("Bagrov"),
                                QStringLiteral("ab"),
                                QStringLiteral("cd"),
                                QStringLiteral("Straße"),
                                QStringLiteral("STRASSE"),
                                QStringLiteral("Σοφία"),
                                QStringLiteral("σοφίας"),
                                QStringLiteral("İzmir"),
                                QStringLiteral("ızgara"),
                                QStringLiteral("\u212Aelvin"),
                                QStringLiteral("Éclair"),
                                QStringLiteral("éclair"),
                                QStringLiteral("Food:Groceries"),
                                QString(),
                                QString::fromUcs4(U"\U00010400x"),
                                QString::fromUcs4(U"y\U0001E900"),
                                QString(QChar(0xDD22)) + QStringLiteral("z"),
                                QStringLiteral("\uE922"),
                                QStringLiteral("gr")};
    // ÿ, Ÿ and the Kelvin sign fold into the range, µ out of it.
    const QStringList oneByte = {QStringLiteral("Grocer"),
                                 QStringLiteral("grocer"),
                                 QStringLiteral("Straße"),
                                 QStringLiteral("STRASSE"),
                                 QStringLiteral("Éclair"),
                                 QStringLiteral("éclair"),
                                 QStringLiteral("Ÿvonne"),
                                 QStringLiteral("ÿvonne"),
                                 QStringLiteral("\u212Aelvin"),
                                 QStringLiteral("Food:Groceries"),
                                 QStringLiteral("ab"),
                                 QStringLiteral("cd"),
                                 QString(),
                                 QStringLiteral("gr")};
    QStringList crossing = oneByte + oneByte;
    crossing.insert(oneByte.size(), QStringLiteral("µ Σοφία"));
    const QStringList sharedTable[] = {varied, oneByte, crossing};
    const QStringList additionsTable[] = {
        {},
        {QStringLiteral("GROCER"), QStringLiteral("bc"), QStringLiteral("Gravel")},
        {QStringLiteral("éCLAIR"), QString::fromUcs4(U"\U00010428"), QStringLiteral("gr")},
    };
    const std::optional<QString> texts[] = {
        std::nullopt,
        QString(),
        QStringLiteral("gr"),
        QStringLiteral("GRO"),
        QStringLiteral("bc"),
        QStringLiteral("dS"),
        QStringLiteral("ß"),
        QStringLiteral("ss"),
        QStringLiteral("σ"),
        QStringLiteral("ς"),
        QStringLiteral("Σοφ"),
        QStringLiteral("i"),
        QStringLiteral("ı"),
        QStringLiteral("k"),
        QStringLiteral("É"),
        QStringLiteral("food::"),
        QStringLiteral("::"),
        QString::fromUcs4(U"\U00010428"),
        QString(QChar(0xDD22)),
        QString(QChar(0xDC28)),
        QStringLiteral("\uE922"),
        QStringLiteral("Groceries and more"),
        QStringLiteral("r"),
        QStringLiteral("x"),
        QStringLiteral("ÿ"),
        QStringLiteral("Ÿv"),
        QStringLiteral("µ"),
        QStringLiteral("kel"),
    };
    // One set of folded texts for every list, as a sheet keeps them from one reset to the next.
    QVSortedFoldedTexts folded;
    for (const QStringList &shared : sharedTable)
        for (const TLMCompletionDetail detail :
             {TLMCompletionDetail::toFrom, TLMCompletionDetail::description, TLMCompletionDetail::category}) {
            const QStringList sorted = sortedCandidates(detail, shared, folded);
            ASSERT_EQ(sorted, sortedCandidates(detail, shared)) << int(detail);
            for (const QStringList &additions : additionsTable)
                for (const std::optional<QString> &text : texts)
                    EXPECT_EQ(filteredList(detail, sorted, folded, additions, text),
                              filteredList(detail, sortedCandidatesAdding(detail, sorted, additions), text))
                        << shared.size() << " " << int(detail) << " "
                        << additions.join(QLatin1Char(',')).toStdString() << " "
                        << text.value_or(QStringLiteral("(none)")).toStdString();
        }
}

TEST(TLMEntrySheetCompletionLists, BoxListsAreCachedPerTextAndReadWithoutText)
{
    Candidates candidates;
    candidates.shared[TLMCompletionDetail::toFrom] = {QStringLiteral("Grocer"), QStringLiteral("Bagrov"),
                                                      QStringLiteral("Bank")};
    candidates.sheet[TLMCompletionDetail::toFrom] = {QStringLiteral("Gross Mart")};
    TLMEntrySheetCompletionLists lists(candidates);

    const QStringList whole = lists.entrySheetToFroms(std::nullopt);
    EXPECT_EQ(whole, (QStringList{QStringLiteral("Bagrov"), QStringLiteral("Bank"), QStringLiteral("Grocer"),
                                  QStringLiteral("Gross Mart")}));
    const QStringList filtered = lists.entrySheetToFroms(QStringLiteral("gro"));
    EXPECT_EQ(filtered.size(), 5);
    EXPECT_EQ(lists.cache(TLMCompletionDetail::toFrom).lastText, QStringLiteral("gro"));
    // The same text and no text answer the cached list; the shared candidates were sorted once.
    const int sheetReads = candidates.sheetReads;
    EXPECT_EQ(lists.entrySheetToFroms(QStringLiteral("gro")), filtered);
    EXPECT_EQ(lists.entrySheetToFroms(std::nullopt), filtered);
    EXPECT_EQ(candidates.sheetReads, sheetReads);
    EXPECT_EQ(candidates.sharedReads, 1);
    // Another letter case is another text for payees.
    EXPECT_EQ(lists.entrySheetToFroms(QStringLiteral("GRO")).first(),
              headerText("Items starting with \"GRO\""));
    // The list made before is still whole where it is held, though the cache moved on.
    EXPECT_EQ(filtered.mid(1, 2), (QStringList{QStringLiteral("Grocer"), QStringLiteral("Gross Mart")}));
    EXPECT_EQ(lists.entrySheetToFroms(QStringLiteral("b")).size(), 3);
    EXPECT_EQ(filtered.last(), QStringLiteral("Bagrov"));

    // A category list made for "Food:" serves "food:" (case and trailing colons aside) once
    // it was made for the stripped text.
    candidates.shared[TLMCompletionDetail::category] = {QStringLiteral("Food"),
                                                        QStringLiteral("Food:Groceries")};
    const QStringList categories = lists.entrySheetCategories(QStringLiteral("Food:"));
    EXPECT_EQ(lists.cache(TLMCompletionDetail::category).lastText, QStringLiteral("Food:"));
    EXPECT_EQ(categories.first(), headerText("Items starting with \"Food\""));
    std::ignore = lists.entrySheetCategories(QStringLiteral("Food"));
    const int reads = candidates.sheetReads;
    EXPECT_EQ(lists.entrySheetCategories(QStringLiteral("food::")), categories);
    EXPECT_EQ(candidates.sheetReads, reads);

    // Resets drop one detail's caches and its sorted candidates.
    candidates.shared[TLMCompletionDetail::toFrom] = {QStringLiteral("Groats")};
    lists.resetEntrySheetToFroms(nullptr);
    EXPECT_FALSE(lists.cache(TLMCompletionDetail::toFrom).list);
    EXPECT_FALSE(lists.cache(TLMCompletionDetail::toFrom).lastText);
    EXPECT_TRUE(lists.cache(TLMCompletionDetail::category).list);
    EXPECT_EQ(lists.entrySheetToFroms(std::nullopt),
              (QStringList{QStringLiteral("Groats"), QStringLiteral("Gross Mart")}));
}

TEST(TLMEntrySheetCompletionLists, NothingEditedGivesEmptyLists)
{
    Candidates candidates;
    candidates.editing = false;
    candidates.shared[TLMCompletionDetail::description] = {QStringLiteral("Rent")};
    TLMEntrySheetCompletionLists lists(candidates);
    QVariantMap line;
    for (const TLMCompletionDetail detail :
         {TLMCompletionDetail::toFrom, TLMCompletionDetail::description, TLMCompletionDetail::category}) {
        EXPECT_TRUE(lists.entrySheetList(detail, std::nullopt).isEmpty());
        EXPECT_TRUE(lists.entrySheetList(detail, QStringLiteral("r")).isEmpty());
        EXPECT_TRUE(lists.entrySheetList(detail, QStringLiteral("r"), line).isEmpty());
    }
    EXPECT_EQ(candidates.sharedReads, 0);
}

TEST(TLMEntrySheetCompletionLists, SplitLinesKeepTheirOwnCachesUntilTheReset)
{
    Candidates candidates;
    candidates.shared[TLMCompletionDetail::description] = {QStringLiteral("Rent"), QStringLiteral("Repairs")};
    TLMEntrySheetCompletionLists lists(candidates);
    QList<QVariantMap> lines(2);
    lines[0].insert(QStringLiteral("description"), QStringLiteral("Rent"));

    const QStringList first = lists.entrySheetDescriptions(QStringLiteral("rep"), lines[0]);
    EXPECT_EQ(lines[0].value(QStringLiteral("entrySheetDescriptions")).toStringList(), first);
    EXPECT_EQ(lines[0].value(QStringLiteral("lastEntrySheetDescriptionsStringToMatch")).toString(),
              QStringLiteral("rep"));
    // Each line filters for itself; the box's cache is untouched.
    EXPECT_EQ(lists.entrySheetDescriptions(std::nullopt, lines[1]),
              (QStringList{QStringLiteral("Rent"), QStringLiteral("Repairs")}));
    EXPECT_FALSE(lines[1].contains(QStringLiteral("lastEntrySheetDescriptionsStringToMatch")));
    EXPECT_EQ(lists.entrySheetDescriptions(std::nullopt, lines[0]), first);
    EXPECT_FALSE(lists.cache(TLMCompletionDetail::description).list);

    lists.entrySheetDescriptions(QStringLiteral("re"));
    lists.resetEntrySheetDescriptions(&lines);
    for (const QVariantMap &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("entrySheetDescriptions")));
        EXPECT_FALSE(line.contains(QStringLiteral("lastEntrySheetDescriptionsStringToMatch")));
    }
    EXPECT_EQ(lines[0].value(QStringLiteral("description")).toString(), QStringLiteral("Rent"));
    EXPECT_FALSE(lists.cache(TLMCompletionDetail::description).list);
}

TEST(TLMEntrySheetCompletionLists, EachKeystrokeGivesTheListOfItsTextWhateverCameBefore)
{
    // A list nobody holds any more hands its candidates over to the next one, or is rewritten
    // where it lies: whichever texts follow each other, and whether the earlier lists are still held
    // or not, each list is the one the plain filtering gives. Typing on moves candidates from the
    // starting group into the containing one ("Go Grocer" for "g" then "gr"), and may split a
    // starting group alone into two groups under their headers ("Gagra", "Grab").
    const QStringList candidateSets[] = {
        {QStringLiteral("Grocer"), QStringLiteral("Bagrov"), QStringLiteral("grocer"),
         QStringLiteral("Agro Mart"), QStringLiteral("Grog"), QStringLiteral("Rent"), QStringLiteral("Ogre"),
         QStringLiteral("Grove St"), QStringLiteral("Bank"), QStringLiteral("Go Grocer")},
        {QStringLiteral("Gagra"), QStringLiteral("Grab")},
    };
    const std::vector<std::vector<std::optional<QString>>> typings = {
        {QStringLiteral("g"), QStringLiteral("gr"), QStringLiteral("gro"), QStringLiteral("grov")},
        {QStringLiteral("grov"), QStringLiteral("gro"), QStringLiteral("gr"), QStringLiteral("g")},
        {QStringLiteral("r"), QStringLiteral("ro"), QStringLiteral("gro"), QStringLiteral("o")},
        {QStringLiteral("o"), QStringLiteral("og"), QStringLiteral("x"), QStringLiteral("g"),
         QStringLiteral("b")},
        {QStringLiteral("gro"), std::nullopt, QString(), QStringLiteral("gro"), QStringLiteral("GRO")},
        // Typed on, typed before, changed in the middle, the same again in another case.
        {QStringLiteral("r"), QStringLiteral("gr"), QStringLiteral("grO"), QStringLiteral("gro "),
         QStringLiteral("gxo"), QStringLiteral("go"), QStringLiteral("GO"), QStringLiteral("ogre")},
        {QStringLiteral("o"), QStringLiteral("ro"), QStringLiteral("grov"), QStringLiteral("grove st"),
         QStringLiteral("grove s"), QStringLiteral("grove sx")},
        {QStringLiteral("g"), QStringLiteral("gr"), QStringLiteral("gra"), QStringLiteral("grab"),
         QStringLiteral("grabs")},
    };
    for (const QStringList &shared : candidateSets)
        for (const bool holding : {false, true})
            for (const auto &typing : typings) {
                Candidates candidates;
                candidates.shared[TLMCompletionDetail::toFrom] = shared;
                const QStringList sorted = sortedCandidates(TLMCompletionDetail::toFrom, shared);
                TLMEntrySheetCompletionLists lists(candidates);
                std::vector<std::pair<QStringList, QStringList>> held;
                for (const std::optional<QString> &text : typing) {
                    const QStringList list = lists.entrySheetToFroms(text);
                    const std::optional<QString> &made = lists.cache(TLMCompletionDetail::toFrom).lastText;
                    const QStringList expected = filteredList(TLMCompletionDetail::toFrom, sorted, made);
                    EXPECT_EQ(list, expected)
                        << holding << " " << text.value_or(QStringLiteral("(none)")).toStdString();
                    if (holding)
                        held.emplace_back(list, expected);
                }
                for (const auto &[list, expected] : held)
                    EXPECT_EQ(list, expected);
            }
}

TEST(TLMEntrySheetCompletionLists, TypingANumberedPayeeLetterByLetterListsEveryMatch)
{
    // Many payees that differ only in their numbers: every keystroke searches the finds of the one
    // before, and the list must still hold every payee that starts with the text.
    QStringList payees;
    for (int number = 0; number < 500; ++number)
        payees << QStringLiteral("Payee %1").arg(number, 4, 10, QLatin1Char('0'));
    Candidates candidates;
    candidates.shared[TLMCompletionDetail::toFrom] = payees;
    TLMEntrySheetCompletionLists lists(candidates);
    const QString typed = QStringLiteral("Payee 01");
    QStringList list;
    for (qsizetype length = 1; length <= typed.size(); ++length)
        list = lists.entrySheetToFroms(typed.left(length));
    QStringList expected = {headerText("Items starting with \"Payee 01\"")};
    for (int number = 100; number < 200; ++number)
        expected << QStringLiteral("Payee %1").arg(number, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(list, expected);
}

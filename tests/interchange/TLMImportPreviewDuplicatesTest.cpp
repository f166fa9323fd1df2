// Likely duplicates: which new entries each style and compare-to unticks, and the hashed match
// against the walk over runs of equal dates that it replaces, on random lists.

#include "ImportPreviewTestDocument.h"

#include "interchange/TLMImportMatch.h"

#include <cmath>
#include <random>

namespace {

using ImportDuplicates = ImportPreviewDocument;

// The walk the match stands for: candidates and new entries sorted by date, each new entry
// scanning from the first candidate of the current date for the first unmatched equal one.
std::vector<qsizetype> walk(const std::vector<TLMImportMatchValues> &news,
                            const std::vector<TLMImportMatchValues> &candidates)
{
    // Comparing amounts with == makes not-a-number unequal to itself and -0.0 equal to 0.0. The
    // null test is needed because QByteArray treats a null and an empty array as equal.
    const auto equal = [](const TLMImportMatchValues &a, const TLMImportMatchValues &b) {
        return a.version == b.version && a.amount == b.amount && a.checkNumber == b.checkNumber &&
               a.hash.isNull() == b.hash.isNull() && a.hash == b.hash;
    };
    // Holds the positions of the candidates still free. Matched ones are erased from here and not
    // from the candidates, so the results keep pointing into the original list.
    std::vector<qsizetype> order(candidates.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    // A new entry that finds no candidate keeps -1.
    std::vector<qsizetype> matched(news.size(), -1);
    // The start is where the current run of equal dates begins, and last is the date of that run.
    // Zero works as the first value because no candidate is dated 0.
    size_t start = 0;
    int32_t last = 0;
    for (size_t n = 0; n < news.size(); ++n) {
        const int32_t date = news[n].date;
        for (size_t c = start; c < order.size(); ++c) {
            const TLMImportMatchValues &candidate = candidates[size_t(order[c])];
            if (date > candidate.date)
                continue;
            // Both lists are sorted by date, so nothing after a later candidate can match. On
            // unsorted lists this break would miss matches.
            if (date < candidate.date)
                break;
            // The start moves only on the first candidate of a new date. A further new entry of
            // the same date scans the run from its beginning again and can take a candidate that
            // an earlier one passed over.
            if (last != candidate.date)
                start = c;
            last = candidate.date;
            if (equal(news[n], candidate)) {
                matched[n] = order[c];
                // Erasing lets a candidate match once. Two equal new entries against one equal
                // candidate give 0 and -1.
                order.erase(order.begin() + qsizetype(c));
                break;
            }
        }
    }
    return matched;
}

// The lists are compared position by position, so the match must choose the same candidate as the
// walk, not merely find as many matches. Few dates and few values make equal candidates frequent,
// which is where the choice matters.
TEST(ImportMatch, GivesWhatTheWalkGivesOnRandomLists)
{
    // A fixed seed gives the same lists on each run, so a failure can be repeated from the row
    // name and round number in the message.
    std::mt19937 random(20240601);
    const struct
    {
        const char *name;
        int dates;
    } rows[] = {{"spread", 40}, {"runs of equal dates", 3}, {"one date", 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (int round = 0; round < 200; ++round) {
            const auto values = [&](size_t count) {
                std::vector<TLMImportMatchValues> list(count);
                for (auto &each : list) {
                    // With 40 dates this runs up to 20240140, which is no calendar day. The match
                    // needs the numbers just for order and equality, so that does no harm.
                    each.date = 20240101 + int32_t(random() % unsigned(row.dates));
                    const unsigned amount = random() % 6;
                    // Of six draws, 0 to 3 become that amount, 4 becomes -0.0 and 5 becomes
                    // not-a-number, so the special cases turn up often.
                    each.amount = amount == 5 ? std::nan("") : amount == 4 ? -0.0 : double(amount);
                    each.checkNumber = int32_t(random() % 2);
                    each.version = 1001;
                    // About one value in three keeps a null hash. The others get "a" or "b", which
                    // makes hashes collide often.
                    if (random() % 3)
                        each.hash = QByteArray(1, char('a' + random() % 2));
                }
                // The walk relies on lists in date order, so both are sorted before they are
                // compared.
                std::stable_sort(list.begin(), list.end(),
                                 [](const auto &a, const auto &b) { return a.date < b.date; });
                return list;
            };
            // Lengths run from 0 to 29, so an empty list on either side is covered as well.
            const auto news = values(random() % 30);
            const auto candidates = values(random() % 30);
            ASSERT_EQ(TLMImportMatch(news, candidates), walk(news, candidates)) << "round " << round;
        }
    }
}

TEST(ImportMatch, NotANumberMatchesNothingAndZeroesMatchEachOther)
{
    TLMImportMatchValues nan{20240101, 0, std::nan(""), 0, {}};
    TLMImportMatchValues zero{20240101, 0, 0.0, 0, {}};
    TLMImportMatchValues negativeZero{20240101, 0, -0.0, 0, {}};
    EXPECT_EQ(TLMImportMatch({nan}, {nan}), std::vector<qsizetype>({-1}));
    // The candidate 0.0 goes to the first new entry, -0.0, because the two zeroes compare as
    // equal. The second new entry then finds nothing free and gets -1.
    EXPECT_EQ(TLMImportMatch({negativeZero, zero}, {zero}), std::vector<qsizetype>({0, -1}));
}

// The account holds three entries of 1 March: one imported as it was, one imported and then
// changed to -25, one typed in by hand with check number 7.
class ImportDuplicateRules : public ImportDuplicates
{
protected:
    // The base class must set up first, since the account and document used here come from it.
    void SetUp() override
    {
        ImportDuplicates::SetUp();
        importAll({importRecord(20240301, -10, "same"), importRecord(20240301, -20, "edited")});
        for (const auto &entry : checking().entries()) {
            // The amount changes after the import, so the stored entry no longer agrees with the
            // record it came from. That difference separates the second and third records in the
            // test.
            if (entry->amount() == -20)
                entry->setAmount(-25);
        }
        auto typed = std::make_shared<TLMAccountEntry>();
        typed->setIdee(document.nextID());
        typed->setDate(20240301);
        typed->setAmount(-30);
        typed->setIsDebit(true);
        typed->setCheckNumber(7);
        checking().addNewEntry(typed);
    }
};

// Five records of one day are previewed under four pairs of style and compare-to. A dash in the
// expected ticks means that the record was taken for a duplicate.
TEST_F(ImportDuplicateRules, EachStyleAndCompareToUntickTheirOwnMatches)
{
    QVariantMap sameCheck = importRecord(20240301, -30, "typed");
    sameCheck.insert(TLMImportNumberKey, 7);
    // In date order (all one day, then by identifier, which follows the file's order):
    // the same record again; the edited one's record; its edited amount; the typed entry's
    // amount without and with its check number.
    const QVariantList records{importRecord(20240301, -10, "same"), importRecord(20240301, -20, "edited"),
                               importRecord(20240301, -25, "other"), importRecord(20240301, -30, "typed"),
                               sameCheck};
    // In the first row -10 matches by identification, -25 by date and amount, and -30 only with
    // check number 7. In the third the check number doesn't count: the first -30 takes the typed
    // entry and the second finds none left. The rows limited to identification or earlier imports
    // match just the unchanged -10.
    const struct
    {
        const char *name;
        int32_t style, compareTo;
        const char *ticks;
    } rows[] = {
        {"identification, then date, amount and check", 0, 0, "-x-x-"},
        {"identification only", 0, 1, "-xxxx"},
        {"date and amount against every entry", 1, 0, "-x--x"},
        {"date and amount against earlier imports", 1, 1, "-xxxx"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        reader.style = row.style;
        reader.compareTo = row.compareTo;
        auto made = preview(records);
        EXPECT_EQ(ticks(made->entries()), row.ticks);
        // Counting the ticks by hand checks that the list to import agrees with the entries' own
        // marks after the matching has unticked some.
        qsizetype ticked = 0;
        for (const auto &entry : made->entries())
            ticked += entry->import();
        EXPECT_EQ(made->entriesToImport().size(), ticked);
    }
}

// Two equal records in a file may be two real payments. One earlier copy therefore unticks one
// twin, and both are unticked once the account holds two.
TEST_F(ImportDuplicates, TwinRecordsMatchAsManyEarlierCopiesAsThereAre)
{
    const QVariantList twins{importRecord(20240301, -5, "twin"), importRecord(20240301, -5, "twin")};
    importAll({twins.at(0)});
    EXPECT_EQ(ticks(preview(twins)->entries()), "-x");
    importAll({twins.at(0)});
    EXPECT_EQ(ticks(preview(twins)->entries()), "--");
}

// 3 March lies between the stored 1 and 5 March. Its record has the amount of the earlier entry
// and must stay ticked, and the search must still be in the right place to match 5 March.
TEST_F(ImportDuplicates, AnEntryBetweenTwoDatesMatchesNothingAndTheNextStillDoes)
{
    importAll({importRecord(20240301, -5), importRecord(20240305, -6)});
    reader.style = 1;
    EXPECT_EQ(ticks(preview({importRecord(20240303, -5), importRecord(20240305, -6)})->entries()), "x-");
}

// The record still says 1 March while the entry now says 10 March. A match on the entry's present
// date would leave the record ticked and import the payment twice.
TEST_F(ImportDuplicates, ARedatedImportStillMatchesItsRecord)
{
    importAll({importRecord(20240301, -5, "moved")});
    checking().entries().at(0)->setDate(20240310);
    EXPECT_EQ(ticks(preview({importRecord(20240301, -5, "moved")})->entries()), "-");
}

} // namespace

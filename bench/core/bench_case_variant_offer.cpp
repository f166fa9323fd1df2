// Whether a typed payee is spelt otherwise in an account of 10,000 and 100,000 entries (one in
// twenty split in two lines, 50 schedules, a preferred list of 14 payees; one entry in a hundred
// pays "ACME"), against a loop over a std::vector<QString> of the same values in the same order
// comparing case-insensitively into a QSet until it holds two spellings. The second argument picks
// the typed text: 0 "Market 5", which no value spells otherwise, so both walk everything; 1 "Acme",
// offered once the first "ACME" comes up.
#include "bench/support/BenchCaseVariants.h"
#include "bench/support/BenchRatio.h"

#include "model/accounts/TLMAccount.h"
#include "model/accounts/TLMAccountCaseVariants.h"
#include "model/entries/TLMAccountEntry.h"
#include "model/entries/TLMAccountEntrySplitLineItem.h"
#include "model/schedules/TLMAccountSchedule.h"

#include <QSet>

#include <memory>
#include <vector>

namespace {

struct Fixture
{
    TLMAccount account;
    std::vector<QString> values;

    explicit Fixture(int count)
    {
        account.setIdee(QVUIIDMake(0, 10001));
        QList<std::shared_ptr<TLMAccountEntry>> entries;
        entries.reserve(count);
        const auto add = [&](TLMAccountEntry &record, int i) {
            record.setToFrom(BenchCaseVariants::payee(i));
            values.push_back(record.toFrom());
            if (i % 20 == 0) {
                for (int line = 0; line < 2; ++line) {
                    record.addSplitLineItemWithCategory(QVUIIDMake(2, line), QString(),
                                                        BenchCaseVariants::payee(i + line + 1), -5);
                    values.push_back(record.splitLineItems().last()->toFrom());
                }
            }
        };
        for (int i = 0; i < count; ++i) {
            auto entry = TLMAccountEntry::make();
            entry->setAccount(&account);
            entry->setIdee(QVUIIDMake(0, 100000 + i));
            add(*entry, i);
            entries.append(entry);
        }
        account.setEntries(entries);
        for (int i = 0; i < 50; ++i) {
            auto schedule = std::make_shared<TLMAccountSchedule>();
            schedule->setAccount(&account);
            add(*schedule, i);
            account.addSchedule(schedule);
        }
        QStringList preferred;
        for (int k = 0; k < 13; ++k)
            preferred << QStringLiteral("Market %1").arg(k);
        preferred << QStringLiteral("Bank");
        account.setPreferredFroms(preferred);
        values.insert(values.end(), preferred.begin(), preferred.end());
    }
};

void BM_CaseVariantOffer(benchmark::State &state)
{
    Fixture fixture(int(state.range(0)));
    const QString typed = state.range(1) ? QStringLiteral("Acme") : QStringLiteral("Market 5");
    bool plainAnswer = false, answer = false;
    BenchRatio::compare(
        state, [] {},
        [&] {
            QSet<QString> variants{typed};
            for (const QString &value : fixture.values) {
                if (value.compare(typed, Qt::CaseInsensitive) == 0) {
                    variants.insert(value);
                    if (variants.size() > 1)
                        break;
                }
            }
            plainAnswer = variants.size() > 1;
            benchmark::DoNotOptimize(plainAnswer);
        },
        [&] {
            answer = TLMAccountCaseVariants::hasCaseVariantsOfString(fixture.account,
                                                                     TLMCompletionDetail::toFrom, typed);
            benchmark::DoNotOptimize(answer);
        });
    if (answer != plainAnswer || answer != bool(state.range(1)))
        state.SkipWithError("the two answers differ");
}

} // namespace

// Arguments: the number of entries, and the typed text (0 not offered, 1 offered).
BENCHMARK(BM_CaseVariantOffer)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

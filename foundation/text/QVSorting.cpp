// Sort callbacks and unique sorted string lists.

#include "foundation/text/QVSorting.h"

#include "platform/QVICUString.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unicode/coll.h>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Compares digit runs by their value (leading zeros ignored), everything else by the given case
// sensitivity, one character at a time.
int numericCompare(const QString &a, const QString &b, Qt::CaseSensitivity sensitivity)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i, endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            QStringView runA = QStringView(a).mid(i, endA - i), runB = QStringView(b).mid(j, endB - j);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
            if (const int order = runA.compare(runB))
                return sign(order);
            i = endA;
            j = endB;
            continue;
        }
        if (const int order = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), sensitivity))
            return sign(order);
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

int QVCFStringCompareCallback(const QString &a, const QString &b, const QVStringCompareOptions *options)
{
    const QVStringCompareOptions flags = options ? *options : 0;
    const Qt::CaseSensitivity sensitivity =
        (flags & QVCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (flags & QVNumericSearch)
        return numericCompare(a, b, sensitivity);
    return sign(a.compare(b, sensitivity));
}

int QVLocalizedCaseInsensitiveCompareCallback(const QString &a, const QString &b)
{
    static std::mutex mutex;
    static std::unique_ptr<icu::Collator> collator;
    std::lock_guard lock(mutex);
    if (!collator) {
        UErrorCode status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !collator) {
            collator.reset();
            return sign(a.compare(b, Qt::CaseInsensitive));
        }
        // Secondary strength tells accents apart but not letter case.
        collator->setStrength(icu::Collator::SECONDARY);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator->compare(QVICUStringFromQString(a), QVICUStringFromQString(b), status);
    return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

QStringList &QVSortUniqueStrings(QStringList &strings, QVStringCompareOptions options)
{
    const QVStringCompareOptions caseInsensitive = QVCaseInsensitiveSearch;
    // Strings equal but for case are ordered among themselves too, so that the exact duplicates
    // the options remove always end up side by side.
    std::sort(strings.begin(), strings.end(), [&](const QString &a, const QString &b) {
        if (const int order = QVCFStringCompareCallback(a, b, &caseInsensitive))
            return order < 0;
        return a.compare(b) < 0;
    });
    // Of two equal neighbours the first goes, so the last of each run stays.
    for (qsizetype i = strings.size() - 2; i >= 0; --i) {
        if (QVCFStringCompareCallback(strings[i], strings[i + 1], &options) == 0)
            strings.removeAt(i);
    }
    return strings;
}

QStringList &QVSortUniqueStringsCaseInsensitive(QStringList &strings)
{
    return QVSortUniqueStrings(strings, QVCaseInsensitiveSearch);
}

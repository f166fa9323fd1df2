// Index sets from row numbers and their runs as ranges.

#include "foundation/collections/QVNSIndexSetAdditions.h"

#include "foundation/numbers/QVCheckedNumbers.h"

namespace QVNSIndexSetAdditions {

QVIndexSet indexSetFromRowNumbers(const QVariantList &rowNumbers)
{
    QList<qint64> numbers;
    numbers.reserve(rowNumbers.size());
    // A value with no usable integer becomes -1, which the overload below drops as negative. A
    // fallback of 0 would instead select the first row.
    for (const QVariant &number : rowNumbers)
        numbers.append(QVIntegerFromNumber<qint64>(number, -1, "row number"));
    return indexSetFromRowNumbers(numbers);
}

QVIndexSet indexSetFromRowNumbers(const QList<qint64> &rowNumbers)
{
    QVIndexSet indexSet;
    // The set sorts the numbers and merges repeats: 5, 2, -1, 5 gives {2, 5}.
    for (qint64 number : rowNumbers)
        if (number >= 0)
            indexSet.insert(number);
    return indexSet;
}

QList<QVRange> asRanges(const QVIndexSet &indexSet)
{
    QList<QVRange> ranges;
    // The loop header has no increment because the inner loop advances `it` to the first index
    // outside the run, which starts the next one. For {1, 2, 3, 7} it yields (1, 3) and then (7,
    // 1).
    for (auto it = indexSet.begin(); it != indexSet.end();) {
        const qint64 first = *it;
        qint64 last = first;
        // The end is tested before `it` is read.
        while (++it != indexSet.end() && *it == last + 1)
            last = *it;
        ranges.append(QVRange{first, last - first + 1});
    }
    return ranges;
}

} // namespace QVNSIndexSetAdditions

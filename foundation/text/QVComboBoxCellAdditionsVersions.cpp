// Version order: "10.10" after "10.9", "2.0b1" before "2.0", "2.0" equal to "2.0.0".

#include "foundation/text/QVComboBoxCellAdditions.h"

#include "foundation/text/QVSorting.h"

namespace QVComboBoxCellAdditions {

namespace {

// Separators are not merged: "2..1" gives "2", "" and "1". The last part is appended even when
// empty, so the list holds at least one part.
QStringList versionParts(const QString &version)
{
    QStringList parts;
    QString part;
    for (QChar character : version) {
        if (character.isLetterOrNumber()) {
            part.append(character);
        } else {
            parts.append(part);
            part.clear();
        }
    }
    parts.append(part);
    return parts;
}

int numericOrder(const QString &a, const QString &b)
{
    const QVStringCompareOptions numeric = QVNumericSearch;
    return QVCFStringCompareCallback(a, b, &numeric);
}

// Compares the leading numbers, then the rest: a part with a rest ("0b1") comes before one without.
int comparePart(const QString &a, const QString &b)
{
    // "12b3" splits into "12" and "b3", "b1" into "0" and "b1". A part of digits only, or an empty
    // one, leaves the suffix null, which is how the tests below recognise a part without a suffix.
    const auto split = [](const QString &part, QString *head, QString *suffix) {
        qsizetype i = 0;
        while (i < part.size() && part[i] >= QLatin1Char('0') && part[i] <= QLatin1Char('9'))
            ++i;
        *head = i == 0 ? QStringLiteral("0") : part.left(i);
        *suffix = i < part.size() ? part.mid(i) : QString();
    };
    QString headA, suffixA, headB, suffixB;
    split(a, &headA, &suffixA);
    split(b, &headB, &suffixB);
    if (const int order = numericOrder(headA, headB))
        return order;
    if (!suffixA.isNull() && suffixB.isNull())
        return -1;
    if (suffixA.isNull() && !suffixB.isNull())
        return 1;
    // Suffixes compare with numeric search too, which puts "b2" before "b10".
    if (!suffixA.isNull())
        return numericOrder(suffixA, suffixB);
    return 0;
}

} // namespace

int compareToVersionString(const QString &version, const QString &other)
{
    // Only a null `other` is caught here; an empty one goes on as a single empty part, whose
    // number reads as 0.
    if (other.isNull())
        return 1;
    const QStringList a = versionParts(version), b = versionParts(other);
    const qsizetype common = std::min(a.size(), b.size());
    // The first differing part decides: "2.0b1" against "2.0" ties on "2", then "0b1" against "0"
    // gives -1.
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = comparePart(a[i], b[i]))
            return order;
    }
    // Extra parts compare with "0" as whole texts, digit runs as numbers: "00" is zero, an empty
    // part ("2.0.") is not.
    const QString zero = QStringLiteral("0");
    // At most one of these two loops runs, since only the longer version has parts beyond
    // `common`. "2.0.1" against "2.0" gives 1 here, while "2.0.0" passes through to 0.
    for (qsizetype i = common; i < a.size(); ++i) {
        if (numericOrder(a[i], zero) != 0)
            return 1;
    }
    for (qsizetype i = common; i < b.size(); ++i) {
        if (numericOrder(b[i], zero) != 0)
            return -1;
    }
    return 0;
}

int compareToVersionString_Reversed(const QString &version, const QString &other)
{
    // Swapping the arguments moves the null rule as well: here a null `version` gives 1.
    return compareToVersionString(other, version);
}

} // namespace QVComboBoxCellAdditions

/*
 * Compares texts with one fixed string, ignoring letter case, by a cheap ASCII path or by the
 * collation. The constructor prepares the folded copy and the plain flag; matches() uses them only
 * if both sides are plain, and otherwise looks in the hash before it collates. A const call may
 * write that hash, so threads sharing an object need a lock.
 */
#include "foundation/text/QVCaseVariantMatcher.h"

#include "foundation/text/QVSorting.h"

namespace {

// Printable ASCII: the characters the root collation weighs one by one, none of them ignorable.
bool isPlain(char16_t unit)
{
    return unit >= 0x20 && unit <= 0x7e;
}

char16_t folded(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
}

} // namespace

QVCaseVariantMatcher::QVCaseVariantMatcher(const QString &string) : spelling(string)
{
    folded.resize(string.size());
    for (qsizetype index = 0; index < string.size(); ++index) {
        const char16_t unit = string[index].unicode();
        plain = plain && isPlain(unit);
        folded[index] = QChar(::folded(unit));
    }
}

bool QVCaseVariantMatcher::matches(const QString &text) const
{
    if (plain) {
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype size = text.size();
        const char16_t *expected = reinterpret_cast<const char16_t *>(folded.constData());
        bool equal = size == folded.size();
        qsizetype index = 0;
        for (; index < size; ++index) {
            const char16_t unit = units[index];
            if (!isPlain(unit))
                break;
            // A mismatch does not end the scan, as a later character that is not plain hands the
            // decision to the collation. Testing `equal` first also keeps `expected` from being
            // read past its end when the lengths differ.
            if (equal && ::folded(unit) != expected[index])
                equal = false;
        }
        // Two plain texts: the plain answer is the collation's.
        if (index == size)
            return equal;
    }
    const auto known = collated.constFind(text);
    if (known != collated.constEnd())
        return *known;
    const bool equal = QVLocalizedCaseInsensitiveCompareCallback(text, spelling) == 0;
    collated.insert(text, equal);
    return equal;
}

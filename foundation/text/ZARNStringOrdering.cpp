#include "foundation/text/ZARNStringOrdering.h"

#include "foundation/text/QVSorting.h"

#include <unicode/ucol.h>

#include <memory>

namespace {

// The root collation, the same for every user: compared to the secondary level, where case and width
// count for nothing, with digit runs by value and punctuation not ignorable.
UCollator *openFileBrowserCollator()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("root", &status);
    if (U_FAILURE(status))
        return nullptr;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return nullptr;
    }
    return collator;
}

// A collator is not shared between threads while comparing: each thread opens its own once.
const UCollator *threadCollator()
{
    thread_local const std::unique_ptr<UCollator, decltype(&ucol_close)> collator(openFileBrowserCollator(),
                                                                                  &ucol_close);
    return collator.get();
}

} // namespace

int ZARNUnicodeCompare(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return 0;
    const UCollator *collator = threadCollator();
    if (!collator)
        return QVCFStringCompareCallback(*a, *b, nullptr);
    // Strings of any length compare whole.
    switch (ucol_strcoll(collator, reinterpret_cast<const UChar *>(a->utf16()), int32_t(a->size()),
                         reinterpret_cast<const UChar *>(b->utf16()), int32_t(b->size()))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

int ZARNComparePaths(const QUrl &a, const QUrl &b)
{
    if (a.isEmpty() || b.isEmpty())
        return 0;
    return ZARNUnicodeCompare(a.path(), b.path());
}

int ZARNCompareCaseInsensitiveNumeric(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (!a || !b)
        return 0;
    const QVStringCompareOptions options = QVCaseInsensitiveSearch | QVNumericSearch;
    return QVCFStringCompareCallback(*a, *b, &options);
}

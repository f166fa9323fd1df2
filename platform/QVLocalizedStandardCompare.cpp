#include "platform/QVLocalizedStandardCompare.h"

#include <QLocale>

#include <unicode/ucol.h>

#include <optional>

namespace QVLocalizedStandardCompare {

namespace {

// The locale's collation for ICU. The C locale names no language: it takes the root collation
// by name, since ICU would otherwise take its own default locale, which a process started under C
// sets to a POSIX collation that orders by character code. A locale ICU has no collation for falls
// back to the root collation as well.
QByteArray collationName(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return QByteArrayLiteral("root");
    QByteArray name = locale.bcp47Name().toLatin1();
    name.replace('-', '_');
    return name;
}

std::shared_ptr<const UCollator> openCollator(const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(collationName(locale).constData(), &status);
    if (U_FAILURE(status))
        return nullptr;
    std::shared_ptr<const UCollator> owned(
        collator, [](const UCollator *c) { ucol_close(const_cast<UCollator *>(c)); });
    // Normalised text, case ignored (secondary strength), digit runs by value, punctuation compared.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status))
        return nullptr;
    return owned;
}

// Opening a collator is costly and a sort compares many times: each thread keeps the one of the
// locale it last compared in.
const std::shared_ptr<const UCollator> &threadCollator()
{
    thread_local std::optional<QLocale> locale;
    thread_local std::shared_ptr<const UCollator> collator;
    const QLocale current;
    if (!locale || *locale != current) {
        collator = openCollator(current);
        locale = current;
    }
    return collator;
}

} // namespace

std::shared_ptr<const UCollator> collatorForDefaultLocale()
{
    return threadCollator();
}

int localizedStandardCompare(const QString &a, const QString &b)
{
    // The empty text comes before every other, even one whose characters the collation ignores.
    if (a.isEmpty() || b.isEmpty())
        return int(b.isEmpty()) - int(a.isEmpty());
    const UCollator *collator = threadCollator().get();
    if (!collator) {
        const int result = QString::compare(a, b, Qt::CaseInsensitive);
        return result < 0 ? -1 : (result > 0 ? 1 : 0);
    }
    switch (ucol_strcoll(collator, reinterpret_cast<const UChar *>(a.utf16()), int32_t(a.size()),
                         reinterpret_cast<const UChar *>(b.utf16()), int32_t(b.size()))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    default:
        return 0;
    }
}

} // namespace QVLocalizedStandardCompare

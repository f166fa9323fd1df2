#include "platform/QVLocalizedStandardCompare.h"

#include <QCollator>
#include <QLocale>

#include <optional>

namespace QVLocalizedStandardCompare {

int localizedStandardCompare(const QString &a, const QString &b)
{
    // A collator is costly to make and not safe to share between threads, and a sort calls this
    // many times: keep one per thread, remade only when the default locale has changed.
    thread_local std::optional<QCollator> collator;
    const QLocale locale;
    if (!collator || collator->locale() != locale) {
        collator.emplace(locale);
        collator->setNumericMode(true);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    const int result = collator->compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

} // namespace QVLocalizedStandardCompare

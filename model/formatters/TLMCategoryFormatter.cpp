/*
 * Shows a category by its full name but reads one back by its plain name, so shown text need not
 * read back where the two differ.
 */
#include "model/formatters/TLMCategoryFormatter.h"

QString TLMCategoryFormatter::stringForObjectValue(const TLMAccountEntryCategory *category) const
{
    return category ? category->fullName() : QStringLiteral("");
}

bool TLMCategoryFormatter::getObjectValue(std::shared_ptr<TLMAccountEntryCategory> *object,
                                          const QString &string, QString *) const
{
    for (const auto &category : m_categories) {
        if (category && category->name() == string) {
            if (object)
                *object = category;
            return true;
        }
    }
    // `object` keeps what it held before the call.
    return false;
}

// The report items' texts: the localized subtotal headings and the names that are never null.
#include "model/summaries/TLMAccountSummaryItem.h"

#include <QCoreApplication>

namespace {

// Qt tells a null text from an empty one. Null becomes an empty, non-null text here and other text
// passes unchanged, so the setters below never store null.
QString nonNull(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

// The text is translated at each call, so it follows the translator installed at that moment. Code
// 4, for example, gives the translation of "To/From".
QString TLMAccountSummaryHeadingText(int32_t type)
{
    switch (type) {
    case TLMAccountSummaryItemTypeSubtotalByDescriptions:
        return QCoreApplication::translate("Tallomir", "Descriptions");
    case TLMAccountSummaryItemTypeSubtotalByToFroms:
        return QCoreApplication::translate("Tallomir", "To/From");
    case TLMAccountSummaryItemTypeSubtotalByTypes:
        return QCoreApplication::translate("Tallomir", "Types");
    case TLMAccountSummaryItemTypeSubtotalByCategories:
        return QCoreApplication::translate("Tallomir", "Categories");
    default:
        return QStringLiteral("");
    }
}

void TLMAccountSummarySubtotalByCategoryItem::setName(const QString &name)
{
    m_name = nonNull(name);
}

void TLMAccountSummaryGroupEntriesHeaderItem::setName(const QString &name)
{
    m_name = nonNull(name);
}

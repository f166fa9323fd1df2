#include "model/TLMAccountEntry.h"
#include "model/TLMAccountEntrySplitLineItem.h"

QString TLMAccountEntry::categoryName() const
{
    return QStringLiteral("");
}

QString TLMAccountEntry::categoryFullName() const
{
    return QStringLiteral("");
}

QString TLMAccountEntrySplitLineItem::categoryName() const
{
    return QStringLiteral("");
}

QString TLMAccountEntrySplitLineItem::categoryFullName() const
{
    return QStringLiteral("");
}

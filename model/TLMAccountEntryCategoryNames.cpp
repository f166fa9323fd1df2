// Category names of entries and split lines, for the register's Category column and its sort.
// The model holds no category records of its own yet, so every lookup finds nothing and the
// names are empty, which is also what a category unknown to the document shows.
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

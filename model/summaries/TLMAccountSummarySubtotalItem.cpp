#include "model/summaries/TLMAccountSummarySubtotalItem.h"

#include <QHash>

quint64 TLMAccountSummarySubtotalItem::hashOfName(const QString &name)
{
    // A fixed seed: the hash is compared between items made at different times of one run.
    return qHash(name, size_t(0));
}

void TLMAccountSummarySubtotalItem::setName(const QString &name)
{
    m_name = name.isNull() ? QStringLiteral("") : name;
    m_hashCode = hashOfName(m_name);
}

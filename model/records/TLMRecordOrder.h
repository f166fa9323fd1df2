// Stored orders of record lists: the identifiers of a list's records as "creator-number" texts
// joined by ",", and the list brought back into such an order. Accounts keep their folders and
// smart folders this way, the document its accounts and smart folders.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

// The order text of the records, in list order; the empty text for no records.
template <typename Item> QString TLMRecordOrderText(const QList<std::shared_ptr<Item>> &items)
{
    QStringList identifiers;
    for (const auto &item : items)
        identifiers.append(QVUIIDAdditions::stringFromUIID(item->idee()));
    return identifiers.join(QLatin1Char(','));
}

// The first record with that identifier (both halves); null when none has it.
template <typename Item>
std::shared_ptr<Item> TLMRecordWithIdee(const QList<std::shared_ptr<Item>> &items, const QVUIID &idee)
{
    const auto found = std::find_if(items.begin(), items.end(),
                                    [&](const auto &item) { return QVUIIDEqual(item->idee(), idee); });
    return found == items.end() ? nullptr : *found;
}

// Moves the records the order names to the front, in the order's sequence; identifiers that name
// no record are skipped, and the records it does not name keep their relative order behind them.
template <typename Item> void TLMApplyRecordOrder(QList<std::shared_ptr<Item>> &items, const QString &order)
{
    QList<std::shared_ptr<Item>> named;
    for (const QString &piece : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QVUIID idee = QVUIIDAdditions::asUIID(piece);
        const auto found = std::find_if(items.begin(), items.end(),
                                        [&](const auto &item) { return QVUIIDEqual(item->idee(), idee); });
        if (found == items.end())
            continue;
        named.append(*found);
        items.erase(found);
    }
    items = named + items;
}

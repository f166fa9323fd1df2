// Disabled items and the typed-case rules of the completing combo box.

#include "foundation/text/QVComboBoxCellAdditions.h"

namespace QVComboBoxCellAdditions {

const QString disabledItemMark = QString(4, QChar(0x200B));

bool isDisabledInComboBoxes(const QString &item)
{
    return item.endsWith(disabledItemMark);
}

// An empty `typed` begins every completion that is not null and so yields the completion
// unchanged.
QString stringByCompletingTypedString(const QString &typed, const QString &completion)
{
    if (completion.isNull() || !completion.startsWith(typed, Qt::CaseInsensitive))
        return QString();
    // The cut is made at the length of `typed`, so "ber" completed from "Berlin" gives "berlin".
    return typed + completion.mid(typed.size());
}

QString stringKeepingTypedCase(const QString &value, const QString &typed)
{
    // Typing "PARIS" for the value "Paris" keeps "PARIS".
    if (value.compare(typed, Qt::CaseInsensitive) == 0)
        return typed;
    if (value.startsWith(typed, Qt::CaseInsensitive))
        return typed + value.mid(typed.size());
    return value;
}

QString stringByCompletingFromItems(const QString &typed, qint64 count,
                                    const QVComboBoxItemAtIndex &itemAtIndex)
{
    // Reading stops at the first match, so later items are never asked for; an item that cannot be
    // read is passed over.
    for (qint64 index = 0; index < count; ++index)
        if (const std::optional<QString> item = itemAtIndex(index);
            item && item->startsWith(typed, Qt::CaseInsensitive))
            return stringByCompletingTypedString(typed, *item);
    return QString();
}

QString listSpellingOfString(const QString &text, qint64 count, const QVComboBoxItemAtIndex &itemAtIndex)
{
    QString spelling = text;
    // There is no early return: each match overwrites the one before, so "usd" looked up in "USD",
    // "Usd" gives "Usd" and the whole list is read.
    for (qint64 index = 0; index < count; ++index)
        if (const std::optional<QString> item = itemAtIndex(index);
            item && item->compare(text, Qt::CaseInsensitive) == 0)
            spelling = *item;
    return spelling;
}

} // namespace QVComboBoxCellAdditions

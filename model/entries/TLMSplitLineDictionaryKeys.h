#pragma once

// The keys of a split line's dictionary: its stored form, the entry sheets' working lines and the
// split table's column identifiers all use them, so they are spelt once.

#include <QString>

namespace TLMSplitLineDictionaryKeys {
inline const QString categoryKey = QStringLiteral("category");
inline const QString toFromKey = QStringLiteral("toFrom");
inline const QString descriptionKey = QStringLiteral("description");
inline const QString amountKey = QStringLiteral("amount");
inline const QString exchangedAmountKey = QStringLiteral("exchangedAmount");
} // namespace TLMSplitLineDictionaryKeys

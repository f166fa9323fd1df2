// Short texts of what a QIF read gave, for tables to compare: entries by amount, splits by their
// parts, names joined by commas.
#pragma once

#include "interchange/TLMImport.h"

#include <QStringList>
#include <QVariantList>

#include <string>

inline std::string joinedTexts(const QStringList &texts)
{
    return texts.join(QLatin1Char(',')).toStdString();
}

// "-10,5": each entry's amount as the shortest text that reads back the same.
inline std::string entryAmounts(const QVariantList &entries)
{
    QStringList amounts;
    for (const QVariant &entry : entries)
        amounts << QString::number(entry.toMap().value(TLMImportAmountKey).toDouble(), 'g', 17);
    return joinedTexts(amounts);
}

// "20100101 -10": each entry's date number and amount.
inline std::string entryDatesAndAmounts(const QVariantList &entries)
{
    QStringList texts;
    for (const QVariant &value : entries) {
        const QVariantMap entry = value.toMap();
        texts << QStringLiteral("%1 %2")
                     .arg(entry.value(TLMImportDateKey).toInt())
                     .arg(QString::number(entry.value(TLMImportAmountKey).toDouble(), 'f', 2));
    }
    return joinedTexts(texts);
}

// "Food|lunch|-10.00": category, description and amount of each split; an amount that is a
// number (the read amounts negated) is written as a number.
inline std::string entrySplits(const QVariantMap &entry)
{
    if (!entry.contains(TLMImportSplitsKey))
        return "none";
    QStringList texts;
    for (const QVariant &value : entry.value(TLMImportSplitsKey).toList()) {
        const QVariantMap split = value.toMap();
        const QVariant amount = split.value(TLMImportAmountKey);
        const QString amountText = amount.typeId() == QMetaType::QString
                                       ? QLatin1Char('"') + amount.toString() + QLatin1Char('"')
                                       : QString::number(amount.toDouble(), 'g', 17);
        texts << split.value(TLMImportCategoryKey).toString() + QLatin1Char('|') +
                     split.value(TLMImportDescriptionKey).toString() + QLatin1Char('|') + amountText;
    }
    return joinedTexts(texts);
}

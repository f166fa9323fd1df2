// One line of a split entry: part of the entry's amount with its own category, payee or payer
// and description. While an entry has lines its amount is their rounded sum. A line has no
// identifier of its own; it is known by its entry and its place in the entry's list.
#pragma once

#include "foundation/identifiers/QVUIID.h"

#include <QString>
#include <QVariantMap>

#include <memory>

class TLMAccountEntry;
struct sqlite3_stmt;

class TLMAccountEntrySplitLineItem
{
public:
    TLMAccountEntrySplitLineItem();
    TLMAccountEntrySplitLineItem(const QVUIID &category, const QString &description, const QString &toFrom,
                                 double amount, double exchangedAmount, TLMAccountEntry *entry);
    // Takes each key that is present, "entry" included (a TLMAccountEntry pointer handed over
    // in memory); amounts are rounded to cents.
    explicit TLMAccountEntrySplitLineItem(const QVariantMap &dictionary);
    TLMAccountEntrySplitLineItem(const TLMAccountEntrySplitLineItem &) = delete;
    TLMAccountEntrySplitLineItem &operator=(const TLMAccountEntrySplitLineItem &) = delete;

    // The line's dictionary; never carries "entry".
    QVariantMap asDictionary() const;
    // A new line with the same six fields, the same entry included.
    std::shared_ptr<TLMAccountEntrySplitLineItem> copy() const;

    // The columns every split-line statement reads, in this order.
    static constexpr const char *SQLite3ColumnList =
        "entryCreator,entryNumber,categoryCreator,categoryNumber,toFrom,description,amount,exchangedAmount";
    enum class SQLite3Column {
        entryCreator,
        entryNumber,
        categoryCreator,
        categoryNumber,
        toFrom,
        description,
        amount,
        exchangedAmount,
    };
    // Reads a `splitlineitems` row of SQLite3ColumnList into a line dictionary (the entry pair is
    // not read: the entry that asks knows it); an empty map for a null statement.
    static QVariantMap SQLite3ToSplitLineItemDictionary(sqlite3_stmt *statement);
    [[nodiscard]] static std::shared_ptr<TLMAccountEntrySplitLineItem>
    splitLineItemWithSQLite3(sqlite3_stmt *statement);

    QVUIID category() const { return m_category; }
    void setCategory(const QVUIID &category) { m_category = category; }
    const QString &toFrom() const { return m_toFrom; }
    // A null text stores the empty text.
    void setToFrom(const QString &toFrom);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    double amount() const { return m_amount; }
    void setAmount(double amount);
    double exchangedAmount() const { return m_exchangedAmount; }
    void setExchangedAmount(double amount);
    // The entry that holds the line; not owned.
    TLMAccountEntry *entry() const { return m_entry; }
    void setEntry(TLMAccountEntry *entry) { m_entry = entry; }

    // Names of the line's category as the document knows it; empty when it knows none.
    QString categoryName() const;
    QString categoryFullName() const;
    // The sentence the speech commands read out for the line.
    QString asSpeakableString() const;

private:
    void setNewLineAmount(double amount);
    QVUIID m_category;
    QString m_toFrom = QStringLiteral("");
    QString m_description = QStringLiteral("");
    double m_amount = 0;
    double m_exchangedAmount = 0;
    TLMAccountEntry *m_entry = nullptr;
};

// A split line's dictionary form may carry its entry as a plain pointer; the pointer is declared here,
// where the entry is only named, so that split lines never need the entry's whole class.
Q_DECLARE_OPAQUE_POINTER(TLMAccountEntry *)
Q_DECLARE_METATYPE(TLMAccountEntry *)

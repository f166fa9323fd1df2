// The subtotal items of an account summary: one line per description, to/from, type or category
// with its amount, the debits and deposits that make it up, and the signed length of its bar. The
// computation fills them, finding an item by its name's hash first and then by the name itself
// (letter case counts); the report shows them as rows. A category item also holds its
// subcategories' items while the computation builds the tree; report rows never carry children.
#pragma once

#include "model/summaries/TLMAccountSummaryItem.h"

#include <QList>

class TLMAccountSummarySubtotalItem : public TLMAccountSummaryItem
{
public:
    // The hash that hashCode() holds for a name: the same text, letter case included, gives the
    // same hash.
    static quint64 hashOfName(const QString &name);

    // An empty name with hash 0 and all amounts 0.
    TLMAccountSummarySubtotalItem() : TLMAccountSummaryItem(TLMAccountSummaryItemTypeSubtotal) {}

    QString name() const { return m_name; }
    // A null text stores the empty text; the hash follows the name.
    void setName(const QString &name);
    quint64 hashCode() const { return m_hashCode; }
    // Rounded to cents.
    double amount() const { return m_amount; }
    void setAmount(double amount) { m_amount = QVRoundToCents(amount); }
    double debitsTotal() const { return m_debitsTotal; }
    void setDebitsTotal(double total) { m_debitsTotal = QVRoundToCents(total); }
    double depositsTotal() const { return m_depositsTotal; }
    void setDepositsTotal(double total) { m_depositsTotal = QVRoundToCents(total); }
    // The amount over the largest absolute amount of the row's list (-1 to 1); stored unchanged.
    float relativePercentage() const { return m_relativePercentage; }
    void setRelativePercentage(float fraction) { m_relativePercentage = fraction; }

protected:
    explicit TLMAccountSummarySubtotalItem(int32_t type) : TLMAccountSummaryItem(type) {}

private:
    QString m_name = QStringLiteral("");
    quint64 m_hashCode = 0;
    double m_amount = 0;
    double m_debitsTotal = 0;
    double m_depositsTotal = 0;
    float m_relativePercentage = 0;
};

// One node of the category tree: its name is one component of a category's full name.
class TLMAccountSummaryCategorySubtotalItem : public TLMAccountSummarySubtotalItem
{
public:
    TLMAccountSummaryCategorySubtotalItem()
        : TLMAccountSummarySubtotalItem(TLMAccountSummaryItemTypeCategorySubtotal)
    {
    }

    // The subcategories' items, changed in place.
    QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &children() { return m_children; }
    const QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> &children() const
    {
        return m_children;
    }

private:
    QList<std::shared_ptr<TLMAccountSummaryCategorySubtotalItem>> m_children;
};

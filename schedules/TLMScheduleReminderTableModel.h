// The reminder list's table: one row per due occurrence of the list's data, the commit check box
// first, then the date, check number, to/from, description, type, account and amount. Description
// is always editable; the check number of debits, the amount of entries that are not split and
// the to/from of entries that are not transfers too. Transfers are drawn oblique.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

#include <functional>

class TLMScheduleReminderDataSource;

class TLMScheduleReminderTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The identifiers of the columns, in their order.
    static const QStringList &columnIdentifiers();

    explicit TLMScheduleReminderTableModel(TLMScheduleReminderDataSource &list, QObject *parent = nullptr);

    // What a click on a check box does (the sheet toggles the mark and updates the balance), and
    // what an edit of the amount does after it (the balance).
    void setCommitToggle(std::function<void(int row)> toggle) { commitToggle = std::move(toggle); }
    void setAmountDidChange(std::function<void()> changed) { amountDidChange = std::move(changed); }
    // What an amount the currency refuses does: the sheet says so.
    void setAmountRefused(std::function<void(const QString &text)> refused)
    {
        amountRefused = std::move(refused);
    }

    // The list's rows changed: the table reads them again.
    void redraw();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    QVariant text(const QModelIndex &index) const;

    TLMScheduleReminderDataSource &list;
    std::function<void(int row)> commitToggle;
    std::function<void()> amountDidChange;
    std::function<void(const QString &text)> amountRefused;
};

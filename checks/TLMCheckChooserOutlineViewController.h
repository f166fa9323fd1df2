// The check chooser's table: the rows shown, in an order of their own so that sorting by a header
// never changes the numbering order. The tick, the warning and the address columns are the
// chooser's; every other column answers as the register does.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class TLMAccountsDocument;
class TLMCheckChooserEntry;
class TLMRegisterCells;

class TLMCheckChooserOutlineViewController : public QAbstractTableModel
{
    Q_OBJECT

public:
    using Rows = QList<std::shared_ptr<TLMCheckChooserEntry>>;
    // Orders beyond the register's own.
    static constexpr int printSortCode = 550;
    static constexpr int printStatusSortCode = 551;

    explicit TLMCheckChooserOutlineViewController(QObject *parent = nullptr);
    ~TLMCheckChooserOutlineViewController() override;

    void setDocument(TLMAccountsDocument *document);
    void setEntries(const Rows &rows);
    const Rows &entries() const { return m_rows; }
    TLMCheckChooserEntry *entryAtRow(int row) const;
    // The text the address column shows for a row.
    void setAddressTitle(std::function<QString(const TLMCheckChooserEntry &)> title)
    {
        addressTitle = std::move(title);
    }
    // Told when the user ticks or unticks a row's box.
    void setPrintToggled(std::function<void(TLMCheckChooserEntry &)> toggled)
    {
        printToggled = std::move(toggled);
    }

    QStringList columnIdentifiers() const { return m_columns; }
    int columnWithIdentifier(const QString &identifier) const { return int(m_columns.indexOf(identifier)); }
    void sortByColumnIdentifier(const QString &identifier, bool descending);
    void sortBy(int code, bool descending);
    // Every cell drawn again from the rows.
    void reloadData();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    Rows m_rows;
    QStringList m_columns;
    std::unique_ptr<TLMRegisterCells> cells;
    std::function<QString(const TLMCheckChooserEntry &)> addressTitle;
    std::function<void(TLMCheckChooserEntry &)> printToggled;
};

// A ready-made model for a table whose cells are plain values: one list of values per column
// identifier, all of one common row count. The columns are named by the identifiers it is bound to
// (`setTableColumnIdentifiers`); each column's list keeps values past the row count, so lowering the
// count only hides rows and raising it again shows their old values. Missing values are "".
//
// A call that breaks its precondition (a row outside the rows, no key, a negative count) stores
// nothing, logs "Invalid parameter not satisfying: …" with the condition and answers an empty
// value: Qt's model calls must never see an exception. Headless apart from being a Qt model.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>

class ZARNTableViewDataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZARNTableViewDataSource(QObject *parent = nullptr);

    // Binds the model to a table's columns: every earlier column list is dropped (when bound
    // before) and each identifier gets `numberOfRows()` empty values.
    void setTableColumnIdentifiers(const QStringList &identifiers);
    QStringList tableColumnIdentifiers() const { return columnIdentifiers; }

    // A column's whole list of values, held even when no shown column names it.
    void setObject(const QVariantList &values, const QString &key);
    QVariantList objectForKey(const QString &key) const { return dictionary.value(key); }
    QStringList allKeys() const { return dictionary.keys(); }
    qsizetype count() const { return dictionary.size(); }

    // One value; false (and a log line) for a row at or past the row count or an empty key.
    bool setObject(const QVariant &value, const QString &key, qint64 row);
    // One value; empty (and a log line) for a row at or past the row count or a key not held.
    QVariant objectForKey(const QString &key, qint64 row) const;

    qint64 numberOfRows() const { return rows; }
    // False (and a log line) for a negative count.
    bool setNumberOfRows(qint64 numberOfRows);
    // Every value becomes ""; the row count stays.
    void clearAllRows();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Stores an edit; an invalid (cleared) value is stored as "".
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void padColumn(QVariantList &values) const;

    QStringList columnIdentifiers;
    QHash<QString, QVariantList> dictionary;
    qint64 rows = 0;
};

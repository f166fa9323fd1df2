// The schedule table's cells: one row per schedule of the list, in the columns "date", "type",
// "description", "amount", "toFrom" and "category". A debit is drawn in the debits colour, a
// deposit in the deposits colour (the amount by its sign when the preferences colour amounts),
// a transfer slanted. A locked document shows no rows.
#pragma once

#include <QAbstractTableModel>
#include <QFont>

class TLMAccountsDocument;
class TLMScheduleTableList;

class TLMScheduleTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    TLMScheduleTableModel(TLMScheduleTableList &list, QObject *parent = nullptr);

    void setDocument(TLMAccountsDocument *document) { this->document = document; }
    // The font of the cells (the window's regular table font).
    void setFont(const QFont &font) { cellFont = font; }
    // The list changed: the table reads every row again.
    void redraw();

    // A cell's text by column identifier; nothing for an unknown column.
    QVariant text(int row, const QString &identifier) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TLMScheduleTableList &list;
    TLMAccountsDocument *document = nullptr;
    QFont cellFont;
};

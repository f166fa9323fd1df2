// The rows of a split table: the split lines of a sheet's working dictionary, one row each, in the
// columns "category", "description", "toFrom", "amount" and "exchangedAmount". A cell shows the
// line's text, or its amount through the currency's formatter with a debit table's sign turned
// (a debit's lines are stored negative and shown positive), coloured by what the line does to the
// balance. An edit writes the line: a changed text drops that detail's completion lists, an amount
// is read through the formatter, stored in the model's sign and, while the exchanged column is not
// shown, taken as the exchanged amount too, and the sheet's total follows.
//
// The model holds no lines of its own: it asks its source (the entry sheets, later the schedule
// sheets) for them at every call, so a sheet that replaces its dictionary only resets the model.
#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

class TLMAmountFormatter;

// What a split table asks of the sheet that owns its lines.
class TLMSplitTableSource
{
public:
    virtual ~TLMSplitTableSource() = default;
    // The working dictionary's lines; null while the sheet edits nothing.
    virtual QList<QVariantMap> *splitTableLines() = 0;
    // A debit table shows amounts positive and stores them negative.
    virtual bool splitTableIsDebit() const = 0;
    // The formatter of the entry account's currency; of the transfer account's currency (null
    // without a transfer account).
    virtual std::shared_ptr<TLMAmountFormatter> splitTableAmountFormatter() const = 0;
    virtual std::shared_ptr<TLMAmountFormatter> splitTableExchangedFormatter() const = 0;
    // Whether the table shows its exchanged column now.
    virtual bool splitTableShowsExchangedColumn() const = 0;
    // A line's amount was edited: the sheet's total is worked out again.
    virtual void splitTableAmountDidChange() = 0;
    // A line's text of `key` ("toFrom", "description", "category") changed.
    virtual void splitTableDetailDidChange(const QString &key) = 0;
};

class TLMSplitTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { categoryColumn = 0, descriptionColumn, toFromColumn, amountColumn, exchangedAmountColumn };
    static constexpr int columnCountValue = 5;
    static const QStringList &columnIdentifiers();
    // The header's name of a column, by its identifier, and the column of an identifier (-1: none).
    static QString identifierOfColumn(int column);
    static int columnOfIdentifier(const QString &identifier);

    // `toFromTitle` heads the payee column ("From" or "To").
    TLMSplitTableModel(TLMSplitTableSource &source, const QString &toFromTitle, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Display and edit: the cell's text; foreground: its colour; font: the small system font;
    // alignment: amounts to the right.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The in-place edit of a cell. An amount whose text the currency's formatter cannot read is
    // refused: nothing is stored and the answer is false, so that the cell keeps its old value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The cell's text and the colour of a line's text.
    QString cellText(int row, int column) const;
    QColor lineColor(int row) const;
    // The number a typed amount reads as through `formatter` ("=" arithmetic worked out); an
    // empty text reads as 0; a text that is not an amount as the formatter writes one (stray
    // letters, two separators) reads as nothing.
    static std::optional<double> readAmount(const QString &text, const TLMAmountFormatter *formatter);

    // The lines were replaced under the model.
    void reload();
    // Appends a line, inserts lines before `row` (clamped to the lines), and removes the lines at
    // `rows` (highest first; rows outside the lines are skipped), telling the views.
    void appendLine(const QVariantMap &line);
    void insertLines(int row, const QList<QVariantMap> &added);
    void removeLines(QList<int> rows);
    // A pasted row as the working lines hold one: the five values of a line and nothing else a
    // payload may carry; amounts in cents, a row without an exchanged amount exchanging its amount.
    static QVariantMap workingLineOfRow(const QVariantMap &row);

private:
    const QVariantMap *line(int row) const;

    TLMSplitTableSource &source;
    QString toFromTitle;
};
